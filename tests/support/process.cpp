/*
 * Spawns programs for tests with their standard output and standard error on one pipe. runProcess
 * and runPython build a StartedProcess and call finish, which reads until the pipe closes and then
 * reaps the child. While the program runs, waitUntil can watch its output, reading in 5 ms polls.
 * The destructor kills and reaps any child that finish has not reaped.
 */
#include "support/process.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
    std::unique_ptr<StartedProcess> started;
    try {
        started = std::make_unique<StartedProcess>(argv, extraEnv);
    } catch (const std::runtime_error&) {
        ProcessResult r;
        r.output = "spawn failed";
        return r;
    }
    return started->finish();
}

StartedProcess::StartedProcess(const std::vector<std::string>& argv,
                               const std::vector<std::string>& extraEnv) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Both streams share the pipe, so their output is interleaved in the order it was written.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = argv;
    std::vector<char*> a;
    for (auto& s : args)
        a.push_back(s.data());
    a.push_back(nullptr);
    // The extra entries are placed ahead of the inherited environment in the child's list.
    std::vector<std::string> env = extraEnv;
    std::vector<char*> e;
    for (auto& s : env)
        e.push_back(s.data());
    for (char** p = environ; *p; ++p)
        e.push_back(*p);
    e.push_back(nullptr);
    const int rc = posix_spawn(&pid_, a[0], &actions, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, end of file on the read end means every holder of the
    // write end has closed it.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        throw std::runtime_error("spawn failed: " + argv[0]);
    }
    fd_ = out[0];
}

StartedProcess::~StartedProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
}

void StartedProcess::readAvailable(int waitMs) {
    if (ended_) return;
    pollfd p{fd_, POLLIN, 0};
    // Nothing ready within waitMs leaves the state as it was.
    if (poll(&p, 1, waitMs) <= 0) return;
    char buf[4096];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0)
        output_.append(buf, static_cast<std::size_t>(n));
    else
        ended_ = true;
}

bool StartedProcess::waitUntil(const std::function<bool()>& ready, int timeoutMs) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        if (ready()) return true;
        // ready is asked before ended_ is checked, so output from the last read still gets one
        // check.
        if (ended_ || std::chrono::steady_clock::now() >= limit) return false;
        readAvailable(5);
    }
}

bool StartedProcess::waitForOutput(const std::string& text, int timeoutMs) {
    return waitUntil([&] { return output_.find(text) != std::string::npos; }, timeoutMs);
}

pid_t StartedProcess::child() const {
    // The first pid in the task's children list is taken; 0 remains when the file is missing or
    // empty.
    std::ifstream f("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
    pid_t c = 0;
    f >> c;
    return c;
}

ProcessResult StartedProcess::finish() {
    while (!ended_)
        readAvailable(100);
    ProcessResult r;
    r.output = output_;
    int status = 0;
    waitpid(pid_, &status, 0);
    // Cleared so the destructor does not signal a pid that was already reaped.
    pid_ = -1;
    // A child ended by a signal reports -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

ProcessResult runPython(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv);
}

} // namespace testsupport
