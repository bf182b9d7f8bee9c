/*
 * Checks the db wrapper against a real engine, mostly on a new embedded database that the fixture
 * builds from kSchema for each test. A Connection opens the file, a Transaction is begun on it,
 * and a Statement is prepared in that transaction and then either executed or opened and fetched
 * row by row. The tests cover round trips of each value kind, the WIN1252 storage of accents,
 * inline copies of text blobs, named parameters, engine errors, lock conflicts, retaining commits
 * and rollbacks, rollback when a transaction or connection ends, and child processes started while
 * the engine's files open. The last test runs only when a local server has been started.
 */
#include "db/db.h"
#include "platform/process.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace testsupport;

namespace {

// One column of each kind the wrapper converts: integer, varchar, two scales of numeric, date,
// time, timestamp, a text blob, a binary blob (sub_type 0) and a fixed-length char.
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
  BIN blob sub_type 0,
  CH char(3)
);
)";

struct DbTest : ::testing::Test {
    TempDir dir;
    // Members are built in declaration order, so the temporary folder exists before createDatabase
    // writes t.fdb into it, and conn is closed before the folder goes away.
    db::Connection conn = createDatabase(dir.file("t.fdb"), kSchema);
};

} // namespace

TEST_F(DbTest, RoundTripsEveryValueKind) {
    db::Transaction tx(conn);
    db::Statement ins(tx, "insert into T (ID, NOME, VALOR, QTD, DT, HR, DH, TX, BIN, CH) "
                          "values (:id, :nome, :valor, :qtd, :dt, :hr, :dh, :tx, :bin, :ch)");
    const std::string nome = "Padaria D'Ávila – São João ç ã";
    const std::string longText(40000, 'x');
    ins.set("id", 1).set("nome", nome).set("valor", db::Decimal::fromString("1234.50"))
        .set("qtd", db::Decimal::fromString("2.125")).set("dt", db::Date{2026, 12, 1})
        .set("hr", db::Time{14, 5, 9, 0}).set("dh", db::Timestamp{{2026, 12, 1}, {23, 59, 58, 0}})
        .set("tx", "Observação 'grande'").set("bin", db::Bytes{0, 1, 2, 255}).set("ch", "S");
    EXPECT_EQ(ins.execute(), 1);
    // With the parameters cleared, row 2 gets only id and tx; the later null checks on NOME and
    // VALOR rely on this.
    ins.clearParams();
    ins.set("id", 2).set("tx", longText); // longer than a VARCHAR message: written through the blob API
    ins.execute();
    tx.commit();

    db::Transaction rd(conn);
    db::Statement q(rd, "select * from T order by ID");
    q.open();
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.asText("nome"), nome);
    EXPECT_EQ(q.asDecimal("VALOR").toString(), "1234.50");
    EXPECT_EQ(q.asDecimal("QTD").toString(), "2.125");
    EXPECT_EQ(q.asDate("DT"), (db::Date{2026, 12, 1}));
    EXPECT_EQ(q.field("HR").asTime(), (db::Time{14, 5, 9, 0}));
    // toDmyHms gives day/month/year and then hours:minutes:seconds, the same order as the
    // Timestamp's fields.
    EXPECT_EQ(q.asTimestamp("DH").toDmyHms(), "01/12/2026 23:59:58");
    EXPECT_EQ(q.asText("TX"), "Observação 'grande'");
    EXPECT_EQ(q.field("BIN").asBytes(), (db::Bytes{0, 1, 2, 255}));
    EXPECT_EQ(q.asText("CH"), "S");
    ASSERT_TRUE(q.fetch());
    EXPECT_TRUE(q.isNull("NOME"));
    EXPECT_TRUE(q.isNull("VALOR"));
    // Reading a null numeric as an integer gives 0 rather than throwing, so a caller must test
    // isNull to tell the two apart.
    EXPECT_EQ(q.field("VALOR").asInt(), 0);
    EXPECT_EQ(q.asText("TX"), longText);
    EXPECT_FALSE(q.fetch());
}

TEST_F(DbTest, StoresAccentsAsWin1252) {
    db::Transaction tx(conn);
    db::Statement ins(tx, "insert into T (ID, NOME) values (1, :n)");
    ins.set("n", "ção").execute();
    db::Statement len(tx, "select octet_length(cast(NOME as varchar(50) character set win1252)) L from T");
    len.open();
    ASSERT_TRUE(len.fetch());
    // ç and ã each take one byte here, so the three letters count 3 octets.
    EXPECT_EQ(len.asInt("L"), 3); // one byte a letter in the database's own character set
}

TEST_F(DbTest, RunWritesAsExecuteDoes) {
    db::Transaction tx(conn);
    db::Statement ins(tx, "insert into T (ID, NOME) values (:id, :nome)");
    // run() is chained after set() just as execute() is, and the same prepared insert is reused
    // for both rows.
    ins.set("id", 1).set("nome", "um").run();
    ins.set("id", 2).set("nome", "dois").run();
    EXPECT_EQ(db::scalar(tx, "select list(NOME, ',') from (select NOME from T order by ID)").asText(),
              "um,dois");
    // The duplicate key is reported by this run() itself, not later at commit.
    EXPECT_THROW(ins.set("id", 1).run(), db::Error); // the duplicate key still fails at once
}

TEST_F(DbTest, InlineTextGivesTheBlobsTextWhateverItsLength) {
    const std::string accents = "Visitar às terças-feiras, D'Ávila\r\nReceber no caixa.";
    // The edge of the inline copy: the 8,191 characters of row 2 still get one, while row 3 has
    // one character more and must fall back to the blob.
    const std::string limit(8191, 'a'), longer = std::string(8191, 'b') + "ç";
    {
        db::Transaction tx(conn);
        db::Statement ins(tx, "insert into T (ID, TX) values (:id, :tx)");
        int id = 0;
        // Ids 1 to 5 in this order: accents with CR LF, the limit, one past the limit, null, and
        // the empty string.
        for (const db::Value& v :
             {db::Value(accents), db::Value(limit), db::Value(longer), db::Value(), db::Value("")})
            ins.set("id", ++id).set("tx", v).run();
        tx.commit();
    }
    db::Transaction rd(conn);
    db::Statement q(rd,
                    "select t.ID, t.TX, " + db::inlineText("t.TX", "TX_TEXTO") + " from T t order by t.ID");
    q.open();
    std::vector<db::Value> read, inlined;
    while (q.fetch()) {
        read.push_back(q.field("TX"));
        // Whichever way it was read, each row's value must equal the blob's own value, null and
        // empty included.
        inlined.push_back(db::inlinedText(q, "TX", "TX_TEXTO"));
        if (q.asInt("ID") == 2) {
            EXPECT_FALSE(q.isNull("TX_TEXTO"));
        } else if (q.asInt("ID") == 3) {
            EXPECT_TRUE(q.isNull("TX_TEXTO")); // too long: read from the blob
        }
    }
    ASSERT_EQ(inlined.size(), 5u);
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(inlined[i].isNull(), read[i].isNull()) << i;
        if (!read[i].isNull()) {
            EXPECT_EQ(inlined[i].asText(), read[i].asText()) << i;
        }
    }
    EXPECT_EQ(inlined[0].asText(), accents);
    EXPECT_EQ(inlined[2].asText(), longer);
    EXPECT_TRUE(inlined[3].isNull());
    // An empty text stays empty and does not become null.
    EXPECT_EQ(inlined[4].asText(), "");
}

TEST_F(DbTest, RepeatedNamedParameterAndPreparedReuse) {
    db::Transaction tx(conn);
    db::Statement ins(tx, "insert into T (ID, NOME) values (:id, :nome)");
    // Parameter names match without regard to case: "ID" fills :id and "Nome" fills :nome.
    for (int i = 1; i <= 5; ++i) ins.set("ID", i).set("Nome", "n" + std::to_string(i)).execute();
    // :lim appears three times but is one parameter, listed once in upper case; with lim = 2 the
    // rows counted are IDs 2 and 3.
    db::Statement q(tx, "select count(*) C from T where ID >= :lim and ID < :lim + 2 and :lim > 0");
    q.set("lim", 2).open();
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.asInt("C"), 2);
    EXPECT_EQ(q.paramNames(), std::vector<std::string>{"LIM"});
    // An unknown parameter and an unknown field both throw rather than being ignored.
    EXPECT_THROW(q.set("nada", 1), db::Error);
    EXPECT_THROW(q.field("NADA"), db::Error);
}

TEST_F(DbTest, EngineErrorsCarryTheEngineMessage) {
    db::Transaction tx(conn);
    try {
        // A missing table fails while the statement is being prepared, in its constructor, with
        // SQL code -204.
        db::Statement bad(tx, "select * from NAO_EXISTE");
        FAIL() << "prepared a query on a missing table";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("Table unknown"), std::string::npos) << e.what();
        EXPECT_EQ(e.sqlCode(), -204);
    }
    db::Statement ins(tx, "insert into T (ID, NOME) values (:id, :nome)");
    // 51 characters do not fit varchar(50); the same key 1 is accepted on the next line, so the
    // failed execute wrote nothing.
    EXPECT_THROW(ins.set("id", 1).set("nome", std::string(51, 'a')).execute(), db::Error);
    ins.set("id", 1).set("nome", "a").execute();
    try {
        // Executing again with the parameters kept repeats key 1.
        ins.execute();
        FAIL() << "duplicate key accepted";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("PRIMARY or UNIQUE KEY"), std::string::npos) << e.what();
    }
}

TEST_F(DbTest, NoWaitGivesLockConflictAtOnce) {
    {
        db::Transaction tx(conn);
        db::Statement(tx, "insert into T (ID, NOME) values (1, 'a')").execute();
        tx.commit();
    }
    // A second attachment to the same file, so that a and b are separate writers to the same row.
    db::Connection other = db::Connection::attach(localParams(dir.file("t.fdb")));
    db::Transaction a(conn), b(other);
    db::Statement(a, "update T set NOME = 'x' where ID = 1").execute();
    db::Statement ub(b, "update T set NOME = 'y' where ID = 1");
    try {
        // a holds the row with an update it has not committed; b must fail at once with a lock
        // conflict rather than wait.
        ub.execute();
        FAIL() << "second writer was not refused";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.isLockConflict()) << e.what();
        EXPECT_NE(std::string(e.what()).find("update conflicts with concurrent update"), std::string::npos) << e.what();
    }
}

TEST_F(DbTest, RollbackRetainingUndoesOnlyWhatFollowedTheLastCommitRetaining) {
    db::Transaction tx(conn);
    db::Statement ins(tx, "insert into T (ID) values (:id)");
    ins.set("id", 1).execute();
    // Commits id 1 but keeps tx open, so rollbackRetaining then undoes only id 2, and the final
    // commit keeps id 3: "1,3".
    tx.commitRetaining();
    ins.set("id", 2).execute();
    tx.rollbackRetaining();
    ins.set("id", 3).execute();
    tx.commit();

    db::Transaction rd(conn);
    db::Statement q(rd, "select list(ID, ',') L from (select ID from T order by ID)");
    q.open();
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.asText("L"), "1,3");
}

TEST_F(DbTest, UncommittedWorkIsRolledBackWhenTheTransactionEnds) {
    {
        // Leaving the scope without a commit must discard the insert of 7.
        db::Transaction tx(conn);
        db::Statement(tx, "insert into T (ID) values (7)").execute();
    }
    db::Transaction rd(conn);
    EXPECT_EQ(db::scalar(rd, "select count(*) from T").asInt(), 0);
}

TEST_F(DbTest, ReopenedConnectionPreparesStatementsAgain) {
    db::Transaction tx(conn);
    db::Statement q(tx, "select count(*) C from T");
    tx.commit();
    // The committed transaction has ended, and conn is then opened again on the same file; q is
    // not used again after this.
    conn.open(localParams(dir.file("t.fdb")));
    db::Transaction tx2(conn);
    db::Statement(tx2, "insert into T (ID) values (1)").execute();
    tx2.commit();
    // `q` belongs to the first attachment and its transaction; a fresh statement sees the row.
    db::Transaction tx3(conn);
    EXPECT_EQ(db::scalar(tx3, "select count(*) from T").asInt(), 1);
}

TEST_F(DbTest, ClosingTheConnectionRollsBackOpenTransactions) {
    db::Transaction tx(conn);
    db::Statement(tx, "insert into T (ID) values (9)").execute();
    // Closing the connection while tx is open ends tx and discards row 9.
    conn.close();
    EXPECT_FALSE(tx.isActive());
    conn.open(localParams(dir.file("t.fdb")));
    db::Transaction rd(conn);
    EXPECT_EQ(db::scalar(rd, "select count(*) from T").asInt(), 0);
}

// Programs started by one thread while another thread closes and opens again a database of the embedded
// engine: a child must not hold the engine's files (and their locks) while it runs, longer than opening
// a file tries, nor make the opening fail in the moment it starts.
TEST_F(DbTest, ProgramsStartedMeanwhileDoNotHoldTheEmbeddedEnginesFiles) {
    // The fixture's connection is closed, so only the copy made below is attached while the
    // children start.
    conn.close();
    const std::string modelo = dir.file("t.fdb"), arquivo = dir.file("copia.fdb");
    std::atomic<bool> fim{false};
    // Starts a 3-second sleep every 20 ms until fim is set, so that starts overlap each attach and
    // close below.
    std::thread iniciando([&] {
        std::vector<platform::Process> filhos;
        while (!fim) {
            filhos.emplace_back();
            ASSERT_TRUE(filhos.back().start({"/bin/sleep", "3"}, "", {}));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The children are terminated so that none outlives the test.
        for (platform::Process& p : filhos)
            p.terminate();
    });
    int falhas = 0;
    std::string motivo;
    // Up to 100 fresh copies with three attachments each; the loop stops after the first copy that
    // had a failure, and motivo keeps the message of the last failure.
    for (int i = 0; i < 100 && falhas == 0; ++i) {
        std::filesystem::remove(arquivo);
        std::filesystem::copy_file(modelo, arquivo);
        for (int vez = 0; vez < 3; ++vez) {
            try {
                db::Connection c = db::Connection::attach(localParams(arquivo));
                db::Transaction tx(c);
                EXPECT_EQ(db::scalar(tx, "select count(*) from T").asInt(), 0);
                tx.commit();
            } catch (const db::Error& e) {
                ++falhas;
                motivo = e.what();
            }
        }
    }
    fim = true;
    iniciando.join();
    EXPECT_EQ(falhas, 0) << motivo;
}

TEST(DbServer, WorksThroughTheLocalServer) {
    // The database file name joins the random seed and the process id, so that runs sharing the
    // server folder do not collide.
    if (!serverAvailable()) GTEST_SKIP() << "local Firebird server not started (CORVANA_TEST_SERVER=1)";
    const std::string folder = serverFolder();
    const std::string file = folder + "/srv-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                             "-" + std::to_string(getpid()) + ".fdb";
    auto params = localParams("localhost:" + file);
    {
        // The database is created with WIN1252 as its character set, as the embedded tests expect.
        db::Connection c = db::Connection::create(params, "WIN1252");
        c.executeScript(kSchema);
        db::Transaction tx(c);
        db::Statement ins(tx, "insert into T (ID, NOME, VALOR, TX) values (:id, :nome, :v, :tx)");
        ins.set("id", 1).set("nome", "Conceição D'Ávila").set("v", db::Decimal::fromString("10.05")).set("tx", "blob ç");
        ins.execute();
        tx.commit();
        db::Transaction rd(c);
        db::Statement q(rd, "select * from T");
        q.open();
        ASSERT_TRUE(q.fetch());
        EXPECT_EQ(q.asText("NOME"), "Conceição D'Ávila");
        // "V" "ALOR" is joined by the compiler into "VALOR".
        EXPECT_EQ(q.asDecimal("V" "ALOR").toString(), "10.05");
        EXPECT_EQ(q.asText("TX"), "blob ç");
    }
    // The same parameters except the password: the attach must fail with an engine message that
    // mentions the password.
    auto wrong = params;
    wrong.password = "senha-errada";
    try {
        db::Connection::attach(wrong);
        FAIL() << "wrong password accepted";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("password"), std::string::npos) << e.what();
    }
    std::filesystem::remove(file);
}
