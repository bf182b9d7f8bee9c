#pragma once
// The simulated kit: its number, its working folder (the working database DATATRANSFER.FDB and the
// little state the kit keeps beside it) and the FTP settings it exchanges packages with.

#include "db/db.h"
#include "transport/ftp_exchange.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace kitsim {

// A refusal of the simulator (missing working database, a trip already closed, no package waiting):
// the command stops with the message and changes nothing.
class KitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct KitConfig {
    std::string settingsFile; // the central's settings file serves as it is (section Database)
    std::string kit;          // kit number as typed ("02" is kit 2)
    std::string workdir;      // the kit's working folder, created when missing
};

// What the kit keeps beside its database, in "kitsim.ini" of the working folder.
struct KitState {
    int trip = 0;      // the trip the counters belong to; another trip starts them again
    int daysSold = 0;  // selling days already simulated
    int dailySent = 0; // daily packages already sent
};

// The readings of the vehicle the kit records in its parameter row.
struct Readings {
    std::optional<int> kmInicial, kmFinal;
    std::optional<int> pesoSaida, pesoPressao, pesoCarregamento, pesoRetorno;
    std::optional<db::Decimal> saidaNitro, cargaNitro, retornoNitro;
    std::optional<std::string> liberacaoPressao;
};

// The trip as the kit's parameter row describes it.
struct TripInfo {
    int trip = 0;                       // ID_ATUALIZA_KIT
    std::optional<db::Timestamp> start; // DH_ATUALIZACAO_INICIAL
    std::optional<db::Timestamp> end;   // DH_ATUALIZACAO_FINAL: set once the kit closed the trip
    int empresa = 0;                    // ID_EMPRESA
    int vendedor = 0;                   // ID_VENDEDOR_LOJA
    int usuario = 0;                    // ID_USUARIO_WSSIM, the seller's user
    int usuarioCentral = 0;             // ID_USUARIO_CENTRAL
    std::optional<int> kmInicial;       // VL_KM_INICIAL
    bool closed() const { return end.has_value(); }
};

class Kit {
public:
    explicit Kit(KitConfig config);

    const std::string& kit() const { return kit_; } // normalised kit number
    const std::string& workdir() const { return workdir_; }
    std::string path(const std::string& name) const; // a file of the working folder
    std::string databasePath() const;                // workdir/DATATRANSFER.FDB
    bool hasDatabase() const;

    db::ConnectParams connectParams(const std::string& database) const;
    // Opens the working database; KitError when the kit has received nothing yet.
    db::Connection open() const;

    // FTP settings from the settings file. The password is read there and nowhere else.
    transport::FtpSettings ftpSettings() const;

    KitState state() const;
    void saveState(const KitState& s) const;
    // The state of the working database's trip: counters of another trip start again from zero.
    KitState stateFor(int trip) const;

private:
    KitConfig config_;
    std::string kit_, workdir_;
};

TripInfo readTrip(db::Transaction& tx);
// Writes the readings that are set into the parameter row; the others stay as they are.
void writeReadings(db::Transaction& tx, const Readings& r);

// "dd/mm/yyyy hh:mm:ss", "dd/mm/yyyy hh:mm" or "dd/mm/yyyy" (midnight); false when it is none of them.
bool parseMoment(const std::string& text, db::Timestamp& out);

} // namespace kitsim
