#pragma once
// A real FTP server for tests: Debian's pyftpdlib, started on 127.0.0.1 on a free port with one user, a
// password and a temporary root folder, stopped (and its folder removed) at the end.

#include "support/support.h"

#include <atomic>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class FtpServer {
public:
    struct Options {
        std::string user = "vendas";
        std::string password = "s3nh@ do FTP";
        // Limits the data connections to this many bytes per second in each direction (0: no limit), so
        // that a test can act while a transfer is running.
        long bytesPerSecond = 0;
        // The server keeps this many bytes fewer of every file it receives (0: none), so that the size it
        // reports afterwards differs from what the client sent.
        long truncateReceivedBy = 0;
        // The server closes the data connection of every upload once it has received this many bytes
        // (0: never), as when a transfer is cut short; the part received stays on the server.
        long abortUploadsAfter = 0;
    };

    FtpServer();
    explicit FtpServer(Options options);
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:<port>", the form of the "hostftp" setting.
    std::string host() const;
    const std::string& user() const { return options_.user; }
    const std::string& password() const { return options_.password; }
    // The folder the user lands in after login, and a path below it.
    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    // Kills the server (as if it went down); safe to call from another thread, and more than once.
    void stop();
    // Starts it again on the same port and root (a server that came back).
    void restart();
    bool running() const { return pid_ > 0; }

    // The commands the server received since the start or the last clearCommands(), in order, as logged
    // by the server ("CWD Kit2", "SIZE DATATRANSFER.Zip"; the password shows as "PASS ******").
    std::vector<std::string> commands() const;
    void clearCommands();

    // Points a settings file's FTP keys (section Database) at this server, with `baseFolder` as "pastaftp".
    void configure(const std::string& settingsFile, const std::string& baseFolder = "Vendedores") const;

private:
    void start(int port);

    Options options_;
    TempDir dir_;
    std::string root_, log_;
    int port_ = 0;
    std::atomic<pid_t> pid_{-1};
    long logOffset_ = 0;
};

} // namespace testsupport
