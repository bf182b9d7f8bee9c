/*
 * Starts a child program and watches it until it ends. start launches the program once, with
 * CreateProcess on Windows or posix_spawn on POSIX. On POSIX the child keeps only its standard
 * descriptors and gets a merged environment. running checks the program without blocking and
 * records the exit status the first time it finds it ended; terminate kills the program and reaps
 * it. Impl holds the handle or pid and the started and ended flags that every method checks, so
 * one Process runs at most one program.
 */
#include "platform/process.h"
#include "platform/spawn_actions.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;
#endif

namespace platform {

struct Process::Impl {
#ifdef _WIN32
    HANDLE process = nullptr;
#else
    pid_t pid = 0;
#endif
    bool started = false;
    bool ended = false;
};

Process::Process() : impl_(std::make_unique<Impl>()) {}
// A moved-from Process has a null impl_, hence the checks before using it.
Process::~Process() {
#ifdef _WIN32
    if (impl_ && impl_->process) CloseHandle(impl_->process);
#else
    // A program still running goes on; a thread collects it when it ends, so that it leaves no zombie.
    if (impl_ && impl_->started && !impl_->ended) {
        const pid_t pid = impl_->pid;
        std::thread([pid] {
            int status = 0;
            waitpid(pid, &status, 0);
        }).detach();
    }
#endif
}
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;

bool Process::start(const std::vector<std::string>& args, const std::string& workingFolder,
                    const std::vector<std::string>& environment) {
    // A second start on the same object is refused even after the first program has ended, so a
    // Process is never reused.
    if (args.empty() || impl_->started) return false;
#ifdef _WIN32
    std::string cmd;
    for (const auto& a : args) cmd += "\"" + a + "\" ";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    for (const auto& entry : environment) {
        const auto eq = entry.find('=');
        if (eq != std::string::npos) SetEnvironmentVariableA(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str());
    }
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    impl_->process = pi.hProcess;
#else
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    SpawnActions actions;
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(actions.get(), workingFolder.c_str());
    // This program's environment, the given entries replacing those of the same name.
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The name keeps its '=', so "PATH=" matches a given "PATH=/bin" but not "PATHX=1". A
        // matching given entry is appended once below in place of the inherited one.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& given : environment) replaced = replaced || given.rfind(name, 0) == 0;
        if (!replaced) entries.push_back(entry);
    }
    entries.insert(entries.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn, unlike posix_spawnp, does not search PATH, so args[0] has to be a path.
    const int rc = posix_spawn(&pid, argv[0], actions.get(), nullptr, argv.data(), envp.data());
    if (rc != 0) return false;
    impl_->pid = pid;
#endif
    impl_->started = true;
    return true;
}

bool Process::running() {
    if (!impl_->started || impl_->ended) return false;
#ifdef _WIN32
    DWORD code = 0;
    if (!GetExitCodeProcess(impl_->process, &code) || code == STILL_ACTIVE) return code == STILL_ACTIVE;
    exitCode_ = static_cast<int>(code);
#else
    int status = 0;
    const pid_t r = waitpid(impl_->pid, &status, WNOHANG);
    // With WNOHANG, 0 means the child is still running and nothing was waited for.
    if (r == 0) return true;
    // A child ended by a signal, or a waitpid error (-1), still counts as ended but leaves
    // exitCode_ at -1.
    if (r == impl_->pid && WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
#endif
    impl_->ended = true;
    return false;
}

void Process::terminate() {
    // running() first collects a program that has already ended, so its real exit status is kept.
    // After the kill, nothing here sets exitCode_, so it stays -1.
    if (!running()) return;
#ifdef _WIN32
    TerminateProcess(impl_->process, 1);
    WaitForSingleObject(impl_->process, INFINITE);
#else
    kill(impl_->pid, SIGTERM);
    int status = 0;
    waitpid(impl_->pid, &status, 0);
#endif
    impl_->ended = true;
}

} // namespace platform
