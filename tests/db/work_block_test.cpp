/*
 * Tests a block of statements sent as one unit. A WorkBlock collects key draws from a procedure,
 * inserts and updates that may use keys drawn earlier in the same block, and a WorkBlockSender on
 * a transaction checks whether a block fits and runs it. The tests cover keys returned in draw
 * order, a failing block leaving none of its statements, a guarded attempt reporting the keys it
 * drew, the limits on text length and statement count, name checking, and one sender reused across
 * commits and a reopened connection. Each test runs on the embedded engine and, when available, on
 * a local server.
 */
#include "db/db.h"
#include "db/work_block.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace testsupport;

namespace {

// One sequence feeds every key through SP_GEN_DOC, so DOC and ITEM ids interleave. ITEM's check on
// CHECK_ME is how a test makes a block fail midway, and PESSOA row 7, inserted here with the note
// 'antiga', is the target of each block's update.
const char* kSchema = R"(
create sequence G_DOC;
create table DOC (ID integer not null primary key, NOME varchar(30), VALOR numeric(15,2), DT date, OBS blob sub_type text);
create table ITEM (ID integer not null primary key, ID_DOC integer not null references DOC(ID), QTD numeric(9,3),
                   CHECK_ME integer check (CHECK_ME is null or CHECK_ME >= 0));
create table PESSOA (ID integer not null primary key, NOTA blob sub_type text, OPCAO char(1));
insert into PESSOA (ID, NOTA, OPCAO) values (7, 'antiga', 'N');
set term ^;
create procedure SP_GEN_DOC returns (ID integer) as begin ID = gen_id(G_DOC, 1); end^
set term ;^
)";

// Where the block runs: the embedded engine and the local server.
class WorkBlockTest : public ::testing::TestWithParam<bool> {
protected:
    // The parameter selects the engine. true uses a file named by process id in the server folder
    // and skips when no server runs; false creates the database in the temporary directory.
    void SetUp() override {
        if (GetParam()) {
            if (!serverAvailable()) GTEST_SKIP() << "local Firebird server not started (CORVANA_TEST_SERVER=1)";
            file_ = serverFolder() + "/workblock-" + std::to_string(getpid()) + ".fdb";
            std::filesystem::remove(file_);
            conn_ = db::Connection::create(localParams("localhost:" + file_), "WIN1252");
            conn_.executeScript(kSchema);
        } else {
            conn_ = createDatabase(dir_.file("t.fdb"), kSchema);
        }
    }
    // The connection is closed before the server file is removed; the embedded file goes away with
    // dir_.
    void TearDown() override {
        conn_.close();
        if (!file_.empty()) std::filesystem::remove(file_);
    }

    // A document with two items and the customer's note, as one block.
    static db::WorkBlock documento(const std::string& nome, const std::string& nota, int checkMe) {
        db::WorkBlock b;
        // The document key is drawn first and reused as each item's ID_DOC, so one block draws
        // three keys in the order document, item, item.
        const auto doc = b.generate("SP_GEN_DOC");
        b.insert("DOC", {"ID", "NOME", "VALOR", "DT", "OBS"},
                 {doc, db::Value(nome), db::Value(db::Decimal{12345, 2}), db::Value(db::Date{2026, 12, 12}),
                  db::Value(nota)});
        for (int i = 0; i < 2; ++i) {
            const auto item = b.generate("SP_GEN_DOC");
            b.insert("ITEM", {"ID", "ID_DOC", "QTD", "CHECK_ME"},
                     {item, doc, db::Value(db::Decimal{1500, 3}), i == 1 ? db::Value(checkMe) : db::Value()});
        }
        // Sets NOTA and OPCAO on the PESSOA row whose ID is 7.
        b.update("PESSOA", {{"NOTA", db::Value(nota)}, {"OPCAO", db::Value("S")}}, "ID", db::Value(7));
        return b;
    }

    TempDir dir_;
    std::string file_;
    db::Connection conn_;
};

TEST_P(WorkBlockTest, DrawsKeysInOrderAndWritesEveryStatementWithThem) {
    db::Transaction tx(conn_);
    db::WorkBlockSender sender(tx);
    // A note longer than the smallest blob parameter, accents and an apostrophe.
    const std::string nota = "Observação d'Ávila " + std::string(1500, 'x');
    for (int round = 0; round < 2; ++round) {
        const db::WorkBlock b = documento("João d'Água", nota, 0);
        ASSERT_TRUE(sender.fits(b));
        const std::vector<std::int64_t> keys = sender.run(b);
        // The sequence starts fresh, so round 0 yields 1, 2, 3 and round 1 yields 4, 5, 6.
        EXPECT_EQ(keys, (std::vector<std::int64_t>{round * 3 + 1, round * 3 + 2, round * 3 + 3}));
    }
    tx.commit();

    db::Transaction rd(conn_);
    db::Statement q(rd, "select d.ID, d.NOME, d.VALOR, d.DT, d.OBS, count(i.ID) as N, sum(i.QTD) as Q"
                        " from DOC d join ITEM i on i.ID_DOC = d.ID group by 1, 2, 3, 4, 5 order by 1");
    q.open();
    // Documents hold keys 1 and 4 because the items took 2, 3, 5 and 6. Each document has two
    // items of 1.500, which sum to 3.
    for (int id : {1, 4}) {
        ASSERT_TRUE(q.fetch());
        EXPECT_EQ(q.asInt("ID"), id);
        EXPECT_EQ(q.asText("NOME"), "João d'Água");
        EXPECT_EQ(q.asDecimal("VALOR"), (db::Decimal{12345, 2}));
        EXPECT_EQ(q.asDate("DT"), (db::Date{2026, 12, 12}));
        EXPECT_EQ(q.asText("OBS"), nota);
        EXPECT_EQ(q.asInt("N"), 2);
        EXPECT_EQ(q.asDecimal("Q"), (db::Decimal{3, 0}));
    }
    EXPECT_FALSE(q.fetch());
    // Both blocks updated row 7 with the same note, so it holds that note and OPCAO S.
    EXPECT_EQ(db::scalar(rd, "select NOTA from PESSOA where ID = 7").asText(), nota);
    EXPECT_EQ(db::scalar(rd, "select OPCAO from PESSOA where ID = 7").asText(), "S");
}

TEST_P(WorkBlockTest, AFailedBlockLeavesNoneOfItsStatements) {
    db::Transaction tx(conn_);
    db::WorkBlockSender sender(tx);
    sender.run(documento("primeiro", "um", 0));
    // The second item breaks a check: the document, the first item and the note stay unwritten.
    EXPECT_THROW(sender.run(documento("segundo", "dois", -1)), db::Error);
    tx.commit();
    db::Transaction rd(conn_);
    // Only the first block's rows remain, and the transaction still commits after the failed
    // block.
    EXPECT_EQ(db::scalar(rd, "select count(*) from DOC").asInt(), 1);
    EXPECT_EQ(db::scalar(rd, "select count(*) from ITEM").asInt(), 2);
    EXPECT_EQ(db::scalar(rd, "select NOTA from PESSOA").asText(), "um");
}

TEST_P(WorkBlockTest, AGuardedBlockThatFailsUndoesItsStatementsAndGivesBackTheKeysDrawn) {
    db::Transaction tx(conn_);
    db::WorkBlockSender sender(tx);
    const auto ok = sender.attempt(documento("primeiro", "um", 0));
    EXPECT_FALSE(ok.failed);
    EXPECT_EQ(ok.keys, (std::vector<std::optional<std::int64_t>>{1, 2, 3}));
    // The second item breaks a check after its key was drawn.
    const auto falha = sender.attempt(documento("segundo", "dois", -1));
    EXPECT_TRUE(falha.failed);
    // Keys 4, 5 and 6 were drawn before the check failed and are reported even though the block's
    // rows were undone.
    EXPECT_EQ(falha.keys, (std::vector<std::optional<std::int64_t>>{4, 5, 6}));
    // A key never drawn comes back empty: the document's own key is taken.
    db::WorkBlock b;
    // The insert runs first and fails on the existing DOC 1, so the draw never happens and its
    // slot stays empty.
    b.insert("DOC", {"ID"}, {db::Value(1)});
    b.generate("SP_GEN_DOC");
    const auto antes = sender.attempt(b);
    EXPECT_TRUE(antes.failed);
    EXPECT_EQ(antes.keys, (std::vector<std::optional<std::int64_t>>{std::nullopt}));
    tx.commit();
    db::Transaction rd(conn_);
    EXPECT_EQ(db::scalar(rd, "select count(*) from DOC").asInt(), 1);
    EXPECT_EQ(db::scalar(rd, "select count(*) from ITEM").asInt(), 2);
    EXPECT_EQ(db::scalar(rd, "select NOTA from PESSOA").asText(), "um");
}

TEST_P(WorkBlockTest, ATextTooLongForAParameterDoesNotFit) {
    db::Transaction tx(conn_);
    db::WorkBlockSender sender(tx);
    // A text of 8191 bytes fits a parameter and one of 8192 does not.
    EXPECT_TRUE(sender.fits(documento("a", std::string(8191, 'y'), 0)));
    EXPECT_FALSE(sender.fits(documento("a", std::string(8192, 'y'), 0)));
    db::WorkBlock grande;
    // kMaxStatements + 1 key draws is one more than the sender accepts, so the block does not fit.
    for (std::size_t i = 0; i <= db::WorkBlockSender::kMaxStatements; ++i)
        grande.generate("SP_GEN_DOC");
    EXPECT_FALSE(sender.fits(grande));
    // Names are never taken into the text unchecked.
    db::WorkBlock b;
    // Table and procedure names are checked when the block is built, so text that is not a plain
    // name throws before any SQL exists.
    EXPECT_THROW(b.insert("DOC; drop table DOC", {"ID"}, {db::Value(1)}), db::Error);
    EXPECT_THROW(b.generate("SP_GEN_DOC returning_values :x"), db::Error);
}

// A sender kept for a whole run: its prepared shapes serve after commits, after the connection was opened
// again, and past the number of shapes it keeps.
TEST_P(WorkBlockTest, ASenderKeptForTheRunServesAfterCommitsReconnectsAndManyShapes) {
    // The same database SetUp opened, so the reopened connection reaches the rows already written.
    const db::ConnectParams params = localParams(file_.empty() ? dir_.file("t.fdb") : "localhost:" + file_);
    db::Transaction tx(conn_);
    db::WorkBlockSender sender(tx);
    sender.run(documento("antes", "um", 0));
    tx.commit();
    // The transaction object is started again after its commit and reused with the same sender.
    tx.start();
    sender.run(documento("depois do commit", "dois", 0));
    tx.commitRetaining();
    conn_.open(params); // the transaction is rolled back; its statements are prepared again
    tx.start();
    sender.run(documento("depois de reabrir", "três", 0));
    // Blocks of 1 to 150 statements: as many shapes, more than the sender keeps prepared.
    for (int n = 1; n <= 150; ++n) {
        db::WorkBlock b;
        for (int i = 0; i < n; ++i)
            b.generate("SP_GEN_DOC");
        // Each run returns one key per draw in the block.
        ASSERT_EQ(sender.run(b).size(), static_cast<std::size_t>(n));
    }
    sender.run(documento("por fim", "quatro", 0));
    tx.commit();
    db::Transaction rd(conn_);
    db::Statement q(rd, "select NOME from DOC order by ID");
    std::vector<std::string> nomes;
    q.open();
    while (q.fetch())
        nomes.push_back(q.asText("NOME"));
    EXPECT_EQ(nomes, (std::vector<std::string>{"antes", "depois do commit", "depois de reabrir", "por fim"}));
    // Four documents with two items each. The 150 blocks in the loop only draw keys and insert no
    // rows.
    EXPECT_EQ(db::scalar(rd, "select count(*) from ITEM").asInt(), 8);
}

// Instances are named by engine; the Server instance skips itself in SetUp when no server runs.
INSTANTIATE_TEST_SUITE_P(Engines, WorkBlockTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Server" : "Embedded"; });

} // namespace
