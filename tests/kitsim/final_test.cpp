// The end of a trip: the kit closes it, sends the final remittance, and refuses what a closed (or an
// open) trip cannot do; and the damaged packages the tests of the central send.

#include "fixture.h"

#include "transport/package.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace kitsim_test {
namespace {

// SetUp leaves an open trip with two days of sales, starting at 02/03/2026 07:10:00 with 48000 km,
// which is what the final remittance is checked against.
class FinalTest : public KitFixture {
protected:
    void SetUp() override {
        startFtp();
        uploadInitial(prepareKit());
        ASSERT_EQ(kitsim({"receive", "--start", "02/03/2026 07:10:00", "--km-inicial", "48000"}), 0) << err;
        ASSERT_EQ(kitsim({"sell", "--days", "2"}), 0) << err;
    }
};

TEST_F(FinalTest, TheFinalRemittanceCarriesTheClosingMomentAndTheReadings) {
    ASSERT_EQ(kitsim({"close", "--at", "04/03/2026 18:20:00", "--km-final", "48511", "--peso-retorno", "5100",
                      "--qt-retorno-nitro", "1.750"}),
              0)
        << err;
    ASSERT_EQ(kitsim({"send-final"}), 0) << err;
    ASSERT_EQ(kitsim({"status"}), 0) << err;
    // "days sold: 2" comes from SetUp's sell --days 2.
    EXPECT_NE(out.find("end: 04/03/2026 18:20:00"), std::string::npos) << out;
    EXPECT_NE(out.find("days sold: 2"), std::string::npos) << out;
    ASSERT_TRUE(fs::exists(remote("RemessaVendedor/DATATRANSFER.Zip")));
    // Beside the finished upload no partial file of the same name remains.
    EXPECT_FALSE(fs::exists(remote("RemessaVendedor/.DATATRANSFER.Zip.part")));
    // Written to a file instead, the package holds the same rows.
    ASSERT_EQ(kitsim({"send-final", "--output", work.file("remessa/DATATRANSFER.Zip")}), 0) << err;
    // Each package is unpacked into its own folder because unpack always names the database
    // DATATRANSFER.FDB.
    EXPECT_EQ(dumpDatabase(unpack(work.file("remessa/DATATRANSFER.Zip"), work.file("remessa-lida"))),
              dumpDatabase(unpack(remote("RemessaVendedor/DATATRANSFER.Zip"), work.file("remessa-enviada"))));

    db::Connection c = db::Connection::attach(
        testsupport::localParams(unpack(remote("RemessaVendedor/DATATRANSFER.Zip"), work.file("final"))));
    db::Transaction tx(c);
    db::Statement q(tx, "select * from TAB_PARAMETRO");
    q.open();
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.asInt("ID_ATUALIZA_KIT"), trip);
    EXPECT_EQ(q.asTimestamp("DH_ATUALIZACAO_INICIAL"),
              (db::Timestamp{db::Date{2026, 3, 2}, db::Time{7, 10, 0, 0}}));
    EXPECT_EQ(q.asTimestamp("DH_ATUALIZACAO_FINAL"),
              (db::Timestamp{db::Date{2026, 3, 4}, db::Time{18, 20, 0, 0}}));
    EXPECT_EQ(q.asInt("VL_KM_INICIAL"), 48000);
    EXPECT_EQ(q.asInt("VL_KM_FINAL"), 48511);
    EXPECT_EQ(q.asInt("VL_PESO_RETORNO"), 5100);
    // The 1.750 given to close compares equal to 1.75 as a decimal.
    EXPECT_EQ(q.asDecimal("QT_RETORNO_NITRO"), db::Decimal::fromString("1.75"));
    // The readings not given are recorded all the same: the trip closing copies every one of them.
    for (const char* reading : {"VL_PESO_SAIDA", "VL_PESO_PRESSAO", "VL_PESO_CARREGAMENTO", "QT_SAIDA_NITRO",
                                "QT_CARGA_NITRO", "DS_LIBERACAO_PRESSAO"})
        EXPECT_FALSE(q.isNull(reading)) << reading;
    // The remittance holds the whole trip, and the numbers the kit reached.
    EXPECT_GT(db::scalar(tx, "select count(*) from MOV_NF_COMERCIO").asInt(), 0);
    // A next number above 9001 shows the sales used numbers of the first invoice block.
    EXPECT_GT(db::scalar(tx, "select min(NO_PROXIMO_NUM) from TAB_NUM_DOCUMENTO").asInt(), kNfFirst);
}

TEST_F(FinalTest, EachStepRefusesWhatTheTripsStateDoesNotAllow) {
    const struct {
        const char* name;
        bool closed;
        std::vector<std::string> command;
        const char* message;
    } cases[] = {
        {"final remittance of an open trip", false, {"send-final"}, "still open"},
        {"selling after the close", true, {"sell"}, "closed"},
        {"a daily package after the close", true, {"send-daily"}, "final remittance"},
        {"closing twice", true, {"close"}, "already"},
        {"the closed trip's initial package, still on the server", true, {"receive"}, "has closed"},
    };
    // The cases with an open trip come first; the trip is closed once, at the first case that
    // needs it, and stays closed for the rest.
    bool closed = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.closed && !closed) {
            ASSERT_EQ(kitsim({"close", "--at", "04/03/2026 18:00:00"}), 0) << err;
            closed = true;
        }
        const auto before = dumpDatabase(kitDatabase());
        EXPECT_EQ(kitsim(c.command), 1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // A refused step exits 1 and leaves every row of the kit database as it was.
        EXPECT_EQ(dumpDatabase(kitDatabase()), before);
    }
    // The close itself sends nothing, and no refused step uploaded a final remittance.
    EXPECT_FALSE(fs::exists(remote("RemessaVendedor/DATATRANSFER.Zip")));
}

// Each damaged package is what it claims to be, where it claims to be.
TEST_F(FinalTest, CorruptPackagesAreDamagedTheWayTheyClaim) {
    // The kit's document count; each readable damaged package must hold the same number, so the
    // other-trip packages carry the whole trip.
    const int docs = [&] {
        db::Connection c = db::Connection::attach(testsupport::localParams(kitDatabase()));
        db::Transaction tx(c);
        return static_cast<int>(db::scalar(tx, "select count(*) from MOV_NF_COMERCIO").asInt());
    }();
    const std::string t = std::to_string(trip);
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string file;
        std::string expect; // "unreadable", "empty" or a trip number
    } cases[] = {
        {"truncated",
         {"corrupt", "truncated", "--name", "Cortado.Zip"},
         "AtualizacaoVendedor/Cortado.Zip",
         "unreadable"},
        {"empty", {"corrupt", "empty", "--name", "Vazio.Zip"}, "AtualizacaoVendedor/Vazio.Zip", "empty"},
        {"other trip",
         {"corrupt", "other-trip", "--name", "Outra.Zip", "--trip", "77"},
         "AtualizacaoVendedor/Outra.Zip",
         "77"},
        {"other trip by default",
         {"corrupt", "other-trip"},
         "AtualizacaoVendedor/OutraViagem_" + t + ".Zip",
         std::to_string(trip + 1000)},
        {"truncated final remittance",
         {"corrupt", "truncated", "--final"},
         "RemessaVendedor/DATATRANSFER.Zip",
         "unreadable"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(kitsim(c.args), 0) << err;
        const std::string file = remote(c.file);
        ASSERT_TRUE(fs::exists(file)) << out;
        const std::string& expect = c.expect;
        const std::string folder = work.file("corrupt" + std::to_string(++n));
        // An empty package is a zero-byte file; a truncated one has bytes, but the program's
        // reader throws PackageError on it.
        if (expect == "empty") {
            EXPECT_EQ(fs::file_size(file), 0u);
        } else if (expect == "unreadable") {
            EXPECT_GT(fs::file_size(file), 0u);
            EXPECT_THROW(unpack(file, folder), transport::PackageError);
        } else {
            db::Connection c2 = db::Connection::attach(testsupport::localParams(unpack(file, folder)));
            db::Transaction tx(c2);
            EXPECT_EQ(db::scalar(tx, "select ID_ATUALIZA_KIT from TAB_PARAMETRO").asText(), expect);
            EXPECT_EQ(db::scalar(tx, "select count(*) from MOV_NF_COMERCIO").asInt(), docs);
        }
    }
    // The kit's own database still names its trip.
    db::Connection c = db::Connection::attach(testsupport::localParams(kitDatabase()));
    db::Transaction tx(c);
    // Writing damaged packages leaves the kit's own trip number unchanged.
    EXPECT_EQ(db::scalar(tx, "select ID_ATUALIZA_KIT from TAB_PARAMETRO").asInt(), trip);
}

} // namespace
} // namespace kitsim_test
