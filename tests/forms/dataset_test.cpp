/*
 * Tests a form dataset over a temporary database: typed fields and lookup columns, cursor
 * navigation, held changes that reach the database only through applyUpdates, recovery after a
 * rejected write, custom update statements and generators, refresh with parameters, and rejection
 * of text that cannot be converted. Each test gets a fresh database built from kSchema and one
 * transaction shared by the dataset and the direct checks. committedNames commits that transaction
 * and reads through a second attachment to see what is really stored.
 */
#include "forms/dataset.h"

#include "support/support.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The unique index on NM_CLIENTE and the NOT NULL name exist to provoke rejected writes. The
// sequence restarted at 100 makes the first generated id 101. Names with apostrophes check quoting
// in generated statements.
const char* kSchema = R"(
CREATE TABLE TST_REGIAO (ID_REGIAO INTEGER NOT NULL PRIMARY KEY, NM_REGIAO VARCHAR(40));
CREATE TABLE TST_CLIENTE (
    ID_CLIENTE  INTEGER NOT NULL PRIMARY KEY,
    NM_CLIENTE  VARCHAR(60) NOT NULL,
    ID_REGIAO   INTEGER,
    VL_LIMITE   NUMERIC(15,2),
    DT_CADASTRO DATE,
    TX_OBS      BLOB SUB_TYPE TEXT);
CREATE UNIQUE INDEX NOME_DO_CLIENTE_UNQ1 ON TST_CLIENTE (NM_CLIENTE);
CREATE SEQUENCE GEN_TST_CLIENTE;
ALTER SEQUENCE GEN_TST_CLIENTE RESTART WITH 100;
INSERT INTO TST_REGIAO VALUES (1, 'Zona da Mata');
INSERT INTO TST_REGIAO VALUES (2, 'Campo das Vertentes');
INSERT INTO TST_CLIENTE VALUES (1, 'Ana D''Ávila', 1, 1500.50, '2024-03-01', 'cliente antigo');
INSERT INTO TST_CLIENTE VALUES (2, 'Bruno Sá', 2, NULL, NULL, NULL);
INSERT INTO TST_CLIENTE VALUES (3, 'Célia O''Brien', 1, 20, '2024-05-10', NULL);
)";

// Members initialise in declaration order: the temporary folder, then the database file inside it,
// then the transaction on that connection.
struct DatasetTest : ::testing::Test {
    TempDir dir;
    db::Connection conn = createDatabase(dir.file("t.fdb"), kSchema);
    db::Transaction tx{conn};

    // The default query orders by id, so row indexes 0, 1 and 2 are ids 1, 2 and 3. The lookup
    // column resolves ID_REGIAO to the region name through a second query. The dataset is returned
    // already open.
    std::unique_ptr<forms::Dataset>
    clientes(const std::string& sql = "select * from tst_cliente order by id_cliente") {
        auto ds = std::make_unique<forms::Dataset>(tx, sql);
        ds->addLookup({"lkRegiao", "Região", "ID_REGIAO", "select id_regiao, nm_regiao from tst_regiao",
                       "ID_REGIAO", "NM_REGIAO", 40});
        ds->open();
        return ds;
    }
    // What another attachment sees once the work is committed.
    std::vector<std::string> committedNames() {
        // commitRetaining makes applied writes visible to the other attachment while keeping tx
        // usable for the rest of the test.
        tx.commitRetaining();
        db::Connection other = db::Connection::attach(localParams(dir.file("t.fdb")));
        db::Transaction t(other);
        db::Statement q(t, "select nm_cliente from tst_cliente order by id_cliente");
        q.open();
        std::vector<std::string> r;
        while (q.fetch())
            r.push_back(q.asText("nm_cliente"));
        return r;
    }
};

} // namespace

TEST_F(DatasetTest, FieldsKindsLookupsAndDisplay) {
    auto ds = clientes();
    ASSERT_EQ(ds->rowCount(), 3);
    const std::vector<std::pair<std::string, forms::FieldKind>> kinds = {
        {"ID_CLIENTE", forms::FieldKind::Integer}, {"NM_CLIENTE", forms::FieldKind::String},
        {"VL_LIMITE", forms::FieldKind::Decimal},  {"DT_CADASTRO", forms::FieldKind::Date},
        {"TX_OBS", forms::FieldKind::Memo},        {"lkRegiao", forms::FieldKind::Lookup}};
    for (const auto& [name, kind] : kinds)
        EXPECT_EQ(ds->field(name).kind, kind) << name;
    EXPECT_EQ(ds->field("NM_CLIENTE").size, 60);
    EXPECT_EQ(ds->text("lkRegiao"), "Zona da Mata");
    ds->setDisplayFormat("VL_LIMITE", "#,##0.00");
    // Thousands use dots and decimals a comma, so 1500.50 shows as "1.500,50". Dates show as
    // day/month/year.
    EXPECT_EQ(ds->text("VL_LIMITE"), "1.500,50");
    EXPECT_EQ(ds->text("DT_CADASTRO"), "01/03/2024");
    ds->next();
    EXPECT_EQ(ds->text("lkRegiao"), "Campo das Vertentes");
    // Bruno's limit is NULL, which displays as empty text.
    EXPECT_EQ(ds->text("VL_LIMITE"), "");
    EXPECT_EQ(ds->lookupList("lkRegiao").size(), 2u);
    // Labels given before a reopen stay.
    ds->setDisplayLabel("NM_CLIENTE", "Nome do Cliente");
    // The condition 0=1 returns no rows but keeps the same columns, so the label can be checked on
    // an empty result.
    ds->setSql("select * from tst_cliente where 0=1");
    ds->open();
    EXPECT_EQ(ds->field("NM_CLIENTE").displayLabel, "Nome do Cliente");
    EXPECT_TRUE(ds->isEmpty());
}

TEST_F(DatasetTest, NavigationFlagsFollowTheRecordButtons) {
    auto ds = clientes();
    EXPECT_TRUE(ds->bof());
    ds->next();
    ds->next();
    EXPECT_EQ(ds->currentRow(), 2);
    EXPECT_FALSE(ds->eof()); // standing on the last row is not yet the end
    ds->next();
    EXPECT_TRUE(ds->eof());
    ds->first();
    EXPECT_TRUE(ds->bof());
    ds->last();
    // Unlike stepping with next, last reports eof while still standing on the last row, index 2.
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(ds->currentRow(), 2);
}

TEST_F(DatasetTest, HeldChangesAreWrittenByGeneratedStatements) {
    auto ds = clientes();
    // Insert, change and delete, held until applied.
    ds->append();
    ds->setValue("ID_CLIENTE", 10);
    ds->setText("NM_CLIENTE", "Dário O'Neil");
    // Typed in display form: "1.234,5" is stored as 1234.50, checked below.
    ds->setText("VL_LIMITE", "1.234,5");
    ds->post();
    ds->first();
    ds->edit();
    ds->setText("NM_CLIENTE", "Ana D'Ávila Souza");
    ds->post();
    ds->next();
    // After first and next the cursor stands on Bruno, id 2, so that is the row removed.
    ds->remove();
    EXPECT_TRUE(ds->updatesPending());
    // Nothing has reached the database yet, so the other attachment still sees the three original
    // names.
    EXPECT_EQ(committedNames(), (std::vector<std::string>{"Ana D'Ávila", "Bruno Sá", "Célia O'Brien"}));
    ds->applyUpdates();
    EXPECT_FALSE(ds->updatesPending());
    // In id order: 1 renamed, 2 removed, 3 unchanged, 10 inserted.
    EXPECT_EQ(committedNames(),
              (std::vector<std::string>{"Ana D'Ávila Souza", "Célia O'Brien", "Dário O'Neil"}));
    EXPECT_EQ(
        db::scalar(tx, "select vl_limite from tst_cliente where id_cliente = 10").asDecimal().toString(),
        "1234.50");
    // The unchanged columns of the edited row were left alone.
    EXPECT_EQ(db::scalar(tx, "select tx_obs from tst_cliente where id_cliente = 1").asText(),
              "cliente antigo");
}

TEST_F(DatasetTest, CancelUpdatesPutsEverythingBack) {
    auto ds = clientes();
    ds->next();
    ds->remove();
    ds->first();
    ds->edit();
    ds->setText("NM_CLIENTE", "outro");
    ds->post();
    // Discards both the held deletion and the held edit, restoring the three rows as loaded.
    ds->cancelUpdates();
    ASSERT_EQ(ds->rowCount(), 3);
    EXPECT_EQ(ds->text(0, ds->fieldIndex("NM_CLIENTE")), "Ana D'Ávila");
    EXPECT_EQ(ds->text(1, ds->fieldIndex("NM_CLIENTE")), "Bruno Sá");
}

// Renaming Ana to an existing name hits the unique index, and appending with only an id leaves the
// required name empty. In both cases resumeEdit returns to the original state (Edit or Insert) on
// the same row. cancel then drops the held change, so nothing stays pending.
TEST_F(DatasetTest, RejectedChangeGoesBackIntoEditWithTheTypedValues) {
    struct Case {
        const char* what;
        std::function<void(forms::Dataset&)> change;
        forms::DataState resumed;
    } cases[] = {
        {"duplicate name",
         [](forms::Dataset& d) {
             d.edit();
             d.setText("NM_CLIENTE", "Bruno Sá");
         },
         forms::DataState::Edit},
        {"required name empty",
         [](forms::Dataset& d) {
             d.append();
             d.setValue("ID_CLIENTE", 9);
         },
         forms::DataState::Insert},
    };
    for (const auto& c : cases) {
        auto ds = clientes();
        c.change(*ds);
        const int row = ds->currentRow();
        ds->post();
        // The database rejects the change only when updates are applied, not at post.
        EXPECT_THROW(ds->applyUpdates(), db::Error) << c.what;
        ASSERT_TRUE(ds->resumeEdit()) << c.what;
        EXPECT_EQ(ds->state(), c.resumed) << c.what;
        EXPECT_EQ(ds->currentRow(), row);
        ds->cancel();
        EXPECT_FALSE(ds->updatesPending());
        EXPECT_EQ(ds->rowCount(), 3) << c.what;
        EXPECT_EQ(ds->text(0, ds->fieldIndex("NM_CLIENTE")), "Ana D'Ávila");
    }
}

TEST_F(DatasetTest, WindowsOwnUpdateStatementAndGenerator) {
    auto ds = clientes(
        "select a.*, r.nm_regiao from tst_cliente a left join tst_regiao r on r.id_regiao = a.id_regiao");
    // Only the update statement is given, and it writes vl_limite alone. The NM_CLIENTE change
    // below is therefore never stored.
    ds->setUpdateSql(
        {"", "update tst_cliente set vl_limite = :vl_limite where id_cliente = :old_id_cliente", ""});
    ds->edit();
    ds->setText("VL_LIMITE", "99");
    ds->setText("NM_CLIENTE", "não gravado");
    ds->post();
    ds->applyUpdates();
    EXPECT_EQ(db::scalar(tx, "select vl_limite from tst_cliente where id_cliente = 1").asDecimal().toString(),
              "99.00");
    EXPECT_EQ(db::scalar(tx, "select nm_cliente from tst_cliente where id_cliente = 1").asText(),
              "Ana D'Ávila");
    // Inserting is refused where the window gives no insert statement.
    ds->append();
    ds->setText("NM_CLIENTE", "x");
    ds->post();
    EXPECT_THROW(ds->applyUpdates(), db::Error);
    ds->cancelUpdates();

    // A second dataset takes its id from GEN_TST_CLIENTE on apply; restarted at 100, the
    // sequence's first value is 101.
    auto gen = clientes();
    gen->setGenerator("ID_CLIENTE", "GEN_TST_CLIENTE");
    gen->append();
    gen->setText("NM_CLIENTE", "Novo");
    gen->post();
    gen->applyUpdates();
    EXPECT_EQ(gen->value("ID_CLIENTE").asInt(), 101);
    EXPECT_EQ(db::scalar(tx, "select nm_cliente from tst_cliente where id_cliente = 101").asText(), "Novo");
}

TEST_F(DatasetTest, RefreshStaysOnTheSameRowAndParametersBind) {
    // The helper opens with the parameter unset, so the dataset is closed, given regiao 1 and
    // reopened: Ana and Célia.
    auto ds = clientes("select * from tst_cliente where id_regiao = :regiao order by id_cliente");
    ds->close();
    ds->setParam("regiao", 1);
    ds->open();
    ASSERT_EQ(ds->rowCount(), 2);
    ds->last();
    // Id 0 sorts before the current row. refresh must keep Célia current even though her index
    // moves from 1 to 2.
    db::Statement(tx, "insert into tst_cliente (id_cliente, nm_cliente, id_regiao) values (0, 'Antes', 1)")
        .execute();
    ds->refresh();
    EXPECT_EQ(ds->rowCount(), 3);
    EXPECT_EQ(ds->text("NM_CLIENTE"), "Célia O'Brien");
}

TEST_F(DatasetTest, TypedTextThatDoesNotFitIsRefused) {
    auto ds = clientes();
    ds->edit();
    struct {
        const char *field, *text;
    } bad[] = {{"ID_CLIENTE", "1,5"},
               {"VL_LIMITE", "12a"},
               {"DT_CADASTRO", "31/02/2024"},
               {"DT_CADASTRO", "12/0 /    "}};
    for (const auto& b : bad)
        EXPECT_THROW(ds->setText(b.field, b.text), forms::ConvertError) << b.field << " " << b.text;
    // A fully blank date mask clears the value to null, and an empty string does the same for
    // text.
    ds->setText("DT_CADASTRO", "  /  /    ");
    EXPECT_TRUE(ds->value("DT_CADASTRO").isNull());
    ds->setText("NM_CLIENTE", "");
    EXPECT_TRUE(ds->value("NM_CLIENTE").isNull());
}
