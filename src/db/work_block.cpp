/*
 * Collects generator calls, inserts and updates as a list of statements and turns that list into
 * one EXECUTE BLOCK. WorkBlock only records statements, checking names and counts as they arrive.
 * WorkBlockSender's Impl composes the block text, declares one input parameter for each literal
 * value, and keeps prepared statements keyed by that text. Keys are numbered in the order generate
 * is called and appear as K0, K1… both in the body and as output columns, so the returned row
 * lists them in that order. run lets engine errors escape, while attempt wraps the body so that a
 * failure sets FAILED_ instead.
 */
#include "db/work_block.h"

#include "db/block_sql.h"
#include "db/named_params.h"

namespace db {

namespace {

// Every table, column and procedure name is pasted into the SQL text, so each must pass
// isPlainIdentifier; anything else throws before a statement is recorded.
std::string plain(const std::string& name) {
    if (!isPlainIdentifier(name)) throw Error("invalid SQL name: " + name, -104);
    return name;
}

} // namespace

// The key's index is the count of earlier generate calls. compose numbers its K variables in the
// same order, so the two agree.
WorkBlock::Key WorkBlock::generate(const std::string& procedure) {
    statements_.push_back({Statement::Kind::Generate, plain(procedure), {}, {}});
    return Key{keys_++};
}

// Walks the statements counting Generate entries; the k.index-th one drew the key. An index past
// the last generate throws.
const std::string& WorkBlock::procedure(Key k) const {
    std::size_t n = 0;
    for (const auto& s : statements_)
        if (s.kind == Statement::Kind::Generate && n++ == k.index) return s.name;
    throw Error("no key " + std::to_string(k.index) + " in the block", -804);
}

void WorkBlock::insert(const std::string& table, const std::vector<std::string>& columns,
                       const std::vector<Operand>& values) {
    // Rejects mismatched lengths and an empty column list, either of which would give an insert
    // with missing or misaligned values.
    if (columns.size() != values.size() || columns.empty())
        throw Error("an insert into " + table + " has " + std::to_string(values.size()) + " values for " +
                        std::to_string(columns.size()) + " columns",
                    -804);
    std::vector<std::string> cols;
    for (const auto& c : columns)
        cols.push_back(plain(c));
    statements_.push_back({Statement::Kind::Insert, plain(table), std::move(cols), values});
}

void WorkBlock::update(const std::string& table, const std::vector<std::pair<std::string, Operand>>& set,
                       const std::string& keyColumn, const Operand& key) {
    // An update needs at least one set pair; otherwise the text would have an empty set list.
    if (set.empty()) throw Error("an update of " + table + " sets nothing", -804);
    Statement s{Statement::Kind::Update, plain(table), {}, {}};
    for (const auto& [column, value] : set) {
        s.columns.push_back(plain(column));
        s.operands.push_back(value);
    }
    // The key column and its operand go last, after the set pairs. compose splits the where clause
    // off this way, so an update's columns always hold at least two entries.
    s.columns.push_back(plain(keyColumn));
    s.operands.push_back(key);
    statements_.push_back(std::move(s));
}

struct WorkBlockSender::Impl {
    Transaction& tx;
    std::map<std::string, std::set<std::string>> blobs; // text blob columns by table (upper case)
    // The prepared blocks by text, each with the moment it was last used: a sender kept for a whole run
    // (every file of every kit) keeps the most recently used shapes and frees the others.
    static constexpr std::size_t kMostPrepared = 96;
    struct Prepared {
        db::Statement statement;
        std::uint64_t lastUse = 0;
    };
    // uses is bumped on each call to bound, so the entry with the smallest lastUse is the least
    // recently used.
    std::map<std::string, Prepared> prepared;
    std::uint64_t uses = 0;

    explicit Impl(Transaction& t) : tx(t) {}

    const std::set<std::string>& blobColumns(const std::string& table) {
        const std::string t = upperName(table);
        auto it = blobs.find(t);
        // The text blob columns are read from the database once per table and cached for the
        // sender's life.
        if (it == blobs.end()) it = blobs.emplace(t, textBlobColumns(tx, t)).first;
        return it->second;
    }

    bool isTextBlob(const std::string& table, const std::string& column) {
        return blobColumns(table).count(upperName(column)) > 0;
    }

    // The VARCHAR length a text for a blob travels in: the smallest of a few sizes, so that a long
    // note does not make every block carry its space.
    static std::size_t blobLength(const Value& v) {
        const std::size_t n = v.isNull() ? 0 : characters(v.asText());
        std::size_t len = kBlobCharsInBlock;
        // Doubles from kBlobCharsInBlock until the text fits: with a start of L, a text of 3L
        // characters travels in a varchar(4L). Texts of similar size therefore share one block
        // text.
        while (len < n)
            len *= 2;
        return std::min(len, kLongestBlockText);
    }

    // The prepared block of that text, with the values bound.
    db::Statement& bound(const std::string& sql, const std::vector<Value>& values) {
        auto it = prepared.find(sql);
        if (it == prepared.end()) {
            // At the limit, a linear scan finds the least recently used statement, which is freed
            // before the new one is prepared.
            if (prepared.size() >= kMostPrepared) {
                auto oldest = prepared.begin();
                for (auto p = prepared.begin(); p != prepared.end(); ++p)
                    if (p->second.lastUse < oldest->second.lastUse) oldest = p;
                prepared.erase(oldest);
            }
            it =
                prepared.emplace(sql, Prepared{db::Statement(tx, sql, db::Statement::Positional{}), 0}).first;
        }
        // Every position is rebound on each use, so no value from an earlier run of the same text
        // carries over.
        it->second.lastUse = ++uses;
        db::Statement& st = it->second.statement;
        for (std::size_t i = 0; i < values.size(); ++i)
            st.setAt(i, values[i]);
        return st;
    }

    // The block's text and the values of its parameters, in order.
    std::pair<std::string, std::vector<Value>> compose(const WorkBlock& b, bool guarded) {
        std::string head, body;
        std::vector<Value> values;
        std::size_t nextKey = 0;
        auto operand = [&](const std::string& table, const std::string& column,
                           const WorkBlock::Operand& o) -> std::string {
            // A key operand names the block variable filled by an earlier generate, so it needs no
            // input parameter.
            if (const auto* k = std::get_if<WorkBlock::Key>(&o)) return ":K" + std::to_string(k->index);
            const Value& v = std::get<Value>(o);
            // Parameters are named by their position among the values, so P<n> is the n-th value
            // bound positionally.
            const std::string name = "P" + std::to_string(values.size());
            // Values for text blob columns are declared as a varchar sized by blobLength. All
            // others take 'type of column T.C', so each parameter has its column's type.
            head += (head.empty() ? "" : ", ") + name +
                    (isTextBlob(table, column) ? " varchar(" + std::to_string(blobLength(v)) + ")"
                                               : " type of column " + table + "." + column) +
                    " = ?";
            values.push_back(v);
            return ":" + name;
        };
        for (const auto& s : b.statements_) {
            switch (s.kind) {
            case WorkBlock::Statement::Kind::Generate:
                // nextKey advances in statement order, matching the index that generate handed
                // out.
                body += "  execute procedure " + s.name + " returning_values :K" + std::to_string(nextKey++) +
                        ";\n";
                break;
            case WorkBlock::Statement::Kind::Insert: {
                std::string names, vals;
                for (std::size_t c = 0; c < s.columns.size(); ++c) {
                    names += (c ? ", " : "") + s.columns[c];
                    vals += (c ? ", " : "") + operand(s.name, s.columns[c], s.operands[c]);
                }
                body += "  insert into " + s.name + " (" + names + ") values (" + vals + ");\n";
                break;
            }
            case WorkBlock::Statement::Kind::Update: {
                std::string sets;
                // The last column is the key (see update). The set list covers the others, and the
                // where clause uses the last.
                const std::size_t last = s.columns.size() - 1;
                for (std::size_t c = 0; c < last; ++c)
                    sets +=
                        (c ? ", " : "") + s.columns[c] + " = " + operand(s.name, s.columns[c], s.operands[c]);
                body += "  update " + s.name + " set " + sets + " where " + s.columns[last] + " = " +
                        operand(s.name, s.columns[last], s.operands[last]) + ";\n";
                break;
            }
            }
        }
        std::string sql = "execute block";
        if (!head.empty()) sql += " (" + head + ")";
        std::string returns;
        // Each key becomes a bigint output column K<n>. With no keys and no guard, the block has
        // no returns clause and no suspend.
        for (std::size_t k = 0; k < b.keys_; ++k)
            returns += (k ? ", K" : "K") + std::to_string(k) + " bigint";
        if (guarded) {
            // An error leaving the innermost block undoes all it did; the handler around it keeps the
            // block from failing, and the keys stay in their variables.
            returns += std::string(returns.empty() ? "" : ", ") + "FAILED_ integer";
            // FAILED_ is set to 0 before the guarded part, so it reads 1 only when the handler
            // ran.
            body = "  FAILED_ = 0;\n  begin\n  begin\n" + body + "  end\n  when any do FAILED_ = 1;\n  end\n";
        }
        if (!returns.empty()) sql += " returns (" + returns + ")";
        // The keys come back as the block's one row.
        if (!returns.empty()) body += "  suspend;\n";
        return {sql + "\nas\nbegin\n" + body + "end", std::move(values)};
    }
};

WorkBlockSender::WorkBlockSender(Transaction& tx) : impl_(std::make_unique<Impl>(tx)) {}
WorkBlockSender::~WorkBlockSender() = default;

bool WorkBlockSender::fits(const WorkBlock& block) {
    // Each statement counts as one context, so the statement count is compared with the limit.
    if (block.contexts() > kMaxStatements) return false;
    for (const auto& s : block.statements_)
        for (std::size_t c = 0; c < s.operands.size(); ++c) {
            const auto* v = std::get_if<Value>(&s.operands[c]);
            // Only non-null text values bound for text blob columns are measured. A text longer
            // than kLongestBlockText would exceed the widest varchar that blobLength gives.
            if (v && !v->isNull() && v->kind() == Value::Kind::Text &&
                impl_->isTextBlob(s.name, s.columns[c]) && characters(v->asText()) > kLongestBlockText)
                return false;
        }
    return true;
}

std::vector<std::int64_t> WorkBlockSender::run(const WorkBlock& block) {
    if (block.empty()) return {};
    auto [sql, values] = impl_->compose(block, false);
    db::Statement& st = impl_->bound(sql, values);
    // A block with keys returns one row through suspend, so it runs as a singleton; without keys
    // it returns no row.
    if (block.keys() > 0)
        st.runSingleton();
    else
        st.run();
    std::vector<std::int64_t> keys;
    for (std::size_t k = 0; k < block.keys(); ++k)
        keys.push_back(st.field(static_cast<int>(k)).asInt());
    return keys;
}

WorkBlockSender::Outcome WorkBlockSender::attempt(const WorkBlock& block) {
    Outcome r;
    if (block.empty()) return r;
    auto [sql, values] = impl_->compose(block, true);
    db::Statement& st = impl_->bound(sql, values);
    // A guarded block always has the FAILED_ output, so it returns one row even with no keys.
    st.runSingleton();
    for (std::size_t k = 0; k < block.keys(); ++k) {
        const Value v = st.field(static_cast<int>(k));
        // A null K field becomes an empty optional.
        r.keys.push_back(v.isNull() ? std::nullopt : std::optional<std::int64_t>(v.asInt()));
    }
    // FAILED_ follows the keys, at index keys().
    r.failed = st.field(static_cast<int>(block.keys())).asInt() != 0;
    return r;
}

} // namespace db
