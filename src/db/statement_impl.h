// The prepared statement behind db::Statement: its engine handle, its messages' layouts, its parameters.
#pragma once

#include "db/db.h"
#include "db/engine.h"
#include "db/handles.h"
#include "db/named_params.h"

#include <firebird/Interface.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace db {

// The layout of one message (input or output) as plain data.
struct Field {
    std::string name;
    unsigned type;
    int subType;
    int scale;
    unsigned length;
    unsigned charset;
    unsigned offset;
    unsigned nullOffset;
};

struct Layout {
    Firebird::IMessageMetadata* meta = nullptr;
    std::vector<Field> fields;
    std::vector<unsigned char> buffer;

    Layout() = default;
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    ~Layout() { reset(); }
    void reset() {
        if (meta) meta->release();
        meta = nullptr;
        fields.clear();
        buffer.clear();
    }
    void load(Firebird::IMessageMetadata* m);
};

struct Statement::Impl {
    std::shared_ptr<Transaction::Impl> tx;
    std::string sql;
    ParsedSql parsed;
    std::vector<std::string> uniqueNames;
    std::vector<Value> params; // one per unique name
    std::vector<int> slotOf;   // for each '?', index into params

    Firebird::IStatement* stmt = nullptr;
    unsigned generation = 0;
    unsigned type = 0;
    Layout in;      // text blobs coerced to VARCHAR
    Layout inBlobs; // original blob types, for long texts
    bool inBlobsLoaded = false;
    Layout out;
    std::unordered_map<std::string, int> outIndex;
    Firebird::IResultSet* cursor = nullptr;
    bool rowValid = false;

    ~Impl() {
        closeCursor();
        freeStmt();
    }

    Firebird::IAttachment* att() const {
        if (!tx->conn->att) throw Error("Database is not open (no attachment)", -901);
        return tx->conn->att;
    }
    bool win1252Connection() const { return tx->conn->charset == "WIN1252"; }

    // The statement's handle and cursor (statement.cpp).
    void freeStmt();
    void closeCursor();
    void prepare();
    void ensurePrepared() {
        if (!stmt || generation != tx->conn->generation) prepare();
    }
    bool needsBlobLayout() const;
    Layout& inputLayout();
    // Executes once with the parameters bound, the single output row (if any) into the output message.
    void executeOnce();

    // Values into the input message and out of the output message (field_values.cpp).
    void writeBlob(const Value& v, ISC_QUAD* id, bool text);
    void bind(Layout& L);
    bool isNull(std::size_t i) const;
    Value read(std::size_t i) const;
};

} // namespace db
