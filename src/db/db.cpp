/*
 * Wraps the Firebird OO API in Connection, Transaction, Savepoint and Statement objects, turning
 * engine failures into db::Error. A Connection's Impl owns the attachment and keeps weak links to
 * its transactions, so detaching rolls them back; a Transaction shares that Impl and starts its
 * engine transaction again on demand. A Statement holds the Transaction's Impl and prepares again
 * when the connection's generation changes. It maps named parameters onto positional '?' slots,
 * binds values into a raw message buffer laid out from engine metadata, and reads rows from a
 * second buffer, converting WIN1252 text to and from UTF-8 and moving long texts and binary data
 * through blobs.
 */
#include "db/db.h"

#include "db/named_params.h"
#include "db/win1252.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

using namespace Firebird;

namespace db {

namespace {

// Function-local static: the master interface is fetched once, on first use, and shared by every
// later call.
IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

// Same once-only pattern as master(); the util interface serves date/time encoding, status
// formatting and DPB building.
IUtil* util() {
    static IUtil* u = master()->getUtilInterface();
    return u;
}

// Character set ids as they appear in message metadata; bind and read compare Field::charset
// against them to decide on WIN1252 conversion.
constexpr unsigned kCharsetUtf8 = 4;
constexpr unsigned kCharsetWin1252 = 53;
// The length every text blob or untyped (SQL_NULL) input parameter gets once prepare turns it into
// a VARCHAR; needsBlobLayout tests for exactly this length to spot such parameters.
constexpr unsigned kMaxVarchar = 32765;

// Converts a failed status into db::Error with the engine's own message.
[[noreturn]] void raise(IStatus* st) {
    // The formatted message is cut to fit this buffer; Error keeps only this text, not the status
    // itself.
    char buf[4096];
    util()->formatStatus(buf, sizeof buf, st);
    const ISC_STATUS* vec = st->getErrors();
    // The gds code is taken only when the vector opens with isc_arg_gds; otherwise it is 0, and
    // the isLock/isDuplicate checks fall back to the SQL code or the message text.
    long gds = (vec && vec[0] == isc_arg_gds) ? static_cast<long>(vec[1]) : 0;
    int sqlcode = static_cast<int>(isc_sqlcode(vec));
    throw Error(buf, sqlcode, gds);
}

// Runs a call with a throwing status wrapper and turns its failure into db::Error.
template <typename F> auto call(F&& f) {
    // Each call gets a fresh status object, disposed on both the success and the failure path.
    IStatus* raw = master()->getStatus();
    ThrowStatusWrapper st(raw);
    try {
        // if constexpr lets one template serve callbacks returning void and ones returning a
        // handle or a value. On failure raise always throws, so the non-void branch never falls
        // off the end.
        if constexpr (std::is_void_v<decltype(f(&st))>) {
            f(&st);
            raw->dispose();
        } else {
            auto r = f(&st);
            raw->dispose();
            return r;
        }
    } catch (const FbException& e) {
        // The exception's status is cloned before raw is disposed, so raise reads a status that
        // still exists. The clone is disposed in the catch-all after the db::Error has been built,
        // and that Error is what propagates.
        IStatus* copy = e.getStatus()->clone();
        raw->dispose();
        try {
            raise(copy);
        } catch (...) {
            copy->dispose();
            throw;
        }
    }
}

// Best effort for cleanup paths: errors are ignored.
template <typename F> void quietly(F&& f) {
    // CheckStatusWrapper records errors instead of throwing; callers inspect st->getState() inside
    // the callback to learn whether the call worked.
    IStatus* raw = master()->getStatus();
    CheckStatusWrapper st(raw);
    f(&st);
    raw->dispose();
}

// Byte-wise toupper; used for parameter and field names and for charset names, so lookups ignore
// case.
std::string upper(std::string s) {
    for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// Process name is added only when non-empty; page size and database charset only when creating.
// The buffer belongs to the builder, so it is copied into the vector before dispose().
std::vector<unsigned char> buildDpb(const ConnectParams& p, bool create, const std::string& dbCharset,
                                    int pageSize) {
    return call([&](ThrowStatusWrapper* st) {
        IXpbBuilder* b = util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
        b->insertString(st, isc_dpb_user_name, p.user.c_str());
        b->insertString(st, isc_dpb_password, p.password.c_str());
        b->insertString(st, isc_dpb_lc_ctype, p.charset.c_str());
        b->insertInt(st, isc_dpb_sql_dialect, p.dialect);
        if (!p.processName.empty()) b->insertString(st, isc_dpb_process_name, p.processName.c_str());
        if (create) {
            b->insertInt(st, isc_dpb_page_size, pageSize);
            b->insertString(st, isc_dpb_set_db_charset, dbCharset.c_str());
        }
        const unsigned char* buf = b->getBuffer(st);
        std::vector<unsigned char> out(buf, buf + b->getBufferLength(st));
        b->dispose();
        return out;
    });
}

// A connection string naming a server ("server:path", "server/port:path", "inet://…") rather than a
// file the embedded engine opens.
bool remoteName(const std::string& n) {
    for (const char* protocol : {"inet://", "inet4://", "inet6://", "wnet://", "xnet://"})
        if (n.rfind(protocol, 0) == 0) return true;
    if (n.rfind("\\\\", 0) == 0) return true; // \\server\path
    const auto colon = n.find(':');
    if (colon == std::string::npos || n[0] == '/') return false;
    // "C:\path" is a drive letter, not a server.
    return !(colon == 1 && std::isalpha(static_cast<unsigned char>(n[0])));
}

} // namespace

// A conflict counts if any of the gds codes, SQL code -913 or the engine's message text says so,
// so an Error built only from text is still recognised.
bool Error::isLockConflict() const {
    return gdsCode_ == isc_lock_conflict || gdsCode_ == isc_update_conflict || gdsCode_ == isc_deadlock ||
           sqlCode_ == -913 || std::string(what()).find("lock conflict") != std::string::npos;
}

// Same approach as isLockConflict: gds codes, SQL code -803, or the message text of a
// primary/unique key violation.
bool Error::isDuplicateKey() const {
    return gdsCode_ == isc_unique_key_violation || gdsCode_ == isc_no_dup || sqlCode_ == -803 ||
           std::string(what()).find("violation of PRIMARY or UNIQUE KEY") != std::string::npos;
}

// ---------------- Connection ----------------

struct Connection::Impl {
    // Owned engine handle; nullptr means closed. isOpen, Statement::Impl::att and
    // Transaction::Impl::start all test it.
    IAttachment* att = nullptr;
    std::string name;
    std::string charset;
    // Statement::Impl stores the generation it was prepared under; a mismatch makes ensurePrepared
    // prepare again, and makes freeStmt release the handle instead of freeing it through a gone
    // attachment.
    unsigned generation = 0; // changes at every attach, so statements know to prepare again
    // Weak links: a transaction's lifetime is its owner's, but detach can still roll back every
    // live one. Expired entries are pruned in detach and in the Transaction constructor.
    std::vector<std::weak_ptr<Transaction::Impl>> transactions;

    void detach();
    ~Impl() { detach(); }
};

// Shares the connection's Impl, so a Transaction (and any Statement holding this Impl) keeps the
// connection state alive even after the Connection object moves.
struct Transaction::Impl {
    std::shared_ptr<Connection::Impl> conn;
    ITransaction* tra = nullptr;

    // Idempotent: does nothing while a transaction is active, so commitRetaining, executeImmediate
    // and statements call it freely. After commit, rollback or a detach it starts a new one.
    void start() {
        if (tra) return;
        if (!conn->att) throw Error("Database is not open (no attachment)", -901);
        // read_committed with rec_version reads the latest committed version of a row; nowait
        // makes a conflicting lock fail at once with a lock-conflict error instead of waiting.
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                            isc_tpb_rec_version, isc_tpb_nowait};
        tra = call([&](ThrowStatusWrapper* st) { return conn->att->startTransaction(st, sizeof tpb, tpb); });
    }
    // Rolls back and forgets the handle; tra is cleared first so a second call is a no-op. If
    // rollback fails, the handle is only released.
    void abandon() {
        if (!tra) return;
        ITransaction* t = tra;
        tra = nullptr;
        bool ok = false;
        quietly([&](CheckStatusWrapper* st) {
            t->rollback(st);
            ok = !(st->getState() & IStatus::STATE_ERRORS);
        });
        if (!ok) t->release();
    }
    ~Impl() { abandon(); }
};

// Order matters: the transactions are rolled back while the attachment still exists, then the
// attachment is detached.
void Connection::Impl::detach() {
    // Transactions stay registered: they may start again when the connection is opened again.
    for (auto& w : transactions)
        if (auto t = w.lock()) t->abandon();
    transactions.erase(std::remove_if(transactions.begin(), transactions.end(), [](auto& w) { return w.expired(); }),
                       transactions.end());
    // Called from the destructor, close, open and move assignment alike, so a closed connection
    // must be a no-op here.
    if (!att) return;
    IAttachment* a = att;
    att = nullptr;
    bool ok = false;
    quietly([&](CheckStatusWrapper* st) {
        a->detach(st);
        ok = !(st->getState() & IStatus::STATE_ERRORS);
    });
    // A failed detach still gives up this process's reference to the handle.
    if (!ok) a->release();
}

Connection::Connection() : impl_(std::make_shared<Impl>()) {}
Connection::~Connection() {
    if (impl_) impl_->detach();
}
Connection::Connection(Connection&&) noexcept = default;
// The target's own attachment is detached before it takes over the other Impl; the moved-from
// Connection is left with a null impl_, which open handles by making a new one.
Connection& Connection::operator=(Connection&& o) noexcept {
    if (this != &o) {
        if (impl_) impl_->detach();
        impl_ = std::move(o.impl_);
    }
    return *this;
}

// Reuses the same Impl, so transactions and statements bound to this connection see the new
// attachment; the generation bump tells statements to prepare again.
void Connection::open(const ConnectParams& p) {
    if (!impl_) impl_ = std::make_shared<Impl>();
    impl_->detach();
    auto dpb = buildDpb(p, false, {}, 0);
    // The dispatcher is released right after the attach; the returned attachment does not depend
    // on it.
    impl_->att = call([&](ThrowStatusWrapper* st) {
        IProvider* prov = master()->getDispatcher();
        IAttachment* a = prov->attachDatabase(st, p.database.c_str(), static_cast<unsigned>(dpb.size()), dpb.data());
        prov->release();
        return a;
    });
    impl_->name = p.database;
    impl_->charset = upper(p.charset);
    ++impl_->generation;
}

Connection Connection::attach(const ConnectParams& p) {
    Connection c;
    c.open(p);
    return c;
}

// Unlike open, the new Impl is fresh, so there are no transactions to abandon.
Connection Connection::create(const ConnectParams& p, const std::string& defaultCharset, int pageSize) {
    Connection c;
    auto dpb = buildDpb(p, true, defaultCharset, pageSize);
    c.impl_->att = call([&](ThrowStatusWrapper* st) {
        IProvider* prov = master()->getDispatcher();
        IAttachment* a = prov->createDatabase(st, p.database.c_str(), static_cast<unsigned>(dpb.size()), dpb.data());
        prov->release();
        return a;
    });
    c.impl_->name = p.database;
    c.impl_->charset = upper(p.charset);
    ++c.impl_->generation;
    return c;
}

bool Connection::isOpen() const { return impl_ && impl_->att; }

void Connection::close() {
    if (impl_) impl_->detach();
}

const std::string& Connection::databaseName() const { return impl_->name; }

const std::string& Connection::charset() const { return impl_->charset; }

bool Connection::isRemote() const { return remoteName(impl_->name); }

// Runs in a transaction of its own that is committed at the end; if the statement throws, t's
// destructor rolls it back.
void Connection::executeImmediate(const std::string& sql) {
    Transaction t(*this);
    call([&](ThrowStatusWrapper* st) {
        impl_->att->execute(st, t.impl()->tra, 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
    });
    t.commit();
}

// Client-side script directives are skipped because the engine does not run them; only the first
// 16 characters, upper-cased, are tested, so "commit work;" style lines match by prefix and a bare
// "COMMIT" only exactly.
void Connection::executeScript(const std::string& script) {
    for (const auto& stmt : splitScript(script)) {
        std::string u = upper(stmt.substr(0, 16));
        if (u.rfind("SET SQL DIALECT", 0) == 0 || u.rfind("SET NAMES", 0) == 0 || u == "COMMIT" ||
            u.rfind("COMMIT WORK", 0) == 0 || u.rfind("SET AUTODDL", 0) == 0)
            continue;
        executeImmediate(stmt);
    }
}

// ---------------- Transaction ----------------

Transaction::Transaction(Connection& c) : impl_(std::make_shared<Impl>()) {
    // Registration lets Connection::Impl::detach roll this transaction back; the pruning right
    // after keeps the list from growing with dead entries.
    impl_->conn = c.impl();
    impl_->conn->transactions.push_back(impl_);
    auto& v = impl_->conn->transactions;
    v.erase(std::remove_if(v.begin(), v.end(), [](auto& w) { return w.expired(); }), v.end());
    // The constructor throws -901 if the connection is not open.
    impl_->start();
}

Transaction::~Transaction() {
    if (impl_) impl_->abandon();
}
Transaction::Transaction(Transaction&&) noexcept = default;
// The target's engine transaction is rolled back before it takes over the other Impl.
Transaction& Transaction::operator=(Transaction&& o) noexcept {
    if (this != &o) {
        if (impl_) impl_->abandon();
        impl_ = std::move(o.impl_);
    }
    return *this;
}

bool Transaction::isActive() const { return impl_ && impl_->tra; }

bool Transaction::isRemote() const { return remoteName(impl_->conn->name); }
void Transaction::start() { impl_->start(); }

// tra is cleared only after a successful commit; a failed commit leaves the transaction active so
// it can still be rolled back.
void Transaction::commit() {
    if (!impl_->tra) return;
    call([&](ThrowStatusWrapper* st) { impl_->tra->commit(st); });
    impl_->tra = nullptr;
}

// Starts a transaction first if none is active, then commits while keeping the same handle usable.
void Transaction::commitRetaining() {
    impl_->start();
    call([&](ThrowStatusWrapper* st) { impl_->tra->commitRetaining(st); });
}

void Transaction::rollback() {
    if (!impl_->tra) return;
    call([&](ThrowStatusWrapper* st) { impl_->tra->rollback(st); });
    impl_->tra = nullptr;
}

void Transaction::rollbackRetaining() {
    impl_->start();
    call([&](ThrowStatusWrapper* st) { impl_->tra->rollbackRetaining(st); });
}

// Unlike Connection::executeImmediate, runs inside this transaction and leaves committing to the
// caller.
void Transaction::executeImmediate(const std::string& sql) {
    impl_->start();
    call([&](ThrowStatusWrapper* st) {
        impl_->conn->att->execute(st, impl_->tra, 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
    });
}

// The savepoint is created at construction; if that throws, no object exists and the destructor
// never runs.
Savepoint::Savepoint(Transaction& t, std::string name) : tx_(t), name_(std::move(name)) {
    tx_.executeImmediate("SAVEPOINT " + name_);
}

// An unreleased savepoint is undone on destruction; errors are swallowed because destructors must
// not throw.
Savepoint::~Savepoint() {
    if (!open_) return;
    try {
        undo();
    } catch (...) {
    }
}

// open_ is cleared before the statement runs, so a failed release is not retried by the
// destructor.
void Savepoint::release() {
    if (!open_) return;
    open_ = false;
    // "ONLY" releases just this savepoint and not the ones set after it.
    tx_.executeImmediate("RELEASE SAVEPOINT " + name_ + " ONLY");
}

// Rolling back to a savepoint keeps it defined, so it is released afterwards to leave no name
// behind.
void Savepoint::undo() {
    if (!open_) return;
    open_ = false;
    tx_.executeImmediate("ROLLBACK TO SAVEPOINT " + name_);
    tx_.executeImmediate("RELEASE SAVEPOINT " + name_ + " ONLY");
}

// ---------------- Statement ----------------

namespace {

// The layout of one message (input or output) as plain data.
struct Field {
    // Upper-cased alias, or the field name when the alias is empty; used as the key of
    // Statement::Impl::outIndex.
    std::string name;
    // Type with its nullable bit already cleared by load, so the switches in bind and read compare
    // it directly.
    unsigned type;
    int subType;
    int scale;
    unsigned length;
    unsigned charset;
    // Offsets into Layout::buffer of the value and of its 16-bit null indicator.
    unsigned offset;
    unsigned nullOffset;
};

// Owns one reference to its metadata, released in reset; copying is deleted so that reference is
// never released twice.
struct Layout {
    IMessageMetadata* meta = nullptr;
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
    // Takes over the reference m; any earlier metadata is released first. The buffer is
    // zero-filled to the full message length.
    void load(IMessageMetadata* m) {
        reset();
        meta = m;
        call([&](ThrowStatusWrapper* st) {
            unsigned n = m->getCount(st);
            fields.reserve(n);
            for (unsigned i = 0; i < n; ++i) {
                Field f;
                const char* alias = m->getAlias(st, i);
                f.name = upper(alias && *alias ? alias : m->getField(st, i));
                // "& ~1u" clears the low bit, which marks a nullable column, so nullable and
                // not-null columns of one type share a case.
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
};

// 10 raised to n by repeated multiplication; n of 0 or less gives 1.
std::int64_t pow10i(int n) {
    std::int64_t r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

// Error with the engine's own SQL code and gds code for string truncation, so callers handle it
// like a failure from the engine.
[[noreturn]] void truncation() {
    throw Error("arithmetic exception, numeric overflow, or string truncation\n-string right truncation", -802,
                isc_arith_except);
}

// Same as truncation, with the engine's text for a number out of range.
[[noreturn]] void overflow() {
    throw Error("arithmetic exception, numeric overflow, or string truncation\n-numeric value is out of range", -802,
                isc_arith_except);
}

// Date/time conversion goes through IUtil, so the engine's own day and fraction encoding is used
// both ways.
ISC_DATE encDate(const Date& d) {
    return util()->encodeDate(static_cast<unsigned>(d.year), static_cast<unsigned>(d.month), static_cast<unsigned>(d.day));
}
ISC_TIME encTime(const Time& t) {
    return util()->encodeTime(static_cast<unsigned>(t.hour), static_cast<unsigned>(t.minute),
                              static_cast<unsigned>(t.second), static_cast<unsigned>(t.fraction));
}
Date decDate(ISC_DATE v) {
    unsigned y, m, d;
    util()->decodeDate(v, &y, &m, &d);
    return Date{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}
Time decTime(ISC_TIME v) {
    unsigned h, m, s, f;
    util()->decodeTime(v, &h, &m, &s, &f);
    return Time{static_cast<int>(h), static_cast<int>(m), static_cast<int>(s), static_cast<int>(f)};
}

} // namespace

// Parameters are bound and rows read through the raw message buffers of in/inBlobs and out. The
// engine statement is prepared again whenever the connection's generation moves.
struct Statement::Impl {
    std::shared_ptr<Transaction::Impl> tx;
    std::string sql;
    // parsed.sql is the text sent to the engine (with '?' in place of names); parsed.names holds
    // one name per '?'.
    ParsedSql parsed;
    std::vector<std::string> uniqueNames;
    std::vector<Value> params; // one per unique name
    // Example: ":x" used twice gives two '?' slots, one unique name, one entry in params, and
    // slotOf {0, 0}, so one set() fills both.
    std::vector<int> slotOf;   // for each '?', index into params

    IStatement* stmt = nullptr;
    unsigned generation = 0;
    unsigned type = 0;
    // Text blobs and untyped parameters become VARCHAR(32765) UTF8 here, so ordinary texts are
    // bound inline without creating a blob.
    Layout in;        // text blobs coerced to VARCHAR
    // Loaded only on demand by inputLayout, from the statement's unmodified input metadata.
    Layout inBlobs;   // original blob types, for long texts
    bool inBlobsLoaded = false;
    Layout out;
    std::unordered_map<std::string, int> outIndex;
    IResultSet* cursor = nullptr;
    // True only while out.buffer holds a row; read and isNull refuse to run otherwise.
    bool rowValid = false;

    ~Impl() {
        closeCursor();
        freeStmt();
    }

    // Throws -901 if the connection is closed; every engine call needing the attachment comes
    // through here.
    IAttachment* att() const {
        if (!tx->conn->att) throw Error("Database is not open (no attachment)", -901);
        return tx->conn->att;
    }

    void freeStmt() {
        if (!stmt) return;
        IStatement* s = stmt;
        stmt = nullptr;
        bool ok = false;
        // The handle is freed through the engine only if the attachment it was prepared on is
        // still the current one; otherwise it is just released.
        if (tx->conn->att && generation == tx->conn->generation)
            quietly([&](CheckStatusWrapper* st) {
                s->free(st);
                ok = !(st->getState() & IStatus::STATE_ERRORS);
            });
        if (!ok) s->release();
    }

    void closeCursor() {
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

    // Everything tied to the old handle is discarded first; the transaction is started because
    // prepare needs one.
    void prepare() {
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
            IMetadataBuilder* b = im->getBuilder(st);
            unsigned n = im->getCount(st);
            for (unsigned i = 0; i < n; ++i) {
                unsigned t = im->getType(st, i) & ~1u;
                // Text blobs (sub-type 1) and untyped SQL_NULL parameters become UTF8 VARCHARs of
                // kMaxVarchar bytes; CHAR parameters become VARCHARs of the same length, so values
                // are sent without blank padding.
                if ((t == SQL_BLOB && im->getSubType(st, i) == 1) || t == SQL_NULL) {
                    b->setType(st, i, SQL_VARYING);
                    b->setLength(st, i, kMaxVarchar);
                    b->setCharSet(st, i, kCharsetUtf8);
                } else if (t == SQL_TEXT) {
                    b->setType(st, i, SQL_VARYING);
                }
            }
            // The builder's metadata goes to `in`; the original metadata and the builder are then
            // released, and `in` owns its own reference.
            in.load(b->getMetadata(st));
            b->release();
            im->release();
            out.load(stmt->getOutputMetadata(st));
        });
        // Later duplicate names keep the first index, since emplace does not overwrite.
        for (std::size_t i = 0; i < out.fields.size(); ++i) outIndex.emplace(out.fields[i].name, static_cast<int>(i));
    }

    void ensurePrepared() {
        if (!stmt || generation != tx->conn->generation) prepare();
    }

    // Only values longer than 32765 bytes aimed at a parameter that prepare turned into
    // VARCHAR(kMaxVarchar) need the blob layout; everything else binds inline.
    bool needsBlobLayout() const {
        for (std::size_t i = 0; i < slotOf.size(); ++i) {
            const Field& f = in.fields[i];
            if (f.type == SQL_VARYING && f.length == kMaxVarchar) {
                const Value& v = params[static_cast<std::size_t>(slotOf[i])];
                if ((v.kind() == Value::Kind::Text || v.kind() == Value::Kind::Bytes) && v.asText().size() > kMaxVarchar)
                    return true;
            }
        }
        return false;
    }

    // The blob layout is loaded once per prepare; prepare resets inBlobsLoaded so it is built from
    // the new statement.
    Layout& inputLayout() {
        if (!needsBlobLayout()) return in;
        if (!inBlobsLoaded) {
            call([&](ThrowStatusWrapper* st) { inBlobs.load(stmt->getInputMetadata(st)); });
            inBlobsLoaded = true;
        }
        return inBlobs;
    }

    bool win1252Connection() const { return tx->conn->charset == "WIN1252"; }

    // Only Text values bound to a text blob are converted to WIN1252, and only on a WIN1252
    // connection; Bytes go as they are.
    void writeBlob(const Value& v, ISC_QUAD* id, bool text) {
        std::string data = v.asText();
        if (text && v.kind() == Value::Kind::Text && win1252Connection()) data = utf8ToWin1252(data);
        IAttachment* a = att();
        call([&](ThrowStatusWrapper* st) {
            IBlob* blob = a->createBlob(st, tx->tra, id, 0, nullptr);
            std::size_t pos = 0;
            while (pos < data.size()) {
                // Written in segments of at most 32768 bytes: 70000 bytes go as 32768, 32768 and
                // 4464. Empty data creates an empty blob.
                unsigned n = static_cast<unsigned>(std::min<std::size_t>(data.size() - pos, 32768));
                blob->putSegment(st, n, data.data() + pos);
                pos += n;
            }
            blob->close(st);
        });
    }

    // One pass over the layout's fields: each '?' finds its value through slotOf; a null value
    // sets the indicator to -1 and writes nothing else.
    void bind(Layout& L) {
        for (std::size_t i = 0; i < L.fields.size(); ++i) {
            const Field& f = L.fields[i];
            const Value& v = params[static_cast<std::size_t>(slotOf[i])];
            unsigned char* p = L.buffer.data() + f.offset;
            auto* nullFlag = reinterpret_cast<short*>(L.buffer.data() + f.nullOffset);
            if (v.isNull()) {
                *nullFlag = -1;
                continue;
            }
            *nullFlag = 0;
            switch (f.type) {
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64: {
                std::int64_t units;
                // A scaled column takes the value's decimal units at -scale places, so scale -2
                // asks for a value with two decimals; an unscaled Int is taken as it is.
                if (f.scale == 0 && v.kind() == Value::Kind::Int) units = v.asInt();
                else units = v.asDecimal(-f.scale).units;
                if (f.type == SQL_SHORT) {
                    // Range checks come before the narrowing cast: 40000 into a SMALLINT throws
                    // overflow instead of wrapping.
                    if (units < -32768 || units > 32767) overflow();
                    *reinterpret_cast<ISC_SHORT*>(p) = static_cast<ISC_SHORT>(units);
                } else if (f.type == SQL_LONG) {
                    if (units < INT32_MIN || units > INT32_MAX) overflow();
                    *reinterpret_cast<ISC_LONG*>(p) = static_cast<ISC_LONG>(units);
                } else {
                    *reinterpret_cast<ISC_INT64*>(p) = units;
                }
                break;
            }
            case SQL_FLOAT: *reinterpret_cast<float*>(p) = static_cast<float>(v.asDouble()); break;
            case SQL_DOUBLE:
            case SQL_D_FLOAT: *reinterpret_cast<double*>(p) = v.asDouble(); break;
            case SQL_VARYING: {
                // Dates go as ISO text and timestamps as date, a space and the time, so the engine
                // converts them to the column's type.
                std::string s = v.asText();
                if (v.kind() == Value::Kind::Date) s = v.asDate().toIso();
                else if (v.kind() == Value::Kind::Timestamp) {
                    auto ts = v.asTimestamp();
                    s = ts.date.toIso() + " " + ts.time.toHms();
                } else if (v.kind() == Value::Kind::Text && f.charset == kCharsetWin1252) {
                    s = utf8ToWin1252(s);
                }
                // The limit is in bytes, after the WIN1252 conversion; the length goes into the
                // 2-byte prefix and the bytes follow it.
                if (s.size() > f.length) truncation();
                *reinterpret_cast<unsigned short*>(p) = static_cast<unsigned short>(s.size());
                std::memcpy(p + 2, s.data(), s.size());
                break;
            }
            case SQL_TEXT: {
                // Only in the layout of long texts, which keeps the statement's own types: blank-padded.
                std::string s = v.asText();
                if (v.kind() == Value::Kind::Text && f.charset == kCharsetWin1252) s = utf8ToWin1252(s);
                if (s.size() > f.length) truncation();
                std::memcpy(p, s.data(), s.size());
                // Pads with blanks up to the full CHAR length, since a CHAR slot has no length
                // prefix.
                std::memset(p + s.size(), ' ', f.length - s.size());
                break;
            }
            case SQL_TYPE_DATE: *reinterpret_cast<ISC_DATE*>(p) = encDate(v.asDate()); break;
            case SQL_TYPE_TIME: *reinterpret_cast<ISC_TIME*>(p) = encTime(v.asTime()); break;
            case SQL_TIMESTAMP: {
                auto ts = v.asTimestamp();
                auto* q = reinterpret_cast<ISC_TIMESTAMP*>(p);
                q->timestamp_date = encDate(ts.date);
                q->timestamp_time = encTime(ts.time);
                break;
            }
            // The blob id written by createBlob goes into the parameter slot; sub-type 1 marks a
            // text blob.
            case SQL_BLOB: writeBlob(v, reinterpret_cast<ISC_QUAD*>(p), f.subType == 1); break;
            case SQL_BOOLEAN: *reinterpret_cast<FB_BOOLEAN*>(p) = v.asInt() ? FB_TRUE : FB_FALSE; break;
            default: throw Error("Unsupported parameter type " + std::to_string(f.type), -804);
            }
        }
    }

    bool isNull(std::size_t i) const {
        if (!rowValid) throw Error("No current record for fetch operation", -508);
        // Reads the 16-bit indicator; any non-zero value means NULL.
        return *reinterpret_cast<const short*>(out.buffer.data() + out.fields[i].nullOffset) != 0;
    }

    Value read(std::size_t i) const {
        if (!rowValid) throw Error("No current record for fetch operation", -508);
        const Field& f = out.fields[i];
        const unsigned char* p = out.buffer.data() + f.offset;
        if (*reinterpret_cast<const short*>(out.buffer.data() + f.nullOffset)) return Value();
        switch (f.type) {
        case SQL_TEXT: {
            std::string s(reinterpret_cast<const char*>(p), f.length);
            // CHAR values arrive padded to their byte length; the blanks are not part of the value.
            s.erase(s.find_last_not_of(' ') + 1);
            return Value(f.charset == kCharsetWin1252 ? win1252ToUtf8(s) : std::move(s));
        }
        case SQL_VARYING: {
            auto len = *reinterpret_cast<const unsigned short*>(p);
            std::string s(reinterpret_cast<const char*>(p + 2), len);
            // A VARYING slot is a 2-byte length followed by that many bytes; only WIN1252 columns
            // are converted to UTF-8.
            return Value(f.charset == kCharsetWin1252 ? win1252ToUtf8(s) : std::move(s));
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            std::int64_t u = f.type == SQL_SHORT  ? *reinterpret_cast<const ISC_SHORT*>(p)
                             : f.type == SQL_LONG ? *reinterpret_cast<const ISC_LONG*>(p)
                                                  : *reinterpret_cast<const ISC_INT64*>(p);
            // A negative scale gives a Decimal: units 12345 at scale -2 is 123.45. A positive
            // scale multiplies out: units 5 at scale 2 reads as 500.
            if (f.scale < 0) return Value(Decimal{u, -f.scale});
            if (f.scale > 0) return Value(static_cast<long long>(u * pow10i(f.scale)));
            return Value(static_cast<long long>(u));
        }
        case SQL_FLOAT: return Value(static_cast<double>(*reinterpret_cast<const float*>(p)));
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return Value(*reinterpret_cast<const double*>(p));
        case SQL_TYPE_DATE: return Value(decDate(*reinterpret_cast<const ISC_DATE*>(p)));
        case SQL_TYPE_TIME: return Value(decTime(*reinterpret_cast<const ISC_TIME*>(p)));
        case SQL_TIMESTAMP: {
            auto* q = reinterpret_cast<const ISC_TIMESTAMP*>(p);
            return Value(Timestamp{decDate(q->timestamp_date), decTime(q->timestamp_time)});
        }
        // Booleans come back as the integers 1 and 0, matching bind, which sends any non-zero Int
        // as true.
        case SQL_BOOLEAN: return Value(*reinterpret_cast<const FB_BOOLEAN*>(p) ? 1 : 0);
        case SQL_BLOB: {
            ISC_QUAD id = *reinterpret_cast<const ISC_QUAD*>(p);
            std::string data;
            IAttachment* a = att();
            // Reads segments into a 32768-byte buffer until the engine reports no more data; each
            // piece is appended in order.
            call([&](ThrowStatusWrapper* st) {
                IBlob* blob = a->openBlob(st, tx->tra, &id, 0, nullptr);
                char buf[32768];
                for (;;) {
                    unsigned got = 0;
                    int rc = blob->getSegment(st, sizeof buf, buf, &got);
                    if (rc == IStatus::RESULT_NO_DATA) break;
                    data.append(buf, got);
                }
                blob->close(st);
            });
            // Text blobs go through the connection's charset, since no per-field charset
            // conversion is done for them; other sub-types come back as Bytes.
            if (f.subType == 1) return Value(win1252Connection() ? win1252ToUtf8(data) : std::move(data));
            return Value(Bytes(data.begin(), data.end()));
        }
        default: throw Error("Unsupported field type " + std::to_string(f.type), -804);
        }
    }
};

// A positional statement must be prepared first, since its parameter count is taken from the input
// metadata; parameters are named "1", "2", … in order.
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

Statement::Statement(Transaction& t, const std::string& sql) : impl_(std::make_unique<Impl>()) {
    impl_->tx = t.impl();
    impl_->sql = sql;
    // Named statements parse first, so prepare sends parsed.sql with '?' in place of the names.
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

const std::string& Statement::sql() const { return impl_->sql; }
std::vector<std::string> Statement::paramNames() const { return impl_->uniqueNames; }

bool Statement::hasParam(const std::string& name) const {
    const std::string u = upper(name);
    return std::find(impl_->uniqueNames.begin(), impl_->uniqueNames.end(), u) != impl_->uniqueNames.end();
}

// Lookup is case-insensitive through upper; an unknown name throws -804 instead of being ignored.
Statement& Statement::set(const std::string& name, const Value& v) {
    const std::string u = upper(name);
    auto it = std::find(impl_->uniqueNames.begin(), impl_->uniqueNames.end(), u);
    if (it == impl_->uniqueNames.end()) throw Error("Parameter " + u + " not found", -804);
    impl_->params[static_cast<std::size_t>(it - impl_->uniqueNames.begin())] = v;
    return *this;
}

void Statement::clearParams() {
    for (auto& p : impl_->params) p = Value();
}

std::size_t Statement::paramCount() const { return impl_->params.size(); }

// The index is 0-based, while the error message counts from 1, matching the positional names.
Statement& Statement::setAt(std::size_t i, const Value& v) {
    if (i >= impl_->params.size()) throw Error("Parameter " + std::to_string(i + 1) + " not found", -804);
    impl_->params[i] = v;
    return *this;
}

// Selects only open a cursor and report 0 rows; other statements report the engine's count of
// affected records.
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
    // A cursor left open from an earlier open() is closed before the statement runs again.
    I.closeCursor();
    I.ensurePrepared();
    I.tx->start();
    Layout& L = I.inputLayout();
    I.bind(L);
    // A non-select statement with output fields (such as RETURNING) gets its single row written
    // straight into out.buffer, readable through field() without fetch.
    const bool hasOut = !I.out.fields.empty();
    call([&](ThrowStatusWrapper* st) {
        I.stmt->execute(st, I.tx->tra, L.meta, L.buffer.data(), hasOut ? I.out.meta : nullptr,
                        hasOut ? I.out.buffer.data() : nullptr);
    });
    I.rowValid = hasOut;
}

void Statement::runSingleton() {
    auto& I = *impl_;
    I.closeCursor();
    I.ensurePrepared();
    I.tx->start();
    Layout& L = I.inputLayout();
    I.bind(L);
    // A statement without output fields is refused; parameters have already been bound by then.
    if (I.out.fields.empty()) throw Error("the statement answers with no row: " + I.sql, -804);
    call([&](ThrowStatusWrapper* st) {
        I.stmt->execute(st, I.tx->tra, L.meta, L.buffer.data(), I.out.meta, I.out.buffer.data());
    });
    I.rowValid = true;
}

void Statement::open() {
    auto& I = *impl_;
    I.closeCursor();
    I.ensurePrepared();
    I.tx->start();
    Layout& L = I.inputLayout();
    I.bind(L);
    // The row is not readable until fetch: closeCursor left rowValid false.
    I.cursor = call([&](ThrowStatusWrapper* st) {
        return I.stmt->openCursor(st, I.tx->tra, L.meta, L.buffer.data(), I.out.meta, 0);
    });
}

bool Statement::fetch() {
    auto& I = *impl_;
    if (!I.cursor) throw Error("Attempt to fetch from a closed cursor", -504);
    int rc = call([&](ThrowStatusWrapper* st) { return I.cursor->fetchNext(st, I.out.buffer.data()); });
    // Only RESULT_OK marks a row; at end of data rowValid turns false and field() throws -508.
    I.rowValid = rc == IStatus::RESULT_OK;
    return I.rowValid;
}

void Statement::close() { impl_->closeCursor(); }
bool Statement::isOpen() const { return impl_->cursor != nullptr; }

int Statement::fieldCount() const { return static_cast<int>(impl_->out.fields.size()); }
std::string Statement::fieldName(int i) const { return impl_->out.fields.at(static_cast<std::size_t>(i)).name; }

// Returns -1 for an unknown name; field and isNull turn that into a -206 Error.
int Statement::fieldIndex(const std::string& name) const {
    auto it = impl_->outIndex.find(upper(name));
    return it == impl_->outIndex.end() ? -1 : it->second;
}

Value Statement::field(const std::string& name) const {
    int i = fieldIndex(name);
    if (i < 0) throw Error("Field " + upper(name) + " not found", -206);
    return impl_->read(static_cast<std::size_t>(i));
}

Value Statement::field(int i) const { return impl_->read(static_cast<std::size_t>(i)); }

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
    // Example: inlineText("NOTES", "NOTES_I") gives "cast(iif(char_length(NOTES) <= 8191, NOTES,
    // null) as varchar(8191)) as NOTES_I".
    return "cast(iif(char_length(" + blobColumn + ") <= 8191, " + blobColumn +
           ", null) as varchar(8191)) as " + alias;
}

// The query must select both the blob column and the inline alias; the inline value wins, and the
// blob is opened only when the inline column is NULL but the blob is not.
Value inlinedText(const Statement& q, const std::string& blobColumn, const std::string& inlineColumn) {
    if (!q.isNull(inlineColumn)) return q.field(inlineColumn);
    if (q.isNull(blobColumn)) return Value();
    return q.field(blobColumn);
}

// Value of the first column of the first row; a query with no rows gives a null Value.
Value scalar(Transaction& t, const std::string& sql, const std::vector<std::pair<std::string, Value>>& params) {
    Statement st(t, sql);
    for (const auto& [n, v] : params) st.set(n, v);
    st.open();
    Value v = st.fetch() ? st.field(0) : Value();
    st.close();
    return v;
}

} // namespace db
