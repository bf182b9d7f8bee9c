#include "transport/ftp_exchange.h"

#include "transport/kit_folders.h"
#include "transport/package.h"

#include "support/ftp_server.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

using namespace transport;
using testsupport::FtpServer;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
namespace fs = std::filesystem;
using Commands = std::vector<std::string>;

namespace {

std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng() & 0xff);
    return s;
}

// The commands after the last occurrence of `marker`.
Commands after(const Commands& all, const std::string& marker) {
    auto it = std::find(all.rbegin(), all.rend(), marker);
    if (it == all.rend()) return {};
    return Commands(it.base(), all.end());
}

bool contains(const Commands& all, const std::string& c) {
    return std::find(all.begin(), all.end(), c) != all.end();
}

bool anyStartsWith(const Commands& all, const std::string& prefix) {
    return std::any_of(all.begin(), all.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
}

class Ftp : public ::testing::Test {
protected:
    FtpServer server;
    TempDir local;
    FtpClient ftp;

    void SetUp() override { fs::create_directories(server.path("vendedores")); }
    FtpSettings settings() const { return {server.host(), server.user(), server.password(), "vendedores"}; }
    std::string kit(const std::string& rel = "") const { return server.path("vendedores/Kit2" + rel); }
    void prepareKit() {
        for (const char* f :
             {"RemessaCentral", "AtualizacaoCentral", "RemessaVendedor", "AtualizacaoVendedor"})
            fs::create_directories(kit(std::string("/") + f));
    }
    std::string localPackage(std::size_t size, unsigned seed = 1) {
        writeFile(local.file("DATATRANSFER.Zip"), randomBytes(size, seed));
        return local.file("DATATRANSFER.Zip");
    }
};

} // namespace

TEST_F(Ftp, NeverPreparedKitGetsItsFoldersAndIsReady) {
    EXPECT_EQ(FValidaArquivoFtp(ftp, settings(), "02"), KitFtpState::Ready);
    for (const char* f : {"RemessaCentral", "AtualizacaoCentral", "RemessaVendedor", "AtualizacaoVendedor"})
        EXPECT_TRUE(fs::is_directory(kit(std::string("/") + f))) << f;
    EXPECT_FALSE(ftp.connected());
    // clang-format off
    const Commands expected = {
        "USER vendas", "PASS ******", "PWD", "TYPE I", "CWD vendedores",
        "CWD Kit2", "MKD Kit2", "CWD Kit2",
        "CWD RemessaCentral", "MKD RemessaCentral", "CWD RemessaCentral", "CWD ..",
        "CWD AtualizacaoCentral", "MKD AtualizacaoCentral", "CWD AtualizacaoCentral", "CWD ..",
        "CWD RemessaVendedor", "MKD RemessaVendedor", "CWD RemessaVendedor", "CWD ..",
        "CWD AtualizacaoVendedor", "MKD AtualizacaoVendedor", "CWD AtualizacaoVendedor", "CWD ..",
        "CWD RemessaCentral", "CWD ..", "CWD RemessaVendedor", "SIZE DATATRANSFER.Zip",
        "CWD ..", "CWD RemessaCentral", "SIZE DATATRANSFER.Zip", "QUIT"};
    // clang-format on
    EXPECT_EQ(server.commands(), expected);
}

TEST_F(Ftp, OnlyANonEmptyFinalRemittanceBlocksTheKit) {
    struct {
        const char* what;
        std::string remittance;
        KitFtpState state;
        bool oldPackageRemoved;
    } cases[] = {
        {"empty remittance", "", KitFtpState::Ready, true},
        {"remittance waiting", "final package", KitFtpState::FinalRemittancePending, false},
    };
    for (const auto& c : cases) {
        prepareKit();
        writeFile(kit("/RemessaVendedor/DATATRANSFER.Zip"), c.remittance);
        writeFile(kit("/RemessaCentral/DATATRANSFER.Zip"), "old initial package");
        server.clearCommands();
        EXPECT_EQ(FValidaArquivoFtp(ftp, settings(), "2"), c.state) << c.what;
        EXPECT_EQ(!fs::exists(kit("/RemessaCentral/DATATRANSFER.Zip")), c.oldPackageRemoved) << c.what;
        EXPECT_TRUE(fs::exists(kit("/RemessaVendedor/DATATRANSFER.Zip"))) << c.what;
        EXPECT_FALSE(contains(server.commands(), "MKD Kit2")) << c.what;
        EXPECT_EQ(server.commands().back(), "QUIT") << c.what;
        EXPECT_FALSE(ftp.connected());
    }
}

TEST_F(Ftp, InitialUploadIsVerifiedBySize) {
    const std::string package = localPackage(300000);
    const UploadCheck r = uploadInitialPackage(ftp, settings(), "2", package);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.localSize, 300000);
    EXPECT_EQ(r.remoteSize, 300000);
    EXPECT_EQ(readFile(kit("/RemessaCentral/DATATRANSFER.Zip")), readFile(package));
    EXPECT_FALSE(ftp.connected());
    EXPECT_TRUE(ftp.passive());
    const Commands cmds = server.commands();
    // The kit folders are ensured on the way, then the package goes passive into RemessaCentral.
    EXPECT_TRUE(contains(cmds, "MKD AtualizacaoVendedor"));
    const Commands tail = after(cmds, "CWD RemessaCentral");
    ASSERT_FALSE(tail.empty());
    EXPECT_TRUE(tail[0] == "EPSV" || tail[0] == "PASV") << tail[0];
    EXPECT_EQ(Commands(tail.end() - 3, tail.end()),
              (Commands{"APPE DATATRANSFER.Zip", "SIZE DATATRANSFER.Zip", "QUIT"}));
}

// A leftover byte on the server makes the appended package one byte longer than ours.
TEST_F(Ftp, RemoteSizeOneByteOffIsAFailedTransfer) {
    prepareKit();
    writeFile(kit("/RemessaCentral/DATATRANSFER.Zip"), "x");
    const std::string package = localPackage(5000);
    const UploadCheck r = uploadInitialPackage(ftp, settings(), "2", package);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.localSize, 5000);
    EXPECT_EQ(r.remoteSize, 5001);
    // The connection stays in RemessaCentral for the caller to remove the bad copy.
    ASSERT_TRUE(ftp.connected());
    ftp.deleteFile(kPackageName);
    ftp.disconnect();
    EXPECT_FALSE(fs::exists(kit("/RemessaCentral/DATATRANSFER.Zip")));
}

TEST_F(Ftp, DailyUploadReplacesThePackageOnTheServer) {
    struct {
        const char* what;
        bool leftover;
        std::string old;
        bool deleted;
    } cases[] = {
        {"no package", false, "", false},
        {"older package", true, "older daily package", true},
        {"empty leftover, appended to", true, "", false},
    };
    for (const auto& c : cases) {
        prepareKit();
        fs::remove(kit("/AtualizacaoCentral/DATATRANSFER.Zip"));
        if (c.leftover) writeFile(kit("/AtualizacaoCentral/DATATRANSFER.Zip"), c.old);
        writeFile(local.file("DATATRANSFER.FDB"), randomBytes(100000, 7));
        server.clearCommands();
        bool written = false;
        const UploadCheck r = uploadDailyPackage(ftp, settings(), "2", local.file("DATATRANSFER.Zip"), [&] {
            // The old package is gone from the server before the new one is even written.
            EXPECT_EQ(fs::exists(kit("/AtualizacaoCentral/DATATRANSFER.Zip")), c.leftover && !c.deleted)
                << c.what;
            Comprimir(local.file("DATATRANSFER.Zip"), {local.file("DATATRANSFER.FDB")});
            written = true;
        });
        EXPECT_TRUE(written) << c.what;
        EXPECT_TRUE(r.ok) << c.what;
        EXPECT_EQ(readFile(kit("/AtualizacaoCentral/DATATRANSFER.Zip")),
                  readFile(local.file("DATATRANSFER.Zip")))
            << c.what;
        const Commands cmds = server.commands();
        EXPECT_EQ(contains(cmds, "DELE DATATRANSFER.Zip"), c.deleted) << c.what;
        ASSERT_GT(cmds.size(), 7u) << c.what;
        EXPECT_EQ(cmds[4], "CWD vendedores") << c.what;
        EXPECT_EQ(cmds[5], "CWD Kit2") << c.what;
        EXPECT_EQ(cmds[6], "CWD AtualizacaoCentral") << c.what;
        // The mode is left as it was: active.
        EXPECT_TRUE(anyStartsWith(cmds, "EPRT") || anyStartsWith(cmds, "PORT")) << c.what;
        EXPECT_FALSE(contains(cmds, "EPSV") || contains(cmds, "PASV")) << c.what;
        EXPECT_EQ(cmds.back(), "QUIT") << c.what;
    }
}

TEST_F(Ftp, DailyUploadNeedsTheKitsFolders) {
    bool written = false;
    EXPECT_THROW(
        uploadDailyPackage(ftp, settings(), "2", local.file("DATATRANSFER.Zip"), [&] { written = true; }),
        FtpError);
    EXPECT_FALSE(written);
    EXPECT_FALSE(ftp.connected());
    EXPECT_FALSE(contains(server.commands(), "MKD Kit2"));
}

TEST_F(Ftp, FinalRemittanceIsRemovedAndAMissingOneIsAnError) {
    prepareKit();
    writeFile(kit("/RemessaVendedor/DATATRANSFER.Zip"), "final");
    removeFinalRemittance(ftp, settings(), "2");
    EXPECT_FALSE(fs::exists(kit("/RemessaVendedor/DATATRANSFER.Zip")));
    EXPECT_EQ(after(server.commands(), "CWD vendedores"),
              (Commands{"CWD Kit2", "CWD RemessaVendedor", "DELE DATATRANSFER.Zip", "QUIT"}));
    try {
        removeFinalRemittance(ftp, settings(), "2");
        FAIL() << "no error";
    } catch (const FtpError& e) {
        EXPECT_EQ(e.reply(), 550);
    }
    EXPECT_FALSE(ftp.connected());
}

TEST_F(Ftp, RefusedLoginAndServerDownReachTheCaller) {
    FtpSettings wrong = settings();
    wrong.password = "senha-errada-123";
    try {
        FValidaArquivoFtp(ftp, wrong, "2");
        FAIL() << "no error";
    } catch (const FtpError& e) {
        EXPECT_EQ(e.reply(), 530);
        EXPECT_EQ(std::string(e.what()).find("senha-errada-123"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(kit()));

    server.stop();
    EXPECT_THROW(FValidaArquivoFtp(ftp, settings(), "2"), FtpError);
    EXPECT_THROW(uploadInitialPackage(ftp, settings(), "2", localPackage(10)), FtpError);
    EXPECT_FALSE(ftp.connected());

    FtpSettings badHost = settings();
    badHost.host = "127.0.0.1:porta";
    EXPECT_THROW(FValidaArquivoFtp(ftp, badHost, "2"), FtpError);
}

// A server that went away between two commands: the next command fails and nothing is sent on a new
// connection in the wrong folder.
TEST_F(Ftp, LostConnectionIsNeverSilentlyReplaced) {
    prepareKit();
    ConectaFtp(ftp, settings());
    ftp.changeDir("vendedores");
    server.restart();
    server.clearCommands();
    EXPECT_THROW(ftp.changeDir("Kit2"), FtpError);
    EXPECT_FALSE(ftp.connected());
    const Commands cmds = server.commands();
    EXPECT_FALSE(contains(cmds, "CWD Kit2"));
    EXPECT_FALSE(contains(cmds, "USER vendas"));
}

TEST(FtpDrop, ConnectionDroppedDuringUploadReachesTheCaller) {
    FtpServer server(FtpServer::Options{"vendas", "s3nh@", 256 * 1024});
    fs::create_directories(server.path("vendedores"));
    TempDir local;
    writeFile(local.file("DATATRANSFER.Zip"), randomBytes(16 * 1024 * 1024, 3));
    const std::string remote = server.path("vendedores/Kit2/RemessaCentral/DATATRANSFER.Zip");
    std::atomic<bool> done{false};
    std::thread killer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::error_code ec;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            if (fs::exists(remote, ec) && fs::file_size(remote, ec) > 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        server.stop();
    });
    FtpClient ftp;
    EXPECT_THROW(uploadInitialPackage(ftp, {server.host(), "vendas", "s3nh@", "vendedores"}, "2",
                                      local.file("DATATRANSFER.Zip")),
                 FtpError);
    done = true;
    killer.join();
    EXPECT_FALSE(ftp.connected());
}
