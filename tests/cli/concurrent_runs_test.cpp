// Several workstations at once, and runs that are interrupted: real `corvana prepare-kit` processes
// against the local Firebird server (each run as the server's user on an installation that user owns)
// and the real FTP server. Processes of one round wait for a barrier file (CORVANA_TEST_BARRIER) so that
// their runs begin at the same moment; the rounds repeat.

#include "app/ini_file.h"
#include "kitprep/initial_update.h"
#include "platform/signals.h"
#include "support/demo_env.h"
#include "support/ftp_server.h"
#include "support/process.h"
#include "transport/package.h"

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <future>
#include <map>
#include <set>

#ifdef CORVANA_HAVE_ERP
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testsupport::ProcessResult;

namespace {

constexpr int kNfBlocks = 1000;     // keys of the extra invoice blocks: 1000, 1001, …
constexpr int kPedidoBlocks = 2000; // and of the extra order blocks

std::string inDays(int n) {
    return db::Date::fromDays(db::Date::today().toDays() + n).toDmy();
}

class ConcurrentRuns : public ::testing::Test {
protected:
    explicit ConcurrentRuns(const testsupport::FtpServer::Options& ftpOptions = {}) : ftp(ftpOptions) {}

    void SetUp() override {
        if (!testsupport::serverAvailable()) GTEST_SKIP() << "no local Firebird server";
        // Free blocks of 500 numbers each, two per run, right after the demo's own.
        demo.exec("set term ^;"
                  "execute block as declare i integer = 0; begin"
                  " while (i < 150) do begin"
                  "  insert into mov_numera_kit (id_numera_kit, id_empresa, id_modelo_doc, ds_serie_nf,"
                  "   no_primeiro_num, no_ultimo_num, qt_numeros, id_nat_operacao)"
                  "   values (1000 + :i, 1, 83, '1', 2001 + :i * 500, 2500 + :i * 500, 500, 1);"
                  "  insert into mov_numera_kit (id_numera_kit, id_empresa, id_modelo_doc, ds_serie_nf,"
                  "   no_primeiro_num, no_ultimo_num, qt_numeros, id_nat_operacao)"
                  "   values (2000 + :i, 1, 87, 'PV', 2001 + :i * 500, 2500 + :i * 500, 500, 3);"
                  "  i = i + 1;"
                  " end "
                  "end^"
                  "set term ;^");
        root = testsupport::serverFolder() + "/runs-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::copy(demo.root(), root, fs::copy_options::recursive);
        testsupport::pointAtLocalServer(root);
        {
            app::IniFile ini(root + "/CorvanaCentral.INI");
            ini.write("Database", "hostftp", ftp.host());
            ini.write("Database", "usuarioftp", ftp.user());
            ini.write("Database", "senhaftp", ftp.password());
            ini.write("Database", "pastaftp", "Vendedores");
            ini.save();
        }
        fs::create_directories(root + "/log");
        fs::create_directories(ftp.path("Vendedores"));
        ASSERT_EQ(testsupport::runProcess({"/bin/chown", "-R", "firebird:firebird", root}).status, 0);
    }
    void TearDown() override {
        if (!root.empty()) fs::remove_all(root);
    }

    // `corvana` as the server's user on the installation.
    std::vector<std::string> corvana(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {
            "/usr/sbin/runuser",          "-u",        "firebird", "--", CORVANA_EXE, "--ini",
            root + "/CorvanaCentral.INI", "--usuario", "admin"};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
    // The initial update of a kit lending the n-th and m-th extra invoice blocks and order blocks.
    std::vector<std::string> prepareKit(int kit, int b1, int b2) const {
        const std::string nfs = std::to_string(kNfBlocks + b1) + "," + std::to_string(kNfBlocks + b2);
        const std::string pedidos =
            std::to_string(kPedidoBlocks + b1) + "," + std::to_string(kPedidoBlocks + b2);
        return corvana({"prepare-kit", "--empresa", "1",
                        "--vendedor",  "10",        "--regiao",
                        "1",           "--kit",     std::to_string(kit),
                        "--placa",     "ABC1D23",   "--uf",
                        "SP",          "--vencto",  inDays(10),
                        "--faixas-nf", nfs,         "--faixas-pedido",
                        pedidos,       "--log",     root + "/log"});
    }
    std::vector<std::string> env(const std::string& barrier = "") const {
        std::vector<std::string> e = {"CORVANA_SENHA=corvana"};
        if (!barrier.empty()) e.push_back("CORVANA_TEST_BARRIER=" + barrier);
        return e;
    }
    // Runs the programs together: each announces itself and waits for the barrier file, which appears once
    // all have announced themselves.
    std::vector<ProcessResult> together(const std::vector<std::vector<std::string>>& runs) {
        const std::string barrier = root + "/barrier-" + std::to_string(++barriers);
        std::vector<std::future<ProcessResult>> started;
        for (const auto& argv : runs)
            started.push_back(std::async(std::launch::async, [this, argv, barrier] {
                return testsupport::runProcess(argv, env(barrier));
            }));
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limit) {
            std::size_t ready = 0;
            for (const auto& f : fs::directory_iterator(root))
                if (f.path().filename().string().rfind(fs::path(barrier).filename().string() + ".", 0) == 0)
                    ++ready;
            if (ready >= runs.size()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        testsupport::writeFile(barrier, "");
        std::vector<ProcessResult> results;
        for (auto& f : started)
            results.push_back(f.get());
        return results;
    }

    db::ConnectParams centralParams() const {
        db::ConnectParams p;
        p.database = "localhost:" + root + "/ERP/DADOS/CORVANA.FDB";
        p.password = "plumbtide";
        return p;
    }
    std::vector<std::string> central(const std::string& sql) const {
        db::Connection c = db::Connection::attach(centralParams());
        db::Transaction tx(c);
        db::Statement q(tx, sql);
        q.open();
        std::vector<std::string> r;
        while (q.fetch())
            r.push_back(q.field(0).asText());
        return r;
    }
    std::string package(int kit) const {
        return ftp.path("Vendedores/Kit" + std::to_string(kit) + "/RemessaCentral/DATATRANSFER.Zip");
    }
    std::string unpublished(int kit) const {
        return ftp.path("Vendedores/Kit" + std::to_string(kit) + "/RemessaCentral/.DATATRANSFER.Zip.part");
    }
    // The trip key and the number of customers in the kit's package on the server.
    std::pair<std::string, std::string> packageContents(int kit) const {
        testsupport::TempDir unpacked;
        transport::Descomprimir(package(kit), unpacked.path());
        db::Connection kitDb =
            db::Connection::attach(testsupport::localParams(unpacked.file("DATATRANSFER.FDB")));
        db::Transaction tx(kitDb);
        const auto field = [&](const std::string& sql) {
            db::Statement q(tx, sql);
            q.open();
            return q.fetch() ? q.field(0).asText() : std::string("<nenhum>");
        };
        return {field("select id_atualiza_kit from tab_parametro"),
                field("select count(*) from cad_pessoa where ct_cliente = 'S'")};
    }
    std::string regionCustomers() const {
        return central(
                   "select count(*) from cad_pessoa where ct_cliente = 'S' and st_ativo_inativo = 'S' and "
                   "(id_regiao_venda = 1 or id_regiao_venda2 = 1)")
            .at(0);
    }
    std::vector<std::string> openTrips(int kit) const {
        return central(
            "select id_atualiza_kit from mov_atualiza_kit where dh_atualiza_final is null and no_kit = " +
            std::to_string(kit));
    }
    // The end of a program sent a signal: one that runs on for 10 seconds is killed (and the test fails on
    // its exit status).
    static ProcessResult endOf(testsupport::StartedProcess& p, pid_t program) {
        p.waitUntil([] { return false; }, 10000);
        if (p.running()) ::kill(program, SIGKILL);
        return p.finish();
    }
    static bool succeeded(const ProcessResult& r) {
        return r.status == 0 && r.output.find("\nviagem=") != std::string::npos;
    }

    testsupport::DemoEnv demo;
    testsupport::FtpServer ftp;
    std::string root;
    int barriers = 0;
};

// Two workstations prepare two kits ticking the same four blocks: one trip holds them, the other run is
// refused before it builds anything; and two workstations prepare the same kit with different blocks:
// one open trip, whose package holds the region's customers. Both pairs run together in every round.
TEST_F(ConcurrentRuns, PairsStartedTogether) {
    const std::string customers = regionCustomers();
    const int rounds = 20;
    int kitInUseRefusals = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int kitA = 100 + 2 * round, kitB = kitA + 1; // the same blocks
        const int sameKit = 300 + round;                   // different blocks
        const int s = 6 * round, p = s + 2, q = s + 4;
        const auto r = together({prepareKit(kitA, s, s + 1), prepareKit(kitB, s, s + 1),
                                 prepareKit(sameKit, p, p + 1), prepareKit(sameKit, q, q + 1)});

        // The same blocks: exactly one of the two kits got them.
        ASSERT_NE(succeeded(r[0]), succeeded(r[1])) << r[0].output << "\n---\n" << r[1].output;
        const int winner = succeeded(r[0]) ? kitA : kitB, loser = winner == kitA ? kitB : kitA;
        const ProcessResult& refused = succeeded(r[0]) ? r[1] : r[0];
        EXPECT_EQ(refused.status, 1);
        EXPECT_THAT(refused.output, HasSubstr(kitprep::kMsgFaixaJaEmprestada));
        const std::string blocks = std::to_string(kNfBlocks + s) + ", " + std::to_string(kNfBlocks + s + 1) +
                                   ", " + std::to_string(kPedidoBlocks + s) + ", " +
                                   std::to_string(kPedidoBlocks + s + 1);
        const auto holders = central(
            "select distinct id_atualiza_kit || '|' || no_kit from mov_numera_kit where id_numera_kit in (" +
            blocks + ")");
        ASSERT_EQ(holders.size(), 1u);
        const auto trip = openTrips(winner);
        ASSERT_EQ(trip.size(), 1u);
        EXPECT_EQ(holders[0], trip[0] + "|" + std::to_string(winner));
        EXPECT_EQ(packageContents(winner), std::make_pair(trip[0], customers));
        EXPECT_FALSE(fs::exists(package(loser)));
        EXPECT_FALSE(fs::exists(unpublished(loser)));
        EXPECT_TRUE(openTrips(loser).empty());

        // The same kit: one open trip, and its package is whole.
        ASSERT_NE(succeeded(r[2]), succeeded(r[3])) << r[2].output << "\n---\n" << r[3].output;
        const ProcessResult& second = succeeded(r[2]) ? r[3] : r[2];
        EXPECT_EQ(second.status, 1);
        if (second.output.find(kitprep::mensagemKitEmPreparo(std::to_string(sameKit))) != std::string::npos)
            ++kitInUseRefusals;
        else // it started once the other had recorded its trip
            EXPECT_THAT(second.output, HasSubstr("Este kit está sendo usado pelo vendedor: "))
                << second.output;
        const auto sameTrip = openTrips(sameKit);
        ASSERT_EQ(sameTrip.size(), 1u);
        EXPECT_EQ(packageContents(sameKit), std::make_pair(sameTrip[0], customers));
        EXPECT_EQ(central("select count(*) from mov_numera_kit where id_atualiza_kit is not null and "
                          "id_numera_kit in (" +
                          std::to_string(kNfBlocks + p) + ", " + std::to_string(kNfBlocks + p + 1) + ", " +
                          std::to_string(kNfBlocks + q) + ", " + std::to_string(kNfBlocks + q + 1) + ")"),
                  std::vector<std::string>{"2"});
    }
    EXPECT_GT(kitInUseRefusals, 0); // the runs for one kit did overlap
    const ProcessResult check = testsupport::runProcess(corvana({"check-numbering"}), env());
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_THAT(check.output, HasSubstr("Não encontrado nenhuma inconsistência"));
}

// Ten workstations prepare ten kits with disjoint blocks at once: ten trips with ten keys, and each
// package carries the key of its own trip.
TEST_F(ConcurrentRuns, TenKitsAtOnceTakeTenTripKeys) {
    std::vector<std::vector<std::string>> runs;
    for (int k = 0; k < 10; ++k)
        runs.push_back(prepareKit(500 + k, 2 * k, 2 * k + 1));
    const auto r = together(runs);
    std::set<std::string> keys;
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE("kit " + std::to_string(500 + k));
        ASSERT_TRUE(succeeded(r[static_cast<std::size_t>(k)])) << r[static_cast<std::size_t>(k)].output;
        const auto trip = openTrips(500 + k);
        ASSERT_EQ(trip.size(), 1u);
        keys.insert(trip[0]);
        EXPECT_EQ(packageContents(500 + k).first, trip[0]);
        EXPECT_THAT(r[static_cast<std::size_t>(k)].output, HasSubstr("\nviagem=" + trip[0] + "\n"));
    }
    EXPECT_EQ(keys.size(), 10u);
}

// The same installation with an FTP server that takes about 100 KB a second, so that an upload lasts.
class InterruptedRuns : public ConcurrentRuns {
protected:
    static testsupport::FtpServer::Options slowServer() {
        testsupport::FtpServer::Options o;
        o.bytesPerSecond = 100000;
        return o;
    }
    InterruptedRuns() : ConcurrentRuns(slowServer()) {}

    std::string local(int kit, const char* name) const {
        return root + "/ERP/Transfer/Kit" + std::to_string(kit) + "/RemessaCentral/" + name;
    }
    // What a refused run leaves in the central database: no trip of the kit, the blocks free, the mail as
    // it was.
    void expectNothingRecorded(int kit, int b1, int b2, const std::vector<std::string>& unstamped) const {
        EXPECT_EQ(central("select count(*) from mov_atualiza_kit where no_kit = " + std::to_string(kit)),
                  std::vector<std::string>{"0"});
        EXPECT_EQ(central("select count(*) from mov_numera_kit where id_numera_kit in (" +
                          std::to_string(kNfBlocks + b1) + ", " + std::to_string(kNfBlocks + b2) + ", " +
                          std::to_string(kPedidoBlocks + b1) + ", " + std::to_string(kPedidoBlocks + b2) +
                          ") and no_kit is null and dh_atualiza_inicial is null and id_atualiza_kit is null"),
                  std::vector<std::string>{"4"});
        EXPECT_EQ(unstampedMail(), unstamped);
        EXPECT_FALSE(fs::exists(package(kit)));
    }
    std::vector<std::string> unstampedMail() const {
        return central("select id_comunicacao from sis_comunicacao where dh_transmissao is null order by 1");
    }
};

// A run killed by SIGTERM or SIGINT before the build, during the copy or during the upload ends at once
// with its one-line message and leaves what a refused run leaves; the kit, the same blocks and the same
// mail then serve the next run, which succeeds.
TEST_F(InterruptedRuns, AKilledRunLeavesWhatARefusedRunLeaves) {
    const int kit = 700;
    const std::vector<std::string> unstamped = unstampedMail();
    struct Moment {
        const char* name;
        std::function<bool(const testsupport::StartedProcess&)> reached;
    };
    const Moment moments[] = {
        {"before the build (the kit's transfer database just copied from the template)",
         [&](const testsupport::StartedProcess&) { return fs::exists(local(kit, "DATATRANSFER.FDB")); }},
        {"during the copy",
         [](const testsupport::StartedProcess& p) {
             return p.output().find("Clientes OK") != std::string::npos;
         }},
        {"during the upload", [&](const testsupport::StartedProcess&) {
             std::error_code ec;
             return fs::file_size(unpublished(kit), ec) > 0 && !ec;
         }}};
    for (const Moment& m : moments)
        for (int sig : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(std::string(m.name) + (sig == SIGTERM ? ", SIGTERM" : ", SIGINT"));
            // What the killed run before left (the next run replaces both), so that each moment is this
            // run's own.
            fs::remove(local(kit, "DATATRANSFER.FDB"));
            fs::remove(unpublished(kit));
            testsupport::StartedProcess p(prepareKit(kit, 0, 1), env());
            ASSERT_TRUE(p.waitUntil([&] { return p.child() > 0 && m.reached(p); }, 60000)) << p.output();
            const pid_t program = p.child();
            ::kill(program, sig);
            const ProcessResult r = endOf(p, program);
            EXPECT_EQ(r.status, 1) << r.output;
            EXPECT_THAT(r.output, HasSubstr(platform::terminationMessage("corvana", sig) + "\n"));
            expectNothingRecorded(kit, 0, 1, unstamped);
        }

    const ProcessResult next = testsupport::runProcess(prepareKit(kit, 0, 1), env());
    ASSERT_TRUE(succeeded(next)) << next.output;
    const auto trip = openTrips(kit);
    ASSERT_EQ(trip.size(), 1u);
    EXPECT_EQ(packageContents(kit).first, trip[0]);
    EXPECT_FALSE(fs::exists(unpublished(kit)));
}

// Killed once the package is whole on the server: whichever side of the commit the signal lands on, no
// kit can take a package whose trip is not recorded, and the kit is ready again (the next run succeeds,
// or "publish-kit" publishes the package of the recorded trip).
TEST_F(InterruptedRuns, KilledRightAfterTheUpload) {
    const int kit = 710;
    testsupport::StartedProcess p(prepareKit(kit, 2, 3), env());
    ASSERT_TRUE(p.waitUntil(
        [&] {
            std::error_code e1, e2;
            const auto sent = fs::file_size(unpublished(kit), e1);
            const auto built = fs::file_size(local(kit, "DATATRANSFER.Zip"), e2);
            return !e1 && !e2 && sent == built;
        },
        60000))
        << p.output();
    const pid_t program = p.child();
    ::kill(program, SIGTERM);
    const ProcessResult r = endOf(p, program);
    EXPECT_EQ(r.status, 1) << r.output;
    const auto trip = openTrips(kit);
    RecordProperty("trip recorded before the signal", trip.empty() ? "no" : "yes");
    if (fs::exists(package(kit))) {
        ASSERT_EQ(trip.size(), 1u) << "a package without its trip";
        EXPECT_EQ(packageContents(kit).first, trip[0]);
    }
    if (trip.empty()) {
        const ProcessResult next = testsupport::runProcess(prepareKit(kit, 2, 3), env());
        EXPECT_TRUE(succeeded(next)) << next.output;
    } else if (!fs::exists(package(kit))) {
        const ProcessResult repair =
            testsupport::runProcess(corvana({"publish-kit", "--kit", std::to_string(kit)}), env());
        EXPECT_EQ(repair.status, 0) << repair.output;
        EXPECT_THAT(repair.output, HasSubstr("Remessa inicial da viagem " + trip[0] + " publicada"));
    }
    const auto finalTrip = openTrips(kit);
    ASSERT_EQ(finalTrip.size(), 1u);
    EXPECT_EQ(packageContents(kit).first, finalTrip[0]);
}

} // namespace
#endif
