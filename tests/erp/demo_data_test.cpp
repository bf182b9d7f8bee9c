// The demo data: what the demo promises (logins, settings, number blocks, one clean and one faulty region)
// checked on a real central database.

#include "erp/demo_logo.h"
#include "erp/erp.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;
namespace demo = erp::demo;

// Runs a single-value query with its named parameters and narrows the result to long, for the
// count(*) queries below.
long count(db::Transaction& tx, const std::string& sql,
           const std::vector<std::pair<std::string, db::Value>>& params = {}) {
    return static_cast<long>(db::scalar(tx, sql, params).asInt());
}

// All tests of the fixture share one demo database, built once per suite in a temporary directory.
// Each test attaches its own connection, and the directory is dropped after the last test.
class DemoData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        // Builds the demo central database at one unit of scale; DemoScale builds another at two
        // units for comparison.
        erp::createCentral(testsupport::localParams(dir_->file("demo.fdb")), true, 1);
    }
    static void TearDownTestSuite() { dir_.reset(); }

    void SetUp() override {
        // Attached per test, so each test's transactions start on a fresh connection that is
        // released with the fixture.
        conn_ = db::Connection::attach(testsupport::localParams(dir_->file("demo.fdb")));
    }

    static std::unique_ptr<TempDir> dir_;
    db::Connection conn_;
};

// Storage for the suite-wide directory, set in SetUpTestSuite and reset in TearDownTestSuite.
std::unique_ptr<TempDir> DemoData::dir_;

TEST_F(DemoData, EverySellerHasExactlyOneUser) {
    db::Transaction tx(conn_);
    // The left join keeps an active seller with no user as a count of 0, so the check catches both
    // missing and duplicate users.
    db::Statement q(tx, "select p.id_pessoa, count(u.id_usuario) as users from cad_pessoa p "
                        "left join sis_usuario u on u.id_pessoa = p.id_pessoa "
                        "where p.ct_represent = 'S' and p.st_ativo_inativo = 'S' group by p.id_pessoa");
    q.open();
    int sellers = 0;
    while (q.fetch()) {
        ++sellers;
        EXPECT_EQ(q.asInt("USERS"), 1) << "seller " << q.asInt("ID_PESSOA");
    }
    // At least two sellers, so the per-seller check cannot pass on an empty result.
    EXPECT_GE(sellers, 2);
}

TEST_F(DemoData, AdministratorLogsInWithTheDocumentedPassword) {
    db::Transaction tx(conn_);
    const std::string login =
        "select u.id_usuario, u.id_gr_usuario, upper(g.nm_gr_usuario) as grupo from sis_usuario u "
        "left join sis_gr_usuario g on g.id_gr_usuario = u.id_gr_usuario "
        "where u.nm_acesso = :login and u.ds_senha = :senha";
    db::Statement q(tx, login);
    // Parameter names are set in upper case while the SQL writes them in lower case; the rewriter
    // upper-cases names, as value_test shows.
    q.set("LOGIN", demo::kAdminLogin).set("SENHA", demo::kAdminPassword);
    q.open();
    ASSERT_TRUE(q.fetch());
    // The administrator belongs to group 1, named ADMINISTRADOR, and exactly one user matches.
    EXPECT_EQ(q.asInt("ID_GR_USUARIO"), 1);
    EXPECT_EQ(q.asText("GRUPO"), "ADMINISTRADOR");
    EXPECT_FALSE(q.fetch());

    // Reopening with a wrong password parameter finds no row, so the password is compared and not
    // just the login.
    q.set("SENHA", std::string(demo::kAdminPassword) + "x");
    q.open();
    EXPECT_FALSE(q.fetch());
}

// The initial update needs two free blocks of each model; the demo gives at least four, in the series the
// register offers, and no two blocks of a numbering share a number.
TEST_F(DemoData, FreeNumberBlocksForBothModels) {
    db::Transaction tx(conn_);
    for (const auto& [model, series] :
         {std::pair{demo::kModelNf, demo::kSeriesNf}, std::pair{demo::kModelPedido, demo::kSeriesPedido}}) {
        SCOPED_TRACE(model);
        // For each model and its series: at least four blocks of the company that are still free,
        // with no kit and no initial update, and whose bounds agree with their size. For example,
        // a first number of 1 with 500 numbers must end at 500.
        EXPECT_GE(
            count(tx,
                  "select count(*) from mov_numera_kit where id_empresa = :e and id_modelo_doc = :m and "
                  "ds_serie_nf = :s and no_kit is null and dh_atualiza_inicial is null and "
                  "no_ultimo_num = no_primeiro_num + qt_numeros - 1",
                  {{"E", demo::kCompany}, {"M", model}, {"S", series}}),
            4);
        // No block of the model may use another series.
        EXPECT_EQ(count(tx,
                        "select count(*) from mov_numera_kit where id_modelo_doc = :m and ds_serie_nf <> :s",
                        {{"M", model}, {"S", series}}),
                  0);
    }
    // A self-join on overlapping ranges: two different blocks of the same company, model and
    // series overlap when each starts no later than the other ends. No pair may.
    EXPECT_EQ(
        count(tx,
              "select count(*) from mov_numera_kit a join mov_numera_kit b on b.id_empresa = a.id_empresa "
              "and b.id_modelo_doc = a.id_modelo_doc and b.ds_serie_nf = a.ds_serie_nf and "
              "b.id_numera_kit <> a.id_numera_kit and b.no_primeiro_num <= a.no_ultimo_num and "
              "b.no_ultimo_num >= a.no_primeiro_num"),
        0);
}

TEST_F(DemoData, AccentsAndApostrophesRoundTrip) {
    struct Case {
        const char* sql;
        std::string expected;
    };
    // Names, a city, a region, a product, a CR LF note with marked text and a message subject
    // found with a doubled quote in LIKE must all read back exactly as the demo wrote them.
    const Case cases[] = {
        {"select nm_pessoa from cad_pessoa where id_pessoa = 1000", "Padaria D'Ávila"},
        {"select nm_pessoa from cad_pessoa where id_pessoa = 1", demo::kCompanyName},
        {"select nm_pesquisa from cad_pessoa where id_pessoa = 10", "João D'Ávila"},
        {"select nm_cidade from tab_cidade where id_cidade = 7", "Santa Bárbara d'Oeste"},
        {"select nm_regiao_venda from tab_regiao_venda where id_regiao_venda = 2", "Rota Sul - Pau d'Alho"},
        {"select nm_empresa from tab_parametro", demo::kCompanyName},
        {"select nm_produto from cad_produto where id_produto = 3", "Biscoito de Polvilho D'Ouro"},
        {"select tx_obs_pessoa from cad_pessoa where id_pessoa = 1000",
         "Cliente desde 2015.\r\n#Visitar às terças-feiras, antes das 10h#\r\nReceber no caixa."},
        {"select first 1 ds_assunto from sis_comunicacao where ds_assunto like '%d''água%'",
         "Nova tabela: pão d'água e roscas"},
    };
    db::Transaction tx(conn_);
    for (const auto& c : cases)
        EXPECT_EQ(db::scalar(tx, c.sql).asText(), c.expected) << c.sql;
}

TEST_F(DemoData, EveryGeneralSettingIsFilled) {
    db::Transaction tx(conn_);
    db::Statement q(tx, "select * from tab_parametro");
    q.open();
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.asInt("ID_PARAMETRO"), 1);
    // Each listed column of the parameter row must be non-null, including the logo blob.
    for (const char* column : {"NM_EMPRESA",
                               "NM_ESPECIFICACAO_TECNICA",
                               "ID_USUARIO_CENTRAL",
                               "NM_PASTA_FTP_VENDEDOR",
                               "ID_NAT_OPERACAO_NF_VENDEDOR",
                               "ID_NAT_OPERACAO_FORA",
                               "ID_NAT_OPERACAO_PEDIDO_VENDEDOR",
                               "ID_TABELA_PRECO",
                               "ID_NAT_OPERACAO_PEDIDO_NFE",
                               "ID_NAT_OPERACAO_BONIFICACAO",
                               "ID_TABELA_PRECO_CLIENTE_NOVO",
                               "ID_EMPRESA_CLIENTE_NOVO",
                               "ID_EMPRESA",
                               "ST_TAG_VTOTTRIB",
                               "HR_INICIAL_TRABALHO",
                               "HR_FINAL_TRABALHO",
                               "ID_PLANO_PAGTO_CAR_DEBITO",
                               "ID_PLANO_PAGTO_CAR_CREDITO",
                               "ID_PRODUTO_PRINCIPAL",
                               "VL_PRODUTO_PROMO1",
                               "VL_PRODUTO_PROMO2",
                               "FM_MASCARA_VALOR",
                               "FM_MASCARA_QUANTIDADE",
                               "ST_CONFIRMA_SAIR",
                               "LOGO_EMPRESA"}) {
        EXPECT_FALSE(q.isNull(column)) << column;
    }
    const db::Bytes logo = q.field("LOGO_EMPRESA").asBytes();
    // The stored logo must equal the bytes the program provides for the demo.
    EXPECT_EQ(logo, erp::demoLogoJpeg());
    // Four bytes at least, so both ends can be indexed for the markers.
    ASSERT_GE(logo.size(), 4u);
    EXPECT_EQ(logo[0], 0xFF); // JPEG start and end markers
    EXPECT_EQ(logo[1], 0xD8);
    EXPECT_EQ(logo[logo.size() - 2], 0xFF);
    EXPECT_EQ(logo[logo.size() - 1], 0xD9);
    // The settings table must hold exactly one row.
    EXPECT_FALSE(q.fetch()) << "one parameter row only";
}

// The checks the initial update runs before it builds a kit, reduced to the rows they find. The clean region
// must give none, the problem region at least one for each; products and natures are checked for all.
struct Check {
    // Label reported on failure.
    const char* name;
    // Query whose rows are the findings. It may name :r for the region, the five nature parameters
    // and :cnpj, which findings() binds only when present.
    const char* sql;
};

// Each region check returns one row per offending customer, price table or account, matching the
// region either as first or as second region. Every check here must be empty for the clean region
// and non-empty for the problem region.
const Check kRegionChecks[] = {
    {"price table missing or inactive",
     "select cp.id_pessoa from cad_pessoa cp left join tab_tabela_preco pr on pr.id_tabela_preco = "
     "cp.id_tabela_preco "
     "where st_ativo_inativo = 'S' and ct_cliente = 'S' and ((cp.id_tabela_preco is null) or "
     "((pr.st_tabela_ativa = 'N') or (pr.st_tabela_ativa is null))) and "
     "((cp.id_regiao_venda = :r) or (cp.id_regiao_venda2 = :r))"},
    {"several billing addresses",
     "select cad.id_pessoa from cad_end_pessoa c inner join cad_pessoa cad on cad.id_pessoa = c.id_pessoa "
     "where st_ativo_inativo = 'S' and cad.ct_cliente = 'S' and ((cad.id_regiao_venda = :r) or "
     "(cad.id_regiao_venda2 = :r)) and c.st_fatura = 'S' group by 1 having count(*) > 1"},
    {"several collection addresses",
     "select cad.id_pessoa from cad_end_pessoa c inner join cad_pessoa cad on cad.id_pessoa = c.id_pessoa "
     "where st_ativo_inativo = 'S' and cad.ct_cliente = 'S' and ((cad.id_regiao_venda = :r) or "
     "(cad.id_regiao_venda2 = :r)) and c.st_cobranca = 'S' group by 1 having count(*) > 1"},
    {"no address at all",
     "select cad.id_pessoa from cad_pessoa cad left join cad_end_pessoa c on c.id_pessoa = cad.id_pessoa "
     "where st_ativo_inativo = 'S' and cad.ct_cliente = 'S' and ((cad.id_regiao_venda = :r) or "
     "(cad.id_regiao_venda2 = :r)) and c.id_pessoa is null"},
    {"every address flagged N for billing",
     "select cad.id_pessoa from cad_pessoa cad inner join cad_end_pessoa c on c.id_pessoa = cad.id_pessoa "
     "where st_ativo_inativo = 'S' and cad.ct_cliente = 'S' and ((cad.id_regiao_venda = :r) or "
     "(cad.id_regiao_venda2 = :r)) group by 1 having count(*) = sum(case when c.st_fatura = 'N' then 1 else "
     "0 end)"},
    {"every address flagged N for collection",
     "select cad.id_pessoa from cad_pessoa cad inner join cad_end_pessoa c on c.id_pessoa = cad.id_pessoa "
     "where st_ativo_inativo = 'S' and cad.ct_cliente = 'S' and ((cad.id_regiao_venda = :r) or "
     "(cad.id_regiao_venda2 = :r)) group by 1 having count(*) = sum(case when c.st_cobranca = 'N' then 1 "
     "else 0 end)"},
    {"no company", "select cp.id_pessoa from cad_pessoa cp where ((cp.id_regiao_venda = :r) or "
                   "(cp.id_regiao_venda2 = :r)) and cp.id_empresa is null"},
    {"bonus not paid as not informed", "select id_pessoa from cad_pessoa where st_ativo_inativo = 'S' and "
                                       "ct_cliente = 'S' and ((id_regiao_venda = :r) "
                                       "or (id_regiao_venda2 = :r)) and ((id_tp_pagto <> 0) or (id_tp_pagto "
                                       "is null)) and id_nat_operacao = :bonif"},
    {"order for NF-e not paid by boleto or deposit",
     "select id_pessoa from cad_pessoa where st_ativo_inativo = 'S' and ct_cliente = 'S' and "
     "((id_regiao_venda = :r) "
     "or (id_regiao_venda2 = :r)) and ((id_tp_pagto <> -2) and (id_tp_pagto <> -7)) and id_nat_operacao = "
     ":pednfe"},
    {"payment type not informed",
     "select id_pessoa from cad_pessoa where st_ativo_inativo = 'S' and ct_cliente = 'S' and "
     "((id_regiao_venda = :r) "
     "or (id_regiao_venda2 = :r)) and id_tp_pagto = 0 and id_nat_operacao <> :bonif"},
    {"payment type not for sales on the road", "select id_pessoa from cad_pessoa where st_ativo_inativo = "
                                               "'S' and ct_cliente = 'S' and ((id_regiao_venda = :r) "
                                               "or (id_regiao_venda2 = :r)) and ((id_tp_pagto not in "
                                               "(0,-2,-4,-5,-6,-7,-8,-9,-11)) or (id_tp_pagto is null))"},
    {"payment type not marked for sellers",
     "select id_pessoa from cad_pessoa inner join fix_tp_pagto on fix_tp_pagto.id_tp_pagto = "
     "cad_pessoa.id_tp_pagto "
     "where st_ativo_inativo = 'S' and ct_cliente = 'S' and ((id_regiao_venda = :r) or (id_regiao_venda2 = "
     ":r)) "
     "and fix_tp_pagto.id_tp_pagto in (-2,-4,-5,-6,-7) and st_uso_vendedor <> 'S'"},
    {"boleto account incomplete",
     "select distinct c.nm_conta from cad_pessoa a inner join cad_conta c on c.id_conta = a.id_conta "
     "where a.st_ativo_inativo = 'S' and a.ct_cliente = 'S' and ((a.id_regiao_venda = :r) or "
     "(a.id_regiao_venda2 = :r)) and a.id_tp_pagto = -2 and id_nat_operacao <> :bonif and "
     "((c.cd_banco is null) or (c.dv_banco is null) or (c.cd_agencia is null) or (c.dv_agencia is null) or "
     "(c.cd_conta is null) or (c.dv_conta is null) or (c.cd_edi_identificacao is null) or (c.id_banco is "
     "null) or "
     "(c.id_modelo_cob_banco is null) or (c.st_imprime_boleto is null) or (c.st_imprime_boleto = 'B') or "
     "(c.ds_local_pagto is null) or (c.no_proximo_num is null))"},
    {"invoice from a company without tax regime",
     "select cp.id_pessoa from cad_pessoa cp inner join cad_pessoa emp on emp.id_pessoa = cp.id_empresa "
     "where ((cp.id_regiao_venda = :r) or (cp.id_regiao_venda2 = :r)) and ((cp.id_nat_operacao = :nf) or "
     "(cp.id_nat_operacao = :fora)) and emp.id_regime_tributario is null"},
    {"order from a company with tax regime",
     "select cp.id_pessoa from cad_pessoa cp inner join cad_pessoa emp on emp.id_pessoa = cp.id_empresa "
     "where ((cp.id_regiao_venda = :r) or (cp.id_regiao_venda2 = :r)) and ((cp.id_nat_operacao = :ped) or "
     "(cp.id_nat_operacao = :bonif)) and emp.id_regime_tributario is not null"},
    {"order from another company",
     "select cp.id_pessoa from cad_pessoa cp inner join cad_pessoa emp on emp.id_pessoa = cp.id_empresa "
     "where ((cp.id_regiao_venda = :r) or (cp.id_regiao_venda2 = :r)) and ((cp.id_nat_operacao = :ped) or "
     "(cp.id_nat_operacao = :bonif)) and emp.no_cnpj_cpf <> :cnpj"},
    {"boleto without account",
     "select cp.id_pessoa from cad_pessoa cp where ((cp.id_regiao_venda = :r) or (cp.id_regiao_venda2 = :r)) "
     "and cp.id_tp_pagto = -2 and cp.id_conta is null"},
    {"nature not one of the sellers'",
     "select cp.id_pessoa from cad_pessoa cp where st_ativo_inativo = 'S' and ct_cliente = 'S' and "
     "((cp.id_regiao_venda = :r) or (cp.id_regiao_venda2 = :r)) and ((cp.id_nat_operacao <> :nf) and "
     "(cp.id_nat_operacao <> :ped) and (cp.id_nat_operacao <> :fora) and (cp.id_nat_operacao <> :bonif) and "
     "(cp.id_nat_operacao <> :pednfe))"},
    {"price table without products",
     "select distinct a.id_tabela_preco from cad_pessoa a inner join tab_tabela_preco p on p.id_tabela_preco "
     "= "
     "a.id_tabela_preco where a.id_regiao_venda = :r and not exists (select 1 from tab_preco_tabela t where "
     "t.id_tabela_preco = a.id_tabela_preco)"},
    {"price table with a zero price",
     "select distinct a.id_tabela_preco from cad_pessoa a inner join tab_tabela_preco p on p.id_tabela_preco "
     "= "
     "a.id_tabela_preco where a.id_regiao_venda = :r and exists (select 1 from tab_preco_tabela t where "
     "t.id_tabela_preco = a.id_tabela_preco and t.vl_preco = 0)"},
};

// Checks over the whole catalogue: they name no region, so findings() binds none.
const Check kGlobalChecks[] = {
    {"product without type, origin, NCM or ICMS group",
     "select id_produto from cad_produto where st_venda = 'S' and (id_tp_produto is null or id_origem_merc "
     "is null "
     "or id_grupo_icms is null or ds_codigo_ipi is null or trim(ds_codigo_ipi) = '')"},
    {"product without an approximate tax rate",
     "select p.id_produto from cad_produto p left join tab_ncm_nbs n on n.cd_ncm_nbs = p.ds_codigo_ipi "
     "where p.st_venda = 'S' and (n.cd_ncm_nbs is null or coalesce(case when p.id_origem_merc in (0,3,4,5) "
     "then n.po_aliq_nac else n.po_aliq_imp end, 0) < 1)"},
    {"invoice nature without CFOP",
     "select cd_interno from tab_nat_operacao a where a.id_modelo_doc in (83) and "
     "a.cd_cfop is null"},
};

// Counts the rows a check returns. The five nature ids come from the parameter row and are bound
// only where the SQL names them, together with the region and the company CNPJ.
long findings(db::Transaction& tx, const char* sql, const db::Value& region) {
    // The natures come from the parameter row, as the program loads them.
    db::Statement par(tx, "select id_nat_operacao_nf_vendedor as nf, id_nat_operacao_fora as fora, "
                          "id_nat_operacao_pedido_vendedor as ped, id_nat_operacao_pedido_nfe as pednfe, "
                          "id_nat_operacao_bonificacao as bonif from tab_parametro");
    par.open();
    // The parameter row must exist for the natures to be bound.
    EXPECT_TRUE(par.fetch());
    db::Statement q(tx, sql);
    for (const char* p : {"NF", "FORA", "PED", "PEDNFE", "BONIF"})
        if (q.hasParam(p)) q.set(p, par.field(p));
    if (q.hasParam("R")) q.set("R", region);
    if (q.hasParam("CNPJ")) q.set("CNPJ", demo::kCompanyCnpj);
    q.open();
    long rows = 0;
    while (q.fetch())
        ++rows;
    // Rows are counted by fetching, since some checks group or use distinct and have no count of
    // their own.
    return rows;
}

TEST_F(DemoData, CleanRegionPassesEveryPreflightCheck) {
    db::Transaction tx(conn_);
    for (const auto& c : kRegionChecks)
        EXPECT_EQ(findings(tx, c.sql, demo::kCleanRegion), 0) << c.name;
    for (const auto& c : kGlobalChecks)
        EXPECT_EQ(findings(tx, c.sql, nullptr), 0) << c.name;
}

TEST_F(DemoData, ProblemRegionShowsEachPreflightProblem) {
    db::Transaction tx(conn_);
    // Every region check must find something in the problem region. Global checks are left out
    // because the clean-region test already requires them to find nothing.
    for (const auto& c : kRegionChecks)
        EXPECT_GT(findings(tx, c.sql, demo::kProblemRegion), 0) << c.name;
}

TEST_F(DemoData, NewKeysContinueAfterTheDemoRows) {
    db::Transaction tx(conn_);
    db::Statement fin(tx, "execute procedure SP_GEN_MOV_FINANCEIRO_ID_PRY");
    fin.execute();
    // Running the key procedure draws the next financial id. It must exceed the largest id the
    // demo stored, or new rows would collide with demo rows.
    EXPECT_GT(fin.asInt("ID"), db::scalar(tx, "select max(id_financeiro) from mov_financeiro").asInt());
    db::Statement code(tx, "execute procedure SP_GEN_CAD_PESSOA_CD_PESSOA");
    code.execute();
    // The next customer code must be above every stored code read as an integer, so no existing
    // code is at or past it.
    EXPECT_EQ(count(tx, "select count(*) from cad_pessoa where cast(cd_pessoa as integer) >= :c",
                    {{"C", code.asInt("ID")}}),
              0);
}

// What erp/README.md promises for one unit of scale.
struct Measure {
    // Count query for one part of the demo.
    const char* sql;
    // Rows the query must return at one unit of scale.
    int perUnit;
};
// The open-item count is customers times open items per customer, because each open item belongs
// to an active customer of region 1.
const Measure kShape[] = {
    {"select count(*) from cad_pessoa where id_regiao_venda = 1 and ct_cliente = 'S' and st_ativo_inativo = "
     "'S'",
     erp::DemoShape::kCustomersPerUnit},
    {"select count(*) from cad_produto where st_venda = 'S'", erp::DemoShape::kProductsPerUnit},
    {"select count(*) from mov_financeiro f join cad_pessoa c on c.id_pessoa = f.id_pessoa where "
     "c.st_ativo_inativo = 'S' and c.id_regiao_venda = 1 and f.dt_baixa is null",
     erp::DemoShape::kCustomersPerUnit* erp::DemoShape::kOpenItemsPerCustomer},
    {"select count(*) from sis_comunicacao where id_destinatario = 2 and dt_receb is null",
     erp::DemoShape::kMessagesPerSellerUnit},
    {"select count(*) from mov_numera_kit where id_modelo_doc = 83 and no_kit is null",
     erp::DemoShape::kBlocksPerModelUnit},
    {"select count(*) from mov_numera_kit where id_modelo_doc = 87 and no_kit is null",
     erp::DemoShape::kBlocksPerModelUnit},
};

TEST_F(DemoData, OneUnitHoldsTheDocumentedShape) {
    db::Transaction tx(conn_);
    for (const auto& m : kShape)
        EXPECT_EQ(count(tx, m.sql), m.perUnit) << m.sql;
}

TEST(DemoScale, TwoUnitsHoldTwiceTheShape) {
    TempDir dir;
    // A separate database at two units must hold exactly twice each measure, so every count grows
    // in step with the unit count.
    erp::createCentral(testsupport::localParams(dir.file("scale2.fdb")), true, 2);
    auto conn = db::Connection::attach(testsupport::localParams(dir.file("scale2.fdb")));
    db::Transaction tx(conn);
    for (const auto& m : kShape)
        EXPECT_EQ(count(tx, m.sql), 2 * m.perUnit) << m.sql;
}

} // namespace
