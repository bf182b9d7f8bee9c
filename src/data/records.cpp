/*
 * Maps situation and document model codes to display names, and reads trips and document number
 * blocks from the central tables into the structs of records.h. Each reader selects every column
 * of one row by key and returns an empty optional when no row matches. Columns are copied by name,
 * through tripFrom or inline, and nullable columns become empty optionals.
 */
#include "data/records.h"

namespace data {

std::string situacaoNome(int situacao) {
    switch (situacao) {
    case 1:
        return "1-Aberto";
    case 2:
        return "2-Finalizado";
    case 3:
        return "3-Finalizado com Erro";
    case 4:
        return "4-Finalizado Manualmente";
    default:
        // Any code outside 1 to 4, such as 0 or 5, gives the empty string.
        return "";
    }
}

std::string modeloNome(int modelo) {
    if (modelo == kModeloNf) return "NF";
    if (modelo == kModeloPedido) return "Pedido";
    return "";
}

namespace {

// Reads a nullable integer column: null gives nullopt, and any other value is narrowed to int.
std::optional<int> optInt(const db::Statement& q, const char* name) {
    db::Value v = q.field(name);
    if (v.isNull()) return std::nullopt;
    return static_cast<int>(v.asInt());
}

// Works like optInt for timestamp columns such as the DH_ATUALIZA dates.
std::optional<db::Timestamp> optTs(const db::Statement& q, const char* name) {
    db::Value v = q.field(name);
    if (v.isNull()) return std::nullopt;
    return v.asTimestamp();
}

// readTrip and openTripOfKit both use this, so the two queries fill a Trip the same way. Only the
// helper and the three timestamps may be empty; the other columns are read directly.
Trip tripFrom(const db::Statement& q) {
    Trip t;
    t.idAtualizaKit = static_cast<int>(q.asInt("ID_ATUALIZA_KIT"));
    t.noKit = static_cast<int>(q.asInt("NO_KIT"));
    t.idVendedor = static_cast<int>(q.asInt("ID_VENDEDOR"));
    t.idRegiaoVenda = static_cast<int>(q.asInt("ID_REGIAO_VENDA"));
    t.idEmpresa = static_cast<int>(q.asInt("ID_EMPRESA"));
    t.idAjudante = optInt(q, "ID_AJUDANTE");
    t.dsPlacaVeiculo = q.asText("DS_PLACA_VEICULO");
    t.dsUfPlaca = q.asText("DS_UF_PLACA");
    t.dhAtualizaInicial = optTs(q, "DH_ATUALIZA_INICIAL");
    t.dhAtualizaDiaria = optTs(q, "DH_ATUALIZA_DIARIA");
    t.dhAtualizaFinal = optTs(q, "DH_ATUALIZA_FINAL");
    t.idSituacao = static_cast<int>(q.asInt("ID_SITUACAO"));
    t.txFechamento = q.asText("TX_FECHAMENTO");
    return t;
}

} // namespace

std::optional<Trip> readTrip(db::Transaction& tx, int idAtualizaKit) {
    db::Statement q(tx, "select * from MOV_ATUALIZA_KIT where ID_ATUALIZA_KIT = :id");
    q.set("id", idAtualizaKit);
    q.open();
    if (!q.fetch()) return std::nullopt;
    return tripFrom(q);
}

std::optional<Trip> openTripOfKit(db::Transaction& tx, int noKit) {
    // Only the first row fetched is used. If a kit had more than one trip with a null
    // DH_ATUALIZA_FINAL, which one is returned depends on the engine's order.
    db::Statement q(tx, "select * from MOV_ATUALIZA_KIT where no_kit =:kit and DH_ATUALIZA_FINAL is null");
    q.set("kit", noKit);
    q.open();
    if (!q.fetch()) return std::nullopt;
    return tripFrom(q);
}

std::optional<NumberBlock> readBlock(db::Transaction& tx, int idNumeraKit) {
    db::Statement q(tx, "select * from MOV_NUMERA_KIT where ID_NUMERA_KIT = :id");
    q.set("id", idNumeraKit);
    q.open();
    if (!q.fetch()) return std::nullopt;
    NumberBlock b;
    b.idNumeraKit = static_cast<int>(q.asInt("ID_NUMERA_KIT"));
    b.idEmpresa = static_cast<int>(q.asInt("ID_EMPRESA"));
    b.idModeloDoc = static_cast<int>(q.asInt("ID_MODELO_DOC"));
    b.dsSerieNf = q.asText("DS_SERIE_NF");
    b.noPrimeiroNum = static_cast<int>(q.asInt("NO_PRIMEIRO_NUM"));
    b.noUltimoNum = static_cast<int>(q.asInt("NO_ULTIMO_NUM"));
    b.qtNumeros = static_cast<int>(q.asInt("QT_NUMEROS"));
    // The kit, trip and operation-nature keys stay optional. isFree relies on the kit and both
    // timestamps being empty for a block that is not lent.
    b.noKit = optInt(q, "NO_KIT");
    b.idAtualizaKit = optInt(q, "ID_ATUALIZA_KIT");
    b.idNatOperacao = optInt(q, "ID_NAT_OPERACAO");
    b.dhAtualizaInicial = optTs(q, "DH_ATUALIZA_INICIAL");
    b.dhAtualizaFinal = optTs(q, "DH_ATUALIZA_FINAL");
    return b;
}

} // namespace data
