// The demo data against the checks: its problem region shows every kind of finding of the region
// checks, its clean region none.

#include "kitprep/checks.h"
#include "kitprep/preflight.h"

#include "support/support.h"

#include <gtest/gtest.h>

#ifdef CORVANA_HAVE_ERP
#include "erp/erp.h"

using namespace kitprep;

namespace {

// Runs all ten region checks against one Preflight and returns its initial log, so the findings of
// every check come back together in one list.
std::vector<std::string> regionFindings(db::Transaction& central, int regiao, const std::string& cnpj) {
    Preflight pf;
    // Read once and passed to the six checks that take parameters.
    const Parametros par = PcIdConfGerais(central);
    PcValidaTabelasPreco(central, regiao, kOrigemInicial, pf);
    PcValidaTabelaPrecoEnderecos(central, regiao, kOrigemInicial, pf);
    PcValidaEmpresaCliente(central, regiao, kOrigemInicial, pf);
    PcValidaFormaPagamento(central, regiao, kOrigemInicial, par, pf);
    PcValidaContaBoleto(central, regiao, kOrigemInicial, par, pf);
    PcValidaRegimeNf(central, regiao, kOrigemInicial, par, pf);
    PcValidaRegimePedido(central, regiao, kOrigemInicial, par, pf);
    // The only check given the company CNPJ.
    PcValidaPedidoOutraEmpresa(central, regiao, kOrigemInicial, par, cnpj, pf);
    PcValidaContaClienteBoleto(central, regiao, kOrigemInicial, pf);
    PcValidaNaturezaCliente(central, regiao, kOrigemInicial, par, pf);
    return pf.logInicial;
}

TEST(DemoData, ProblemRegionShowsEveryRegionFindingAndCleanRegionNone) {
    testsupport::TempDir dir;
    db::Connection c = testsupport::createCentral(dir.file("central.fdb"), true);
    db::Transaction tx(c);

    // Compared with an empty list exactly, so any line at all from the clean region fails.
    EXPECT_EQ(regionFindings(tx, erp::demo::kCleanRegion, erp::demo::kCompanyCnpj),
              std::vector<std::string>{});

    const std::vector<std::string> found =
        regionFindings(tx, erp::demo::kProblemRegion, erp::demo::kCompanyCnpj);
    // Each entry is matched as a substring, so lines that carry a key or name around the text
    // still count; leading and trailing spaces are part of the match.
    const char* const kinds[] = {
        "A tabela de preço ", // no products / zero price (no key)
        " Sem Tabela de Preço ou Tabela de Preço Desativada",
        "Existem diversos endereços de Faturamento",
        "Faltou Endereço de Faturamento",
        "Existem diversos endereços de Cobrança",
        "Faltou Endereço de Cobrança",
        "Faltou indicar a Empresa do Cliente",
        "Forma de Pagamento inválida para Bonificação. Usar opção <Não Informado>",
        "Forma de Pagamento inválida para Pedido para NF-e. Aceita apenas Boleto ou Depósito.",
        "Forma de Pagamento não informada.",
        "Forma de Pagamento inválida para venda externa.",
        "Forma de Pagamento não disponível para uso nas venda.",
        " Informações Pendentes: ",
        "Não permite imprimir NF de empresa sem regime tributário",
        "Não permite imprimir pedido de empresa com regime tributário",
        "Não permite imprimir pedido de outra empresa",
        "Faltou indicar a Conta Corrente para emissão do Boleto Bancário",
        "Natureza de Operacao inválida",
    };
    // Each kind needs at least one matching line; extra lines and their order go unchecked, and
    // one line may satisfy several kinds.
    for (const char* kind : kinds) {
        bool seen = false;
        for (const auto& line : found)
            seen = seen || line.find(kind) != std::string::npos;
        EXPECT_TRUE(seen) << "no line with: " << kind;
    }
}

} // namespace
#endif
