/*
 * Exercises the receive step against local FTP servers. Each test builds a settings file and an
 * ERP folder in a TempDir, runs the receive executable as a separate process, and then compares
 * the local exchange folders, the server's folders, the bancos.txt signal and the log. Packages
 * are .Zip files in the kit's AtualizacaoVendedor folder on the server. Each fetched package is
 * removed from the server and named in bancos.txt, while the final remittance in RemessaVendedor
 * is copied and left in place. A failed run writes no bancos.txt, and two tests disturb a download
 * from a second thread; the last test calls receivePackages directly with an FtpClient.
 */
#include "transport/receive.h"

#include "support/ftp_server.h"
#include "support/ftps_server.h"
#include "support/process.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

using namespace transport;
using testsupport::FtpServer;
using testsupport::readFile;
using testsupport::runProcess;
using testsupport::TempDir;
using testsupport::writeFile;
namespace fs = std::filesystem;

namespace {

std::string randomBytes(std::size_t n, unsigned seed) {
    // The receive step only copies packages, so any bytes will do; each seed gives a distinct
    // content that repeats from run to run.
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng() & 0xff);
    return s;
}

std::set<std::string> filesIn(const std::string& folder) {
    // A missing folder gives an empty set, and subfolders are skipped so that only files count.
    std::set<std::string> out;
    if (!fs::exists(folder)) return out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) out.insert(e.path().filename().string());
    return out;
}

// An installation as the central sees it: its settings file, the ERP's database settings file (a local
// database, so the transfer area is the ERP folder) and the folder of bancos.txt.
struct Installation {
    // dir is declared first because the members below are initialised from it, in declaration
    // order.
    TempDir dir;
    std::string ini = dir.file("CorvanaCentral.INI");
    std::string erp = dir.file("ERP/");
    std::string signal = dir.file("sinal");

    template <typename Server>
    explicit Installation(const Server& server, const std::string& moreSettings = "") {
        writeFile(erp + "DADOS/VELMORA.INI",
                  "[Database]\r\nservidor=\r\npath=" + erp + "DADOS/\r\nname=ERP.FDB\r\n");
        // The central's settings carry the given server's host, user and password, use the
        // pastaftp folder vendedores that RemoteKit builds, and point pastaerro at the signal
        // folder. Any extra settings are appended last.
        writeFile(ini, "[IniServidor]\r\nnomearquivo=" + erp +
                           "DADOS/VELMORA.INI\r\n[Database]\r\nservidor=\r\npath=" + erp +
                           "DADOS/\r\npastaftp=vendedores\r\nhostftp=" + server.host() +
                           "\r\nusuarioftp=" + server.user() + "\r\nsenhaftp=" + server.password() +
                           "\r\npastaerro=" + signal + "\r\n" + moreSettings);
        fs::create_directories(signal);
        // Only Transfer is created here; the Kit2 folders under it, which local() points into, are
        // not.
        fs::create_directories(erp + "Transfer");
    }
    std::string local(const std::string& rel) const { return erp + "Transfer/Kit2/" + rel; }
    std::string bancos() const { return signal + "/bancos.txt"; }

    template <typename Server>
    testsupport::ProcessResult run(const Server& server, const std::string& password) const {
        return runProcess(
            {ATUALIZACAO_DIARIA_EXE, server.host(), server.user(), password, "Kit2", "AtualizacaoVendedor"},
            {"CORVANA_INI=" + ini});
    }
};

template <typename Server> struct RemoteKit {
    // The server is held by reference, so a RemoteKit must not outlive it.
    const Server& server;
    std::string path(const std::string& rel) const { return server.path("vendedores/Kit2/" + rel); }
    explicit RemoteKit(const Server& s) : server(s) {
        // Creates the kit's four exchange folders on the server, so a test only has to drop files
        // into them.
        for (const char* f :
             {"RemessaCentral", "AtualizacaoCentral", "RemessaVendedor", "AtualizacaoVendedor"})
            fs::create_directories(path(f));
    }
};

} // namespace

TEST(ReceiveProgram, FetchesThePackagesRemovesThemAndSignals) {
    FtpServer server;
    RemoteKit remote(server);
    Installation inst(server);
    const std::string p1 = randomBytes(200000, 1), p2 = randomBytes(1500, 2), final = randomBytes(3000, 3);
    writeFile(remote.path("AtualizacaoVendedor/P1.Zip"), p1);
    writeFile(remote.path("AtualizacaoVendedor/P2.Zip"), p2);
    // An empty package and a file without .Zip are both left on the server, and neither is named
    // in bancos.txt.
    writeFile(remote.path("AtualizacaoVendedor/Vazio.Zip"), "");
    writeFile(remote.path("AtualizacaoVendedor/leia.txt"), "not a package");
    writeFile(remote.path("RemessaVendedor/DATATRANSFER.Zip"), final);

    const auto r = inst.run(server, server.password());
    ASSERT_EQ(r.status, 0) << r.output;

    // bancos.txt lists the fetched packages one per line with CRLF endings, here P1 and then P2.
    EXPECT_EQ(readFile(inst.bancos()), "P1.Zip\r\nP2.Zip\r\n");
    EXPECT_EQ(readFile(inst.local("AtualizacaoVendedor/P1.Zip")), p1);
    EXPECT_EQ(readFile(inst.local("AtualizacaoVendedor/P2.Zip")), p2);
    EXPECT_EQ(filesIn(inst.local("AtualizacaoVendedor")), (std::set<std::string>{"P1.Zip", "P2.Zip"}));
    EXPECT_EQ(filesIn(remote.path("AtualizacaoVendedor")), (std::set<std::string>{"Vazio.Zip", "leia.txt"}));
    // The final remittance comes too, and stays on the server until the central has imported it.
    EXPECT_EQ(readFile(inst.local("RemessaVendedor/DATATRANSFER.Zip")), final);
    EXPECT_EQ(readFile(remote.path("RemessaVendedor/DATATRANSFER.Zip")), final);
    const std::string log = readFile(inst.signal + "/AtualizacaoDiaria.log");
    EXPECT_NE(log.find("recebido P1.Zip"), std::string::npos) << log;
    // The password must not appear anywhere in the log.
    EXPECT_EQ(log.find(server.password()), std::string::npos) << log;
}

TEST(ReceiveProgram, NothingToFetchStillSignals) {
    FtpServer server;
    RemoteKit remote(server);
    Installation inst(server);
    writeFile(remote.path("RemessaVendedor/DATATRANSFER.Zip"), ""); // an empty one is not a remittance
    const auto r = inst.run(server, "-");                           // the password from the settings file
    ASSERT_EQ(r.status, 0) << r.output;
    // bancos.txt is still written, though empty: a run with nothing to fetch is still a successful
    // one.
    EXPECT_EQ(readFile(inst.bancos()), "");
    EXPECT_TRUE(filesIn(inst.local("AtualizacaoVendedor")).empty());
    EXPECT_TRUE(filesIn(inst.local("RemessaVendedor")).empty());
}

TEST(ReceiveProgram, FailuresGiveNoSignal) {
    FtpServer server;
    RemoteKit remote(server);
    Installation inst(server);
    struct {
        const char* what;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"wrong password", {server.host(), server.user(), "errada", "Kit2", "AtualizacaoVendedor"}, 1},
        {"unknown kit", {server.host(), server.user(), "-", "Kit9", "AtualizacaoVendedor"}, 1},
        {"kit that is not a number",
         {server.host(), server.user(), "-", "Kit../../x", "AtualizacaoVendedor"},
         1},
        {"folder that is a path", {server.host(), server.user(), "-", "Kit2", "../../etc"}, 1},
        {"missing arguments", {server.host(), server.user(), "-", "Kit2"}, 2},
    };
    // All cases share one installation, so checking bancos.txt after each one shows that no
    // failing run created it. Bad credentials, an unknown or non-numeric kit and a folder name
    // holding a path give 1; a missing argument gives the usage code 2.
    for (const auto& c : cases) {
        std::vector<std::string> argv = {ATUALIZACAO_DIARIA_EXE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = runProcess(argv, {"CORVANA_INI=" + inst.ini});
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.output;
        EXPECT_FALSE(fs::exists(inst.bancos())) << c.what;
    }
    // With the server stopped, the connection itself fails; that also gives code 1 and leaves an
    // erro: line in the log.
    server.stop();
    EXPECT_EQ(inst.run(server, "-").status, 1);
    EXPECT_FALSE(fs::exists(inst.bancos()));
    EXPECT_NE(readFile(inst.signal + "/AtualizacaoDiaria.log").find("erro:"), std::string::npos);
}

// The server goes down in the middle of a download: the package stays on the server and nothing partial
// is left in the local folder.
TEST(ReceiveProgram, FailedDownloadLeavesTheRemoteFileAndNoPartialPackage) {
    FtpServer server(FtpServer::Options{"vendas", "s3nh@", 256 * 1024});
    RemoteKit remote(server);
    Installation inst(server);
    const std::string big = randomBytes(8 * 1024 * 1024, 4);
    writeFile(remote.path("AtualizacaoVendedor/A.Zip"), "fetched before the failure");
    writeFile(remote.path("AtualizacaoVendedor/P1.Zip"), big);
    std::atomic<bool> done{false};
    // Stops the server once the local P1.Zip.part file holds data, which is in the middle of P1's
    // download. The deadline and the done flag stop the thread from waiting forever if that moment
    // never comes.
    std::thread killer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const std::string part = inst.local("AtualizacaoVendedor/P1.Zip.part");
        std::error_code ec;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            // Both calls use the error_code overloads, since the file can appear or vanish between
            // them.
            if (fs::exists(part, ec) && fs::file_size(part, ec) > 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        server.stop();
    });
    const auto r =
        runProcess({ATUALIZACAO_DIARIA_EXE, server.host(), "vendas", "s3nh@", "Kit2", "AtualizacaoVendedor"},
                   {"CORVANA_INI=" + inst.ini});
    // Set before join, so the thread stops polling if the process ended first.
    done = true;
    killer.join();
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_FALSE(fs::exists(inst.bancos()));
    // A.Zip, fetched before the failure, stays locally; neither P1.Zip nor its .part file remains.
    EXPECT_EQ(filesIn(inst.local("AtualizacaoVendedor")), std::set<std::string>{"A.Zip"});
    // P1.Zip is not removed from the server because its download never finished.
    EXPECT_EQ(readFile(remote.path("AtualizacaoVendedor/P1.Zip")), big);
    // The log keeps what was done before the error: A.Zip is no longer on the server.
    EXPECT_FALSE(fs::exists(remote.path("AtualizacaoVendedor/A.Zip")));
    const std::string log = readFile(inst.signal + "/AtualizacaoDiaria.log");
    EXPECT_NE(log.find("recebido A.Zip\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("erro:"), std::string::npos) << log;
}

// A package whose local copy is still waiting for its import is left on the server: nothing local is
// overwritten and nothing is lost.
// A package that changes on the server while it is fetched stays there for the next run and the others
// still come; names that are not packages are skipped, each with a log line saying why.
TEST(ReceiveProgram, ChangingPackageIsSkippedAndEverySkippedNameIsLogged) {
    FtpServer server(FtpServer::Options{"vendas", "s3nh@", 512 * 1024});
    RemoteKit remote(server);
    Installation inst(server);
    const std::string big = randomBytes(4 * 1024 * 1024, 5), p2 = randomBytes(1000, 6);
    writeFile(remote.path("AtualizacaoVendedor/P1.Zip"), big);
    writeFile(remote.path("AtualizacaoVendedor/P2.Zip"), p2);
    // Names with a tab, a backslash or a trailing space, and a name without .Zip, must each be
    // skipped with a logged reason.
    for (const char* odd : {"com\ttab.Zip", "com\\barra.Zip", "espaco.Zip ", "leia.txt"})
        writeFile(remote.path("AtualizacaoVendedor/") + odd, "odd");
    std::atomic<bool> done{false};
    // Once P1's download has started, truncates the server's copy of P1.Zip to 1 MiB, so its size
    // changes during the transfer.
    std::thread writer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const std::string part = inst.local("AtualizacaoVendedor/P1.Zip.part");
        std::error_code ec;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            if (fs::exists(part, ec) && fs::file_size(part, ec) > 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        fs::resize_file(remote.path("AtualizacaoVendedor/P1.Zip"), 1024 * 1024, ec); // the kit rewrites it
    });
    const auto r = inst.run(server, "-");
    done = true;
    writer.join();
    ASSERT_EQ(r.status, 0) << r.output;
    // P1.Zip is left on the server and kept out of bancos.txt, yet the run still ends with code 0.
    EXPECT_EQ(readFile(inst.bancos()), "P2.Zip\r\n");
    EXPECT_EQ(filesIn(inst.local("AtualizacaoVendedor")), std::set<std::string>{"P2.Zip"});
    EXPECT_TRUE(fs::exists(remote.path("AtualizacaoVendedor/P1.Zip")));
    const std::string log = readFile(inst.signal + "/AtualizacaoDiaria.log");
    // In the log, skipped names are quoted, with a tab written as backslash-t and a backslash
    // doubled; each line ends with CRLF.
    for (const char* line : {"deixado no servidor P1.Zip: ", "recebido P2.Zip\r\n",
                             "ignorado \"com\\ttab.Zip\": nome com tabulação\r\n",
                             "ignorado \"com\\\\barra.Zip\": nome com barra\r\n",
                             "ignorado \"espaco.Zip \": nome termina com espaço\r\n",
                             "ignorado \"leia.txt\": não é um pacote (.Zip)\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// Over TLS the receive program fetches the same packages it fetches in plain FTP.
TEST(ReceiveProgram, FetchesOverTlsWhatItFetchesPlain) {
    if (!testsupport::FtpsServer::available()) GTEST_SKIP() << "pure-ftpd, openssl and root are needed";
    const std::string p1 = randomBytes(300000, 7), p2 = randomBytes(2000, 8), final = randomBytes(5000, 9);
    // Places the same files on either server, including .P3.Zip.part, a file still being uploaded,
    // which neither run may fetch.
    const auto place = [&](const auto& remote) {
        writeFile(remote.path("AtualizacaoVendedor/P1.Zip"), p1);
        writeFile(remote.path("AtualizacaoVendedor/P2.Zip"), p2);
        writeFile(remote.path("AtualizacaoVendedor/.P3.Zip.part"), "being sent");
        writeFile(remote.path("RemessaVendedor/DATATRANSFER.Zip"), final);
    };
    // Gathers what a run produced, from bancos.txt to the number of files left in the server's
    // AtualizacaoVendedor folder, so the two runs can be compared in one step.
    const auto outcome = [&](const Installation& inst, const auto& remote) {
        return std::vector<std::string>{readFile(inst.bancos()),
                                        readFile(inst.local("AtualizacaoVendedor/P1.Zip")),
                                        readFile(inst.local("AtualizacaoVendedor/P2.Zip")),
                                        readFile(inst.local("RemessaVendedor/DATATRANSFER.Zip")),
                                        std::to_string(filesIn(remote.path("AtualizacaoVendedor")).size())};
    };
    FtpServer plain;
    RemoteKit plainKit(plain);
    place(plainKit);
    // The plain run is configured with ftptls=nao; the TLS run below uses ftptls=exigir together
    // with the server's CA file.
    Installation plainInst(plain, "ftptls=nao\r\n");
    ASSERT_EQ(plainInst.run(plain, "-").status, 0);

    testsupport::FtpsServer tls;
    RemoteKit tlsKit(tls);
    place(tlsKit);
    tls.handOver();
    Installation tlsInst(tls, "ftptls=exigir\r\nftpca=" + tls.caFile() + "\r\n");
    const auto r = tlsInst.run(tls, "-");
    ASSERT_EQ(r.status, 0) << r.output << readFile(tlsInst.signal + "/AtualizacaoDiaria.log");
    EXPECT_EQ(outcome(tlsInst, tlsKit), outcome(plainInst, plainKit));
    EXPECT_EQ(readFile(tlsInst.bancos()), "P1.Zip\r\nP2.Zip\r\n");
    // The client's first command on the wire is AUTH TLS, so the session was upgraded before
    // anything else was sent.
    EXPECT_EQ(tls.clientBytes().substr(0, 10), "AUTH TLS\r\n");
}

TEST(Receive, WaitingLocalPackageIsNotOverwritten) {
    FtpServer server;
    RemoteKit remote(server);
    TempDir area;
    // Kit folders rooted at the TempDir, with / as the separator.
    const KitFolders folders(area.path() + "/", '/');
    writeFile(remote.path("AtualizacaoVendedor/P1.Zip"), "new P1");
    writeFile(remote.path("AtualizacaoVendedor/P2.Zip"), "P2");
    const std::string localP1 = folders.exchangeFolder("2", kAtualizacaoVendedor) + "/P1.Zip";
    writeFile(localP1, "waiting P1");
    FtpClient ftp;
    // receivePackages reports which packages were fetched, which were left on the server, and
    // whether a final remittance was found.
    const ReceiveResult r =
        receivePackages(ftp, {server.host(), server.user(), server.password(), "vendedores"}, folders, "2",
                        kAtualizacaoVendedor);
    EXPECT_EQ(r.fetched, std::vector<std::string>{"P2.Zip"});
    // P1 already has a local copy waiting, so it stays on the server and the local copy keeps its
    // content; P2 is fetched and removed from the server.
    EXPECT_EQ(r.left, std::vector<std::string>{"P1.Zip"});
    // No file was placed in RemessaVendedor, so there is no final remittance.
    EXPECT_FALSE(r.finalRemittance);
    EXPECT_EQ(readFile(localP1), "waiting P1");
    EXPECT_EQ(readFile(remote.path("AtualizacaoVendedor/P1.Zip")), "new P1");
    EXPECT_FALSE(fs::exists(remote.path("AtualizacaoVendedor/P2.Zip")));
    // The client is disconnected by the time receivePackages returns.
    EXPECT_FALSE(ftp.connected());
}
