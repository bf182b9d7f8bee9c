/*
 * Turns a chosen database file into its settings file name, words the warning for a missing one
 * and labels the executable with its date. It also reads the exchange parameters from the
 * parameters table inside the caller's transaction.
 */
#include "app/startup.h"

#include "platform/platform.h"

#include <algorithm>

namespace app {

std::string iniForDatabaseFile(const std::string& chosen) {
    std::string name = chosen;
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    // Whatever the last three characters are, they go once the quotes are removed; a name shorter
    // than three characters is kept whole, so "ab" gives "abini".
    if (name.size() >= 3) name = name.substr(0, name.size() - 3);
    return name + "ini";
}

std::string iniNotFoundMessage(const std::string& iniFile) {
    return "Arquivo de iniciliazação do Banco de Dados não Encontrado !\r" + iniFile +
           "\rSolicite auxílio do Administrador do Sistema";
}

std::string executableDate(const std::string& executable) { return platform::fileModified(executable); }

std::string executableDateLabel(const std::string& executable) {
    std::string d = executableDate(executable);
    // Cutting three characters removes the ":12" of the seconds; a shorter date is kept as it is.
    if (d.size() >= 3) d = d.substr(0, d.size() - 3);
    return "Atualização: " + d;
}

ExchangeParameters loadExchangeParameters(db::Transaction& tx) {
    ExchangeParameters p;
    db::Statement q(tx, "select ID_NAT_OPERACAO_NF_VENDEDOR, ID_NAT_OPERACAO_Fora, ID_NAT_OPERACAO_PEDIDO_VENDEDOR, "
                        "id_nat_operacao_pedido_nfe, ID_TABELA_PRECO, id_empresa, id_usuario_central, "
                        "ID_NAT_OPERACAO_bonificacao, ST_TAG_VTOTTRIB from tab_parametro");
    q.open();
    // Only the first row is read; with no row, every field keeps its zero or empty default.
    if (!q.fetch()) return p;
    // Columns are looked up by upper-case names, and each integer is narrowed to int.
    auto i = [&](const char* n) { return static_cast<int>(q.field(n).asInt()); };
    p.it_natOperacaoNf = i("ID_NAT_OPERACAO_NF_VENDEDOR");
    p.it_natOperacaoNfFora = i("ID_NAT_OPERACAO_FORA");
    p.it_natOperacaoPedido = i("ID_NAT_OPERACAO_PEDIDO_VENDEDOR");
    p.it_natOperacaoPedidoNfe = i("ID_NAT_OPERACAO_PEDIDO_NFE");
    p.it_TabelaPrecoPadrao = i("ID_TABELA_PRECO");
    p.it_empresa = i("ID_EMPRESA");
    p.it_usuarioCentral = i("ID_USUARIO_CENTRAL");
    p.id_natOperacaoBonificacao = i("ID_NAT_OPERACAO_BONIFICACAO");
    p.itST_TAG_VTOTTRIB = q.asText("ST_TAG_VTOTTRIB");
    return p;
}

} // namespace app
