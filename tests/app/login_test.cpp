/*
 * Tests the login checks and the session restrictions built from a user's flags. Each test works
 * on its own small database of user groups, three users and three operation natures. The fixture
 * opens one transaction, and every function under test runs inside it. checkLogin must return Ok
 * before completeLogin fills the rest of the session. The pure helpers natureFilter and
 * financialFragment are tested directly with flag strings.
 */
#include "app/login.h"
#include "support/support.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Doubled quotes are SQL escapes, so the seller's stored password is v'1; the third user has every
// flag set to N.
const char* kUsers = R"(
create table SIS_GR_USUARIO (ID_GR_USUARIO integer not null primary key, NM_GR_USUARIO varchar(40));
create table SIS_USUARIO (ID_USUARIO integer not null primary key, ID_GR_USUARIO integer, NM_ACESSO varchar(15),
  DS_SENHA varchar(15), NM_USUARIO varchar(40), ST_RH varchar(1), ST_COMPRA varchar(1), ST_COMERCIAL varchar(1),
  ST_OPERACIONAL varchar(1), ST_FINANCEIRO varchar(1), ST_RESTRICAO_NF varchar(1), ST_RESTRICAO_CLI varchar(1),
  ID_PESSOA integer);
create table TAB_NAT_OPERACAO (ID_NAT_OPERACAO integer not null primary key, ST_COMPRA varchar(1),
  ST_COMERCIAL varchar(1), ST_OPERACIONAL varchar(1));
insert into SIS_GR_USUARIO values (1, 'Administrador');
insert into SIS_GR_USUARIO values (2, 'Vendedores');
insert into SIS_USUARIO values (1, 1, 'admin', 'segredo', 'Administração Geral', 'S', 'N', 'N', 'N', 'S', 'N', 'N', null);
insert into SIS_USUARIO values (2, 2, 'vend', 'v''1', 'João D''Ávila', 'N', 'S', 'N', 'N', 'N', 'S', 'S', 40);
insert into SIS_USUARIO values (3, 2, 'nada', 'x', 'Sem Flags', 'N', 'N', 'N', 'N', 'N', 'N', 'N', null);
insert into TAB_NAT_OPERACAO values (1, 'S', 'N', 'N');
insert into TAB_NAT_OPERACAO values (5, 'N', 'S', 'N');
insert into TAB_NAT_OPERACAO values (7, 'N', 'N', 'S');
)";

// Members are initialised in order: the directory, then the database inside it, then a transaction
// on that database; the Session collects what the login functions write.
struct LoginTest : ::testing::Test {
    TempDir dir;
    db::Connection conn = createDatabase(dir.file("c.fdb"), kUsers);
    db::Transaction tx{conn};
    app::Session s;
};

} // namespace

// The cases share one Session and run in order, so the values checked afterwards come from the
// last case, the successful login of vend (user 2, group 2).
TEST_F(LoginTest, ChecksUserThenPassword) {
    struct {
        const char *user, *password;
        app::LoginCheck expect;
    } cases[] = {
        {"", "x", app::LoginCheck::EmptyUser},
        {"admin", "", app::LoginCheck::EmptyPassword},
        {"ADMIN", "segredo", app::LoginCheck::WrongUser}, // the database compares case-sensitively
        {"admin", "SEGREDO", app::LoginCheck::WrongPassword},
        {"admin' or '1'='1", "x", app::LoginCheck::WrongUser},
        {"admin", "x' or '1'='1", app::LoginCheck::WrongPassword},
        {"vend", "v'1", app::LoginCheck::Ok},
    };
    // The injection strings fail like any other wrong value: in the user field they give
    // WrongUser, in the password field WrongPassword.
    for (const auto& c : cases) EXPECT_EQ(app::checkLogin(tx, c.user, c.password, s), c.expect) << c.user;
    EXPECT_EQ(s.codusuario, 2);
    EXPECT_EQ(s.grupousuario, 2);
    EXPECT_STREQ(app::loginMessage(app::LoginCheck::WrongPassword), "Senha incorreta !");
}

TEST_F(LoginTest, AdministratorSeesEveryNature) {
    ASSERT_EQ(app::checkLogin(tx, "admin", "segredo", s), app::LoginCheck::Ok);
    app::completeLogin(tx, "admin", s);
    EXPECT_EQ(s.loginusuario, "admin");
    EXPECT_EQ(s.Nm_usuario, "Administração Geral");
    EXPECT_EQ(s.Nm_GrupoUsusario, "Administrador");
    EXPECT_EQ(s.DepartamentoRH, "S");
    // The administrator group gets no nature filter, so all three natures match and are listed as
    // (1,5,7).
    EXPECT_EQ(s.RestricaoOperacaoComercial, "(1,5,7)");
    EXPECT_EQ(s.RestricaoFinanceiro, "");
    EXPECT_EQ(s.RestricaoCadPessoa, "");
}

TEST_F(LoginTest, SellerRestrictions) {
    ASSERT_EQ(app::checkLogin(tx, "vend", "v'1", s), app::LoginCheck::Ok);
    app::completeLogin(tx, "vend", s);
    // vend has only ST_COMPRA set, and nature 1 is the only one with st_Compra = 'S'.
    EXPECT_EQ(s.RestricaoOperacaoComercial, "(1)");
    // vend's ID_PESSOA of 40 becomes the seller id in both fragments.
    EXPECT_EQ(s.RestricaoOperacaoComercial2, " and (id_Vendedor = 40) ");
    EXPECT_EQ(s.RestricaoCadPessoa, " (id_Pessoa in (Select id_pessoa from cad_pessoa where id_Vendedor = 40) )");
    EXPECT_EQ(s.RestricaoFinanceiro, " (MOV_FINANCEIRO.id_tp_mov_financ in(1,3,5) and id_nf_comercio > 0) ");

    ASSERT_EQ(app::checkLogin(tx, "nada", "x", s), app::LoginCheck::Ok);
    app::completeLogin(tx, "nada", s);
    EXPECT_EQ(s.RestricaoOperacaoComercial, ""); // " Where 0 = 1 " finds nothing
    EXPECT_EQ(s.RestricaoOperacaoComercial2, "");
    // For the user with no flags, the financial fragment matches no rows.
    EXPECT_EQ(s.RestricaoFinanceiro, "(0 = 1) ");
}

TEST(LoginRules, NatureFilterAndFinancialFragment) {
    // The administrator group gets no filter whatever its flags. Other groups join the set flags
    // with or. There are two spaces when only operacional is set, and the filter matches nothing
    // when no flag is set.
    EXPECT_EQ(app::natureFilter("ADMINISTRADOR", "S", "S", "S"), "");
    EXPECT_EQ(app::natureFilter("Vendas", "S", "S", "S"),
              "Where st_Compra = 'S' or st_Comercial = 'S' or st_operacional = 'S'");
    EXPECT_EQ(app::natureFilter("Vendas", "S", "N", "N"), "Where st_Compra = 'S'");
    EXPECT_EQ(app::natureFilter("Vendas", "N", "N", "S"), "Where  st_operacional = 'S'");
    EXPECT_EQ(app::natureFilter("Vendas", "N", "N", "N"), " Where 0 = 1 ");
    EXPECT_EQ(app::financialFragment("N", "S", "S"), "(id_nf_comercio > 0) ");
    EXPECT_EQ(app::financialFragment("N", "S", "N"),
              " (MOV_FINANCEIRO.id_tp_mov_financ in(2,4,6) and id_nf_comercio > 0) ");
    EXPECT_EQ(app::financialFragment("S", "N", "N"), "");
}

// While any user keeps a positive id, builtInUser returns nothing. Negating every id leaves none
// positive, and the user it then returns has an id of zero or less.
TEST_F(LoginTest, BuiltInUserOnlyWhenNoUserHasAKey) {
    EXPECT_FALSE(app::builtInUser(tx));
    db::Statement(tx, "update SIS_USUARIO set ID_USUARIO = -ID_USUARIO").execute();
    auto b = app::builtInUser(tx);
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->login.empty());
    EXPECT_LE(b->id, 0);
}

TEST_F(LoginTest, PasswordChange) {
    EXPECT_EQ(app::checkNewPassword("", "a"), app::PasswordChange::EmptyNew);
    EXPECT_EQ(app::checkNewPassword("a", ""), app::PasswordChange::EmptyRepeat);
    EXPECT_EQ(app::checkNewPassword("a", "b"), app::PasswordChange::Different);
    EXPECT_STREQ(app::passwordChangeMessage(app::PasswordChange::Different), "As senhas não conferem");
    // A quote inside the new password is stored and later matched unchanged.
    app::changePassword(tx, 1, "nova'senha");
    EXPECT_EQ(app::checkLogin(tx, "admin", "nova'senha", s), app::LoginCheck::Ok);
}
