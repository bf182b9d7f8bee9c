#pragma once
// The data of a window: a statement whose text can be read and rewritten, its rows fetched into memory,
// a current row, the states browse/edit/insert, and changes held until they are applied by generated
// insert/update/delete statements keyed by the table's key (or by the window's own statements).

#include "db/db.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace forms {

// Ends the current operation without a message (the refusal was already shown, or there is nothing to say).
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// A value typed into a control that does not fit its field.
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class DataState { Inactive, Browse, Edit, Insert };

enum class FieldKind {
    String,
    Memo,
    Integer,
    Decimal,
    Float,
    Date,
    Time,
    DateTime,
    Blob,
    Boolean,
    Lookup,
    Other
};

struct Field {
    std::string name;         // upper case for the statement's columns; as declared for lookup fields
    std::string displayLabel; // the name, until the window gives a label
    FieldKind kind = FieldKind::String;
    int scale = 0; // decimal places of Decimal fields
    int size = 0;  // characters of String fields
    bool visible = true;
    bool readOnly = false;
    std::string displayFormat; // number pattern ("#,##0.00"); empty shows plainly
    // Lookup fields: the dataset field holding the key, and where the shown text comes from.
    std::string keyField, lookupSql, lookupKeyField, lookupResultField;

    bool isLookup() const { return kind == FieldKind::Lookup; }
};

// A field shown by a name from another statement (a key shown as a name).
struct LookupField {
    std::string name;              // e.g. "lkNomeEmpresa"
    std::string displayLabel;      // e.g. "Nome Empresa"
    std::string keyField;          // field of this dataset holding the key, e.g. "ID_EMPRESA"
    std::string sql;               // the lookup statement, e.g. "select nm_pessoa, id_pessoa from cad_pessoa"
    std::string lookupKeyField;    // key column of the lookup statement, e.g. "ID_PESSOA"
    std::string lookupResultField; // shown column of the lookup statement, e.g. "NM_PESSOA"
    int size = 0;
};

// The window's own statements for writing its changes. Parameters ":COLUMN" take the row's value,
// ":OLD_COLUMN" the value it had when read. An empty statement refuses that kind of change.
struct UpdateSql {
    std::string insertSql, modifySql, deleteSql;
};

// Separators for showing and reading numbers (the workstation's).
struct NumberSeparators {
    std::string decimal = ",";
    std::string group = ".";
};

class Dataset;

// Told about everything that changes what a dataset shows.
class DatasetObserver {
public:
    virtual ~DatasetObserver() = default;
    virtual void datasetReset(Dataset&) {} // opened, closed, re-read
    virtual void datasetStateChanged(Dataset&) {}
    virtual void datasetRowChanged(Dataset&, int /*row*/) {}
    virtual void datasetRowInserted(Dataset&, int /*row*/) {}
    virtual void datasetRowRemoved(Dataset&, int /*row*/) {}
    virtual void datasetCurrentChanged(Dataset&) {}
    // Before a post: controls write what is typed but not yet stored.
    virtual void datasetUpdateRecord(Dataset&) {}
};

class Dataset {
public:
    Dataset(db::Transaction& tx, std::string sql = {});
    ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    db::Transaction& transaction() const { return *tx_; }

    // ---- statement ----
    const std::string& sql() const { return sql_; }
    void setSql(const std::string& sql); // closes the dataset
    void setParam(const std::string& name, const db::Value& v);
    void eraseParams(const std::function<bool(const std::string&)>& which);
    const std::map<std::string, db::Value>& params() const { return params_; }
    // Binds the values of the parameters that `st` has.
    void bindParams(db::Statement& st) const;

    void open();
    void close();
    bool active() const { return state_ != DataState::Inactive; }
    // Re-reads the rows (an edit in progress is cancelled, unapplied changes are dropped), staying on the
    // same row where it still exists.
    void refresh();

    // ---- fields ----
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    const Field& field(int i) const { return fields_.at(static_cast<std::size_t>(i)); }
    int fieldIndex(const std::string& name) const; // -1 when absent (names match without regard to case)
    const Field& field(const std::string& name) const;
    // What a window says about a field; kept across reopening and applied when the field exists.
    void setDisplayLabel(const std::string& name, const std::string& label);
    void setDisplayFormat(const std::string& name, const std::string& pattern);
    void setVisible(const std::string& name, bool visible);
    void setReadOnly(const std::string& name, bool readOnly);
    void addLookup(const LookupField& lookup);
    // The rows of a lookup field's statement (key, shown text), read when the dataset opened.
    std::vector<std::pair<db::Value, std::string>> lookupList(const std::string& lookupName) const;
    void refreshLookups();

    void setSeparators(NumberSeparators s) { seps_ = std::move(s); }
    const NumberSeparators& separators() const { return seps_; }

    // ---- rows ----
    int rowCount() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    int currentRow() const { return current_; } // -1 without rows
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    void first();
    void prior();
    void next();
    void last();
    void moveTo(int row);

    // Values of the current row (the edit buffer while editing or inserting).
    db::Value value(const std::string& field) const;
    db::Value value(int row, int field) const;
    std::string text(const std::string& field) const;
    std::string text(int row, int field) const;
    void setValue(const std::string& field, const db::Value& v); // only while editing or inserting
    // A value typed into a control, read by the field's kind; throws ConvertError when it does not fit.
    void setText(const std::string& field, const std::string& text);
    db::Value parseText(const std::string& field, const std::string& text) const;
    bool modified() const { return modified_; }

    // ---- states ----
    DataState state() const { return state_; }
    bool editing() const { return state_ == DataState::Edit || state_ == DataState::Insert; }
    void edit();   // on an empty dataset: insert
    void insert(); // before the current row
    void append(); // after the last row
    void post();
    void cancel();
    void remove(); // the current row (while inserting: cancels)

    // ---- changes ----
    // Held changes are written by applyUpdates; without cached updates every post and delete writes at once.
    void setCachedUpdates(bool on) { cached_ = on; }
    bool updatesPending() const { return !changes_.empty(); }
    void applyUpdates();  // in the order made; a failure leaves it and the later ones held
    void cancelUpdates(); // rows return to what was read
    // After a failed apply: the current row's held change is taken back into edit (or insert), as before
    // its post. False when the current row holds no change.
    bool resumeEdit();

    void setUpdateTable(const std::string& table) { updateTable_ = table; }
    std::string updateTable() const; // as set, or the first table after "from"
    void setKeyFields(std::vector<std::string> fields) { keyFields_ = std::move(fields); }
    std::vector<std::string> keyFields() const; // as set, or the table's primary key, or the first field
    void setUpdateSql(UpdateSql u) { updateSql_ = std::move(u); }
    // The key of a new row comes from a generator when it is still empty at apply time.
    void setGenerator(const std::string& field, const std::string& generator);
    bool hasGenerator() const { return !generator_.empty(); }

    // ---- events ----
    void addObserver(DatasetObserver* o);
    void removeObserver(DatasetObserver* o);
    // The data rules of the window or data module; throwing Abort (or any error) stops the operation.
    std::function<void(Dataset&)> beforeEdit, beforeInsert, beforeDelete, beforePost, afterPost, onNewRecord,
        afterScroll;

private:
    struct Row {
        std::uint64_t id = 0;
        std::vector<db::Value> values;
    };
    enum class ChangeKind { Insert, Modify, Delete };
    struct Change {
        ChangeKind kind;
        std::uint64_t rowId;
        std::vector<db::Value> original; // as read (Modify, Delete)
        std::vector<db::Value> current;  // as posted (Insert, Modify)
    };

    int dataFieldCount() const { return dataFields_; }
    void buildFields(const db::Statement& st);
    void applyFieldSettings(Field& f) const;
    void loadLookup(std::size_t lookupIndex);
    db::Value lookupValue(const Field& f, const std::vector<db::Value>& values) const;
    std::string display(const Field& f, const db::Value& v) const;
    const std::vector<db::Value>& currentValues() const;
    void setState(DataState s);
    void setCurrent(int row);
    void requireBrowse(const char* what) const;
    void requireRow() const;
    Change* changeFor(std::uint64_t rowId);
    void writeChange(const Change& c);
    void writeGenerated(const Change& c);
    void writeCustom(const Change& c, const std::string& sql);
    void loadTableInfo() const;
    template <class F> void notify(F f);

    db::Transaction* tx_;
    std::string sql_;
    std::map<std::string, db::Value> params_;
    std::vector<Field> fields_;
    int dataFields_ = 0;                    // the statement's columns come first, lookups after them
    std::map<std::string, Field> settings_; // by upper-case name
    std::vector<LookupField> lookups_;
    std::vector<std::map<std::string, std::string>> lookupMaps_;
    std::vector<std::vector<std::pair<db::Value, std::string>>> lookupLists_;
    NumberSeparators seps_;

    std::vector<Row> rows_;
    std::uint64_t nextId_ = 1;
    int current_ = -1;
    bool bof_ = true, eof_ = true;
    DataState state_ = DataState::Inactive;
    std::vector<db::Value> buffer_; // edit/insert buffer
    int editRow_ = -1;              // row being edited or inserted
    bool modified_ = false;

    bool cached_ = true;
    std::vector<Change> changes_;
    std::string updateTable_, generatorField_, generator_;
    std::vector<std::string> keyFields_;
    std::optional<UpdateSql> updateSql_;
    mutable std::optional<std::vector<std::string>> tableColumns_, tableKey_;
    mutable std::string tableInfoFor_;

    std::vector<DatasetObserver*> observers_;
};

// The canonical text of a key for comparisons (1 and 1.0 and "1" are the same key).
std::string keyText(const db::Value& v);

} // namespace forms
