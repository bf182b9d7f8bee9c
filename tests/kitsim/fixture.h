#pragma once
// A kit ready to leave: the demo installation, a transfer database filled for kit 7 and seller 1 of the
// clean region by the kit preparation routines (the way the initial update fills it), its lent number
// blocks written into TAB_NUM_DOCUMENTO and marked in the central database, the trip recorded, and the
// package written, and sent to the FTP server when the test runs one.

#include "db/db.h"
#include "support/demo_env.h"
#include "support/ftp_server.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kitsim_test {

inline constexpr int kKit = 7;

// The date n days from today, as the command lines take it ("dd/mm/yyyy").
inline std::string inDays(int n) {
    return db::Date::fromDays(db::Date::today().toDays() + n).toDmy();
}

// The blocks lent to the kit: the first invoice and order blocks are small, so that a few days of sales
// move on to the reserve blocks.
struct LentBlocks {
    int nf1 = 0, nf2 = 0, ped1 = 0, ped2 = 0; // keys in MOV_NUMERA_KIT
};
inline constexpr int kNfFirst = 9001, kNfFirstLast = 9003, kNfReserve = 9101, kNfReserveLast = 9200;
inline constexpr int kPedFirst = 9501, kPedFirstLast = 9502, kPedReserve = 9601, kPedReserveLast = 9700;

class KitFixture : public ::testing::Test {
protected:
    // Prepares the kit (trip 1) and writes its initial package; returns the package's path.
    std::string prepareKit();
    // Starts the FTP server and writes the settings file the simulator reads.
    void startFtp();
    // Sends the initial package to Kit7/RemessaCentral as the central does.
    void uploadInitial(const std::string& package);

    // Runs the simulator in-process for kit 7 with the settings file and a working folder of this test.
    int kitsim(const std::vector<std::string>& args, const std::string& workdir);
    int kitsim(const std::vector<std::string>& args) { return kitsim(args, workdir()); }
    std::string workdir() const { return work.file("kit"); }
    std::string kitDatabase(const std::string& dir) const { return dir + "/DATATRANSFER.FDB"; }
    std::string kitDatabase() const { return kitDatabase(workdir()); }
    // The server's copy of a file below the kit's folder ("AtualizacaoVendedor/X.Zip").
    std::string remote(const std::string& relative) const;

    testsupport::DemoEnv demo;
    testsupport::TempDir work;
    std::unique_ptr<testsupport::FtpServer> ftp;
    std::string settingsFile;
    int trip = 0;
    LentBlocks blocks;
    std::string out, err; // of the last kitsim() call
};

// Every row of a query, fields as text ("<null>" for null) joined by "|".
std::vector<std::string> rows(db::Transaction& tx, const std::string& sql);
// Every row of every table of a database, table by table, rows in key order.
std::vector<std::string> dumpDatabase(const std::string& file);
// A package read with the program's reader into a folder of its own; returns the database's path.
std::string unpack(const std::string& package, const std::string& folder);

} // namespace kitsim_test
