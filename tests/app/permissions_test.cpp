/*
 * Exercises the form-permission registry on a scratch database built from kRegistry: the key and
 * caption helpers, IncluiObjetos registering a window with its buttons and the standard rights, a
 * second registration that changes the stored rows, and VerificaPermissoes per user group. Each
 * test gets a fresh file, connection and transaction from the Registry fixture, and reads tables
 * back through rows().
 */
#include "app/permissions.h"
#include "support/support.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// T_VAZIA stays empty and T_SETE holds 7 and -3, so AdicionaID can be checked on both an empty
// table and a negative value.
const char* kRegistry = R"(
create table SIS_FORMULARIO (ID_FORM integer not null primary key, NM_FORM varchar(60), DS_CAPTION varchar(100));
create table SIS_COMPONENTE (ID_COMPONENTE integer not null primary key, ID_FORM integer, NM_COMPONENTE varchar(60),
  NM_CLASSE varchar(60), DS_CAPTION varchar(100), ST_ATIVO varchar(1));
create table SIS_EVENTO_AUTORIZADO (ID_GR_USUARIO integer not null, ID_COMPONENTE integer not null
  references SIS_COMPONENTE (ID_COMPONENTE), ID_EVENTO_AUTORIZADO integer not null primary key);
create table T_VAZIA (ID integer);
create table T_SETE (ID integer);
insert into T_SETE values (7);
insert into T_SETE values (-3);
)";

// Fields initialise in declaration order: the temp folder, then the database created inside it,
// then a transaction on that connection. Reordering them would use a file or connection that does
// not exist yet.
struct Registry : ::testing::Test {
    TempDir dir;
    db::Connection conn = createDatabase(dir.file("r.fdb"), kRegistry);
    db::Transaction tx{conn};
    RecordingInteraction ui;

    std::string rows(const std::string& sql) {
        db::Statement q(tx, sql);
        q.open();
        std::string out;
        while (q.fetch()) {
            // Joins a row's fields with "|" and ends it with "\n", e.g. "1|frmClientes|Clientes
            // \n".
            for (int i = 0; i < q.fieldCount(); ++i) out += (i ? "|" : "") + q.field(i).asText();
            out += "\n";
        }
        return out;
    }
};

} // namespace

TEST_F(Registry, AdicionaIDAndCleaning) {
    EXPECT_EQ(app::AdicionaID(tx, "T_VAZIA", "ID"), 1);
    // The maximum of 7 and -3 is 7, so the next key is 8; the empty table gives 1.
    EXPECT_EQ(app::AdicionaID(tx, "T_SETE", "ID"), 8);
    EXPECT_EQ(app::RetiraCaracteresEspeciais("&Salvar d'Ávila"), "Salvar dÁvila");
}

TEST_F(Registry, RegistersWindowsButtonsAndStandardRights) {
    std::vector<app::RegisteredControl> buttons = {
        {"bttGravar", "QPushButton", "&Gravar"}, {"bttVazio", "QPushButton", "Texto"}, {"bttD", "QToolButton", "D'Ávila"}};
    app::IncluiObjetos(tx, "frmClientes", "Clientes - Cadastro", buttons, true);
    // Only the part of the title before the hyphen is expected as the caption, its trailing blank
    // still kept on this first registration.
    EXPECT_EQ(rows("select id_form, nm_form, ds_caption from sis_formulario"), "1|frmClientes|Clientes \n");
    EXPECT_EQ(rows("select id_componente, id_form, nm_componente, nm_classe, ds_caption, st_ativo from sis_componente "
                   "order by id_componente"),
              "1|1|bttGravar|QPushButton|Gravar|S\n"
              "2|1|bttVazio|QPushButton|Texto|S\n"
              "3|1|bttD|QToolButton|DÁvila|S\n"
              "4|1|cpfIncluir|cpfIncluir|Incluir|S\n"
              "5|1|cpfAlterar|cpfAlterar|Alterar|S\n"
              "6|1|cpfExcluir|cpfExcluir|Excluir|S\n"
              "7|1|cpfConsulta|cpfConsulta|Consulta|S\n");

    // Later: the title loses its blank, a caption gone blank removes its button, a granted one stays.
    db::Statement(tx, "insert into sis_evento_autorizado values (2, 3, 1)").execute();
    // A caption of blanks is expected to drop bttVazio's row entirely, since nothing grants it.
    buttons[1].caption = "  ";
    // Drops bttD (component 3), which the insert above grants to group 2, so its row is expected
    // to stay, marked N.
    buttons.pop_back();
    app::IncluiObjetos(tx, "frmClientes", "Clientes - Cadastro", buttons, true);
    EXPECT_EQ(rows("select nm_form, ds_caption from sis_formulario"), "frmClientes|Clientes\n");
    EXPECT_EQ(rows("select nm_componente, st_ativo from sis_componente order by id_componente"),
              "bttGravar|S\nbttD|N\ncpfIncluir|S\ncpfAlterar|S\ncpfExcluir|S\ncpfConsulta|S\n");

    // Permissions: group 1 opens everything; group 2 through its grant; group 3 is refused.
    EXPECT_TRUE(app::VerificaPermissoes(tx, ui, 1, "frmOutra", "Outra"));
    // Group 2 gets in only through its grant on component 3 of frmClientes, and no message is
    // shown.
    EXPECT_TRUE(app::VerificaPermissoes(tx, ui, 2, "frmClientes", "Clientes - Cadastro"));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(app::VerificaPermissoes(tx, ui, 3, "frmClientes", "Clientes - Cadastro"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Usuário sem permissão para acessar Clientes - Cadastro");
    // The quoted form name is expected to match no form, so group 2 is refused.
    EXPECT_FALSE(app::VerificaPermissoes(tx, ui, 2, "frm' or ''='", "x"));
}
