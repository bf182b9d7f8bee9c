// Preparing a statement, binding its parameters by name, executing it and walking its cursor.
#include "db/statement_impl.h"

#include <ibase.h>

#include <algorithm>

using namespace Firebird;

namespace db {

using engine::call;
using engine::kCharsetUtf8;
using engine::kMaxVarchar;
using engine::quietly;
using engine::upper;

// Fills the layout from engine metadata and keeps the metadata object it is given: reset releases
// any earlier one, and the destructor or the next load releases this one. A field's name is its
// alias when there is one and its field name otherwise, upper-cased so that lookups through
// upper() match. The low type bit is masked off because it only marks a nullable column. The
// buffer is zeroed and sized to the whole message, so it can be passed directly to execute or
// fetchNext.
void Layout::load(IMessageMetadata* m) {
    reset();
    meta = m;
    call([&](ThrowStatusWrapper* st) {
        unsigned n = m->getCount(st);
        fields.reserve(n);
        for (unsigned i = 0; i < n; ++i) {
            Field f;
            const char* alias = m->getAlias(st, i);
            f.name = upper(alias && *alias ? alias : m->getField(st, i));
            f.type = m->getType(st, i) & ~1u;
            f.subType = m->getSubType(st, i);
            f.scale = m->getScale(st, i);
            f.length = m->getLength(st, i);
            f.charset = m->getCharSet(st, i);
            f.offset = m->getOffset(st, i);
            f.nullOffset = m->getNullOffset(st, i);
            fields.push_back(f);
        }
        buffer.assign(m->getMessageLength(st), 0);
    });
}

// stmt is cleared before the engine call so no later call sees the handle again. The statement is
// freed only while the attachment that prepared it is still current (same generation). After a
// reconnect, or when free reports an error, the interface is only released.
void Statement::Impl::freeStmt() {
    if (!stmt) return;
    IStatement* s = stmt;
    stmt = nullptr;
    bool ok = false;
    if (tx->conn->att && generation == tx->conn->generation)
        quietly([&](CheckStatusWrapper* st) {
            s->free(st);
            ok = !(st->getState() & IStatus::STATE_ERRORS);
        });
    if (!ok) s->release();
}

// rowValid is cleared even when there is no cursor, because executeOnce can leave a row readable
// without opening one. The cursor is then handled like the statement: closed quietly, and only
// released when close fails.
void Statement::Impl::closeCursor() {
    rowValid = false;
    if (!cursor) return;
    IResultSet* c = cursor;
    cursor = nullptr;
    bool ok = false;
    quietly([&](CheckStatusWrapper* st) {
        c->close(st);
        ok = !(st->getState() & IStatus::STATE_ERRORS);
    });
    if (!ok) c->release();
}

// Everything tied to the previous preparation goes first: the cursor, the handle, both input
// layouts and the output index. ensurePrepared calls this again after a reconnect, so stale
// layouts must not survive it. A transaction is started because the engine prepares against a
// transaction handle.
void Statement::Impl::prepare() {
    closeCursor();
    freeStmt();
    in.reset();
    inBlobs.reset();
    inBlobsLoaded = false;
    out.reset();
    outIndex.clear();
    tx->start();
    IAttachment* a = att();
    stmt = call([&](ThrowStatusWrapper* st) {
        return a->prepare(st, tx->tra, 0, parsed.sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    });
    generation = tx->conn->generation;
    call([&](ThrowStatusWrapper* st) {
        type = stmt->getType(st);
        IMessageMetadata* im = stmt->getInputMetadata(st);
        // The input metadata is rewritten through a builder. Text blob and SQL_NULL parameters
        // become UTF8 VARCHAR of kMaxVarchar, so text can be written inline without creating a
        // blob. Fixed CHAR becomes VARYING, so each value is written with its own length.
        IMetadataBuilder* b = im->getBuilder(st);
        unsigned n = im->getCount(st);
        for (unsigned i = 0; i < n; ++i) {
            unsigned t = im->getType(st, i) & ~1u;
            if ((t == SQL_BLOB && im->getSubType(st, i) == 1) || t == SQL_NULL) {
                b->setType(st, i, SQL_VARYING);
                b->setLength(st, i, kMaxVarchar);
                b->setCharSet(st, i, kCharsetUtf8);
            } else if (t == SQL_TEXT) {
                b->setType(st, i, SQL_VARYING);
            }
        }
        // The layout keeps the builder's metadata; the builder and the original input metadata are
        // released here, while the output metadata goes straight to out.
        in.load(b->getMetadata(st));
        b->release();
        im->release();
        out.load(stmt->getOutputMetadata(st));
    });
    // emplace keeps the first entry for a repeated name, so with two output columns both named ID,
    // fieldIndex("id") returns the earlier one.
    for (std::size_t i = 0; i < out.fields.size(); ++i)
        outIndex.emplace(out.fields[i].name, static_cast<int>(i));
}

bool Statement::Impl::needsBlobLayout() const {
    for (std::size_t i = 0; i < slotOf.size(); ++i) {
        const Field& f = in.fields[i];
        if (f.type == SQL_VARYING && f.length == kMaxVarchar) {
            const Value& v = params[static_cast<std::size_t>(slotOf[i])];
            if ((v.kind() == Value::Kind::Text || v.kind() == Value::Kind::Bytes) &&
                v.asText().size() > kMaxVarchar)
                return true;
        }
    }
    return false;
}

// The coerced layout serves all short values. The original-type layout is loaded from fresh input
// metadata only the first time a long value appears, then reused until prepare resets
// inBlobsLoaded.
Layout& Statement::Impl::inputLayout() {
    if (!needsBlobLayout()) return in;
    if (!inBlobsLoaded) {
        call([&](ThrowStatusWrapper* st) { inBlobs.load(stmt->getInputMetadata(st)); });
        inBlobsLoaded = true;
    }
    return inBlobs;
}

// Positional form: the SQL keeps its own '?' markers, so it must be prepared first to learn the
// parameter count from the input metadata. With two markers, the names are "1" and "2", slotOf is
// {0, 1} and params holds two Nulls.
Statement::Statement(Transaction& t, const std::string& sql, Positional) : impl_(std::make_unique<Impl>()) {
    impl_->tx = t.impl();
    impl_->sql = sql;
    impl_->parsed.sql = sql;
    impl_->prepare();
    const std::size_t n = impl_->in.fields.size();
    for (std::size_t i = 0; i < n; ++i) {
        impl_->parsed.names.push_back(std::to_string(i + 1));
        impl_->uniqueNames.push_back(impl_->parsed.names.back());
        impl_->slotOf.push_back(static_cast<int>(i));
    }
    impl_->params.resize(n);
}

// Each distinct name gets one params slot, and repeats share it. For ":A, :B, :A" the names are A,
// B, A, uniqueNames is A, B, slotOf is {0, 1, 0} and params has two entries. Preparing comes last
// because the engine only sees the '?' text.
Statement::Statement(Transaction& t, const std::string& sql) : impl_(std::make_unique<Impl>()) {
    impl_->tx = t.impl();
    impl_->sql = sql;
    impl_->parsed = parseNamedParams(sql);
    for (const auto& n : impl_->parsed.names) {
        auto it = std::find(impl_->uniqueNames.begin(), impl_->uniqueNames.end(), n);
        if (it == impl_->uniqueNames.end()) {
            impl_->slotOf.push_back(static_cast<int>(impl_->uniqueNames.size()));
            impl_->uniqueNames.push_back(n);
        } else {
            impl_->slotOf.push_back(static_cast<int>(it - impl_->uniqueNames.begin()));
        }
    }
    impl_->params.resize(impl_->uniqueNames.size());
    impl_->prepare();
}

Statement::~Statement() = default;
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;

const std::string& Statement::sql() const {
    return impl_->sql;
}
std::vector<std::string> Statement::paramNames() const {
    return impl_->uniqueNames;
}

bool Statement::hasParam(const std::string& name) const {
    const std::string u = upper(name);
    return std::find(impl_->uniqueNames.begin(), impl_->uniqueNames.end(), u) != impl_->uniqueNames.end();
}

// Names are upper-cased before lookup, so set("id", v) fills :ID or :id alike. An unknown name
// throws -804. Returning *this lets calls be chained.
Statement& Statement::set(const std::string& name, const Value& v) {
    const std::string u = upper(name);
    auto it = std::find(impl_->uniqueNames.begin(), impl_->uniqueNames.end(), u);
    if (it == impl_->uniqueNames.end()) throw Error("Parameter " + u + " not found", -804);
    impl_->params[static_cast<std::size_t>(it - impl_->uniqueNames.begin())] = v;
    return *this;
}

// Only the values are reset to Null; the number of slots and the prepared statement stay as they
// are.
void Statement::clearParams() {
    for (auto& p : impl_->params)
        p = Value();
}

std::size_t Statement::paramCount() const {
    return impl_->params.size();
}

// The index is 0-based into the distinct parameters, not into the '?' markers; the error message
// shows it 1-based.
Statement& Statement::setAt(std::size_t i, const Value& v) {
    if (i >= impl_->params.size()) throw Error("Parameter " + std::to_string(i + 1) + " not found", -804);
    impl_->params[i] = v;
    return *this;
}

// A select only opens a cursor, so the result is 0 rather than a row count; any other statement
// reports the engine's affected-record count.
long Statement::execute() {
    auto& I = *impl_;
    if (I.type == isc_info_sql_stmt_select || I.type == isc_info_sql_stmt_select_for_upd) {
        open();
        return 0;
    }
    run();
    return call([&](ThrowStatusWrapper* st) { return static_cast<long>(I.stmt->getAffectedRecords(st)); });
}

void Statement::run() {
    auto& I = *impl_;
    if (I.type == isc_info_sql_stmt_select || I.type == isc_info_sql_stmt_select_for_upd) {
        open();
        return;
    }
    I.executeOnce();
}

// The output row comes back from execute itself rather than through a cursor, so a statement with
// no output columns is rejected before anything runs.
void Statement::runSingleton() {
    auto& I = *impl_;
    I.closeCursor();
    I.ensurePrepared();
    if (I.out.fields.empty()) throw Error("the statement answers with no row: " + I.sql, -804);
    I.executeOnce();
}

// ensurePrepared re-prepares after a reconnect, and start reopens a transaction that a commit or
// rollback ended. Parameters are bound into whichever layout their lengths require. The output
// message is passed only when there are output fields; rowValid then lets fields be read without a
// fetch.
void Statement::Impl::executeOnce() {
    closeCursor();
    ensurePrepared();
    tx->start();
    Layout& L = inputLayout();
    bind(L);
    const bool hasOut = !out.fields.empty();
    call([&](ThrowStatusWrapper* st) {
        stmt->execute(st, tx->tra, L.meta, L.buffer.data(), hasOut ? out.meta : nullptr,
                      hasOut ? out.buffer.data() : nullptr);
    });
    rowValid = hasOut;
}

// The binding steps are the same as in executeOnce, but the rows stay in the cursor, and nothing
// is in the output buffer until fetch.
void Statement::open() {
    auto& I = *impl_;
    I.closeCursor();
    I.ensurePrepared();
    I.tx->start();
    Layout& L = I.inputLayout();
    I.bind(L);
    I.cursor = call([&](ThrowStatusWrapper* st) {
        return I.stmt->openCursor(st, I.tx->tra, L.meta, L.buffer.data(), I.out.meta, 0);
    });
}

// Fetching without an open cursor throws -504. Any result other than RESULT_OK leaves rowValid
// false; the cursor itself stays open until close.
bool Statement::fetch() {
    auto& I = *impl_;
    if (!I.cursor) throw Error("Attempt to fetch from a closed cursor", -504);
    int rc = call([&](ThrowStatusWrapper* st) { return I.cursor->fetchNext(st, I.out.buffer.data()); });
    I.rowValid = rc == IStatus::RESULT_OK;
    return I.rowValid;
}

void Statement::close() {
    impl_->closeCursor();
}
bool Statement::isOpen() const {
    return impl_->cursor != nullptr;
}

int Statement::fieldCount() const {
    return static_cast<int>(impl_->out.fields.size());
}
std::string Statement::fieldName(int i) const {
    return impl_->out.fields.at(static_cast<std::size_t>(i)).name;
}

// The lookup ignores case and returns -1 for an unknown name, while field and isNull turn that
// into a -206 error.
int Statement::fieldIndex(const std::string& name) const {
    auto it = impl_->outIndex.find(upper(name));
    return it == impl_->outIndex.end() ? -1 : it->second;
}

Value Statement::field(const std::string& name) const {
    int i = fieldIndex(name);
    if (i < 0) throw Error("Field " + upper(name) + " not found", -206);
    return impl_->read(static_cast<std::size_t>(i));
}

Value Statement::field(int i) const {
    return impl_->read(static_cast<std::size_t>(i));
}

bool Statement::isNull(const std::string& name) const {
    const int i = fieldIndex(name);
    if (i < 0) throw Error("Field " + upper(name) + " not found", -206);
    return impl_->isNull(static_cast<std::size_t>(i));
}

std::vector<Statement::Column> Statement::columns() const {
    std::vector<Column> cols;
    for (const auto& f : impl_->out.fields)
        cols.push_back(Column{f.name, static_cast<int>(f.type), f.subType, f.scale, f.length});
    return cols;
}

// A WIN1252 or UTF8 text of up to 8191 characters fits the longest VARCHAR a UTF8 connection delivers
// (32765 bytes); a longer one stays out of the inline column and is read from the blob.
std::string inlineText(const std::string& blobColumn, const std::string& alias) {
    // Both arguments are spliced into the SQL text, so they must pass isPlainIdentifier. For
    // ("NOTES", "N_I") the result is "cast(iif(char_length(NOTES) <= 8191, NOTES, null) as
    // varchar(8191)) as N_I".
    return "cast(iif(char_length(" + blobColumn + ") <= 8191, " + blobColumn +
           ", null) as varchar(8191)) as " + alias;
}

// A non-null inline column is used as is. When it is null, a null blob means the value really is
// null, and otherwise the text was too long to inline and is read from the blob column.
Value inlinedText(const Statement& q, const std::string& blobColumn, const std::string& inlineColumn) {
    if (!q.isNull(inlineColumn)) return q.field(inlineColumn);
    if (q.isNull(blobColumn)) return Value();
    return q.field(blobColumn);
}

// Returns the first column of the first row, or Null when there is no row. Each name must occur in
// the SQL, or set throws.
Value scalar(Transaction& t, const std::string& sql,
             const std::vector<std::pair<std::string, Value>>& params) {
    Statement st(t, sql);
    for (const auto& [n, v] : params)
        st.set(n, v);
    st.open();
    Value v = st.fetch() ? st.field(0) : Value();
    st.close();
    return v;
}

} // namespace db
