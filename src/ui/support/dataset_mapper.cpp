/*
 * Binds Qt edit widgets to the fields of one dataset and watches that dataset as its observer.
 * Data flows both ways. loadOne copies the current row into a widget while loading_ is set. A
 * widget's signal handler calls startEdit, which puts the dataset into edit when autoEdit allows,
 * and storeOne then writes the widget back into the field. A binding's dirty flag marks typing
 * that has not reached its field yet: load skips it and store, run on datasetUpdateRecord, flushes
 * it. setupFromField fits each widget to its field's kind and runs again whenever the dataset is
 * swapped or reset.
 */
#include "ui/support/dataset_mapper.h"

#include "ui/support/corvana_application.h"
#include "ui/support/gui_interaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

namespace ui {

DatasetMapper::DatasetMapper(QObject* parent) : QObject(parent) {}

// Unregisters from the dataset so that no further notifications are sent to this object once it is
// destroyed.
DatasetMapper::~DatasetMapper() {
    if (ds_) ds_->removeObserver(this);
}

// Setting the same dataset again does nothing. Otherwise the observer moves to the new dataset,
// each binding is set up again for the new fields, and every widget is reloaded.
void DatasetMapper::setDataset(forms::Dataset* ds) {
    if (ds_ == ds) return;
    if (ds_) ds_->removeObserver(this);
    ds_ = ds;
    if (ds_) ds_->addObserver(this);
    for (auto& b : bindings_)
        setupFromField(b);
    load();
}

// Linear search that returns a pointer into bindings_. A later push_back can invalidate that
// pointer, so the signal handlers call find on every signal instead of keeping a Binding pointer.
DatasetMapper::Binding* DatasetMapper::find(const QWidget* w) {
    for (auto& b : bindings_)
        if (b.widget == w) return &b;
    return nullptr;
}

// For a lookup this returns the lookup field whose list is shown, not the key field it writes.
std::string DatasetMapper::fieldOf(const QWidget* w) const {
    for (const auto& b : bindings_)
        if (b.widget == w) return b.kind == Kind::Lookup ? b.lookup : b.field;
    return {};
}

// forms::Abort is swallowed silently. The guards in dm_faixa_nf throw it only after they have
// shown their own warning.
void DatasetMapper::report(const std::exception& e) {
    if (dynamic_cast<const forms::Abort*>(&e)) return;
    CorvanaApplication::reportError(e.what());
}

// Line edits store only when editing finishes. The dirty flag keeps the typed text safe until
// then, or until store flushes it before a post.
void DatasetMapper::bind(QLineEdit* box, const std::string& field) {
    bindings_.push_back({Kind::Line, box, field, {}, {}, {}, {}});
    connect(box, &QLineEdit::textEdited, this, [this, box](const QString& typed) {
        Binding* b = find(box);
        if (!b) return;
        // Read before startEdit: entering edit can reload the box, and loadOne moves the cursor to
        // 0.
        const int cursor = box->cursorPosition();
        if (!startEdit(*b)) return;
        if (box->text() != typed) { // an insert started by this key cleared the box
            box->setText(typed);
            box->setCursorPosition(cursor);
        }
    });
    connect(box, &QLineEdit::editingFinished, this, [this, box] {
        Binding* b = find(box);
        // Skips the store when nothing was typed or when the dataset has left edit since the
        // typing started, for example after a cancel.
        if (!b || !b->dirty || !ds_ || !ds_->editing()) return;
        try {
            storeOne(*b);
        } catch (const std::exception& e) {
            report(e);
        }
    });
    setupFromField(bindings_.back());
    loadOne(bindings_.back());
}

// Plain text boxes store on every change. textChanged also fires for setPlainText, so loading_
// keeps reloads from counting as typing.
void DatasetMapper::bind(QPlainTextEdit* box, const std::string& field) {
    bindings_.push_back({Kind::Plain, box, field, {}, {}, {}, {}});
    connect(box, &QPlainTextEdit::textChanged, this, [this, box] {
        Binding* b = find(box);
        if (!b || loading_) return;
        const QString typed = box->toPlainText();
        if (!startEdit(*b)) return;
        try {
            storeOne(*b);
        } catch (const std::exception& e) {
            report(e);
        }
        // If starting the edit or storing reloaded the box, the typed text is put back under
        // loading_, so that putting it back does not run this handler again.
        if (box->toPlainText() != typed) {
            loading_ = true;
            box->setPlainText(typed);
            loading_ = false;
        }
    });
    setupFromField(bindings_.back());
    loadOne(bindings_.back());
}

// State is read before startEdit, because a refused edit reloads the box, and reapplied after a
// successful one. No setupFromField here, so a check box gets no read-only setup from its field.
void DatasetMapper::bind(QCheckBox* box, const std::string& field, const std::string& checked,
                         const std::string& unchecked) {
    bindings_.push_back({Kind::Check, box, field, {}, checked, unchecked, {}});
    connect(box, &QCheckBox::clicked, this, [this, box] {
        Binding* b = find(box);
        if (!b) return;
        const bool on = box->isChecked();
        if (!startEdit(*b)) return;
        box->setChecked(on);
        try {
            storeOne(*b);
        } catch (const std::exception& e) {
            report(e);
        }
    });
    loadOne(bindings_.back());
}

// The list is filled once here. Each item carries the key text as its data, and the activated
// index is applied again after startEdit in case entering edit reloaded the box.
void DatasetMapper::bindChoice(QComboBox* box, const std::string& field, ChoiceList items,
                               const QString& noneText) {
    bindings_.push_back({Kind::Choice, box, field, {}, {}, {}, noneText});
    fillChoices(bindings_.back(), items);
    connect(box, &QComboBox::activated, this, [this, box](int index) {
        Binding* b = find(box);
        if (!b) return;
        if (!startEdit(*b)) return;
        box->setCurrentIndex(index);
        try {
            storeOne(*b);
        } catch (const std::exception& e) {
            report(e);
        }
    });
    loadOne(bindings_.back());
}

// The binding is created as a plain choice, then turned into a lookup. setupFromField then
// resolves the key field again and refills the list, which covers the case where no dataset was
// set when bindChoice ran.
void DatasetMapper::bindLookup(QComboBox* box, const std::string& lookupField) {
    std::string key;
    if (ds_) {
        const int i = ds_->fieldIndex(lookupField);
        if (i >= 0) key = ds_->field(i).keyField;
    }
    bindChoice(box, key, ds_ ? ds_->lookupList(lookupField) : ChoiceList{});
    Binding* b = find(box);
    b->kind = Kind::Lookup;
    b->lookup = lookupField;
    setupFromField(*b);
    loadOne(*b);
}

// Does nothing for a box that was never bound. After refilling, the current field value is
// selected again.
void DatasetMapper::setChoices(QComboBox* box, ChoiceList items) {
    if (Binding* b = find(box)) {
        fillChoices(*b, items);
        loadOne(*b);
    }
}

// Example: noneText "(nenhum)" with items (1,"A") and (2,"B") gives index 0 with invalid data,
// index 1 with key "1" and index 2 with key "2". loading_ covers the index changes caused by clear
// and addItem. No item is left selected, so the caller must reload.
void DatasetMapper::fillChoices(Binding& b, const ChoiceList& items) {
    auto* box = qobject_cast<QComboBox*>(b.widget.data());
    if (!box) return;
    loading_ = true;
    box->clear();
    if (!b.noneText.isEmpty()) box->addItem(b.noneText, QVariant());
    for (const auto& [key, text] : items)
        box->addItem(qs(text), qs(forms::keyText(key)));
    box->setCurrentIndex(-1);
    loading_ = false;
}

// Masks and validators are added only when the box has none, and read-only is only ever switched
// on. Running this again after a dataset change therefore never removes earlier setup.
void DatasetMapper::setupFromField(Binding& b) {
    if (!ds_ || !b.widget) return;
    if (b.kind == Kind::Lookup) {
        const int i = ds_->fieldIndex(b.lookup);
        if (i >= 0) {
            b.field = ds_->field(i).keyField;
            fillChoices(b, ds_->lookupList(b.lookup));
        }
        return;
    }
    const int i = ds_->fieldIndex(b.field);
    if (i < 0) return;
    const forms::Field& f = ds_->field(i);
    if (auto* line = qobject_cast<QLineEdit*>(b.widget.data())) {
        if (line->inputMask().isEmpty()) {
            if (f.kind == forms::FieldKind::Date)
                line->setInputMask("00/00/0000; ");
            else if (f.kind == forms::FieldKind::DateTime)
                line->setInputMask("00/00/0000 00:00:00; ");
            else if (f.kind == forms::FieldKind::Time)
                line->setInputMask(f.displayFormat == "hh:mm" ? "00:00; " : "00:00:00; ");
        }
        // Caps typing at the string field's size. A size of 0 leaves the length unlimited.
        if (f.kind == forms::FieldKind::String && f.size > 0) line->setMaxLength(f.size);
        const bool number = f.kind == forms::FieldKind::Integer || f.kind == forms::FieldKind::Decimal ||
                            f.kind == forms::FieldKind::Float;
        if (number && !line->validator()) {
            // Digits, the thousands separator and (for fractions) one decimal separator.
            const QString grp = QRegularExpression::escape(qs(ds_->separators().group));
            // Example: group "." and decimal "," give "^-?[0-9\.]*(,[0-9]*)?$". That accepts
            // "-1.234,5" for a decimal field. An integer field gets no fraction part, so it
            // accepts "-1.234" but not "1,5".
            const QString dec = QRegularExpression::escape(qs(ds_->separators().decimal));
            const QString frac = f.kind == forms::FieldKind::Integer ? QString() : "(" + dec + "[0-9]*)?";
            line->setValidator(new QRegularExpressionValidator(
                QRegularExpression("^-?[0-9" + grp + "]*" + frac + "$"), line));
        }
        if (f.readOnly) line->setReadOnly(true);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(b.widget.data())) {
        if (f.readOnly) plain->setReadOnly(true);
    }
}

// dirty is set before edit() so that any reload triggered while the dataset enters edit skips this
// binding and leaves the typed text alone. On refusal, including an exception from edit(), the
// flag is cleared and the widget reloaded, which undoes the typing.
bool DatasetMapper::startEdit(Binding& b) {
    b.dirty = true;
    bool ok = false;
    if (ds_ && ds_->active()) {
        if (ds_->editing()) {
            ok = true;
        } else if (autoEdit) {
            try {
                ds_->edit();
                ok = ds_->editing();
            } catch (const std::exception& e) {
                report(e);
            }
        }
    }
    if (!ok) {
        b.dirty = false;
        loadOne(b);
    }
    return ok;
}

// Bindings with unstored typing are skipped, so a notification cannot wipe text still being typed.
void DatasetMapper::load() {
    for (auto& b : bindings_)
        if (!b.dirty) loadOne(b);
}

// With no row (inactive, or neither editing nor on a row) or an unknown field, the widget is
// emptied, unchecked or left with no selection.
void DatasetMapper::loadOne(Binding& b) {
    if (!b.widget) return;
    const bool hasRow = ds_ && ds_->active() && (ds_->editing() || ds_->currentRow() >= 0);
    const bool known = hasRow && ds_->fieldIndex(b.field) >= 0;
    loading_ = true;
    switch (b.kind) {
    case Kind::Line: {
        auto* box = static_cast<QLineEdit*>(b.widget.data());
        box->setText(known ? qs(ds_->text(b.field)) : QString());
        box->setCursorPosition(0);
        break;
    }
    case Kind::Plain:
        static_cast<QPlainTextEdit*>(b.widget.data())
            ->setPlainText(known ? qs(ds_->text(b.field)) : QString());
        break;
    case Kind::Check:
        // Checked only when the field's text equals the on value. Any other value, null included,
        // shows unchecked.
        static_cast<QCheckBox*>(b.widget.data())->setChecked(known && ds_->value(b.field).asText() == b.on);
        break;
    case Kind::Choice:
    case Kind::Lookup: {
        auto* box = static_cast<QComboBox*>(b.widget.data());
        int index = -1;
        if (known) {
            const db::Value v = ds_->value(b.field);
            // A null value selects the "no value" item at index 0 when one exists. A key missing
            // from the list makes findData return -1, which leaves the box with no selection.
            if (v.isNull())
                index = b.noneText.isEmpty() ? -1 : 0;
            else
                index = box->findData(qs(forms::keyText(v)));
        }
        box->setCurrentIndex(index);
        break;
    }
    }
    loading_ = false;
}

void DatasetMapper::storeOne(Binding& b) {
    // Outside edit, or for an unknown field, nothing is written and the dirty flag stays set.
    if (!b.widget || !ds_ || !ds_->editing() || ds_->fieldIndex(b.field) < 0) return;
    switch (b.kind) {
    case Kind::Line: {
        auto* box = static_cast<QLineEdit*>(b.widget.data());
        // A masked box hands over displayText, the text as the box shows it, rather than text().
        ds_->setText(b.field, ss(box->inputMask().isEmpty() ? box->text() : box->displayText()));
        break;
    }
    case Kind::Plain:
        ds_->setText(b.field, ss(static_cast<QPlainTextEdit*>(b.widget.data())->toPlainText()));
        break;
    case Kind::Check:
        ds_->setValue(b.field,
                      db::Value(static_cast<QCheckBox*>(b.widget.data())->isChecked() ? b.on : b.off));
        break;
    case Kind::Choice:
    case Kind::Lookup: {
        auto* box = static_cast<QComboBox*>(b.widget.data());
        const QVariant key = box->currentData();
        // The "no value" item (invalid data) and an empty selection both write null.
        if (!key.isValid() || box->currentIndex() < 0) {
            ds_->setValue(b.field, db::Value());
        } else {
            // The key goes back in the field's own kind.
            ds_->setValue(b.field, ds_->parseText(b.field, ss(key.toString())));
        }
        break;
    }
    }
    // Cleared only after a successful write. If setText or setValue throws, the binding stays
    // dirty.
    b.dirty = false;
}

// Run through datasetUpdateRecord, so typing that is still pending reaches the fields before a
// post.
void DatasetMapper::store() {
    for (auto& b : bindings_)
        if (b.dirty) storeOne(b);
}

// The fields may have changed, so pending typing is dropped, each widget is set up again and
// everything is reloaded.
void DatasetMapper::datasetReset(forms::Dataset&) {
    for (auto& b : bindings_) {
        b.dirty = false;
        setupFromField(b);
    }
    load();
}

void DatasetMapper::datasetStateChanged(forms::Dataset& ds) {
    if (ds.state() == forms::DataState::Edit) return; // what is shown is what is being edited
    // Once the dataset has left edit and insert (a post or a cancel), pending typing is discarded.
    // In insert the flags stay, and load skips those bindings.
    if (!ds.editing())
        for (auto& b : bindings_)
            b.dirty = false;
    load();
}

// Only a change to the current row affects what the widgets show.
void DatasetMapper::datasetRowChanged(forms::Dataset& ds, int row) {
    if (row == ds.currentRow()) load();
}

void DatasetMapper::datasetCurrentChanged(forms::Dataset&) {
    load();
}

void DatasetMapper::datasetUpdateRecord(forms::Dataset&) {
    store();
}

} // namespace ui
