#include "db/batch_writer.h"

#include "db/block_sql.h"
#include "db/inserter.h"
#include "db/named_params.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

namespace db {

namespace {

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// One EXECUTE BLOCK of `rows` inserts. Its first parameter says how many of them run, so the same
// prepared block also sends the last, shorter group. Each value parameter takes the type of its column
// ("type of column"), so values are checked and converted exactly as by a single insert, text blobs
// aside (a VARCHAR the insert converts); the generated names (NROWS, V<row>_<column>) are no reserved
// words.
std::string blockSql(const std::string& table, const std::vector<std::string>& columns,
                     const std::vector<bool>& textBlob, std::size_t rows) {
    std::string head = "execute block (NROWS integer = ?";
    std::string body;
    std::string names;
    for (const auto& c : columns)
        names += (names.empty() ? "" : ", ") + c;
    for (std::size_t r = 0; r < rows; ++r) {
        std::string values;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string v = "V" + std::to_string(r) + "_" + std::to_string(c);
            head += ", " + v +
                    (textBlob[c] ? " varchar(" + std::to_string(kBlobCharsInBlock) + ")"
                                 : " type of column " + table + "." + columns[c]) +
                    " = ?";
            values += (values.empty() ? ":" : ", :") + v;
        }
        body += "  if (NROWS > " + std::to_string(r) + ") then insert into " + table + " (" + names +
                ") values (" + values + ");\n";
    }
    return head + ")\nas\nbegin\n" + body + "end";
}

// What Automatic means: blocks through a server, single inserts on the embedded engine, unless the
// environment says otherwise (CORVANA_BATCH=blocks or rows), for comparing both forms on the same run.
bool automaticBlocks(const Transaction& tx) {
    const char* v = std::getenv("CORVANA_BATCH");
    if (v && std::strcmp(v, "blocks") == 0) return true;
    if (v && std::strcmp(v, "rows") == 0) return false;
    return tx.isRemote();
}

} // namespace

struct BatchWriter::Impl {
    Transaction& tx;
    std::string table;
    std::vector<std::string> columns;
    bool blocks;
    std::size_t rowsPerBlock;
    // Prepared on first use: the blocks by their number of inserts, the single insert. A block costs
    // its preparation (the server compiles every insert of it), so a writer whose first send holds
    // few rows prepares a block just large enough, and a single row goes by the single insert.
    std::map<std::size_t, Statement> blockBySize;
    std::optional<Statement> single;
    std::vector<bool> textBlob; // blocks: which columns are text blobs
    std::vector<Value> current;
    std::vector<std::vector<Value>> queue;
    std::map<std::string, std::size_t> indexByName; // upper-case column name → its position
    std::size_t nextSet = 0;                        // the column after the one set last

    Impl(Transaction& t, std::string tbl, std::vector<std::string> cols, bool b, std::size_t n)
        : tx(t), table(std::move(tbl)), columns(std::move(cols)), blocks(b), rowsPerBlock(n),
          current(columns.size()) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            indexByName.emplace(upperName(columns[i]), i);
    }

    void loadTextBlobs() {
        if (!textBlob.empty()) return;
        const std::set<std::string> blobs = textBlobColumns(tx, table);
        textBlob.assign(columns.size(), false);
        for (std::size_t c = 0; c < columns.size(); ++c)
            textBlob[c] = blobs.count(upperName(columns[c])) > 0;
    }

    Statement& singleInsert() {
        if (!single) single.emplace(tx, insertSql(table, columns));
        return *single;
    }

    // The block for `count` rows: the full one once prepared, else the smallest power of two.
    std::pair<Statement*, std::size_t> blockFor(std::size_t count) {
        std::size_t size = rowsPerBlock;
        if (count < rowsPerBlock && !blockBySize.count(rowsPerBlock)) {
            size = 1;
            while (size < count)
                size *= 2;
            size = std::min(size, rowsPerBlock);
        }
        auto it = blockBySize.find(size);
        if (it == blockBySize.end()) {
            loadTextBlobs();
            it = blockBySize
                     .emplace(size, Statement(tx, blockSql(table, columns, textBlob, size),
                                              Statement::Positional{}))
                     .first;
        }
        return {&it->second, size};
    }

    bool tooLongForBlock(const std::vector<Value>& row) {
        loadTextBlobs();
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (textBlob[c] && !row[c].isNull() && characters(row[c].asText()) > kBlobCharsInBlock)
                return true;
        return false;
    }

    [[noreturn]] void failed(const Error& e, const std::vector<Value>& first) {
        const Value& key = first.front();
        throw Error(std::string(e.what()) + "\n-while inserting into " + table + " the rows from " +
                        columns.front() + " = " + (key.isNull() ? std::string("null") : key.asText()),
                    e.sqlCode(), e.gdsCode());
    }

    // Sends up to one block of rows from the front of the queue.
    void sendBlock(std::size_t from, std::size_t count) {
        if (count == 1 && !blockBySize.count(rowsPerBlock)) return sendRow(queue[from]);
        auto [block, size] = blockFor(count);
        Statement& s = *block;
        std::size_t p = 0;
        s.setAt(p++, static_cast<long long>(count));
        for (std::size_t r = 0; r < size; ++r)
            for (std::size_t c = 0; c < columns.size(); ++c)
                s.setAt(p++, r < count ? queue[from + r][c] : Value());
        s.run();
    }

    void sendRow(const std::vector<Value>& row) {
        Statement& s = singleInsert();
        for (std::size_t c = 0; c < columns.size(); ++c)
            s.setAt(c, row[c]);
        s.run();
    }

    void send(bool all) {
        std::size_t from = 0;
        try {
            if (blocks) {
                while (queue.size() - from >= rowsPerBlock || (all && from < queue.size())) {
                    const std::size_t count = std::min(rowsPerBlock, queue.size() - from);
                    sendBlock(from, count);
                    from += count;
                }
            } else {
                for (; from < queue.size(); ++from)
                    sendRow(queue[from]);
            }
        } catch (const Error& e) {
            const std::vector<Value> first = queue[from];
            queue.clear();
            failed(e, first);
        }
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(from));
    }

    void push(std::vector<Value> row) {
        if (blocks && tooLongForBlock(row)) {
            // The rows before it first, so the rows reach the table in the order they were added.
            send(true);
            try {
                sendRow(row);
            } catch (const Error& e) {
                failed(e, row);
            }
            return;
        }
        queue.push_back(std::move(row));
        if (!blocks || queue.size() >= rowsPerBlock) send(false);
    }
};

BatchWriter::BatchWriter(Transaction& tx, const std::string& table, const std::vector<std::string>& columns,
                         Mode mode, std::size_t rowsPerBlock) {
    const std::string t = trimmed(table);
    if (!isPlainIdentifier(t)) throw Error("invalid table name: " + table, -104);
    if (columns.empty()) throw Error("no columns to insert into " + t, -104);
    std::vector<std::string> cols;
    for (const auto& c : columns) {
        const std::string n = trimmed(c);
        if (!isPlainIdentifier(n)) throw Error("invalid column name: " + c, -104);
        cols.push_back(n);
    }
    const bool blocks = mode == Mode::Blocks || (mode == Mode::Automatic && automaticBlocks(tx));
    // The server compiles every value of a block when it prepares it: a wide table's block holds fewer
    // rows, so that its preparation stays small beside the round trips it saves.
    if (rowsPerBlock == kAutomaticRows)
        rowsPerBlock = std::min(kRowsPerBlock, std::max<std::size_t>(1, kValuesPerBlock / cols.size()));
    // A block holds at most 255 inserts of one table ("Too many Contexts of Relation/Procedure/Views").
    rowsPerBlock = std::clamp<std::size_t>(rowsPerBlock, 1, 255);
    impl_ = std::make_unique<Impl>(tx, t, std::move(cols), blocks, rowsPerBlock);
}

BatchWriter::~BatchWriter() = default;
BatchWriter::BatchWriter(BatchWriter&&) noexcept = default;
BatchWriter& BatchWriter::operator=(BatchWriter&&) noexcept = default;

BatchWriter& BatchWriter::set(const std::string& column, const Value& v) {
    auto& I = *impl_;
    // Copies set a row's columns in the writer's order: the one after the last set is tried first.
    std::size_t i = I.nextSet < I.columns.size() && sameName(I.columns[I.nextSet], column) ? I.nextSet
                                                                                          : I.columns.size();
    if (i == I.columns.size()) {
        const auto it = I.indexByName.find(upperName(column));
        if (it == I.indexByName.end())
            throw Error("Column " + column + " is not written into " + I.table, -804);
        i = it->second;
    }
    I.current[i] = v;
    I.nextSet = i + 1;
    return *this;
}

void BatchWriter::add() {
    auto& I = *impl_;
    std::vector<Value> row(I.columns.size());
    std::swap(row, I.current);
    I.nextSet = 0;
    I.push(std::move(row));
}

void BatchWriter::add(std::vector<Value> row) {
    auto& I = *impl_;
    if (row.size() != I.columns.size())
        throw Error("a row for " + I.table + " has " + std::to_string(row.size()) + " values for " +
                        std::to_string(I.columns.size()) + " columns",
                    -804);
    I.push(std::move(row));
}

void BatchWriter::flush() {
    impl_->send(true);
}

std::size_t BatchWriter::pending() const {
    return impl_->queue.size();
}

bool BatchWriter::sendsBlocks() const {
    return impl_->blocks;
}

const std::string& BatchWriter::table() const {
    return impl_->table;
}

const std::vector<std::string>& BatchWriter::columns() const {
    return impl_->columns;
}

} // namespace db
