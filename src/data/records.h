#pragma once
// Trips, lent document number blocks and the parameter row.

#include "db/db.h"

#include <optional>
#include <string>

namespace data {

inline constexpr int kModeloNf = 83;
inline constexpr int kModeloPedido = 87;

enum Situacao { Aberto = 1, Finalizado = 2, FinalizadoComErro = 3, FinalizadoManualmente = 4 };

// The name under which the trip register shows a situation ("" for an unknown value).
std::string situacaoNome(int situacao);
// "NF" for model 83, "Pedido" for model 87.
std::string modeloNome(int modelo);

struct Trip {
    int idAtualizaKit = 0;
    int noKit = 0;
    int idVendedor = 0, idRegiaoVenda = 0, idEmpresa = 0;
    std::optional<int> idAjudante;
    std::string dsPlacaVeiculo, dsUfPlaca;
    std::optional<db::Timestamp> dhAtualizaInicial, dhAtualizaDiaria, dhAtualizaFinal;
    int idSituacao = 0;
    std::string txFechamento;
};

struct NumberBlock {
    int idNumeraKit = 0;
    int idEmpresa = 0, idModeloDoc = 0;
    std::string dsSerieNf;
    int noPrimeiroNum = 0, noUltimoNum = 0, qtNumeros = 0;
    std::optional<int> noKit, idAtualizaKit, idNatOperacao;
    std::optional<db::Timestamp> dhAtualizaInicial, dhAtualizaFinal;

    bool isFree() const { return !noKit && !dhAtualizaInicial && !dhAtualizaFinal; }
};

std::optional<Trip> readTrip(db::Transaction& tx, int idAtualizaKit);
// The open trip of a kit (DH_ATUALIZA_FINAL null), if any.
std::optional<Trip> openTripOfKit(db::Transaction& tx, int noKit);
std::optional<NumberBlock> readBlock(db::Transaction& tx, int idNumeraKit);

} // namespace data
