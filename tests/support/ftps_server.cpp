/*
 * Runs pure-ftpd with TLS as a child process for tests, behind a relay in this process. The
 * constructor makes the root folder, generates the certificates with openssl, creates the virtual
 * user with pure-pw and gives the root to nobody/nogroup. It then starts the server on a free port
 * and puts a Relay in front of it, and host() reports the relay's port. The Relay's thread copies
 * bytes between each client and the server's control port and records what clients sent;
 * clientBytes() reads that record under the relay's mutex. The destructor stops the relay before
 * the server.
 */
#include "support/ftps_server.h"

#include "support/process.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <stdexcept>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace testsupport {

namespace {

constexpr const char* kPureFtpd = "/usr/sbin/pure-ftpd";
constexpr const char* kPurePw = "/usr/bin/pure-pw";
constexpr const char* kOpenssl = "/usr/bin/openssl";
constexpr const char* kAccount = "nobody";
constexpr const char* kGroup = "nogroup";

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Connects to a loopback port and returns the socket, or -1; the caller owns the socket and closes
// it.
int connectTo(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return -1;
    sockaddr_in a = loopback(port);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// A port nobody listens on now (the system's choice for a socket bound to port 0).
int freePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("no free port");
    // The probing socket is closed before the number is returned, so the port is only known to be
    // free at that moment; start copes with a child that then fails to use it.
    close(s);
    return ntohs(a.sin_port);
}

// Runs a helper program and throws when its status is non-zero, including -1 from a failed spawn
// or a signal. The message carries the first two arguments and the combined output.
void run(const std::vector<std::string>& argv) {
    const ProcessResult r = runProcess(argv);
    if (r.status != 0) throw std::runtime_error("falhou: " + argv[0] + " " + argv[1] + ": " + r.output);
}

} // namespace

// Accepts clients on its own port and passes their bytes to the server and back, keeping what the clients
// sent.
struct FtpsServer::Relay {
    // listener accepts clients; the worker polls the read end of the wake pipe so the destructor
    // can stop it; target is the server's port, and port is the relay's own.
    int listener = -1, wake[2] = {-1, -1}, target = 0, port = 0;
    std::thread worker;
    mutable std::mutex m;
    // Every byte read from any client, appended by the worker thread and guarded by m.
    std::string fromClients;

    explicit Relay(int targetPort) : target(targetPort) {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        socklen_t len = sizeof a;
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            listen(listener, 16) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
            pipe(wake) != 0)
            throw std::runtime_error("relay failed");
        // Binding port 0 lets the system choose; the number is read back for host().
        port = ntohs(a.sin_port);
        // The thread starts last, once listener and wake are ready, because loop polls both.
        worker = std::thread([this] { loop(); });
    }

    ~Relay() {
        // One byte on the wake pipe makes the worker's poll return and its loop break. join must
        // come before the descriptors close, since the worker still polls them.
        const char c = 0;
        (void)!write(wake[1], &c, 1);
        worker.join();
        close(listener);
        close(wake[0]);
        close(wake[1]);
    }

    void loop() {
        struct Pair {
            int client, server;
        };
        std::vector<Pair> pairs;
        for (;;) {
            // Entry 0 is the wake pipe and entry 1 the listener; pair i has its client at 2+2i and
            // its server at 3+2i, so the second pair (i = 1) uses entries 4 and 5.
            std::vector<pollfd> fds{{wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
            for (const auto& p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            // The one-second timeout only rebuilds the set, and a failed poll is retried.
            if (poll(fds.data(), fds.size(), 1000) < 0) continue;
            if (fds[0].revents) break;
            // Only the pairs that were polled have their entries in `fds`; one accepted now waits for the next.
            const std::size_t polled = pairs.size();
            if (fds[1].revents & POLLIN) {
                const int c = accept(listener, nullptr, nullptr);
                // Each client gets its own connection to the server; when that fails, the client
                // is closed at once.
                const int s = c >= 0 ? connectTo(target) : -1;
                if (s >= 0)
                    pairs.push_back({c, s});
                else if (c >= 0)
                    close(c);
            }
            std::vector<Pair> alive;
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                const Pair p = pairs[i];
                if (i >= polled) {
                    alive.push_back(p);
                    continue;
                }
                bool open = true;
                for (int side = 0; side < 2 && open; ++side) {
                    // POLLHUP and POLLERR also lead to a read, which then returns 0 or -1 and
                    // closes the pair.
                    if (!(fds[2 + 2 * i + side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                    const int from = side == 0 ? p.client : p.server, to = side == 0 ? p.server : p.client;
                    char buf[16384];
                    const ssize_t n = read(from, buf, sizeof buf);
                    if (n <= 0) {
                        open = false;
                        break;
                    }
                    // Only client-to-server bytes are recorded.
                    if (side == 0) {
                        std::lock_guard<std::mutex> lock(m);
                        fromClients.append(buf, static_cast<std::size_t>(n));
                    }
                    // Writes in a loop because write may accept fewer bytes than asked; a failed
                    // write closes both ends.
                    for (ssize_t done = 0; done < n;) {
                        const ssize_t w = write(to, buf + done, static_cast<std::size_t>(n - done));
                        if (w <= 0) {
                            open = false;
                            break;
                        }
                        done += w;
                    }
                }
                if (open)
                    alive.push_back(p);
                else {
                    close(p.client);
                    close(p.server);
                }
            }
            // Closed pairs are dropped so they are not polled again.
            pairs = alive;
        }
        // Connections still open when the relay stops are closed here.
        for (const auto& p : pairs) {
            close(p.client);
            close(p.server);
        }
    }
};

bool FtpsServer::available() {
    // All three programs are needed, and root as well, because pure-ftpd changes to the virtual
    // user's account.
    return geteuid() == 0 && fs::exists(kPureFtpd) && fs::exists(kPurePw) && fs::exists(kOpenssl);
}

FtpsServer::FtpsServer() : FtpsServer(Options{}) {}

FtpsServer::FtpsServer(Options options) : options_(std::move(options)) {
    if (!available()) throw std::runtime_error("pure-ftpd, pure-pw e openssl (como root) são necessários");
    root_ = dir_.file("root");
    fs::create_directories(root_);
    // Mode 0755 on the temporary folder lets the nobody account pass through it to reach root.
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    makeCertificates();
    pdb_ = dir_.file("users.pdb");
    // pure-pw reads the password twice from its input.
    run({"/bin/sh", "-c",
         "printf '%s\\n%s\\n' \"$1\" \"$1\" | " + std::string(kPurePw) + " useradd \"$2\" -u " + kAccount +
             " -g " + kGroup + " -d \"$3\" -m -f \"$4\" -F \"$5\" >/dev/null",
         "sh", options_.password, options_.user, root_, dir_.file("users.passwd"), pdb_});
    // Runs before start so the server's account owns the root from the first session.
    handOver();
    start();
    // The relay needs serverPort_, which start sets.
    relay_ = std::make_unique<Relay>(serverPort_);
}

FtpsServer::~FtpsServer() {
    // The relay goes first, so its thread stops forwarding before the server is stopped.
    relay_.reset();
    stop();
}

void FtpsServer::makeCertificates() {
    // Makes a self-signed authority (key and certificate named after `name`, valid two days) and
    // returns the certificate's path.
    const auto authority = [&](const std::string& name, const std::string& cn) {
        run({kOpenssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir_.file(name + ".key"),
             "-out", dir_.file(name + ".pem"), "-days", "2", "-subj", "/CN=" + cn});
        return dir_.file(name + ".pem");
    };
    ca_ = authority("ca", "Autoridade de teste");
    // The second authority signs nothing; tests use it to see the server's certificate refused.
    otherCa_ = authority("outra-ca", "Outra autoridade");
    key_ = dir_.file("server.key");
    cert_ = dir_.file("server.pem");
    run({kOpenssl, "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key_, "-out", dir_.file("server.csr"),
         "-subj", "/CN=servidor ftp de teste"});
    const bool here = options_.certificate == Certificate::ForThisHost;
    {
        std::ofstream ext(dir_.file("server.ext"));
        // The subject alternative name decides which hosts the certificate matches: the loopback
        // IP and localhost, or only another name, so that host checks fail.
        ext << "subjectAltName=" << (here ? "IP:127.0.0.1,DNS:localhost" : "DNS:outro.exemplo.com.br") << "\n"
            << "extendedKeyUsage=serverAuth\n";
    }
    // The server's request is signed by the first authority, with the name and server-auth usage
    // taken from server.ext.
    run({kOpenssl, "x509", "-req", "-in", dir_.file("server.csr"), "-CA", ca_, "-CAkey", dir_.file("ca.key"),
         "-CAcreateserial", "-out", cert_, "-days", "2", "-extfile", dir_.file("server.ext")});
    // Only the owner may read or write the private key.
    fs::permissions(key_, fs::perms::owner_read | fs::perms::owner_write);
}

void FtpsServer::start() {
    // Up to ten tries, each with freshly chosen ports.
    for (int attempt = 0; attempt < 10; ++attempt) {
        serverPort_ = freePort();
        const int passive = freePort();
        // The passive range has 41 ports starting at a second free port, or at 40000 when that
        // port is 64000 or above, so the range stays below 65536. For example, 51234 gives
        // 51234:51274.
        const int low = passive < 64000 ? passive : 40000;
        std::vector<std::string> args = {kPureFtpd,
                                         "-S",
                                         "127.0.0.1," + std::to_string(serverPort_),
                                         "-Y",
                                         "3", // TLS only, on both connections
                                         "-2",
                                         cert_ + "," + key_,
                                         "-l",
                                         "puredb:" + pdb_,
                                         "-E", // no anonymous users
                                         "-j",
                                         "-u",
                                         "1",
                                         "-P",
                                         "127.0.0.1",
                                         "-p",
                                         std::to_string(low) + ":" + std::to_string(low + 40),
                                         "-H",  // no name look-ups of the clients
                                         "-D"}; // shows names starting with a dot
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, dir_.file("server.out").c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        // Standard error goes to the same server.out file.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, kPureFtpd, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("não foi possível iniciar o pure-ftpd");
        pid_ = pid;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // A child that has already exited is reaped here, and pid_ is cleared so stop does
            // nothing; then another port is tried.
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid_ = -1;
                break; // the port was taken after all: another one
            }
            // The server counts as ready once a TCP connection to its control port succeeds, tried
            // every 50 ms for up to 10 seconds.
            const int s = connectTo(serverPort_);
            if (s >= 0) {
                close(s);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // After a timeout the child, still running, is stopped before the next try.
        stop();
    }
    throw std::runtime_error("o servidor FTPS de teste não respondeu");
}

void FtpsServer::stop() {
    // exchange lets only one caller terminate and reap the child.
    const pid_t pid = pid_.exchange(-1);
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

std::string FtpsServer::host() const {
    // Before the relay exists, this is the server's own port.
    return "127.0.0.1:" + std::to_string(relay_ ? relay_->port : serverPort_);
}

void FtpsServer::handOver() const {
    const passwd* pw = getpwnam(kAccount);
    const group* gr = getgrnam(kGroup);
    if (!pw || !gr) throw std::runtime_error("conta nobody/nogroup não encontrada");
    const auto give = [&](const fs::path& p) {
        // A failed chown on any entry throws with that entry's path.
        if (chown(p.c_str(), pw->pw_uid, gr->gr_gid) != 0) throw std::runtime_error("chown " + p.string());
    };
    give(root_);
    // The recursive walk covers everything below the root, which was handled just before.
    for (const auto& e : fs::recursive_directory_iterator(root_))
        give(e.path());
}

std::string FtpsServer::clientBytes() const {
    // The worker appends concurrently, so a copy is taken under the mutex.
    std::lock_guard<std::mutex> lock(relay_->m);
    return relay_->fromClients;
}

} // namespace testsupport
