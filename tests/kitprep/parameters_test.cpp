// The parameter loads and the new-customer settings.

#include "fixture.h"

#include "kitprep/parameters.h"

using namespace kitprep;
using namespace kitprep_test;

namespace {

TEST_F(KitprepTest, TheCompanyForNewCustomersIsTheTwinWithoutTaxRegime) {
    seedBase();
    // PcDefineEmpresaClienteNovo both returns the company it finds for the CNPJ and stores it in
    // tab_parametro. The stored value is read through centralCommitted, so the call must commit
    // its own write for this check to pass.
    EXPECT_EQ(PcDefineEmpresaClienteNovo(*central, base::cnpjEmpresa), base::empresaPedido);
    EXPECT_EQ(centralCommitted("select id_empresa_cliente_novo from tab_parametro"),
              std::vector<std::string>{"101"});

    // A CNPJ without such a record (even one with a quote in it) stores 0.
    EXPECT_EQ(PcDefineEmpresaClienteNovo(*central, base::cnpjOutra), 0);
    // A quote inside the CNPJ must not break the lookup. The call returns 0, the same as for any
    // CNPJ with no matching company.
    EXPECT_EQ(PcDefineEmpresaClienteNovo(*central, "11'1"), 0);
    // Only one "0" is left after these calls, so each call overwrites the single stored company
    // rather than adding a row.
    EXPECT_EQ(centralCommitted("select id_empresa_cliente_novo from tab_parametro"),
              std::vector<std::string>{"0"});
}

// Each case sets both new-customer columns and then reads them back for one action. Three cases
// show the order of the checks: "no price table, gerar" leaves out at 7/8, "no price table, ler"
// gives 7/101, and "company 0, gerar" gives 3/8. So the price table is checked and copied first, a
// missing one stops only the gerar action, and the company is copied only when it is nonzero.
TEST_F(KitprepTest, NewCustomerSettings) {
    struct Case {
        const char* name;
        db::Value tabela, empresa;
        const char* acao;
        bool answer;
        const char* warning;     // "" when none
        int idTabela, idEmpresa; // what `out` holds after, starting from 7 and 8
    } cases[] = {
        {"both set", 3, 101, "gerar", true, "", 3, 101},
        {"no price table, gerar", nullptr, 101, "gerar", false,
         "Tabela de Preço para Clientes Novos não foi informada", 7, 8},
        {"no price table, ler", nullptr, 101, "ler", true, "", 7, 101},
        {"company 0, gerar", 3, 0, "gerar", false,
         "Não foi encontrada a Nossa Empresa para novos clientes, com o mesmo CNPJ e sem regime tributário.",
         3, 8},
        {"company 0, the company key as action", 3, 0, "100", true, "", 3, 8},
        {"company empty, ler", 3, nullptr, "ler", true, "", 3, 8},
    };
    // The parameter row must exist before the loop, because each case updates it instead of
    // inserting it.
    seedBase();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both columns are rewritten in every case, so no case sees a value left over from an
        // earlier one. A nullptr Value binds SQL NULL.
        db::Statement u(
            *central,
            "update tab_parametro set id_tabela_preco_cliente_novo = :t, id_empresa_cliente_novo = :e");
        u.set("t", c.tabela).set("e", c.empresa);
        u.execute();
        testsupport::RecordingInteraction shown;
        // The starting values 7 and 8 differ from every stored value, so a field the call does not
        // fill stays visible in the checks.
        ClienteNovo out{7, 8};

        // With action "100" a company of 0 neither warns nor fails, and idEmpresa keeps its 8.
        // Only the gerar action turns that case into a refusal.
        EXPECT_EQ(FcParametrosClienteNovo(*central, c.acao, out, shown), c.answer);
        EXPECT_EQ(out.idTabelaPreco, c.idTabela);
        EXPECT_EQ(out.idEmpresa, c.idEmpresa);
        // A case with a warning expects exactly one Warning message with the fixed title. A case
        // without one expects no message at all, so a silent refusal would be caught.
        if (*c.warning) {
            ASSERT_EQ(shown.messages.size(), 1u);
            EXPECT_EQ(shown.messages[0].kind, app::MessageKind::Warning);
            EXPECT_EQ(shown.messages[0].title, "Aviso do Sistema");
            EXPECT_EQ(shown.messages[0].text, c.warning);
        } else {
            EXPECT_TRUE(shown.messages.empty());
        }
    }
}

// Before seedBase there is no tab_parametro row, and PcIdConfGerais must still return a Parametros
// with zero keys and an empty tag instead of failing. The five natures are summed, so any nonzero
// one fails the check.
TEST_F(KitprepTest, WithoutAParameterRowEveryParameterIsZeroOrEmpty) {
    const Parametros p = PcIdConfGerais(*central);
    EXPECT_EQ(p.natNfVendedor + p.natPedidoVendedor + p.natFora + p.natPedidoNfe + p.natBonificacao, 0);
    EXPECT_EQ(p.usuarioCentral, 0);
    EXPECT_EQ(p.stTagVtottrib, "");

    seedBase();
    const Parametros q = PcIdConfGerais(*central);
    EXPECT_EQ(q.natFora, base::natFora);
    EXPECT_EQ(q.natBonificacao, base::natBonificacao);
    // The seeded row gives a default price table of 1, the same table the person-copy tests expect
    // in tab_preco_tabela.
    EXPECT_EQ(q.tabelaPrecoPadrao, 1);
    EXPECT_EQ(q.usuarioCentral, base::usuarioCentral);
}

} // namespace
