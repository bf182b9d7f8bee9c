/*
 * Runs a pyftpdlib server as a child process for tests. The constructor makes the root folder and
 * calls start. start spawns the inline script with the options as arguments, reads the port the
 * script prints and checks that a connection to that port succeeds. stop kills and reaps the
 * child, and restart starts a new child on the recorded port. The server's log file is shared
 * state: commands() reads the logged commands from logOffset_ onward, and clearCommands() moves
 * that offset to the current end of the file.
 */
#include "support/ftp_server.h"

#include "app/ini_file.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

// Debian's interpreter: a python3 found first on the PATH may not see Debian's pyftpdlib.
constexpr const char* kPython = "/usr/bin/python3";

// The server itself is pyftpdlib; the script only sets the user, the logging of every command, the
// optional throttle and the optional faults of received files, and reports the port the system gave it.
constexpr const char* kScript = R"PY(
import logging, os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer
root, user, password, logfile, rate, port, truncate, abort = sys.argv[1:9]
log = logging.getLogger('pyftpdlib')
h = logging.FileHandler(logfile)
h.setFormatter(logging.Formatter('%(message)s'))
log.addHandler(h)
log.setLevel(logging.DEBUG)
auth = DummyAuthorizer()
auth.add_user(user, password, root, perm='elradfmwMT')
handler = type('Handler', (FTPHandler,), {'authorizer': auth, 'auth_failed_timeout': 0.1})
if int(truncate) > 0:
    def on_file_received(self, path):
        with open(path, 'r+b') as f:
            f.truncate(max(0, os.path.getsize(path) - int(truncate)))
    handler.on_file_received = on_file_received
dtp = DTPHandler
if int(rate) > 0:
    dtp = type('Dtp', (ThrottledDTPHandler,), {'read_limit': int(rate), 'write_limit': int(rate)})
if int(abort) > 0:
    def handle_read(self, base=dtp.handle_read):
        base(self)
        if self.receive and not self._closed and self.get_transmitted_bytes() >= int(abort):
            self._resp = ('426 Connection closed; transfer aborted.', log.info)
            self.close()
    dtp = type('CutDtp', (dtp,), {'handle_read': handle_read, 'handle_read_event': handle_read})
handler.dtp_handler = dtp
server = FTPServer(('127.0.0.1', int(port)), handler)
print(server.address[1], flush=True)
server.serve_forever()
)PY";

bool answers(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

} // namespace

FtpServer::FtpServer() : FtpServer(Options{}) {}

FtpServer::FtpServer(Options options) : options_(std::move(options)) {
    // The root and the log live in the fixture's temporary folder, so both go away with it.
    root_ = dir_.file("root");
    log_ = dir_.file("server.log");
    std::filesystem::create_directories(root_);
    // Port 0 lets the system pick a free port, and the script reports the one it got.
    start(0);
}

FtpServer::~FtpServer() {
    stop();
}

std::string FtpServer::host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

void FtpServer::start(int port) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to the pipe so the port line can be read, and the read end
    // is closed in the child. Standard error is appended to "<log>.stderr" for diagnosis.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (log_ + ".stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    const std::string rate = std::to_string(options_.bytesPerSecond), portText = std::to_string(port);
    std::vector<std::string> args = {kPython,
                                     "-c",
                                     kScript,
                                     root_,
                                     options_.user,
                                     options_.password,
                                     log_,
                                     rate,
                                     portText,
                                     std::to_string(options_.truncateReceivedBy),
                                     std::to_string(options_.abortUploadsAfter)};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, kPython, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a read returns 0 once the child exits, which ends the
    // wait loop below early.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        throw std::runtime_error(std::string("não foi possível iniciar o servidor FTP: ") +
                                 std::strerror(rc));
    }
    pid_ = pid;

    // The script prints the port once the server listens.
    std::string line;
    // Waits up to 20 seconds, in 200 ms polls, until a whole line has arrived; a child that dies
    // before printing ends the wait at end of file.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 200) > 0) {
            char buf[64];
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<std::size_t>(n));
        }
    }
    close(out[0]);
    // atoi gives 0 for an empty or non-numeric line, so a child that printed nothing reaches the
    // error branch, which kills it before throwing.
    port_ = std::atoi(line.c_str());
    if (port_ <= 0 || !answers(port_)) {
        stop();
        throw std::runtime_error("o servidor FTP de teste não respondeu (veja " + log_ + ".stderr)");
    }
}

void FtpServer::stop() {
    // exchange hands the live pid to only one caller, so repeated or concurrent calls kill and
    // reap the child once.
    const pid_t pid = pid_.exchange(-1);
    if (pid <= 0) return;
    // SIGKILL allows no clean shutdown, as when a server simply goes down.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

void FtpServer::restart() {
    stop();
    // Read before start, because start overwrites port_ with what the new child reports.
    const int port = port_;
    // The port was just released; the server binds it again with address reuse.
    for (int attempt = 0;; ++attempt) {
        try {
            start(port);
            return;
        } catch (const std::exception&) {
            // Up to 21 tries, 100 ms apart (about two seconds), while the old socket may still
            // hold the port; the last failure is rethrown.
            if (attempt >= 20) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

std::vector<std::string> FtpServer::commands() const {
    std::ifstream in(log_, std::ios::binary);
    // Skips what was logged before the last clearCommands(); with offset 0 the whole log is read.
    in.seekg(logOffset_);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        // Only lines holding the marker are kept, each reduced to the text after the 5-character
        // marker.
        const auto at = line.find("] <- ");
        if (at != std::string::npos) out.push_back(line.substr(at + 5));
    }
    return out;
}

void FtpServer::clearCommands() {
    std::error_code ec;
    const auto size = std::filesystem::file_size(log_, ec);
    // When the log does not exist yet, the offset stays 0, so every later line counts.
    logOffset_ = ec ? 0 : static_cast<long>(size);
}

void FtpServer::configure(const std::string& settingsFile, const std::string& baseFolder) const {
    app::IniFile ini(settingsFile);
    ini.write("Database", "hostftp", host());
    ini.write("Database", "usuarioftp", user());
    ini.write("Database", "senhaftp", password());
    ini.write("Database", "pastaftp", baseFolder);
    ini.save();
}

} // namespace testsupport
