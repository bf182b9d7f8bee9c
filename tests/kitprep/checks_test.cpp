// The pre-flight checks, run in the initial update's order over small fixtures: each case adds the rows
// that show one finding (or none) to a region whose base customer passes every check.

#include "fixture.h"

#include "kitprep/checks.h"

using namespace kitprep;
using namespace kitprep_test;

namespace {

// One parameterized case. Setup runs after seedBase, so it only adds or changes rows on top of the
// base region. An empty expected list also means the flag must end at 1.
struct CheckCase {
    const char* name;
    void (*setup)(KitprepTest&);
    std::vector<std::string> expected; // the initial update window's log, in order
};

// GoogleTest calls this to print the parameter in failure messages, so a failing case shows its
// name instead of a raw dump of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

// Inserts a CAD_CONTA row in the central database with every column the boleto checks read already
// filled. Changes override columns by name, and a null value blanks one, as in the
// incomplete-account cases.
void account(KitprepTest& t, int id, const std::string& nome, const Row& changes = {}) {
    Row row{{"ID_CONTA", id},
            {"NM_CONTA", nome},
            {"CD_BANCO", "001"},
            {"DV_BANCO", "9"},
            {"CD_AGENCIA", "1234"},
            {"DV_AGENCIA", "5"},
            {"CD_CONTA", "98765"},
            {"DV_CONTA", "0"},
            {"CD_EDI_IDENTIFICACAO", "S"},
            {"ID_BANCO", 1},
            {"ID_MODELO_COB_BANCO", 1},
            {"ST_IMPRIME_BOLETO", "E"},
            {"DS_LOCAL_PAGTO", "Qualquer banco"},
            {"NO_PROXIMO_NUM", 1}};
    // Only columns already in the default row can be replaced. A name in changes that is not among
    // them is ignored, so changes can never add a column.
    for (const auto& [n, v] : changes)
        for (auto& [name, value] : row)
            if (name == n) value = v;
    insertRow(*t.central, "CAD_CONTA", row);
}

// The order of the cases does not matter. Within a case, the expected lines follow the order in
// which the test calls the checks.
const CheckCase kCases[] = {
    {"a customer with nothing wrong, product of origin 0", [](KitprepTest&) {}, {}},
    {"two billing addresses",
     [](KitprepTest& t) { t.addAddress(10001, base::cliente, "S", "N"); },
     {"Código Pessoa : 001000 - Mercearia D'Ávila Erro: Existem diversos endereços de Faturamento"}},
    {"a single address flagged N for billing",
     [](KitprepTest& t) {
         // With false the customer gets no address of its own; the case without any address shows
         // this by logging both the missing billing and the missing collection address.
         t.addCustomer(1001, {}, false);
         // The third argument is the billing flag and the fourth the collection flag. Here billing
         // is N and collection is S, so only the billing finding is expected.
         t.addAddress(10010, 1001, "N", "S");
     },
     {"Código Pessoa : C1001 - Cliente 1001 Erro: Faltou Endereço de Faturamento"}},
    {"an address with an empty billing flag",
     [](KitprepTest& t) {
         t.addCustomer(1001, {}, false);
         // An empty billing flag is not treated like N. The case expects no finding at all, not a
         // missing billing address.
         t.addAddress(10010, 1001, "", "S");
     },
     {}},
    {"two addresses, one flagged N",
     [](KitprepTest& t) { t.addAddress(10001, base::cliente, "N", "N"); },
     {}},
    {"a customer without any address",
     [](KitprepTest& t) { t.addCustomer(1001, {}, false); },
     {"Código Pessoa : C1001 - Cliente 1001 Erro: Faltou Endereço de Faturamento",
      "Código Pessoa : C1001 - Cliente 1001 Erro: Faltou Endereço de Cobrança"}},
    {"findings of two customers, each flag in turn",
     [](KitprepTest& t) {
         // The expected log lists every billing finding before any collection finding. Each check
         // covers all customers before the next check runs, rather than finishing one customer at
         // a time.
         t.addCustomer(1001, {}, false);
         t.addCustomer(1002, {}, false);
         t.addAddress(10020, 1002, "S", "N");
         t.addAddress(10021, 1002, "S", "N");
     },
     {"Código Pessoa : C1001 - Cliente 1001 Erro: Faltou Endereço de Faturamento",
      "Código Pessoa : C1002 - Cliente 1002 Erro: Existem diversos endereços de Faturamento",
      "Código Pessoa : C1001 - Cliente 1001 Erro: Faltou Endereço de Cobrança",
      "Código Pessoa : C1002 - Cliente 1002 Erro: Faltou Endereço de Cobrança"}},
    {"an inactive price table",
     [](KitprepTest& t) {
         // Price table 1 is the base customer's table, so disabling it reports on that customer.
         // The double space after "Erro:" is part of the expected text.
         exec(*t.central, "update tab_tabela_preco set st_tabela_ativa = 'N' where id_tabela_preco = 1");
     },
     {"Código Pessoa : 001000 - Mercearia D'Ávila Erro:  Sem Tabela de Preço ou Tabela de Preço Desativada"}},
    {"an inactive person of the region without company",
     [](KitprepTest& t) {
         // The customer is inactive and still gets the missing-company finding, so inactive
         // persons of the region are not skipped by this check.
         t.addCustomer(1001, {{"ID_EMPRESA", nullptr}, {"ST_ATIVO_INATIVO", "N"}});
     },
     {"Código Pessoa : C1001 - Cliente 1001 Erro: Faltou indicar a Empresa do Cliente"}},
    {"a bonus customer paying by boleto, with an incomplete account",
     [](KitprepTest& t) {
         // Account 5 lacks CD_BANCO, yet the only expected line is the bonus payment finding; the
         // incomplete account adds no finding of its own in this case.
         account(t, 5, "Conta incompleta", {{"CD_BANCO", nullptr}});
         t.addCustomer(1001, {{"ID_NAT_OPERACAO", base::natBonificacao},
                              {"ID_EMPRESA", base::empresaPedido},
                              {"ID_TP_PAGTO", -2},
                              {"ID_CONTA", 5}});
     },
     {"Código Pessoa : C1001 - Cliente 1001 Erro: Forma de Pagamento inválida para Bonificação. Usar opção "
      "<Não "
      "Informado>"}},
    {"an order-for-NF-e customer paying by credit card",
     [](KitprepTest& t) {
         // The customer keeps addCustomer's default payment type, which the case name calls credit
         // card. That type is rejected for this nature.
         t.addCustomer(1001, {{"ID_NAT_OPERACAO", base::natPedidoNfe}, {"ID_EMPRESA", base::empresaPedido}});
     },
     {"Código Pessoa : C1001 - Cliente 1001 Erro: Forma de Pagamento inválida para Pedido para NF-e. Aceita "
      "apenas Boleto "
      "ou "
      "Depósito."}},
    {"payment type not informed",
     [](KitprepTest& t) {
         // Payment type 0 counts as not informed.
         t.addCustomer(1001, {{"ID_TP_PAGTO", 0}});
     },
     {"Código Pessoa : C1001 - Cliente 1001 Erro: Forma de Pagamento não informada."}},
    {"payment type -3",
     [](KitprepTest& t) {
         // Payment type -3 is rejected for external sale on its own, with no nature or company
         // involved.
         t.addCustomer(1001, {{"ID_TP_PAGTO", -3}});
     },
     {"Código Pessoa : C1001 - Cliente 1001 Erro: Forma de Pagamento inválida para venda externa."}},
    {"payment type -2 not marked for sellers",
     [](KitprepTest& t) {
         // Account 6 is complete, so disabling seller use of type -2 is the only thing left to
         // report.
         exec(*t.central, "update fix_tp_pagto set st_uso_vendedor = 'N' where id_tp_pagto = -2");
         account(t, 6, "Conta completa");
         t.addCustomer(1001, {{"ID_TP_PAGTO", -2}, {"ID_CONTA", 6}});
     },
     {"Código Pessoa : C1001 - Cliente 1001 Erro: Forma de Pagamento não disponível para uso nas venda."}},
    {"a boleto account without agency digit, printed by the bank",
     [](KitprepTest& t) {
         // Both pending items go into one line that names the account rather than the customer,
         // joined by " ,". The print flag B produces the second item.
         account(t, 7, "Conta 'A'", {{"DV_AGENCIA", nullptr}, {"ST_IMPRIME_BOLETO", "B"}});
         t.addCustomer(1001, {{"ID_TP_PAGTO", -2}, {"ID_CONTA", 7}});
     },
     {"Código Pessoa : Conta : Conta 'A' Erro:  Informações Pendentes: Dígito Verificador da Agência "
      ",Imprime "
      "Boleto não esta marcado para imprimir pela Empresa"}},
    {"a boleto account selected only for its next number",
     [](KitprepTest& t) {
         // A missing next number alone makes the account be reported, but it adds no item text, so
         // the list after "Pendentes: " stays empty.
         account(t, 7, "Conta Sem Número", {{"NO_PROXIMO_NUM", nullptr}});
         t.addCustomer(1001, {{"ID_TP_PAGTO", -2}, {"ID_CONTA", 7}});
     },
     {"Código Pessoa : Conta : Conta Sem Número Erro:  Informações Pendentes: "}},
    {"a boleto customer without account",
     [](KitprepTest& t) {
         // Boleto payment with no ID_CONTA is reported against the customer, not as an account
         // line.
         t.addCustomer(1001, {{"ID_TP_PAGTO", -2}});
     },
     {"Código Pessoa : C1001 - Cliente 1001 Erro: Faltou indicar a Conta Corrente para emissão do Boleto "
      "Bancário"}},
    {"an invoice customer of a company without tax regime",
     [](KitprepTest& t) {
         // The company without a tax regime is combined with the default nature, which the case
         // treats as invoice.
         t.addCustomer(1001, {{"ID_EMPRESA", base::empresaPedido}});
     },
     {"Código Pessoa : C1001 - Cliente 1001 Erro: Não permite imprimir NF de empresa sem regime tributário"}},
    {"an order customer of a company with tax regime",
     [](KitprepTest& t) {
         // The default company has a tax regime, so combining it with the order nature is
         // rejected.
         t.addCustomer(1001, {{"ID_NAT_OPERACAO", base::natPedido}});
     },
     {"Código Pessoa : C1001 - Cliente 1001 Erro: Não permite imprimir pedido de empresa com regime "
      "tributário"}},
    {"an order customer of another company",
     [](KitprepTest& t) {
         // Person 103 is a company whose CNPJ differs from base::cnpjEmpresa, the CNPJ handed to
         // PcValidaPedidoOutraEmpresa. That difference is what makes it "another company".
         insertRow(*t.central, "CAD_PESSOA",
                   {{"ID_PESSOA", 103},
                    {"NM_PESSOA", "Terceira"},
                    {"NO_CNPJ_CPF", "33333333000133"},
                    {"CT_EMPRESA", "S"}});
         t.addCustomer(1001, {{"ID_NAT_OPERACAO", base::natPedido}, {"ID_EMPRESA", 103}});
     },
     {"Código Pessoa : C1001 - Cliente 1001 Erro: Não permite imprimir pedido de outra empresa"}},
    {"a nature that is none of the five",
     [](KitprepTest& t) {
         // A nature that is none of the accepted ones is reported. A null nature, in the next
         // case, is not.
         t.addCustomer(1001, {{"ID_NAT_OPERACAO", base::natSemUso}});
     },
     {"Código Pessoa : C1001 - Cliente 1001 Erro: Natureza de Operacao inválida"}},
    {"an empty nature",
     [](KitprepTest& t) {
         t.addCustomer(1001, {{"ID_NAT_OPERACAO", nullptr}});
     },
     {}},
    {"an invoice nature without CFOP",
     [](KitprepTest& t) {
         // The finding names the nature as N3 with no customer, and the double space after the
         // colon is expected.
         exec(*t.central, "update tab_nat_operacao set cd_cfop = null where id_nat_operacao = 3");
     },
     {"Código Pessoa :  Nat Operacao : N3 Erro: Sem CFOP."}},
    {"a price table without products",
     [](KitprepTest& t) {
         // Table 2 has no products. The message has no "Código Pessoa" prefix, since it is about
         // the table rather than a customer.
         t.addCustomer(1001, {{"ID_TABELA_PRECO", 2}});
     },
     {"Erro: A tabela de preço Tabela Vazia não tem nenhum produto cadastrado"}},
    {"a price table used only through the second region",
     [](KitprepTest& t) {
         // A table reached only through ID_REGIAO_VENDA2 is not checked for products, so the empty
         // table 2 produces no finding here.
         t.addCustomer(1001, {{"ID_REGIAO_VENDA", base::outraRegiao},
                              {"ID_REGIAO_VENDA2", base::regiao},
                              {"ID_TABELA_PRECO", 2}});
     },
     {}},
    {"a price table with a zero price",
     [](KitprepTest& t) {
         // A zero price on an active row of table 1 is enough for the finding, even though the
         // base price row stays as it was.
         insertRow(*t.central, "TAB_PRECO_TABELA",
                   {{"ID_PRECO_TABELA", 2},
                    {"ID_TABELA_PRECO", 1},
                    {"ID_PRODUTO", 1},
                    {"VL_PRECO", 0},
                    {"ST_ATIVO", "S"}});
     },
     {"Erro: A tabela de preço Tabela Padrão tem produtos com preço zero"}},
    {"a product of origin 1 whose NCM has import rate 0 and national rate 12",
     [](KitprepTest& t) { exec(*t.central, "update cad_produto set id_origem_merc = 1"); },
     {"Código Produto : P1 Erro: Erro: Faltou a alíquota na Tabela de Impostos do IBPT."}},
    {"a product whose NCM is not in the IBPT table",
     [](KitprepTest& t) { exec(*t.central, "update cad_produto set ds_codigo_ipi = '99999999'"); },
     {"Código Produto : P1 Erro: Erro: Faltou a alíquota na Tabela de Impostos do IBPT."}},
    {"a product with a blank NCM",
     [](KitprepTest& t) { exec(*t.central, "update cad_produto set ds_codigo_ipi = '  '"); },
     {"Código Produto : P1 Erro: Faltou código NCM."}},
    {"ST_TAG_VTOTTRIB other than S: no NCM check",
     [](KitprepTest& t) {
         // With ST_TAG_VTOTTRIB set to N, the origin-1 product and product 2, which has no NCM at
         // all, both pass. Without this parameter the NCM cases above would report them.
         exec(*t.central, "update tab_parametro set st_tag_vtottrib = 'N'");
         exec(*t.central, "update cad_produto set id_origem_merc = 1");
         insertRow(*t.central, "CAD_PRODUTO",
                   {{"ID_PRODUTO", 2},
                    {"CD_PRODUTO", "P2"},
                    {"ST_VENDA", "S"},
                    {"ID_TP_PRODUTO", 1},
                    {"ID_ORIGEM_MERC", 0},
                    {"ID_GRUPO_ICMS", 1}});
     },
     {}},
    {"a product without type, origin and ICMS group",
     [](KitprepTest& t) {
         // Each of the three nulls gives its own line, in type, origin, ICMS group order.
         exec(*t.central,
              "update cad_produto set id_tp_produto = null, id_origem_merc = null, id_grupo_icms = null");
     },
     {"Código Produto : P1 Erro: Sem tipo de produto definido.",
      "Código Produto : P1 Erro: Sem Código de Origem.", "Código Produto : P1 Erro: Sem Grupo de Icms."}},
};

// Combines the database fixture with the parameter interface so each CheckCase runs against fresh
// databases.
class ChecksTest : public KitprepTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ChecksTest, LogsWhatTheCaseShows) {
    // The base rows must exist before setup, because setup changes and extends them.
    seedBase();
    GetParam().setup(*this);

    // Preflight collects the findings. Its flag starts at 1 and drops to 0 once any check logs.
    Preflight pf;
    // The parameters are read once, after setup, so changes the case makes to tab_parametro reach
    // every check that takes them.
    const Parametros par = PcIdConfGerais(*central);
    // The checks run in the initial update's order. Reordering these calls would reorder
    // logInicial and break the multi-finding expectations.
    PcValidaTabelasPreco(*central, base::regiao, kOrigemInicial, pf);
    PcValidaTabelaPrecoEnderecos(*central, base::regiao, kOrigemInicial, pf);
    PcValidaEmpresaCliente(*central, base::regiao, kOrigemInicial, pf);
    PcValidaFormaPagamento(*central, base::regiao, kOrigemInicial, par, pf);
    PcValidaContaBoleto(*central, base::regiao, kOrigemInicial, par, pf);
    PcValidaRegimeNf(*central, base::regiao, kOrigemInicial, par, pf);
    PcValidaRegimePedido(*central, base::regiao, kOrigemInicial, par, pf);
    PcValidaPedidoOutraEmpresa(*central, base::regiao, kOrigemInicial, par, base::cnpjEmpresa, pf);
    PcValidaContaClienteBoleto(*central, base::regiao, kOrigemInicial, pf);
    PcValidaNaturezaCliente(*central, base::regiao, kOrigemInicial, par, pf);
    validateProducts(*central, par, pf);
    PcValidaCfopNatureza(*central, kOrigemInicial, pf);

    // The comparison is exact and ordered, so an extra or duplicated finding fails the case.
    EXPECT_EQ(pf.logInicial, GetParam().expected);
    // The flag must be 1 exactly when nothing was logged and 0 otherwise.
    EXPECT_EQ(pf.flag, GetParam().expected.empty() ? 1 : 0);
    // The initial origin never writes to the main window's log.
    EXPECT_TRUE(pf.logPrincipal.empty());
}

// caseName turns each description into the name shown for the parameterized test.
INSTANTIATE_TEST_SUITE_P(Cases, ChecksTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CheckCase>& info) {
                             return caseName(info.param.name);
                         });

// The daily package's origin: the shared checks go to the main window's log, and the price-table
// check only reports its last problem without logging or clearing the flag.
TEST_F(KitprepTest, DailyOriginLogsIntoTheMainWindowAndPriceTablesOnlyReport) {
    seedBase();
    // Table 2 is empty and the customer has no company, so both the price-table check and the
    // company check have something to find.
    addCustomer(1001, {{"ID_TABELA_PRECO", 2}, {"ID_EMPRESA", nullptr}});
    insertRow(*central, "TAB_PRECO_TABELA",
              {{"ID_PRECO_TABELA", 2},
               {"ID_TABELA_PRECO", 1},
               {"ID_PRODUTO", 1},
               {"VL_PRECO", 0},
               {"ST_ATIVO", "S"}});

    Preflight pf;
    // Both the empty table 2 and the zero price in table 1 apply. The returned text is the
    // zero-price one, without the "Erro:" prefix.
    EXPECT_EQ(PcValidaTabelasPreco(*central, base::regiao, kOrigemDiaria, pf),
              "A tabela de preço Tabela Padrão tem produtos com preço zero");
    EXPECT_EQ(pf.flag, 1);
    EXPECT_TRUE(pf.logPrincipal.empty());

    // The company check is shared with the initial update, but with the daily origin it writes to
    // logPrincipal and clears the flag.
    PcValidaEmpresaCliente(*central, base::regiao, kOrigemDiaria, pf);
    EXPECT_EQ(pf.flag, 0);
    EXPECT_EQ(pf.logPrincipal,
              std::vector<std::string>{
                  "Código Pessoa : C1001 - Cliente 1001 Erro: Faltou indicar a Empresa do Cliente"});
    EXPECT_TRUE(pf.logInicial.empty());
}

} // namespace
