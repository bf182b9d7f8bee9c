#pragma once
// Receiving the central's packages. The first package of a trip (RemessaCentral) becomes the kit's working
// database; the daily packages that follow (AtualizacaoCentral) are merged into it.

#include "kitsim/kit.h"
#include "transport/ftp_client.h"

#include <optional>
#include <string>
#include <vector>

namespace kitsim {

struct ReceiveOptions {
    std::string package;                // a local package instead of the FTP server
    bool initial = false;               // take the initial package even while the kit's trip is open
    std::optional<db::Timestamp> start; // the kit's start of the trip; now when not given
    Readings departure;                 // readings not given take the simulator's defaults
};

struct TableMerge {
    std::string table;
    int inserted = 0;
    int updated = 0;
};

struct ReceiveReport {
    bool initial = false;
    bool received = false; // false: no package was waiting (a daily receive only)
    int trip = 0;
    db::Timestamp start;
    std::vector<TableMerge> merged; // daily receive: what the package changed, table by table
};

// The initial package when the kit has no working database, its trip is closed or `initial` is set;
// otherwise the daily package. An initial package that is missing is refused (KitError); a missing daily
// package is reported as nothing received.
ReceiveReport receive(const Kit& kit, const ReceiveOptions& options, transport::FtpClient& ftp);

// Merges a daily package's database into the kit's the way the kit does: customers, contacts, addresses,
// prices, accounts, financial reasons and payment types by their keys; open receivables by their central
// key (a receivable the kit already collected keeps the kit's settlement); messages not seen before by
// their central key; the parameter values the central sends, keeping the kit's own trip, company, seller,
// start, end and readings. Nothing is committed here.
std::vector<TableMerge> mergeDailyPackage(db::Transaction& kitTx, db::Transaction& received);

// The departure readings the simulator records when none are given.
Readings defaultDeparture();

} // namespace kitsim
