// FTP over explicit TLS against a real server that speaks nothing else (pure-ftpd), and the settings that
// choose it against the plain test server.

#include "transport/ftp_exchange.h"

#include "transport/kit_folders.h"

#include "support/ftp_server.h"
#include "support/ftps_server.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace transport;
using testsupport::FtpServer;
using testsupport::FtpsServer;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
namespace fs = std::filesystem;

namespace {

std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng() & 0xff);
    return s;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class Ftps : public ::testing::Test {
protected:
    std::unique_ptr<FtpsServer> server;
    TempDir local;
    FtpClient ftp;

    void SetUp() override {
        if (!FtpsServer::available()) GTEST_SKIP() << "pure-ftpd, openssl and root are needed";
    }
    void start(FtpsServer::Options options = {}) {
        server = std::make_unique<FtpsServer>(options);
        fs::create_directories(server->path("vendedores"));
        server->handOver();
    }
    FtpSettings settings(const std::string& tls, const std::string& ca) const {
        return {server->host(), server->user(), server->password(), "vendedores", tls, ca};
    }
    std::string remote(const std::string& rel) const { return server->path("vendedores/Kit2/" + rel); }
    std::string package(std::size_t size, unsigned seed) {
        writeFile(local.file("DATATRANSFER.Zip"), randomBytes(size, seed));
        return local.file("DATATRANSFER.Zip");
    }
};

} // namespace

// The session is protected before the user name is sent: the only clear text the server ever got on the
// control connection is "AUTH TLS"; the rest is the TLS handshake and records. Both packages arrive through
// data connections, which this server only takes protected (the daily one passive too, though the client
// is left in active mode).
TEST_F(Ftps, PackagesArriveOverTlsWithTheAuthorityOfTheSettings) {
    start();
    for (const char* mode : {"tentar", "exigir", ""}) {
        SCOPED_TRACE(mode);
        const FtpSettings s = settings(mode, server->caFile());
        const std::string initial = package(300000, 1);
        const UploadCheck r = uploadInitialPackage(ftp, s, "2", initial);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(readFile(remote("RemessaCentral/DATATRANSFER.Zip")), readFile(initial));

        ftp.setPassive(false);
        const std::string daily = package(200000, 2);
        EXPECT_TRUE(uploadDailyPackage(ftp, s, "2", daily, {}).ok);
        EXPECT_EQ(readFile(remote("AtualizacaoCentral/DATATRANSFER.Zip")), readFile(daily));
        EXPECT_FALSE(fs::exists(remote("AtualizacaoCentral/.DATATRANSFER.Zip.part")));

        ConectaFtp(ftp, s);
        EXPECT_TRUE(ftp.secure());
        ftp.disconnect();
    }
    const std::string wire = server->clientBytes();
    ASSERT_GT(wire.size(), 12u);
    EXPECT_EQ(wire.substr(0, 10), "AUTH TLS\r\n");
    EXPECT_EQ(wire[10], '\x16'); // a TLS handshake record follows at once
    for (const char* clear : {"USER", "PASS", "CWD", "STOR", server->password().c_str()})
        EXPECT_FALSE(has(wire, clear)) << clear;
}

// A certificate that does not verify is refused with a message naming the host, and nothing follows in
// clear: not under "tentar" either.
TEST_F(Ftps, CertificateThatDoesNotVerifyIsRefused) {
    struct Case {
        const char* what;
        FtpsServer::Certificate certificate;
        bool otherAuthority;
        bool noAuthority;
    };
    for (const Case& c :
         {Case{"signed by another authority", FtpsServer::Certificate::ForThisHost, true, false},
          Case{"not in the system's store", FtpsServer::Certificate::ForThisHost, false, true},
          Case{"issued for another host", FtpsServer::Certificate::ForOtherHost, false, false}}) {
        SCOPED_TRACE(c.what);
        start({.certificate = c.certificate});
        const std::string ca = c.noAuthority      ? ""
                               : c.otherAuthority ? server->otherCaFile()
                                                  : server->caFile();
        for (const char* mode : {"tentar", "exigir"}) {
            try {
                uploadInitialPackage(ftp, settings(mode, ca), "2", package(1000, 3));
                ADD_FAILURE() << "no error under " << mode;
            } catch (const FtpError& e) {
                const std::string text = e.what();
                EXPECT_TRUE(has(text, "certificado do servidor FTP 127.0.0.1")) << text;
                EXPECT_FALSE(has(text, server->password())) << text;
            }
            EXPECT_FALSE(ftp.connected());
        }
        const std::string wire = server->clientBytes();
        EXPECT_EQ(wire.substr(0, 10), "AUTH TLS\r\n");
        EXPECT_FALSE(has(wire, "USER"));
        EXPECT_FALSE(has(wire, "PASS"));
        EXPECT_FALSE(fs::exists(server->path("vendedores/Kit2")));
    }
}

// "exigir" refuses a server without TLS before the user name; "tentar" goes on in plain FTP with it; an
// unknown value stops before anything is sent.
TEST(FtpTlsSettings, PlainServerUnderEachSetting) {
    FtpServer server;
    fs::create_directories(server.path("vendedores"));
    TempDir local;
    writeFile(local.file("DATATRANSFER.Zip"), randomBytes(5000, 4));
    FtpClient ftp;
    const auto with = [&](const std::string& tls) {
        return FtpSettings{server.host(), server.user(), server.password(), "vendedores", tls, ""};
    };

    try {
        FValidaArquivoFtp(ftp, with("exigir"), "2");
        ADD_FAILURE() << "no error";
    } catch (const FtpError& e) {
        EXPECT_TRUE(has(e.what(), "não oferece conexão segura (TLS)")) << e.what();
        EXPECT_TRUE(has(e.what(), "127.0.0.1")) << e.what();
    }
    EXPECT_FALSE(ftp.connected());
    for (const auto& cmd : server.commands())
        EXPECT_EQ(cmd.rfind("USER", 0), std::string::npos) << cmd;

    for (const char* value : {"talvez", "sim"}) {
        server.clearCommands();
        try {
            FValidaArquivoFtp(ftp, with(value), "2");
            ADD_FAILURE() << "no error for " << value;
        } catch (const FtpError& e) {
            EXPECT_TRUE(has(e.what(), "\"ftptls\"")) << e.what();
            EXPECT_TRUE(has(e.what(), "nao, tentar ou exigir")) << e.what();
            EXPECT_TRUE(has(e.what(), value)) << e.what();
        }
        EXPECT_TRUE(server.commands().empty());
    }

    for (const char* value : {"tentar", "TENTAR", "nao", ""}) {
        SCOPED_TRACE(value);
        server.clearCommands();
        EXPECT_TRUE(uploadInitialPackage(ftp, with(value), "2", local.file("DATATRANSFER.Zip")).ok);
        const auto cmds = server.commands();
        ASSERT_FALSE(cmds.empty());
        EXPECT_EQ(cmds.front() == "AUTH TLS", std::string(value) != "nao") << cmds.front();
    }
    try {
        uploadInitialPackage(ftp,
                             FtpSettings{server.host(), server.user(), server.password(), "vendedores",
                                         "tentar", local.file("nao-existe.pem")},
                             "2", local.file("DATATRANSFER.Zip"));
        ADD_FAILURE() << "no error";
    } catch (const FtpError& e) {
        EXPECT_TRUE(has(e.what(), "\"ftpca\"")) << e.what();
    }
}

// A server that accepts "AUTH TLS" and then drops the connection during the handshake: an error with a
// clear message, and no second attempt in clear.
TEST(FtpTlsSettings, ServerDroppingTheHandshakeIsAnError) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
    std::string heard;
    int connections = 0;
    std::thread fake([&] {
        const int c = accept(listener, nullptr, nullptr);
        if (c < 0) return;
        ++connections;
        const std::string hello = "220 servidor\r\n", ok = "234 AUTH TLS OK.\r\n";
        (void)!write(c, hello.data(), hello.size());
        char buf[512];
        const ssize_t n = read(c, buf, sizeof buf);
        if (n > 0) heard.assign(buf, static_cast<std::size_t>(n));
        (void)!write(c, ok.data(), ok.size());
        (void)!read(c, buf, sizeof buf); // the start of the handshake
        close(c);
    });
    FtpClient ftp;
    const FtpSettings s{
        "127.0.0.1:" + std::to_string(ntohs(a.sin_port)), "vendas", "segredo", "vendedores", "tentar", ""};
    try {
        FValidaArquivoFtp(ftp, s, "2");
        ADD_FAILURE() << "no error";
    } catch (const FtpError& e) {
        EXPECT_TRUE(has(e.what(), "conexão segura (TLS) com o servidor FTP 127.0.0.1")) << e.what();
    }
    fake.join();
    close(listener);
    EXPECT_EQ(heard, "AUTH TLS\r\n");
    EXPECT_EQ(connections, 1);
    EXPECT_FALSE(ftp.connected());
}
