#pragma once
// The parameter values the kit preparation reads from the central parameter row, and the settings
// for customers created on the road.

#include "app/interaction.h"
#include "db/db.h"

#include <string>

namespace kitprep {

// What `PcIdConfGerais` keeps: the five seller natures of operation, the default price table, the
// company, the head-office user and the total-tax tag flag.
struct Parametros {
    int natNfVendedor = 0;     // ID_NAT_OPERACAO_NF_VENDEDOR
    int natPedidoVendedor = 0; // ID_NAT_OPERACAO_PEDIDO_VENDEDOR
    int natFora = 0;           // ID_NAT_OPERACAO_FORA
    int natPedidoNfe = 0;      // ID_NAT_OPERACAO_PEDIDO_NFE
    int natBonificacao = 0;    // ID_NAT_OPERACAO_BONIFICACAO
    int tabelaPrecoPadrao = 0; // ID_TABELA_PRECO
    int idEmpresa = 0;         // ID_EMPRESA
    int usuarioCentral = 0;    // ID_USUARIO_CENTRAL
    std::string stTagVtottrib; // ST_TAG_VTOTTRIB
};

// Reads the parameter row; without one every value is 0 or empty.
Parametros PcIdConfGerais(db::Transaction& central);

// The new-customer settings as loaded by `FcParametrosClienteNovo`.
struct ClienteNovo {
    int idTabelaPreco = 0; // itIdTabelaPrecoClienteNovo
    int idEmpresa = 0;     // itIdEmpresaClienteNovo
};

// Stores as the company for new customers the company record with the given CNPJ and no tax regime
// (0 when there is none) and commits, keeping the transaction open. Returns the key stored.
int PcDefineEmpresaClienteNovo(db::Transaction& central, const std::string& cnpjEmpresa);

// Loads the new-customer price table and company into `out` (a value that is not set leaves its field
// as it was). Answers false only for the action "gerar" when one of them is missing, after the
// warning.
bool FcParametrosClienteNovo(db::Transaction& central, const std::string& acao, ClienteNovo& out,
                             app::Interaction& ui);

} // namespace kitprep
