#pragma once
// What the kit sends: daily packages of its working database to AtualizacaoVendedor, the closing of the
// trip, the final remittance to RemessaVendedor, and damaged packages for the tests of the central.

#include "kitsim/kit.h"
#include "transport/ftp_client.h"

#include <optional>
#include <string>

namespace kitsim {

struct SendOptions {
    std::string name;   // daily package: the remote name (ending in ".Zip"); a numbered name by default
    std::string output; // write the package to this file instead of sending it
};

struct SendReport {
    std::string package; // the local package written
    std::string remote;  // "Kit n/folder/name" on the server; empty when written to `output` only
};

// Packs the working database as a daily package and sends it to Kit n/AtualizacaoVendedor.
SendReport sendDaily(const Kit& kit, const SendOptions& options, transport::FtpClient& ftp);

struct CloseOptions {
    std::optional<db::Timestamp> at; // the kit's closing moment; now when not given
    Readings readings;               // return readings; those not given take the simulator's defaults
};

// Records the kit's closing moment (DH_ATUALIZACAO_FINAL) and the return readings. KitError when the trip
// is already closed. Returns the moment recorded.
db::Timestamp closeTrip(const Kit& kit, const CloseOptions& options);

// Packs the closed trip's database as the final remittance and sends it as
// Kit n/RemessaVendedor/DATATRANSFER.Zip. KitError while the trip is open.
SendReport sendFinal(const Kit& kit, const SendOptions& options, transport::FtpClient& ftp);

// Damaged packages for the tests of the central's intake.
enum class Corruption {
    Truncated, // a real package cut in the middle of its stream
    Empty,     // a file of 0 bytes
    OtherTrip, // a sound package of the working database, but naming another trip in its parameter row
};

struct CorruptOptions {
    Corruption kind = Corruption::Truncated;
    bool final = false; // as the final remittance instead of a daily package
    int otherTrip = 0;  // OtherTrip: the trip to name; the kit's trip + 1000 by default
    SendOptions send;
};

SendReport sendCorrupt(const Kit& kit, const CorruptOptions& options, transport::FtpClient& ftp);

// The return readings the simulator records when none are given, for a trip of `days` selling days that
// left with `kmInicial` on the odometer.
Readings defaultReturn(std::optional<int> kmInicial, int days);

// Writes a database file as a package; the database must not be open meanwhile.
void packDatabase(const std::string& database, const std::string& package);

} // namespace kitsim
