#include "ui/TfrmPesquisa.h"

#include "app/settings.h"
#include "forms/statement_text.h"
#include "ui/TfrmClassePrincipal.h"
#include "ui/support/gui_interaction.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ui {

namespace {

// Row ordinal shown at the left of each row: row 0 gives "1º" and row 2 gives "3º".
QString nth(int row) {
    return QString::number(row + 1) + QString::fromUtf8("º");
}

// The fields a user may search: labelled ones, no binary blobs, no keys.
bool pesquisavel(const forms::Field& f) {
    // Leaves out a field whose display label equals its name (no label set), a blob, and any field
    // whose name begins with "ID". rfind from position 0 only tests that prefix.
    return f.displayLabel != f.name && f.kind != forms::FieldKind::Blob && f.name.rfind("ID", 0) != 0;
}

QLabel* negrito(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont font = l->font();
    font.setBold(true);
    l->setFont(font);
    return l;
}

} // namespace

TfrmPesquisa::TfrmPesquisa(TfrmClassePrincipal& principal, forms::Dataset& ds, std::string wherePart)
    : QDialog(&principal), principal_(principal), ds_(ds), where_(std::move(wherePart)) {
    setObjectName("frmPesquisa");
    setWindowTitle("Pesquisar os Registros da Tabela");
    auto* lay = new QVBoxLayout(this);
    // SetFixedSize makes the dialog take its layout's size hint, so it grows and shrinks as row
    // editors are built and removed.
    lay->setSizeConstraint(QLayout::SetFixedSize);
    lay->addWidget(negrito("Pesquisar os Registros da Tabela", this));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Campo para Pesquisar", this), 0, 1);
    grid->addWidget(new QLabel("Conteúdo a Pesquisar", this), 0, 2);
    // Each row's panel gets an empty zero-margin layout, which montaEditor fills later.
    for (int i = 0; i < kLinhas; ++i) {
        grid->addWidget(new QLabel(nth(i), this), i + 1, 0);
        campos_[i] = new QComboBox(this);
        campos_[i]->setObjectName(QString("cbCampo%1").arg(i + 1));
        campos_[i]->setToolTip("Selecione o Campo para Pesquisa");
        campos_[i]->setMinimumWidth(220);
        grid->addWidget(campos_[i], i + 1, 1);
        linhas_[i].painel = new QWidget(this);
        linhas_[i].painel->setObjectName(QString("pnConteudo%1").arg(i + 1));
        linhas_[i].painel->setMinimumWidth(320);
        auto* pl = new QHBoxLayout(linhas_[i].painel);
        pl->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(linhas_[i].painel, i + 1, 2);
        // activated fires only on a user's choice, not on setCurrentIndex, so the clearing and
        // refilling in campoEscolhido do not trigger it again.
        connect(campos_[i], &QComboBox::activated, this,
                [this, i] { principal_.executa([this, i] { campoEscolhido(i); }); });
    }
    lay->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, void (TfrmPesquisa::*)()> bs[] = {
        {"&Pesquisar", &TfrmPesquisa::pesquisar},
        {"&Aplicar", &TfrmPesquisa::aplicar},
        {"&Mostrar Todos", &TfrmPesquisa::mostrarTodos},
        {"&Fechar", &TfrmPesquisa::fechar}};
    buttons->addStretch();
    for (const auto& [caption, action] : bs) {
        auto* b = new QPushButton(caption, this);
        // With auto-default off, no button becomes the default through focus, so Enter in an
        // editor presses none of them.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
    }
    lay->addLayout(buttons);
    preencheListas();
    // Rows beyond the number of fields stay grey.
    const int n = ds_.fieldCount();
    // This compares with the total field count, not the searchable fields: a dataset of 2 fields
    // leaves the third row disabled.
    for (int i = 0; i < kLinhas; ++i)
        campos_[i]->setEnabled(n > i);
}

// Only boxes with no field chosen are refilled, so a chosen field keeps its list and selection.
// Each list starts with a blank entry at index 0, which means no field.
void TfrmPesquisa::preencheListas() {
    for (auto* box : campos_) {
        if (!box->currentText().isEmpty()) continue;
        box->clear();
        box->addItem(QString());
        for (int f = 0; f < ds_.fieldCount(); ++f)
            if (pesquisavel(ds_.field(f))) box->addItem(qs(ds_.field(f).displayLabel));
        box->setCurrentIndex(0);
    }
}

void TfrmPesquisa::escolheCampo(int row, const QString& label) {
    // A label not in the list gives index -1, which is mapped to 0 (the blank entry), so the row
    // is cleared. campoEscolhido is called directly because setCurrentIndex raises no activated
    // signal.
    const int index = campos_[row]->findText(label);
    campos_[row]->setCurrentIndex(index < 0 ? 0 : index);
    principal_.executa([this, row] { campoEscolhido(row); });
}

void TfrmPesquisa::campoEscolhido(int row) {
    const QString label = campos_[row]->currentText();
    // Example: row 1 holds "Cidade" and row 3 now picks it. Row 1 goes back to blank and, in the
    // loop below, loses its editor.
    if (!label.isEmpty())
        for (int j = 0; j < kLinhas; ++j)
            if (j != row && campos_[j]->currentText() == label) campos_[j]->setCurrentIndex(0);
    preencheListas();
    for (int j = 0; j < kLinhas; ++j)
        if (campos_[j]->currentText().isEmpty()) removeEditor(j);
    if (label.isEmpty()) return;
    // The chosen row's editor is always rebuilt, even when the same field is picked again, so its
    // values return to their defaults.
    removeEditor(row);
    montaEditor(row);
}

void TfrmPesquisa::removeEditor(int row) {
    Linha& l = linhas_[row];
    if (l.conteudo) {
        // Deleting the container also deletes the editors and validators parented to it.
        delete l.conteudo;
        l.conteudo = nullptr;
    }
    l.editor = Editor::None;
    l.field.clear();
}

void TfrmPesquisa::montaEditor(int row) {
    const std::string label = ss(campos_[row]->currentText());
    int fieldNo = -1;
    // The first searchable field with this label wins. A label that matches none leaves the row
    // without an editor.
    for (int f = 0; f < ds_.fieldCount() && fieldNo < 0; ++f)
        if (pesquisavel(ds_.field(f)) && ds_.field(f).displayLabel == label) fieldNo = f;
    if (fieldNo < 0) return;
    const forms::Field& f = ds_.field(fieldNo);
    Editor kind = Editor::None;
    switch (f.kind) {
    case forms::FieldKind::String:
        kind = Editor::Text;
        break;
    case forms::FieldKind::Memo:
        kind = Editor::Memo;
        break;
    case forms::FieldKind::Integer:
    case forms::FieldKind::Decimal:
    case forms::FieldKind::Float:
        kind = Editor::Numbers;
        break;
    case forms::FieldKind::Date:
    case forms::FieldKind::DateTime:
        kind = Editor::Dates;
        break;
    case forms::FieldKind::Lookup:
        kind = Editor::Lookup;
        break;
    default:
        // Any other field kind is refused with an exception, raised before any widget is created.
        throw std::runtime_error("Tipo de Campo não encontrado.");
    }

    Linha& l = linhas_[row];
    auto* box = new QWidget(l.painel);
    auto* lay = new QHBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    // Object names carry the 1-based row number: row 0's range boxes are "edDe1" and "edAte1".
    // texto, de, ate and lista find the editors by these names.
    const QString n = QString::number(row + 1);
    const QLocale loc;
    if (kind == Editor::Text || kind == Editor::Memo) {
        auto* e = new QLineEdit(box);
        e->setObjectName("edTexto" + n);
        lay->addWidget(e);
    } else if (kind == Editor::Numbers) {
        const std::string pattern = f.kind == forms::FieldKind::Integer ? "0" : "0.00";
        // The separators are escaped because a locale's '.' would otherwise match any character.
        // The pattern allows an optional minus, digits with group separators and one decimal part:
        // "-1.234,5" passes under a locale with ',' as the decimal point.
        const QString dec = QRegularExpression::escape(loc.decimalPoint()),
                      grp = QRegularExpression::escape(loc.groupSeparator());
        auto* validator = new QRegularExpressionValidator(
            QRegularExpression("^-?[0-9" + grp + "]*(" + dec + "[0-9]*)?$"), box);
        // The range defaults to 0 to 9999999, with no decimals for Integer fields and two decimals
        // otherwise. The same validator serves both boxes.
        const std::pair<const char*, long long> ends[] = {{"edDe", 0}, {"edAte", 9999999}};
        for (const auto& [name, value] : ends) {
            if (std::string(name) == "edAte") lay->addWidget(negrito(QString::fromUtf8("à"), box));
            auto* e = new QLineEdit(box);
            e->setObjectName(name + n);
            e->setAlignment(Qt::AlignRight);
            e->setValidator(validator);
            e->setText(qs(forms::formatNumber(db::Decimal{value, 0}, pattern, ss(loc.decimalPoint()),
                                              ss(loc.groupSeparator()))));
            lay->addWidget(e);
        }
    } else if (kind == Editor::Dates) {
        const QString today = QDate::currentDate().toString("dd/MM/yyyy");
        for (const char* name : {"edDe", "edAte"}) {
            if (std::string(name) == "edAte") lay->addWidget(negrito(QString::fromUtf8("à"), box));
            auto* e = new QLineEdit(box);
            e->setObjectName(name + n);
            // The mask fixes the dd/MM/yyyy slashes and shows unfilled positions as spaces. Both
            // ends start at today.
            e->setInputMask("00/00/0000; ");
            e->setText(today);
            lay->addWidget(e);
        }
    } else {
        auto* list = new QComboBox(box);
        list->setObjectName("cbLista" + n);
        list->setMinimumWidth(220);
        // A copy of the lookup's statement on the same transaction.
        db::Statement st(ds_.transaction(), f.lookupSql);
        st.open();
        while (st.fetch())
            list->addItem(qs(st.field(f.lookupResultField).asText()),
                          qs(forms::keyText(st.field(f.lookupKeyField))));
        // Each item shows the result field and carries the key as text. With index -1 nothing is
        // selected, so an untouched list adds no lookup value.
        list->setCurrentIndex(-1);
        lay->addWidget(list);
    }
    l.painel->layout()->addWidget(box);
    l.conteudo = box;
    l.editor = kind;
    l.field = f.name;
}

QLineEdit* TfrmPesquisa::texto(int row) const {
    // Returns null when the row has no editor or its editor is of another kind; the same holds for
    // de, ate and lista.
    return linhas_[row].conteudo
               ? linhas_[row].conteudo->findChild<QLineEdit*>("edTexto" + QString::number(row + 1))
               : nullptr;
}
QLineEdit* TfrmPesquisa::de(int row) const {
    return linhas_[row].conteudo
               ? linhas_[row].conteudo->findChild<QLineEdit*>("edDe" + QString::number(row + 1))
               : nullptr;
}
QLineEdit* TfrmPesquisa::ate(int row) const {
    return linhas_[row].conteudo
               ? linhas_[row].conteudo->findChild<QLineEdit*>("edAte" + QString::number(row + 1))
               : nullptr;
}
QComboBox* TfrmPesquisa::lista(int row) const {
    return linhas_[row].conteudo
               ? linhas_[row].conteudo->findChild<QComboBox*>("cbLista" + QString::number(row + 1))
               : nullptr;
}

bool TfrmPesquisa::aplica() {
    const QLocale loc;
    std::vector<forms::SearchCondition> conditions;
    for (int i = 0; i < kLinhas; ++i) {
        const Linha& l = linhas_[i];
        // Rows without an editor or with the blank field are skipped. When none remain, the
        // statement is rebuilt from an empty list.
        if (l.editor == Editor::None || campos_[i]->currentText().isEmpty()) continue;
        const forms::Field& f = ds_.field(l.field);
        forms::SearchCondition c;
        c.field = f.name;
        switch (l.editor) {
        case Editor::Text:
        case Editor::Memo:
            c.kind = l.editor == Editor::Text ? forms::SearchCondition::Kind::Text
                                              : forms::SearchCondition::Kind::Memo;
            c.text = ss(texto(i)->text());
            break;
        case Editor::Numbers: {
            c.kind = forms::SearchCondition::Kind::Numbers;
            // Text that fails to parse falls back to a default-constructed Decimal instead of
            // stopping the search.
            auto number = [&](QLineEdit* e) {
                return forms::parseNumber(ss(e->text()), ss(loc.decimalPoint()), ss(loc.groupSeparator()))
                    .value_or(db::Decimal{});
            };
            c.from = number(de(i));
            c.to = number(ate(i));
            break;
        }
        case Editor::Dates: {
            c.kind = forms::SearchCondition::Kind::Dates;
            c.dateTime = f.kind == forms::FieldKind::DateTime;
            // displayText is read because it keeps the mask's slashes and blanks. An empty end
            // leaves that bound unset. An invalid end takes the focus, shows a warning and returns
            // false before the dataset is touched.
            for (QLineEdit* e : {de(i), ate(i)}) {
                db::Date d;
                switch (forms::parseTypedDate(ss(e->displayText()), d)) {
                case forms::TypedDate::Empty:
                    break;
                case forms::TypedDate::Valid:
                    (e == de(i) ? c.dateFrom : c.dateTo) = d;
                    break;
                case forms::TypedDate::Invalid:
                    e->setFocus();
                    principal_.interaction().message(app::MessageKind::Warning, app::kTitleAviso,
                                                     "Data inválida: " + ss(e->displayText()));
                    return false;
                }
            }
            break;
        }
        case Editor::Lookup: {
            c.kind = forms::SearchCondition::Kind::Lookup;
            // A lookup condition is placed on the key column behind the lookup. The value is
            // parsed with that column's type from the item's key text.
            c.field = f.keyField;
            QComboBox* list = lista(i);
            if (list->currentIndex() >= 0)
                c.lookupValue = ds_.parseText(f.keyField, ss(list->currentData().toString()));
            break;
        }
        case Editor::None:
            break;
        }
        conditions.push_back(std::move(c));
    }
    // The order matters: the dataset is closed before its statement changes, and old search
    // parameters are erased so none from an earlier search remain. The new parameters and
    // statement are then set and the dataset reopens.
    ds_.close();
    const auto built = forms::searchStatement(ds_.sql(), where_, conditions);
    ds_.eraseParams(forms::isSearchParam);
    for (const auto& [name, value] : built.params)
        ds_.setParam(name, value);
    ds_.setSql(built.sql);
    ds_.open();
    return true;
}

void TfrmPesquisa::pesquisar() {
    principal_.executa([this] {
        // The dialog closes only when aplica succeeds, so after an invalid date it stays open.
        if (aplica()) accept();
    });
}

void TfrmPesquisa::aplicar() {
    // Runs the same search but keeps the dialog open, so aplica's result is not needed.
    principal_.executa([this] { aplica(); });
}

void TfrmPesquisa::mostrarTodos() {
    principal_.executa([this] {
        ds_.close();
        ds_.eraseParams(forms::isSearchParam);
        // Rebuilds the statement without conditions from the current statement and the register's
        // where part, after the search parameters are dropped.
        ds_.setSql(forms::searchShowAllStatement(ds_.sql(), where_));
        ds_.open();
    });
}

void TfrmPesquisa::fechar() {
    reject();
}

} // namespace ui
