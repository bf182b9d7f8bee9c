#pragma once
// The rules of the document number block register: the arithmetic between first number, quantity and
// last number, the series of a model, the defaults of a new block, the guard on lent and used blocks,
// the checks before a block is saved (with the rule that no two blocks of one numbering share a number),
// the first number of the next block and the free blocks of a model.

#include "data/records.h"
#include "db/db.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace numbering {

// Title of the register's data rules (the window's own operations use "Aviso do Sistema").
inline constexpr const char* kTituloRegras = "Aviso Sistema";

inline constexpr const char* kMsgAlterarEmUso =
    "Não permite alterar faixa de numeração em uso ou já utilizada.";
inline constexpr const char* kMsgExcluirEmUso =
    "Não permite excluir faixa de numeração em uso ou já utilizada.";
inline constexpr const char* kMsgQuantidade = "Qtde de números deve ser maior que zero.";
inline constexpr const char* kMsgNumeroInicial = "Número Inicial não informado.";
inline constexpr const char* kMsgNumeroFinal = "Número Final não informado.";
inline constexpr const char* kMsgModelo = "Modelo de Documento não informado.";
inline constexpr const char* kMsgSerie = "Série não informada.";
inline constexpr const char* kMsgConflito = "Esta faixa de numeração já foi ou está sendo utilizada.";
inline constexpr const char* kMsgSemFaixaBase =
    "Pesquise uma faixa de numeração para servir de base para a nova faixa.";

// ---- number arithmetic (an empty box counts as 0) ----

inline std::int64_t numeroFinal(std::int64_t primeiro, std::int64_t quantidade) {
    return primeiro + quantidade - 1;
}
inline std::int64_t quantidadeNumeros(std::int64_t primeiro, std::int64_t ultimo) {
    return ultimo - primeiro + 1;
}

// The series a model sets: "1" for invoices, "PV" for orders; other models leave the series alone.
std::optional<std::string> serieDoModelo(int idModeloDoc);

// ---- new blocks ----

// Key of a new block: the largest key plus one.
int proximaChave(db::Transaction& tx);

// First number of the next block of a numbering: its largest last number plus one (1 when it has none).
std::int64_t proximoNumero(db::Transaction& tx, int idEmpresa, int idModeloDoc, const std::string& serie);

// ---- guard and checks ----

// A block lent to or used by a kit (kit set and not 0) cannot be changed or deleted in the register.
inline bool faixaEmUso(std::optional<int> noKit) {
    return noKit && *noKit != 0;
}

// Another block of the same company, model and series shares at least one number with
// [primeiro, ultimo]; `b.idNumeraKit` is the block's own key, left out.
bool conflitaComOutraFaixa(db::Transaction& tx, const data::NumberBlock& b);

// The checks before a block is saved, in order; the message of the first that fails, or nothing.
// Missing values are read as 0 (model) and "" (series).
std::optional<std::string> validaFaixa(db::Transaction& tx, const data::NumberBlock& b);

// ---- lists ----

// The seller's invoice and order natures of the parameter row (0 when missing), written as the list
// "nf,pedido" the model and nature lists filter on. Both are integers read from the database.
std::string listaNaturezas(int natNfVendedor, int natPedidoVendedor);
// Statements of the lists of the register: companies of the group with a tax regime, the document models
// and the natures of operation of the two seller natures.
std::string sqlEmpresas();
std::string sqlModelos(const std::string& naturezas);
std::string sqlNaturezas(const std::string& naturezas);

// `Pc_verificaMov_numeraKit`: the free blocks (no kit) of a model of the company, by first number.
std::vector<data::NumberBlock> Pc_verificaMov_numeraKit(db::Transaction& tx, int idEmpresa, int idModeloDoc);

} // namespace numbering
