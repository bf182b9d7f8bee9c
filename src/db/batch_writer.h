#pragma once
// Inserts of one shape (a table and its columns) queued and sent many rows per execute.
//
// Through a server every execute is a network round trip, and Firebird 3 has no batch interface: one
// execute per row is bound by the round trips. The writer sends the queued rows as one EXECUTE BLOCK of
// `kRowsPerBlock` inserts per execute (fewer for a wide table: `kValuesPerBlock`), with the rows' values
// as the block's input parameters (never as text); the block is prepared once and serves the last,
// partial block too. Values go in as they go
// into a single insert: nulls, exact decimals, dates, timestamps, text blobs as VARCHAR parameters.
//
// Queued rows reach the database only at `flush` (or when a block is full): flush before every commit
// point and before reading back the table written. A block is one statement, so a failed block leaves
// none of its rows; its error keeps the engine's text, SQL code and error code, with a last line naming
// the table and the first key of the block. Rows never flushed are dropped with the writer.

#include "db/db.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace db {

class BatchWriter {
public:
    // Rows per EXECUTE BLOCK through a server: the measured best (bench_batch_writer); at most 255
    // inserts fit one block, and past about 100 the server's work per row grows.
    static constexpr std::size_t kRowsPerBlock = 64;
    // Values per block: a wide table's block holds fewer rows (82 columns: 12 rows). The server's
    // preparation of a block grows with its values and is paid again on every new database (the daily
    // package's, the initial package's); 512 to 1,024 measured best there (bench_daily_package).
    static constexpr std::size_t kValuesPerBlock = 1024;
    // Rows per block by default: `kRowsPerBlock`, fewer for a wide table; a size given is used as it is.
    static constexpr std::size_t kAutomaticRows = 0;

    enum class Mode {
        Automatic, // blocks through a server, one prepared insert per row on the embedded engine (where
                   // that is faster); the environment variable CORVANA_BATCH=blocks or =rows overrides it
        Blocks,
        PerRow,
    };

    // `table` and `columns` must be plain SQL names; the first column names the rows in errors.
    BatchWriter(Transaction& tx, const std::string& table, const std::vector<std::string>& columns,
                Mode mode = Mode::Automatic, std::size_t rowsPerBlock = kAutomaticRows);
    ~BatchWriter();
    BatchWriter(BatchWriter&&) noexcept;
    BatchWriter& operator=(BatchWriter&&) noexcept;
    BatchWriter(const BatchWriter&) = delete;
    BatchWriter& operator=(const BatchWriter&) = delete;

    // The row being built: `set` a column (case-insensitive; an unknown name throws Error), then `add`
    // queues it; columns not set are null.
    BatchWriter& set(const std::string& column, const Value& v);
    void add();
    // Queues a row of values in the order of the columns.
    void add(std::vector<Value> row);

    void flush();                // sends every queued row
    std::size_t pending() const; // rows queued and not yet sent
    bool sendsBlocks() const;    // false: one insert per row (the embedded engine)
    const std::string& table() const;
    const std::vector<std::string>& columns() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace db
