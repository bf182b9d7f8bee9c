#pragma once
// What the imports of one received transfer database share: the import context (the trip of the file,
// the route chosen by the user, the key of the document being imported, the card settings of its company,
// the new customer it may name) and the links to the two databases and to the user.

#include "app/interaction.h"
#include "db/db.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace intake {

// Import kinds: a daily file, the final remittance, a reprocessed file.
inline constexpr char kModoDiario = 'D';
inline constexpr char kModoFinal = 'F';
inline constexpr char kModoReprocessar = 'R';

inline constexpr const char* kAvisoSistema = "Aviso do Sistema";

struct ImportContext {
    char modo = kModoDiario;

    // The run.
    int itIDAtualizakitRota = 0; // the trip chosen by the user (the route)
    int itIdAtualizaKit = 0;     // the trip read from the file being imported
    std::string itNomeArquivo;   // file name of the database being imported
    bool lc_existe = false;      // the database of the current list entry exists and was opened
    bool itKitFinalizado = false; // import success flag; cleared by any failing step
    std::string itErroFechamento;
    std::string Data_hora; // stamp of the import: dd-mm-yyyy-hh-mm-ss
    std::optional<db::Timestamp> Dh_inicial, Dh_Final;
    int itFaixa1NF = 0, itFaixa2NF = 0, itFaixa1Ped = 0, itFaixa2Ped = 0; // final remittance only

    // The document being imported.
    int itidNf = 0;          // its new central key
    int idEmpresaPedido = 0; // company written into the document and its movements
    bool itClienteNovo = false;
    bool FClienteNovo = false;
    int idNovoCodigoCliente = 0, idNovoCodigoEndereco = 0;

    // Card settings of the document's company (0 when none is configured).
    int it_ID_PLANO_PAGTO_CAR_CREDITO = 0, it_ID_PLANO_PAGTO_CAR_DEBITO = 0;
    int it_ID_CONTA_CAR_CREDITO = 0, it_ID_CONTA_CAR_DEBITO = 0;
    // Due date and account of the last card document of the file; reset at the start of each file.
    std::optional<db::Date> it_DT_VENCTO1;
    int it_ID_CONTA_COMERCIO = 0;

    // Resets what belongs to one file before its import starts.
    void inicioArquivo() {
        it_DT_VENCTO1.reset();
        it_ID_CONTA_COMERCIO = 0;
        itidNf = 0;
        itClienteNovo = FClienteNovo = false;
        idNovoCodigoCliente = idNovoCodigoEndereco = 0;
    }
};

// One row of a transfer table, fetched whole: the kit's rows are read first and handled one by one while
// the central database is written.
class KitRow {
public:
    KitRow() = default;
    // The current row of an open query.
    static KitRow of(const db::Statement& q);
    // Every row of a query on the transfer database.
    static std::vector<KitRow> all(db::Transaction& tx, const std::string& sql,
                                   const std::vector<std::pair<std::string, db::Value>>& params = {});

    bool has(const std::string& name) const { return index(name) >= 0; }
    // Throws std::out_of_range naming the column when the row has no such column.
    const db::Value& operator[](const std::string& name) const;
    bool isNull(const std::string& name) const { return (*this)[name].isNull(); }
    std::int64_t asInt(const std::string& name) const; // null reads as 0
    std::string asText(const std::string& name) const; // null reads as ""
    const std::vector<std::string>& names() const { return names_; }
    const std::vector<db::Value>& values() const { return values_; }

private:
    int index(const std::string& name) const;
    std::vector<std::string> names_; // upper case
    std::vector<db::Value> values_;
};

// The two databases and the user, for the duration of one file.
struct ImportLinks {
    db::Transaction& central;  // the central transaction (committed with commit retaining)
    db::Transaction& transfer; // the transaction of the transfer connection, on the received file
    app::Interaction& ui;
    ImportContext& ctx;
};

} // namespace intake
