/*
 * Runs a throwaway HTTP server for tests: a Python script serving files from a fresh root
 * directory on a loopback port the system chooses. The constructor starts it, reads the port from
 * its first output line, and throws if none arrives within 20 seconds. put() and putFile() place
 * files under the root, and requests() reads back the paths the script appends to a log for each
 * request. The destructor kills and reaps the process. With truncateBodies, every body except
 * those of .sha256 paths is cut to half its length.
 */
#include "http_server.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace maintest {

namespace {

// Debian's interpreter, whatever python3 comes first on the PATH.
constexpr const char* kPython = "/usr/bin/python3";

// Binding port 0 lets the system pick a free port. The script prints that port, flushed, as its
// first line, which the constructor waits for.
constexpr const char* kScript = R"PY(
import http.server, sys
root, log, truncate = sys.argv[1], sys.argv[2], sys.argv[3] == '1'
class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=root, **k)
    def log_message(self, fmt, *args):
        pass
    def send_head(self):
        with open(log, 'a') as f:
            f.write(self.path + '\n')
        return super().send_head()
    def copyfile(self, source, out):
        if truncate and not self.path.endswith('.sha256'):
            data = source.read()
            out.write(data[:len(data) // 2])
            return
        super().copyfile(source, out)
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

} // namespace

HttpServer::HttpServer(bool truncateBodies) {
    root_ = dir_.file("root");
    log_ = dir_.file("requests.log");
    fs::create_directories(root_);
    testsupport::writeFile(log_, "");
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout goes into the pipe and its stderr is appended to server.stderr. The child
    // also closes the pipe's read end.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string errFile = dir_.file("server.stderr");
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    std::vector<std::string> args = {kPython, "-c", kScript, root_, log_, truncateBodies ? "1" : "0"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, kPython, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so read() sees end of file if the child exits without
    // printing.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        pid_ = -1;
        throw std::runtime_error(std::string("cannot start the HTTP server: ") + std::strerror(rc));
    }
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls in 200 ms steps until a newline arrives, the child closes its output, or 20 seconds
    // pass.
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
    // atoi reads the leading digits. An empty or non-numeric line gives 0, which makes the
    // constructor throw.
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) throw std::runtime_error("the HTTP server did not start (see " + errFile + ")");
}

HttpServer::~HttpServer() {
    // pid_ is -1 after a failed spawn, so there is nothing to stop.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    // Reaping the killed child keeps it from lingering as a zombie.
    waitpid(pid_, &status, 0);
}

std::string HttpServer::url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void HttpServer::put(const std::string& relative, const std::string& content) {
    // The relative path is placed under the root, with its parent directories created first.
    const fs::path p = fs::path(root_) / relative;
    fs::create_directories(p.parent_path());
    testsupport::writeFile(p.string(), content);
}

void HttpServer::putFile(const std::string& relative, const std::string& localFile) {
    put(relative, testsupport::readFile(localFile));
}

std::vector<std::string> HttpServer::requests() const {
    std::ifstream in(log_);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

int closedPort() {
    // A port the system hands out and that is closed again at once.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

} // namespace maintest
