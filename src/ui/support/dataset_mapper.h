#pragma once
// The record page's edit boxes bound to the fields of a dataset: they show the current row, typing puts
// the dataset into edit (or insert, when it is empty), and what was typed reaches the field before a post.

#include "forms/dataset.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace ui {

using ChoiceList = std::vector<std::pair<db::Value, std::string>>;

class DatasetMapper : public QObject, public forms::DatasetObserver {
    Q_OBJECT
public:
    explicit DatasetMapper(QObject* parent = nullptr);
    ~DatasetMapper() override;

    void setDataset(forms::Dataset* ds);
    forms::Dataset* dataset() const { return ds_; }

    // Text, number, date and time fields. Dates get the mask "dd/mm/yyyy" unless the box has one.
    void bind(QLineEdit* box, const std::string& field);
    void bind(QPlainTextEdit* box, const std::string& field);
    void bind(QCheckBox* box, const std::string& field, const std::string& checked = "S",
              const std::string& unchecked = "N");
    // A key chosen by its shown text. With `noneText` the list starts with an item for "no value".
    void bindChoice(QComboBox* box, const std::string& field, ChoiceList items, const QString& noneText = {});
    void setChoices(QComboBox* box, ChoiceList items);
    // A lookup field of the dataset: its list, choosing sets the lookup's key field.
    void bindLookup(QComboBox* box, const std::string& lookupField);

    // Typing starts an edit (true by default).
    bool autoEdit = true;

    void load();
    void store();
    // The field a control is bound to, or "".
    std::string fieldOf(const QWidget* w) const;

    void datasetReset(forms::Dataset&) override;
    void datasetStateChanged(forms::Dataset&) override;
    void datasetRowChanged(forms::Dataset&, int row) override;
    void datasetCurrentChanged(forms::Dataset&) override;
    void datasetUpdateRecord(forms::Dataset&) override;

private:
    enum class Kind { Line, Plain, Check, Choice, Lookup };
    struct Binding {
        Kind kind;
        QPointer<QWidget> widget;
        std::string field;  // the dataset field written (the key field for a lookup)
        std::string lookup; // the lookup field whose list is shown
        std::string on, off;
        QString noneText;
        bool dirty = false;
    };

    Binding* find(const QWidget* w);
    bool startEdit(Binding& b);
    void loadOne(Binding& b);
    void storeOne(Binding& b);
    void setupFromField(Binding& b);
    void fillChoices(Binding& b, const ChoiceList& items);
    void report(const std::exception& e);

    forms::Dataset* ds_ = nullptr;
    std::vector<Binding> bindings_;
    bool loading_ = false;
};

} // namespace ui
