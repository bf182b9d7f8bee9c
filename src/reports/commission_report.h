#pragma once
// The seller commission report ("Relatório Comissão Vendedor"): the sales a seller issued in a period,
// the seller's expenses, the period's result and, for a positive result, the commission at the seller's
// percentage. The period is refused while the seller still has unfinished sales or an open daily update
// in it.

#include "db/db.h"
#include "reports/report_document.h"

#include <optional>
#include <string>
#include <vector>

namespace reports {

inline constexpr const char* kMsgInformeVendedor = "Informe o vendedor";
inline constexpr const char* kMsgVendasPendentes = "Existem operações de venda pendentes neste período";
inline constexpr const char* kMsgAtualizacaoPendente = "A atualização diária está pendente neste período";

// The seller list of the parameter window.
inline constexpr const char* kSqlVendedores = "select a.id_pessoa, a.cd_pessoa, a.nm_pesquisa,"
                                              "a.no_cnpj_cpf,a.po_comissao from cad_pessoa a"
                                              " where"
                                              " a.ct_represent ='S'";

// The checks before printing, in order; the message of the first that fails, or nullopt. The period is the
// two pickers' values: the day counts for the date columns, the time of day too for the daily update.
std::optional<std::string> verificaComissao(db::Transaction& tx, std::optional<int> vendedor,
                                            const db::Timestamp& de, const db::Timestamp& ate);

struct VendaComissao {
    std::string emissao, serie, documento, operacao, cliente, formaPagto;
    db::Decimal valor{0, 2};
};

struct DespesaComissao {
    std::string emissao, documento, historico, formaPagto;
    db::Decimal valor{0, 2};
};

// Result and commission as the result lines print them.
struct ResultadoComissao {
    db::Decimal resultado{0, 2};
    bool mostraComissao = false; // only for a positive result
    db::Decimal comissao{0, 2};
    std::string textoResultado; // "#,##0.00"
    std::string textoComissao;  // "(3,00 % ) = 225,00"
};
ResultadoComissao calculaComissao(const db::Decimal& totalVendas, const db::Decimal& totalDespesas,
                                  const db::Decimal& percentual);

struct RelatorioComissao {
    std::string nmEmpresa;
    db::Bytes logo;
    std::string vendedor;  // the seller's name as the window shows it
    std::string documento; // "CNPJ:..." or "CPF:..."
    db::Decimal percentual{0, 2};
    db::Date de, ate;
    std::vector<VendaComissao> vendas;
    std::vector<DespesaComissao> despesas;
    db::Decimal totalVendas{0, 2}, totalDespesas{0, 2};
    ResultadoComissao resultado;
};

// Reads the report of seller `vendedor` for the period (days only); nullopt when the seller does not exist.
std::optional<RelatorioComissao> carregaRelatorioComissao(db::Transaction& tx, int vendedor,
                                                          const db::Date& de, const db::Date& ate);

Documento documentoComissao(const RelatorioComissao& r, const db::Timestamp& agora);

} // namespace reports
