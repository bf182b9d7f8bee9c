#include "db/batch_writer.h"
#include "db/db.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace testsupport;

namespace {

const char* kSchema = R"(
create table T (
  ID integer not null primary key,
  NOME varchar(50),
  VALOR numeric(18,2),
  QTD numeric(9,3),
  DT date,
  HR time,
  DH timestamp,
  TX blob sub_type text,
  CH char(3),
  N bigint
);
)";

const std::vector<std::string> kColumns{"ID", "NOME", "VALOR", "QTD", "DT", "HR", "DH", "TX", "CH", "N"};

// Where the writer runs: the embedded engine or the local server, in each of its modes.
struct Setup {
    const char* name;
    bool server;
    db::BatchWriter::Mode mode;
    bool blocks; // what the writer is expected to do
};

const Setup kSetups[] = {
    {"EmbeddedAutomatic", false, db::BatchWriter::Mode::Automatic, false},
    {"EmbeddedBlocks", false, db::BatchWriter::Mode::Blocks, true},
    {"ServerAutomatic", true, db::BatchWriter::Mode::Automatic, true},
    {"ServerPerRow", true, db::BatchWriter::Mode::PerRow, false},
};

class BatchWriterTest : public ::testing::TestWithParam<Setup> {
protected:
    void SetUp() override {
        if (GetParam().server) {
            if (!serverAvailable())
                GTEST_SKIP() << "local Firebird server not started (CORVANA_TEST_SERVER=1)";
            file_ = serverFolder() + "/batch-" + std::to_string(getpid()) + "-" + GetParam().name + ".fdb";
            std::filesystem::remove(file_);
            conn_ = db::Connection::create(localParams("localhost:" + file_), "WIN1252");
            conn_.executeScript(kSchema);
        } else {
            conn_ = createDatabase(dir_.file("t.fdb"), kSchema);
        }
    }
    void TearDown() override {
        conn_.close();
        if (!file_.empty()) std::filesystem::remove(file_);
    }

    db::BatchWriter writer(db::Transaction& tx) {
        db::BatchWriter w(tx, "T", kColumns, GetParam().mode);
        EXPECT_EQ(w.sendsBlocks(), GetParam().blocks);
        return w;
    }

    TempDir dir_;
    std::string file_;
    db::Connection conn_;
};

// Row i of the value table: every kind, nulls in turn, accents and apostrophes, texts for the blob
// that fit a block, that do not (a single insert in its turn) and that exceed a VARCHAR (the blob API).
std::vector<db::Value> row(int i) {
    const std::string n = std::to_string(i);
    db::Value tx;
    if (i % 50 == 7)
        tx = std::string(1500, 'a') + "ção" + n; // longer than a block carries
    else if (i == 111)
        tx = std::string(40000, 'z'); // longer than any VARCHAR
    else if (i % 3 == 0)
        tx = "Observação D'Ávila nº " + n + "\nsegunda linha";
    return {i,
            i % 5 == 0 ? db::Value() : db::Value("Padaria D'Ávila – São João ç ã " + n),
            i % 7 == 0 ? db::Value() : db::Value(db::Decimal{-500 + 37 * i, 2}),
            db::Decimal{1000 * i + 125, 3},
            i % 4 == 0 ? db::Value() : db::Value(db::Date{2020 + i % 9, 1 + i % 12, 1 + i % 28}),
            db::Time{i % 24, i % 60, (i * 7) % 60, 0},
            db::Timestamp{{1999 + i % 30, 12, 31}, {23, 59, i % 60, 0}},
            tx,
            i % 2 ? "S" : "NÃO",
            i % 6 == 0 ? db::Value() : db::Value(9000000000LL + i)};
}

std::vector<db::Value> readBack(const db::Statement& q) {
    std::vector<db::Value> r;
    for (const auto& c : kColumns)
        r.push_back(q.field(c));
    return r;
}

} // namespace

TEST_P(BatchWriterTest, WritesEveryValueKindAsASingleInsertWould) {
    constexpr int kRows = 2 * db::BatchWriter::kRowsPerBlock + 22; // two full blocks and a partial one
    {
        db::Transaction tx(conn_);
        db::BatchWriter w = writer(tx);
        for (int i = 1; i <= kRows; ++i)
            w.add(row(i));
        EXPECT_LT(w.pending(), static_cast<std::size_t>(kRows));
        w.flush();
        EXPECT_EQ(w.pending(), 0u);
        // Built by name, a column left out is null.
        w.set("id", kRows + 1).set("Nome", "Último D'Ávila");
        w.add();
        w.flush();
        tx.commit();
    }
    db::Transaction rd(conn_);
    db::Statement q(rd, "select * from T order by ID");
    q.open();
    for (int i = 1; i <= kRows; ++i) {
        ASSERT_TRUE(q.fetch()) << i;
        const std::vector<db::Value> expected = row(i);
        const std::vector<db::Value> got = readBack(q);
        for (std::size_t c = 0; c < kColumns.size(); ++c)
            EXPECT_EQ(got[c], expected[c])
                << "row " << i << " column " << kColumns[c] << ": '" << got[c].asText() << "' instead of '"
                << expected[c].asText() << "'";
    }
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.asText("NOME"), "Último D'Ávila");
    EXPECT_TRUE(q.isNull("VALOR"));
    EXPECT_TRUE(q.isNull("TX"));
    EXPECT_FALSE(q.fetch());
    // The accented texts are stored as WIN1252 bytes, one a character.
    EXPECT_EQ(db::scalar(rd, "select octet_length(NOME) from T where ID = 1").asInt(),
              static_cast<long long>(std::string("Padaria D'Ávila – São João ç ã 1").size() - 7));
}

TEST_P(BatchWriterTest, AFailedBlockLeavesNothingOfItsTransaction) {
    constexpr int kBlock = static_cast<int>(db::BatchWriter::kRowsPerBlock);
    db::Transaction tx(conn_);
    db::BatchWriter w = writer(tx);
    bool failed = false;
    try {
        for (int i = 1; i <= 3 * kBlock; ++i) {
            std::vector<db::Value> r = row(i);
            r[7] = "curto";                 // every row in its block
            if (i == kBlock + 10) r[0] = 3; // a key already written, in the second block
            w.add(std::move(r));
        }
        w.flush();
    } catch (const db::Error& e) {
        failed = true;
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("violation of PRIMARY or UNIQUE KEY constraint", 0), 0u) << text;
        EXPECT_EQ(e.sqlCode(), -803);
        // The last line names the table and the first key of what failed: the block, or the row.
        const std::string where = GetParam().blocks ? "ID = " + std::to_string(kBlock + 1) : "ID = 3";
        EXPECT_NE(text.find("\n-while inserting into T the rows from " + where), std::string::npos) << text;
    }
    ASSERT_TRUE(failed);
    EXPECT_EQ(w.pending(), 0u);
    // None of the failed block's rows is there; rolled back, neither is anything before it.
    const long long before = GetParam().blocks ? kBlock : kBlock + 9;
    EXPECT_EQ(db::scalar(tx, "select count(*) from T").asInt(), before);
    EXPECT_EQ(db::scalar(tx, "select count(*) from T where ID > :n", {{"n", kBlock}}).asInt(),
              before - kBlock);
    tx.rollback();
    db::Transaction rd(conn_);
    EXPECT_EQ(db::scalar(rd, "select count(*) from T").asInt(), 0);
}

TEST_P(BatchWriterTest, RefusesWhatASingleInsertRefuses) {
    db::Transaction tx(conn_);
    db::BatchWriter w = writer(tx);
    EXPECT_THROW(w.set("NAO_EXISTE", 1), db::Error);
    EXPECT_THROW(w.add({1, "curto"}), db::Error); // fewer values than columns
    // A text longer than its column: the engine's truncation error, whether in a block or alone.
    std::vector<db::Value> r = row(1);
    r[1] = std::string(51, 'x');
    try {
        w.add(std::move(r));
        w.flush();
        FAIL() << "a text longer than its column was written";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("string right truncation"), std::string::npos) << e.what();
    }
    EXPECT_THROW(db::BatchWriter(tx, "T; drop table T", {"ID"}), db::Error);
    EXPECT_THROW(db::BatchWriter(tx, "T", {"ID) values (1); --"}), db::Error);
}

INSTANTIATE_TEST_SUITE_P(Where, BatchWriterTest, ::testing::ValuesIn(kSetups),
                         [](const ::testing::TestParamInfo<Setup>& i) { return std::string(i.param.name); });

// A wide table's block holds fewer rows (its values, not its rows, are what the server compiles), and
// its columns set by name in any order land in their own places.
TEST_P(BatchWriterTest, AWideTablesBlocksHoldFewerRowsAndItsColumnsGoByName) {
    constexpr int kWide = 130; // ID and C1..C129: a block of 1,024 values holds 7 rows
    std::string ddl = "create table W (ID integer not null primary key";
    std::vector<std::string> cols{"ID"};
    for (int c = 1; c < kWide; ++c) {
        ddl += ", C" + std::to_string(c) + " integer";
        cols.push_back("C" + std::to_string(c));
    }
    conn_.executeScript(ddl + ");");
    const int perBlock = static_cast<int>(db::BatchWriter::kValuesPerBlock) / kWide;
    ASSERT_EQ(perBlock, 7);
    db::Transaction tx(conn_);
    db::BatchWriter w(tx, "W", cols, GetParam().mode);
    const auto fill = [&](int id) {
        // Odd rows in the writer's order, even ones backwards and in lower case.
        for (int k = 0; k < kWide; ++k) {
            const int c = id % 2 ? k : kWide - 1 - k;
            if (c == 0)
                w.set(id % 2 ? "ID" : "id", id);
            else
                w.set(id % 2 ? cols[c] : "c" + std::to_string(c), id * 1000 + c);
        }
        w.add();
    };
    for (int id = 1; id <= 2 * perBlock + 3; ++id)
        fill(id);
    w.flush();
    db::Statement q(tx, "select * from W order by ID");
    q.open();
    for (int id = 1; id <= 2 * perBlock + 3; ++id) {
        ASSERT_TRUE(q.fetch()) << id;
        for (int c = 1; c < kWide; ++c)
            ASSERT_EQ(q.field(c).asInt(), id * 1000 + c) << "row " << id << " column C" << c;
    }
    EXPECT_FALSE(q.fetch());
    q.close();
    // A key taken in the second block names that block's first row: the blocks are 7 rows long.
    const int first = 100;
    try {
        for (int id = first; id < first + 2 * perBlock; ++id) {
            if (id == first + perBlock + 2) {
                w.set("ID", 1);
                w.add();
            } else {
                fill(id);
            }
        }
        w.flush();
        FAIL() << "a taken key was written";
    } catch (const db::Error& e) {
        const int named = GetParam().blocks ? first + perBlock : 1;
        EXPECT_NE(std::string(e.what()).find("rows from ID = " + std::to_string(named)), std::string::npos)
            << e.what();
    }
}
