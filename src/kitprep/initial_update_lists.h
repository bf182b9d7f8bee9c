#pragma once
// What the initial update window shows beside the driver: the lists behind its choosers, the customer
// counts of a region and the vehicle stored on a seller. All read or write the central database.

#include "db/db.h"

#include <string>
#include <vector>

namespace kitprep {

// A chooser row: the key and the text shown.
struct ItemEscolha {
    int id = 0;
    std::string nome;
};

// A row of the company chooser, with the CNPJ the driver takes from the current row.
struct EmpresaEscolha {
    int id = 0;
    std::string nome; // NM_PESSOA
    std::string cnpj; // NO_CNPJ_CPF
};

// "Empresa": the companies with a tax regime.
std::vector<EmpresaEscolha> listaEmpresas(db::Transaction& central);
// "Vendedor" and "Ajudante": active sellers by name, showing their search name.
std::vector<ItemEscolha> listaVendedores(db::Transaction& central);
// "Região": every sales region by name.
std::vector<ItemEscolha> listaRegioes(db::Transaction& central);
// The plate states (SG_ESTADO).
std::vector<std::string> listaEstados(db::Transaction& central);

// "Qtde de Clientes para NF:", "Qtde de Clientes para Pedido:" and "Qtde Total de Clientes:": the
// region's active customers whose nature issues invoices (83), orders (87), or either.
struct ContagemClientes {
    int nf = 0;
    int pedido = 0;
    int total = 0;
};
ContagemClientes contaClientesRegiao(db::Transaction& central, int idRegiao);

// The vehicle stored on a seller's row.
struct Veiculo {
    std::string placa; // DS_PLACA_VEICULO
    std::string uf;    // DS_UF_PLACA
};
// `PcVeiculoVendedor` "ABRIR": the seller's stored plate and state (empty when none).
Veiculo lerVeiculoVendedor(db::Transaction& central, int idVendedor);
// `PcVeiculoVendedor` "ALTERAR": stores plate and state on the seller and commits, keeping the
// transaction open.
void gravarVeiculoVendedor(db::Transaction& central, int idVendedor, const Veiculo& v);

} // namespace kitprep
