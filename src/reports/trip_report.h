#pragma once
// The trip report ("Relatório de Viagem"): what a seller issued, received, spent and registered during a
// period of one trip, and the balance of each product between what went out with the kit and what came
// back. The figures are read here and laid out as bands for printing.

#include "db/db.h"
#include "reports/report_document.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace reports {

// The parameter row as the reports read it ("select * from TAB_PARAMETRO", with the company's name).
struct ParametrosRelatorio {
    std::string nmEmpresa;
    db::Bytes logo;
    std::string mascaraQuantidade; // FM_MASCARA_QUANTIDADE
    std::optional<std::int64_t> natNf, natFora, natPedido, natPedidoNfe, natBonificacao;
};
ParametrosRelatorio leParametros(db::Transaction& tx);

struct TotaisSecao {
    int quantidade = 0;
    db::Decimal valor{0, 2};
};

struct LinhaDocumento {
    std::string emissao, serie, documento, operacao, formaPagto, cliente, cnpjCpf, situacao;
    db::Decimal valor{0, 2};
    int idStNf = 0;
};

struct LinhaForma {
    std::string forma;
    db::Decimal total{0, 2};
};

struct LinhaRecebimento {
    std::string emissao, documento, vencto, formaPagto, emitente, nossoNumero, banco, cheque, conta;
    db::Decimal valor{0, 2};
};

struct LinhaDespesa {
    std::string emissao, documento, motivo, formaPagto;
    db::Decimal valor{0, 2};
};

struct LinhaClienteNovo {
    std::string nome, cnpjCpf, cidade, uf, contato, telefone;
};

struct LinhaOcorrencia {
    std::string dataHora, cliente, motivo;
};

struct SaldoProduto {
    std::string produto;
    db::Decimal remessa, venda, pedido, bonificacao, pedidoNf, retorno;
    db::Decimal saldo() const { return remessa - venda - pedido - bonificacao - pedidoNf - retorno; }
};

struct RelatorioViagem {
    ParametrosRelatorio par;
    std::map<std::string, db::Value> viagem; // the trip query's row, by upper-case column name
    db::Date de, ate;

    std::vector<LinhaDocumento> notas, pedidos;
    TotaisSecao totalNotas, totalPedidos;
    std::vector<LinhaForma> vendasPorForma;
    std::vector<LinhaRecebimento> recebimentos;
    TotaisSecao totalRecebimentos;
    int boletosVendedor = 0; // boletos issued by the seller
    std::vector<LinhaDespesa> despesas;
    TotaisSecao totalDespesas;
    std::vector<LinhaForma> despesasPorForma;
    std::vector<LinhaClienteNovo> clientesNovos;
    int totalClientesNovos = 0;
    std::vector<LinhaOcorrencia> ocorrencias;
    int totalOcorrencias = 0;
    std::vector<SaldoProduto> produtos;

    std::string valor(const std::string& coluna) const; // a trip column as text ("" when null or absent)
};

// "Período de dd/mm/yyyy a dd/mm/yyyy".
std::string rotuloPeriodo(const db::Date& de, const db::Date& ate);

// The period a trip's report starts with: its start and its end (today while it is open).
struct Periodo {
    db::Date de, ate;
};
Periodo periodoDaViagem(const db::Value& dhInicial, const db::Value& dhFinal, const db::Date& hoje);

// The receipt's issuer column: for a boleto (payment type -2) "Vendedor" when the collection type is -1
// (one more boleto issued by the seller) and "Central" when it is empty; nothing otherwise.
std::string emitenteRecebimento(const db::Value& idTpPagto, const db::Value& idTpCobranca,
                                int& boletosVendedor);

// Reads everything the report prints for trip `viagem` and the period; nullopt when the trip does not
// exist (or lacks its seller, company or region).
std::optional<RelatorioViagem> carregaRelatorioViagem(db::Transaction& tx, int viagem, const db::Date& de,
                                                      const db::Date& ate);

// The bands of the report, printed at `agora`.
Documento documentoViagem(const RelatorioViagem& r, const db::Timestamp& agora);

} // namespace reports
