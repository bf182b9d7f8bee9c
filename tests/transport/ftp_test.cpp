/*
 * Exercises the FTP exchange with a kit's server folders against a test FTP server that records
 * every command it receives. The fixture gives each test a fresh server with only a "vendedores"
 * root, a temporary local folder and one FtpClient reused across calls. Tests check both the files
 * on the server's disk and the exact command log. Helpers build reproducible binary packages and
 * slice that log. Separate suites start their own servers with fault options, a thread that stops
 * the server mid-upload, or a second client reading while a package is sent.
 */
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

// The same seed always gives the same bytes, so a package can be compared after the round trip,
// and different seeds give different packages. Keeping the low byte of each draw yields every byte
// value, NUL included.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng() & 0xff);
    return s;
}

// The commands after the last occurrence of `marker`.
Commands after(const Commands& all, const std::string& marker) {
    // Searching from the end finds the last occurrence. it.base() points one past the match in
    // forward order, so the marker itself is left out. Example: {"A","M","B","M","C"} with "M"
    // gives {"C"}, and no match gives an empty list.
    auto it = std::find(all.rbegin(), all.rend(), marker);
    if (it == all.rend()) return {};
    return Commands(it.base(), all.end());
}

bool contains(const Commands& all, const std::string& c) {
    return std::find(all.begin(), all.end(), c) != all.end();
}

// rfind from position 0 can only match at the start, so this is a starts-with test. It is used for
// active-mode commands such as EPRT or PORT, whose arguments vary.
bool anyStartsWith(const Commands& all, const std::string& prefix) {
    return std::any_of(all.begin(), all.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
}

// Members are built in declaration order (server, local folder, client) and destroyed in reverse,
// so the client goes away before the server does.
class Ftp : public ::testing::Test {
protected:
    FtpServer server;
    TempDir local;
    FtpClient ftp;

    // Only the root is created. The Kit2 tree is left to the code under test or to prepareKit, so
    // tests can see whether it gets created.
    void SetUp() override { fs::create_directories(server.path("vendedores")); }
    // Only host, user, password and root are given. The TLS setting stays empty, which the first
    // test's log shows means TLS is tried first.
    FtpSettings settings() const { return {server.host(), server.user(), server.password(), "vendedores"}; }
    // Every test uses kit number 2, passed as "2" or "02". kit() with no argument is the kit
    // folder itself.
    std::string kit(const std::string& rel = "") const { return server.path("vendedores/Kit2" + rel); }
    // create_directories does nothing for folders that already exist, so the loop-based tests can
    // call this at the start of every case.
    void prepareKit() {
        for (const char* f :
             {"RemessaCentral", "AtualizacaoCentral", "RemessaVendedor", "AtualizacaoVendedor"})
            fs::create_directories(kit(std::string("/") + f));
    }
    // Always the same local name, so each call overwrites the previous package.
    std::string localPackage(std::size_t size, unsigned seed = 1) {
        writeFile(local.file("DATATRANSFER.Zip"), randomBytes(size, seed));
        return local.file("DATATRANSFER.Zip");
    }
};

} // namespace

// Starting from a missing kit folder, the expected log shows each folder probed with CWD, created
// with MKD when that fails, and entered again, then left with "CWD ..". After that, the state
// check asks SIZE of the package in RemessaVendedor and then RemessaCentral. The password appears
// masked in the log, and "02" lands in Kit2.
TEST_F(Ftp, NeverPreparedKitGetsItsFoldersAndIsReady) {
    EXPECT_EQ(FValidaArquivoFtp(ftp, settings(), "02"), KitFtpState::Ready);
    for (const char* f : {"RemessaCentral", "AtualizacaoCentral", "RemessaVendedor", "AtualizacaoVendedor"})
        EXPECT_TRUE(fs::is_directory(kit(std::string("/") + f))) << f;
    EXPECT_FALSE(ftp.connected());
    // clang-format off
    const Commands expected = {
        // "ftptls" left empty: TLS is tried, and this server offers none.
        "AUTH TLS", "AUTH SSL", "USER vendas", "PASS ******", "PWD", "TYPE I", "CWD vendedores",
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

// An empty final remittance counts as none: the kit is Ready and the old initial package in
// RemessaCentral is deleted. A non-empty one gives FinalRemittancePending and leaves
// RemessaCentral untouched. In both cases the remittance file itself stays.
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
        // The log is cleared per case, so the MKD check only sees this call. The tree exists, so
        // no "MKD Kit2" is expected.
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
    // Unlike the daily upload, the initial upload leaves the client in passive mode afterwards.
    EXPECT_TRUE(ftp.passive());
    const Commands cmds = server.commands();
    // The kit folders are ensured on the way, then the package goes passive into RemessaCentral.
    EXPECT_TRUE(contains(cmds, "MKD AtualizacaoVendedor"));
    // The package travels under its temporary name, is measured there and only then takes its name.
    const Commands tail = after(cmds, "CWD RemessaCentral");
    // The tail starts after the last "CWD RemessaCentral". First comes a SIZE on the temporary
    // name, then EPSV or PASV, since either is accepted. The last six commands are the upload, a
    // second measurement, the final name's SIZE, the rename and QUIT. The size check guards both
    // the indexing and the six-element slice.
    ASSERT_GE(tail.size(), 7u);
    EXPECT_EQ(tail[0], "SIZE .DATATRANSFER.Zip.part");
    EXPECT_TRUE(tail[1] == "EPSV" || tail[1] == "PASV") << tail[1];
    EXPECT_EQ(Commands(tail.end() - 6, tail.end()),
              (Commands{"STOR .DATATRANSFER.Zip.part", "SIZE .DATATRANSFER.Zip.part", "SIZE DATATRANSFER.Zip",
                        "RNFR .DATATRANSFER.Zip.part", "RNTO DATATRANSFER.Zip", "QUIT"}));
    EXPECT_FALSE(fs::exists(kit("/RemessaCentral/.DATATRANSFER.Zip.part")));
}

// A package that did not arrive whole never takes the final name: the previous package stays as it was
// and no temporary file stays behind. A stale temporary file from an earlier cut is removed first.
TEST(FtpFaults, ShortOrCutUploadLeavesThePreviousPackage) {
    // The first case has the server store one byte fewer, which the size comparison catches: ok is
    // false, with 300000 against 299999. The second has the server cut the data transfer after 32
    // KiB, which surfaces as FtpError.
    struct {
        const char* what;
        FtpServer::Options options;
        bool error; // the sequence ends with FtpError rather than a size difference
    } cases[] = {
        {"server keeps a byte less", {.truncateReceivedBy = 1}, false},
        {"transfer cut short", {.abortUploadsAfter = 32 * 1024}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FtpServer server(c.options);
        TempDir local;
        const std::string folder = server.path("vendedores/Kit2/RemessaCentral");
        fs::create_directories(folder);
        writeFile(folder + "/DATATRANSFER.Zip", "previous package");
        // This stale temporary file must be gone afterwards in both cases.
        writeFile(folder + "/.DATATRANSFER.Zip.part", "stale");
        writeFile(local.file("DATATRANSFER.Zip"), randomBytes(300000, 5));
        FtpClient ftp;
        const FtpSettings s{server.host(), server.user(), server.password(), "vendedores"};
        if (c.error) {
            EXPECT_THROW(uploadInitialPackage(ftp, s, "2", local.file("DATATRANSFER.Zip")), FtpError);
        } else {
            const UploadCheck r = uploadInitialPackage(ftp, s, "2", local.file("DATATRANSFER.Zip"));
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.localSize, 300000);
            EXPECT_EQ(r.remoteSize, 299999);
        }
        EXPECT_FALSE(ftp.connected());
        EXPECT_EQ(readFile(folder + "/DATATRANSFER.Zip"), "previous package");
        EXPECT_FALSE(fs::exists(folder + "/.DATATRANSFER.Zip.part"));
        // Without RNTO the final name never points at incomplete data.
        EXPECT_FALSE(contains(server.commands(), "RNTO DATATRANSFER.Zip"));
        // Nothing left to remove, and the server still answers.
        EXPECT_TRUE(removeUploadLeftover(ftp, s, "2", kRemessaCentral));
    }
}

// The cases are no package in AtualizacaoCentral, a non-empty older package, and an empty leftover
// file. Only the last two are expected to get a DELE. The callback writes the local Zip, and it
// asserts the old package is still on the server when it runs.
TEST_F(Ftp, DailyUploadReplacesThePackageOnTheServer) {
    struct {
        const char* what;
        bool leftover;
        std::string old;
        bool deleted;
    } cases[] = {
        {"no package", false, "", false},
        {"older package", true, "older daily package", true},
        {"empty leftover", true, "", true},
    };
    for (const auto& c : cases) {
        prepareKit();
        // The fixture's server persists across cases, so the previous case's upload is removed
        // first.
        fs::remove(kit("/AtualizacaoCentral/DATATRANSFER.Zip"));
        if (c.leftover) writeFile(kit("/AtualizacaoCentral/DATATRANSFER.Zip"), c.old);
        writeFile(local.file("DATATRANSFER.FDB"), randomBytes(100000, 7));
        server.clearCommands();
        bool written = false;
        // The Zip path is given before the file exists. The callback builds it with Comprimir from
        // the FDB, so the upload can only read it after the callback has run.
        const UploadCheck r = uploadDailyPackage(ftp, settings(), "2", local.file("DATATRANSFER.Zip"), [&] {
            // The old package stays for the kit until the new one has arrived whole.
            EXPECT_EQ(fs::exists(kit("/AtualizacaoCentral/DATATRANSFER.Zip")), c.leftover) << c.what;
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
        // The first six commands are the login sequence seen in the first test. Commands 6 to 9
        // show the daily upload going straight into vendedores/Kit2/AtualizacaoCentral without any
        // MKD, and checking the temporary name first.
        ASSERT_GT(cmds.size(), 10u) << c.what;
        EXPECT_EQ(
            Commands(cmds.begin() + 6, cmds.begin() + 10),
            (Commands{"CWD vendedores", "CWD Kit2", "CWD AtualizacaoCentral", "SIZE .DATATRANSFER.Zip.part"}))
            << c.what;
        EXPECT_FALSE(fs::exists(kit("/AtualizacaoCentral/.DATATRANSFER.Zip.part"))) << c.what;
        // The mode is left as it was: active.
        EXPECT_TRUE(anyStartsWith(cmds, "EPRT") || anyStartsWith(cmds, "PORT")) << c.what;
        EXPECT_FALSE(contains(cmds, "EPSV") || contains(cmds, "PASV")) << c.what;
        EXPECT_EQ(cmds.back(), "QUIT") << c.what;
    }
}

// Without prepareKit the exchange folders are missing. The call throws before invoking the
// callback and creates no tree.
TEST_F(Ftp, DailyUploadNeedsTheKitsFolders) {
    bool written = false;
    EXPECT_THROW(
        uploadDailyPackage(ftp, settings(), "2", local.file("DATATRANSFER.Zip"), [&] { written = true; }),
        FtpError);
    EXPECT_FALSE(written);
    EXPECT_FALSE(ftp.connected());
    EXPECT_FALSE(contains(server.commands(), "MKD Kit2"));
}

// The first call deletes the remittance. The second finds nothing, and the server's 550 reply
// reaches the caller through FtpError::reply().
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

// A refused login comes back as reply 530, and the error text must not contain the password that
// was sent. With the server stopped, both calls throw and leave the client disconnected. A host
// whose port is not numeric also throws FtpError.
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
    // The login failed before any folder was probed, so Kit2 was never created.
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
    // ConectaFtp leaves the client logged in. The restart then drops the control connection under
    // it.
    ConectaFtp(ftp, settings());
    ftp.changeDir("vendedores");
    server.restart();
    server.clearCommands();
    // The client does not reconnect and log in again, so neither USER nor "CWD Kit2" reaches the
    // restarted server.
    EXPECT_THROW(ftp.changeDir("Kit2"), FtpError);
    EXPECT_FALSE(ftp.connected());
    const Commands cmds = server.commands();
    EXPECT_FALSE(contains(cmds, "CWD Kit2"));
    EXPECT_FALSE(contains(cmds, "USER vendas"));
}

// The server goes down in the middle of an upload: the error reaches the caller and the previous package
// stays; the next successful upload leaves no temporary file behind.
TEST(FtpDrop, ConnectionDroppedDuringUploadReachesTheCaller) {
    FtpServer server(FtpServer::Options{"vendas", "s3nh@", 256 * 1024});
    const std::string folder = server.path("vendedores/Kit2/RemessaCentral");
    fs::create_directories(folder);
    writeFile(folder + "/DATATRANSFER.Zip", "previous package");
    TempDir local;
    // A 16 MiB package keeps the upload running after the killer thread sees its first bytes.
    writeFile(local.file("DATATRANSFER.Zip"), randomBytes(16 * 1024 * 1024, 3));
    const std::string remote = folder + "/.DATATRANSFER.Zip.part";
    std::atomic<bool> done{false};
    // The server is stopped as soon as the temporary file has content, or once done is set, or
    // after 30 s. The error_code overloads keep exists and file_size from throwing while the file
    // appears.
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
    // Setting done ends the killer's wait if the upload failed before any byte arrived. The join
    // comes before the checks, so the server stop has finished.
    done = true;
    killer.join();
    EXPECT_FALSE(ftp.connected());
    EXPECT_EQ(readFile(folder + "/DATATRANSFER.Zip"), "previous package");

    // After the restart a smaller upload must succeed, replace the package, and remove the
    // temporary file left by the cut upload.
    server.restart();
    const std::string next = randomBytes(100 * 1024, 4);
    writeFile(local.file("DATATRANSFER.Zip"), next);
    EXPECT_TRUE(uploadInitialPackage(ftp, {server.host(), "vendas", "s3nh@", "vendedores"}, "2",
                                     local.file("DATATRANSFER.Zip"))
                    .ok);
    EXPECT_EQ(readFile(folder + "/DATATRANSFER.Zip"), next);
    EXPECT_FALSE(fs::exists(remote));
}

// A kit that looks at the folder while a large package is being sent takes the previous package or the new
// one, whole, and never a part of the new one.
TEST(FtpReader, KitLookingDuringAnUploadNeverGetsAPartialPackage) {
    // A reader thread keeps connecting in passive mode, lists AtualizacaoCentral and downloads the
    // package whenever its name is listed. Each copy is classed as the previous 64 KiB package,
    // the new 6 MiB one, or anything else.
    FtpServer server(FtpServer::Options{"vendas", "s3nh@", 2 * 1024 * 1024});
    const std::string folder = server.path("vendedores/Kit2/AtualizacaoCentral");
    fs::create_directories(folder);
    const std::string previous = randomBytes(64 * 1024, 8), next = randomBytes(6 * 1024 * 1024, 9);
    writeFile(folder + "/DATATRANSFER.Zip", previous);
    TempDir local;
    writeFile(local.file("DATATRANSFER.Zip"), next);
    const FtpSettings s{server.host(), "vendas", "s3nh@", "vendedores"};

    std::atomic<bool> uploading{true};
    int sawPrevious = 0, sawNext = 0, sawOther = 0;
    std::thread kit([&] {
        FtpClient reader;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool last = false;
        while (std::chrono::steady_clock::now() < deadline && !last) {
            // last is read before looking, so the loop makes one more pass after the upload ends
            // and sees the new package at least once.
            last = !uploading; // one more look once the upload is over
            try {
                ConectaFtp(reader, s);
                reader.setPassive(true);
                for (const char* f : {"vendedores", "Kit2", "AtualizacaoCentral"})
                    reader.changeDir(f);
                for (const auto& name : reader.listNames())
                    if (name == kPackageName) {
                        reader.download(kPackageName, local.file("taken.Zip"));
                        const std::string got = readFile(local.file("taken.Zip"));
                        ++(got == previous ? sawPrevious : got == next ? sawNext : sawOther);
                    }
                reader.disconnect();
            } catch (const FtpError&) {
                reader.disconnect(); // the name was between the old file and the new one
            }
        }
    });
    FtpClient ftp;
    UploadCheck r;
    // The local package already exists, so an empty callback is passed.
    EXPECT_NO_THROW(r = uploadDailyPackage(ftp, s, "2", local.file("DATATRANSFER.Zip"), {}));
    uploading = false;
    kit.join();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(sawOther, 0);
    // Seeing both packages shows the reader looked on both sides of the rename, so sawOther being
    // zero is meaningful.
    EXPECT_GT(sawPrevious, 0);
    EXPECT_GT(sawNext, 0);
    EXPECT_EQ(readFile(folder + "/DATATRANSFER.Zip"), next);
}
