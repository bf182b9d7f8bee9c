#pragma once
// The statements of one unit of work (keys drawn from generator procedures, the inserts that use them,
// updates) sent as one EXECUTE BLOCK: one round trip to the server instead of one per statement, and one
// statement, so a failure leaves none of them behind.
//
// A `WorkBlock` is composed in the order its statements must run; its text (the block's shape) depends
// only on the statements and the columns, never on the values, which travel as the block's input
// parameters, each of the type of its column. A `WorkBlockSender` prepares each shape once and reuses it.
// The keys a block draws come back from `run` in the order they were drawn.

#include "db/db.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace db {

class WorkBlock {
public:
    // A key drawn inside the block, usable as a value of the statements after it.
    struct Key {
        std::size_t index = 0;
    };
    using Operand = std::variant<Value, Key>;

    // "execute procedure P returning_values :K": `procedure` returns the key as its only output.
    Key generate(const std::string& procedure);
    // An insert of one row; `values` in the order of `columns`.
    void insert(const std::string& table, const std::vector<std::string>& columns,
                const std::vector<Operand>& values);
    // "update T set C1 = v1, … where K = k".
    void update(const std::string& table, const std::vector<std::pair<std::string, Operand>>& set,
                const std::string& keyColumn, const Operand& key);

    bool empty() const { return statements_.empty(); }
    // The procedure that draws a key.
    const std::string& procedure(Key k) const;
    std::size_t keys() const { return keys_; }
    // Tables, procedures and views the block names, statement by statement: a block holds at most 255.
    std::size_t contexts() const { return statements_.size(); }

private:
    friend class WorkBlockSender;
    struct Param {
        std::string table, column;
        Value value;
    };
    struct Statement {
        enum class Kind { Generate, Insert, Update } kind;
        std::string name; // procedure or table
        std::vector<std::string> columns;
        std::vector<Operand> operands; // inserts: the values; updates: the set values, then the key
    };
    std::vector<Statement> statements_;
    std::size_t keys_ = 0;
};

class WorkBlockSender {
public:
    // At most this many statements go in one block (the engine's limit is 255 contexts).
    static constexpr std::size_t kMaxStatements = 200;

    explicit WorkBlockSender(Transaction& tx);
    ~WorkBlockSender();
    WorkBlockSender(const WorkBlockSender&) = delete;
    WorkBlockSender& operator=(const WorkBlockSender&) = delete;

    // Whether the block can go as one statement: not too many statements, and each text for a text blob
    // column short enough for a VARCHAR parameter. One that does not fit goes statement by statement.
    bool fits(const WorkBlock& block);
    // Sends the block; returns the keys it drew. Throws Error as the engine reports it.
    std::vector<std::int64_t> run(const WorkBlock& block);

    // Sends the block with its statements guarded: a statement that fails undoes all of them, and the
    // keys drawn before it come back (an empty one for each key not drawn), so that the same work
    // done again statement by statement can take the same keys. Errors before the block runs (a value
    // its parameter refuses) are thrown, with no key drawn.
    struct Outcome {
        bool failed = false;
        std::vector<std::optional<std::int64_t>> keys;
    };
    Outcome attempt(const WorkBlock& block);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace db
