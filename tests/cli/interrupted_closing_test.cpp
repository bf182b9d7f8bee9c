// A trip's closing interrupted as by a power cut: the final remittance run by the real program, through the
// database server, and ended with SIGKILL after each statement of the closing in turn (the program's test
// hook), each time on a fresh copy of the installation. The run after it leaves the trip closed once and
// every document number in exactly one block or on an imported document.

#include "../kitsim/fixture.h"

#include "app/ini_file.h"
#include "support/process.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using namespace kitsim_test;
using ::testing::HasSubstr;

namespace {

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class InterruptedClosing : public KitFixture {
protected:
    void SetUp() override {
        if (!testsupport::serverAvailable()) GTEST_SKIP() << "no local Firebird server";
        const std::string package = prepareKit();
        startFtp();
        uploadInitial(package);
        ftp->configure(demo.settingsFile());
        ASSERT_EQ(kitsim({"receive", "--start", inDays(-3) + " 07:00:00"}), 0) << err;
        ASSERT_EQ(kitsim({"sell", "--days", "2", "--seed", "21"}), 0) << err;
        ASSERT_EQ(kitsim({"send-daily", "--name", "D1.Zip"}), 0) << err;

        base = testsupport::serverFolder() + "/closing-" + std::to_string(::getpid());
        fs::remove_all(base);
        fs::create_directories(base);
        snapshot = base + "/snapshot";
        fs::copy(demo.root(), snapshot, fs::copy_options::recursive);
        ASSERT_NO_FATAL_FAILURE(install(snapshot));
        // The daily file goes in first; the gaps the fixture leaves between its blocks and the demo's are
        // registered as free blocks, so that the numbering starts clean.
        auto r = corvana(snapshot, {"daily-update", "--kit", "7", "--tipo", "1"});
        ASSERT_EQ(r.status, 0) << r.output;
        r = corvana(snapshot, {"repair-numbering", "--apply"});
        ASSERT_EQ(r.status, 0) << r.output;
        r = corvana(snapshot, {"check-numbering"});
        ASSERT_EQ(r.status, 0) << r.output;
        // The seller closes the trip.
        ASSERT_EQ(kitsim({"close", "--km-final", "51234"}), 0) << err;
        ASSERT_EQ(kitsim({"send-final"}), 0) << err;
        remittance = work.file("DATATRANSFER.Zip");
        fs::copy_file(remote("RemessaVendedor/DATATRANSFER.Zip"), remittance);
    }
    void TearDown() override {
        if (!base.empty()) fs::remove_all(base);
    }
    // The installation at `dir` through the server, owned by the server's user.
    void install(const std::string& dir) {
        testsupport::pointAtLocalServer(dir);
        ASSERT_EQ(testsupport::runProcess({"/bin/chown", "-R", "firebird:firebird", dir}).status, 0);
    }
    testsupport::ProcessResult corvana(const std::string& dir, const std::vector<std::string>& args,
                                       const std::vector<std::string>& env = {}) {
        std::vector<std::string> argv = {
            "/usr/sbin/runuser",         "-u",        "firebird", "--", CORVANA_EXE, "--ini",
            dir + "/CorvanaCentral.INI", "--usuario", "admin"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> environment = {"CORVANA_SENHA=corvana"};
        environment.insert(environment.end(), env.begin(), env.end());
        return testsupport::runProcess(argv, environment);
    }
    std::vector<std::string> central(const std::string& dir, const std::string& sql) {
        db::Connection c = db::Connection::attach(testsupport::localParams(
            "localhost:" + dir + "/ERP/DADOS/" + fs::path(demo.centralDatabase()).filename().string()));
        db::Transaction tx(c);
        return rows(tx, sql);
    }
    std::string base, snapshot, remittance;
};

TEST_F(InterruptedClosing, KilledAfterAnyStatementTheNextRunClosesTheTripOnceAndLosesNoNumber) {
    bool completed = false;
    int rounds = 0;
    for (int stop = 1; !completed && stop <= 80; ++stop) {
        SCOPED_TRACE("stopped after statement " + std::to_string(stop));
        const std::string dir = base + "/round-" + std::to_string(stop);
        fs::copy(snapshot, dir, fs::copy_options::recursive);
        ASSERT_NO_FATAL_FAILURE(install(dir));
        fs::copy_file(remittance, remote("RemessaVendedor/DATATRANSFER.Zip"),
                      fs::copy_options::overwrite_existing);

        const auto killed = corvana(dir, {"daily-update", "--kit", "7", "--tipo", "1"},
                                    {"CORVANA_TEST_PARADA=fechamento:" + std::to_string(stop)});
        if (killed.status == 0) {
            // Fewer statements than `stop`: the closing ran to its end.
            EXPECT_THAT(killed.output, HasSubstr("Este Kit foi finalizado pelo vendedor"));
            completed = true;
        } else {
            // SIGKILL: runuser reports it as 128 + 9.
            ASSERT_EQ(killed.status, 137) << killed.output;
            ++rounds;
            // The server drops the killed program's attachments, its claim on the kit among them, once it
            // notices the connection gone.
            testsupport::ProcessResult again;
            for (int attempt = 0; attempt < 20; ++attempt) {
                again = corvana(dir, {"daily-update", "--kit", "7", "--tipo", "1"});
                if (again.output.find("Já existe uma Atualização Diária em andamento") == std::string::npos)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            const bool fechada = again.output.find("o kit 7 não tem viagem aberta") != std::string::npos;
            if (!fechada) {
                EXPECT_EQ(again.status, 0) << again.output;
            }
        }
        EXPECT_EQ(
            central(dir,
                    "select id_situacao, vl_km_final, iif(dh_atualiza_final is null, 'aberta', 'fechada') "
                    "from mov_atualiza_kit where id_atualiza_kit = " +
                        std::to_string(trip)),
            std::vector<std::string>{"2|51234|fechada"});
        const std::string notas =
            central(dir, "select tx_fechamento from mov_atualiza_kit where id_atualiza_kit = " +
                             std::to_string(trip))[0];
        EXPECT_EQ(occurrences(notas, "Iniciando verificação da numeração de documentos deste kit"), 1)
            << notas;
        EXPECT_EQ(occurrences(notas, "A numeração de documentos deste kit está válida"), 1) << notas;
        EXPECT_EQ(
            central(dir,
                    "select count(*) from mov_numera_kit where no_kit = 7 and dh_atualiza_final is null"),
            std::vector<std::string>{"0"});
        const auto check = corvana(dir, {"check-numbering"});
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_FALSE(fs::exists(remote("RemessaVendedor/DATATRANSFER.Zip")));
        fs::remove_all(dir);
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(rounds, 10);
}

} // namespace
