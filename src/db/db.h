#pragma once
// Thin RAII layer over the Firebird client. The only code that sees Firebird headers is db/*.cpp.

#include "db/value.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace db {

// A failure reported by the engine (or by this layer, in the engine's words). `what()` is the engine's
// message text, lines separated by '\n'.
class Error : public std::runtime_error {
public:
    Error(const std::string& message, int sqlCode = 0, long gdsCode = 0)
        : std::runtime_error(message), sqlCode_(sqlCode), gdsCode_(gdsCode) {}
    int sqlCode() const { return sqlCode_; }
    long gdsCode() const { return gdsCode_; }
    bool isLockConflict() const;
    // A primary or unique key that another row (committed, or inserted by a transaction still open)
    // already holds.
    bool isDuplicateKey() const;
    // The embedded engine found its database file locked by another process: another engine using it, or
    // a program this one has just started that still holds the file for the moment before it runs.
    bool isFileHeldElsewhere() const;

private:
    int sqlCode_;
    long gdsCode_;
};

struct ConnectParams {
    std::string database; // "server:path", "server/port:path" or a bare path (embedded engine)
    std::string user = "SYSDBA";
    std::string password; // never logged
    std::string charset = "UTF8";
    int dialect = 3;
    std::string processName; // shown to the server's monitoring tables (MON$REMOTE_PROCESS) when set
};

class Transaction;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    static Connection attach(const ConnectParams& p);
    // Creates a new database file; `defaultCharset` is the database's default character set.
    static Connection create(const ConnectParams& p, const std::string& defaultCharset = "WIN1252",
                             int pageSize = 8192);

    bool isOpen() const;
    void close(); // detaches; a transaction still open on it is rolled back first
    const std::string& databaseName() const;
    // Whether the database is reached through a server ("server:path"), where every execute is a
    // network round trip, rather than opened by the embedded engine (a bare path).
    bool isRemote() const;
    const std::string& charset() const; // the connection character set it was opened with

    // Runs one statement without parameters in its own transaction (DDL, SET GENERATOR, …).
    void executeImmediate(const std::string& sql);
    // Runs a script in isql syntax (statements ended by ';' or the terminator set by SET TERM),
    // committing after each DDL statement.
    void executeScript(const std::string& script);

    // Detaches and attaches again to `p` keeping this object: statements prepared on it are prepared
    // again when next used.
    void open(const ConnectParams& p);

    struct Impl;
    const std::shared_ptr<Impl>& impl() const { return impl_; }

private:
    std::shared_ptr<Impl> impl_;
};

// Read committed, record version, no wait.
class Transaction {
public:
    explicit Transaction(Connection& c);
    ~Transaction(); // rolls back when still active
    Transaction(Transaction&&) noexcept;
    Transaction& operator=(Transaction&&) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const;
    bool isRemote() const; // whether its connection goes through a server (Connection::isRemote)
    void start(); // (re)starts after commit or rollback
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    // Runs one statement without parameters in this transaction, unprepared (one round trip).
    void executeImmediate(const std::string& sql);

    struct Impl;
    const std::shared_ptr<Impl>& impl() const { return impl_; }

private:
    std::shared_ptr<Impl> impl_;
};

// A savepoint of a transaction around one unit of work: `undo` rolls the transaction back to it,
// `release` keeps the work and forgets the savepoint. Left without either (an exception), it undoes.
// The transaction must not be committed while it is set.
class Savepoint {
public:
    Savepoint(Transaction& t, std::string name);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();
    void undo();

private:
    Transaction& tx_;
    std::string name_;
    bool open_ = true;
};

// A prepared statement with named parameters (":NAME", case-insensitive; a name may repeat).
class Statement {
public:
    // Marks SQL whose parameters are '?' markers bound by position with `setAt`: texts that carry
    // ":NAME" of their own, as the body of an EXECUTE BLOCK does.
    struct Positional {};

    Statement(Transaction& t, const std::string& sql);
    Statement(Transaction& t, const std::string& sql, Positional);
    ~Statement();
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const std::string& sql() const;
    std::vector<std::string> paramNames() const; // upper case, each once, in order of first use
    bool hasParam(const std::string& name) const;

    Statement& set(const std::string& name, const Value& v); // throws Error for an unknown name
    void clearParams();                                     // all null
    std::size_t paramCount() const;                         // distinct parameters
    Statement& setAt(std::size_t i, const Value& v);        // the i-th distinct parameter (from 0)

    // Executes a statement that returns no cursor. Returns the number of rows affected (insert,
    // update, delete) or 0. For EXECUTE PROCEDURE the output row is readable afterwards.
    long execute();
    // The same without asking the engine how many rows were affected: through a server that question
    // is a round trip of its own, as long as the execute itself. For the inserts of the bulk copies.
    void run();
    // Runs a statement that answers with one row (a select or an EXECUTE BLOCK that suspends once) in
    // one execute, without a cursor: the row is readable afterwards. More than one row is an error.
    void runSingleton();

    // Opens the cursor (closing a previous one). `fetch` moves to the next row.
    void open();
    bool fetch();
    void close();
    bool isOpen() const;

    // Fields of the current row (or of the output row of EXECUTE PROCEDURE), by name.
    int fieldCount() const;
    std::string fieldName(int i) const;
    int fieldIndex(const std::string& name) const; // -1 when absent
    bool hasField(const std::string& name) const { return fieldIndex(name) >= 0; }
    Value field(const std::string& name) const;    // throws Error when absent
    Value field(int i) const;
    bool isNull(const std::string& name) const; // without reading a blob's content
    std::int64_t asInt(const std::string& name) const { return field(name).asInt(); }
    Decimal asDecimal(const std::string& name) const { return field(name).asDecimal(); }
    std::string asText(const std::string& name) const { return field(name).asText(); }
    Date asDate(const std::string& name) const { return field(name).asDate(); }
    Timestamp asTimestamp(const std::string& name) const { return field(name).asTimestamp(); }

    // Types of the output columns, for copies between databases.
    struct Column {
        std::string name;
        int sqlType; // Firebird SQL_* constant without the null bit
        int subType;
        int scale;
        unsigned length;
    };
    std::vector<Column> columns() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Text blobs read through a server cost round trips of their own, per value. A query can carry a text
// blob column also as VARCHAR, when its value is short enough for one: `inlineText("T.X", "X_TEXTO")`
// is the select-list item, and `inlinedText(q, "X", "X_TEXTO")` reads the value back, from the inline
// column when it holds it and from the blob otherwise (null stays null). Either way the text is the same.
std::string inlineText(const std::string& blobColumn, const std::string& alias);
Value inlinedText(const Statement& q, const std::string& blobColumn, const std::string& inlineColumn);

// Convenience: the first row's first field of a query, or null when there is no row.
Value scalar(Transaction& t, const std::string& sql, const std::vector<std::pair<std::string, Value>>& params = {});

} // namespace db
