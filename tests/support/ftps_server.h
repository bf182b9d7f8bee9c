#pragma once
// A real FTP server with explicit TLS for tests: Debian's pure-ftpd on 127.0.0.1, refusing anything but
// TLS on the control and the data connections, with one virtual user and a temporary root folder. Its
// certificate authority and its server certificate are made with openssl when the fixture starts (nothing
// is committed); a second authority that signed nothing of the server's is made too, for the refusals.
//
// Clients reach the control connection through a small relay of the fixture that keeps every byte the
// client sent, so that a test can see what travelled in clear before the protected session began. The
// data connections go to the server directly.
//
// pure-ftpd runs as root (it changes to the virtual user's account for each session): files a test writes
// below root() belong to root until handOver() gives them to the server's account.

#include "support/support.h"

#include <atomic>
#include <memory>
#include <string>
#include <sys/types.h>

namespace testsupport {

class FtpsServer {
public:
    // The name the server's certificate is issued for.
    enum class Certificate {
        ForThisHost,  // 127.0.0.1 (and localhost)
        ForOtherHost, // outro.exemplo.com.br only
    };
    struct Options {
        std::string user = "vendas";
        std::string password = "s3nh@ segura";
        Certificate certificate = Certificate::ForThisHost;
    };

    FtpsServer();
    explicit FtpsServer(Options options);
    ~FtpsServer();
    FtpsServer(const FtpsServer&) = delete;
    FtpsServer& operator=(const FtpsServer&) = delete;

    // Whether this machine can run the server (pure-ftpd and openssl installed, running as root).
    static bool available();

    // "127.0.0.1:<port>" of the relay, the form of the "hostftp" setting.
    std::string host() const;
    const std::string& user() const { return options_.user; }
    const std::string& password() const { return options_.password; }
    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    // The authority that signed the server's certificate, and one that did not.
    const std::string& caFile() const { return ca_; }
    const std::string& otherCaFile() const { return otherCa_; }

    // Gives everything below root() to the account the server works as.
    void handOver() const;

    // The bytes clients sent on control connections since the start, in order of arrival.
    std::string clientBytes() const;

    void stop();

private:
    struct Relay;
    void makeCertificates();
    void start();

    Options options_;
    TempDir dir_;
    std::string root_, ca_, otherCa_, cert_, key_, pdb_;
    int serverPort_ = 0;
    std::atomic<pid_t> pid_{-1};
    std::unique_ptr<Relay> relay_;
};

} // namespace testsupport
