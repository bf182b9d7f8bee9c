/*
 * Wraps the operating system calls the programs need: the executable's path and folder, the
 * settings file beside it, file and temporary-folder queries, and starting programs without
 * waiting. It also opens files, folders and mail through the desktop, reads a password without
 * echo and takes a file's size under an exclusive lock. Each function picks its Windows or POSIX
 * branch at compile time. On POSIX a detached thread waits for each child started without waiting,
 * so none is left a zombie. openWithDesktop and composeMail both start their programs through
 * spawnDetached.
 */
#include "platform/platform.h"
#include "platform/spawn_actions.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

// Passing environ to posix_spawnp gives the child this process's environment.
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace platform {

char separator() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

std::string executablePath() {
#ifdef _WIN32
    char buf[MAX_PATH];
    // n is the number of characters written, so a failed call gives 0 and an empty path.
    DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    return std::string(buf, n);
#else
    std::error_code ec;
    // Reads /proc/self/exe; an error gives "".
    auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
#endif
}

std::string executableFolder() {
    std::string p = executablePath();
    // Keeps the trailing separator; a path without one, an empty path included, gives "".
    auto pos = p.find_last_of(separator());
    return pos == std::string::npos ? std::string() : p.substr(0, pos + 1);
}

std::string settingsFileFor(const std::string& executable) {
    const auto slash = executable.find_last_of(separator());
    const auto dot = executable.find_last_of('.');
    // Replaces the extension only when the last dot comes after the last separator:
    // "/opt/app/Corvana.exe" gives "/opt/app/Corvana.INI", while "/opt/v1.2/corvana" gives
    // "/opt/v1.2/corvana.INI".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return executable.substr(0, dot) + ".INI";
    return executable + ".INI";
}

bool installedFolder(const std::string& folder) {
#ifdef _WIN32
    (void)folder;
    return false;
#else
    // A folder under /usr/, or one this process cannot write to, counts as installed; an empty
    // folder tests the current directory.
    if (folder.rfind("/usr/", 0) == 0) return true;
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0;
#endif
}

std::string tempFolder() {
    std::error_code ec;
    std::string t = fs::temp_directory_path(ec).string();
    // Falls back to the current directory; the result always ends with a separator.
    if (ec || t.empty()) t = ".";
    if (t.back() != separator()) t += separator();
    return t;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    // An empty path or an error reads as false.
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool folderExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

std::string fileModified(const std::string& path) {
    std::error_code ec;
    auto ft = fs::last_write_time(path, ec);
    if (ec) return {};
    // Converted exactly: a shift through "now" on both clocks would move a time lying on a whole second
    // into the one before, and two equal times could then read differently.
    const auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        fs::file_time_type::clock::to_sys(ft));
    std::time_t t = std::chrono::system_clock::to_time_t(sys);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    char buf[32];
    std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &tm);
    return buf;
}

bool spawnDetached(const std::vector<std::string>& args) {
    if (args.empty()) return false;
#ifdef _WIN32
    std::string cmd;
    for (const auto& a : args)
        cmd += "\"" + a + "\" ";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
#else
    // Each argument is passed as it is: no shell ever sees them.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    SpawnActions actions;
    // posix_spawnp searches PATH for argv[0], and SpawnActions supplies the child's file actions.
    if (posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ) != 0) return false;
    // Success means only that the child started; its exit status is collected and discarded by
    // this thread.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
#endif
}

bool openWithDesktop(const std::string& path) {
#ifdef _WIN32
    // ShellExecuteA reports success with a value above 32.
    return reinterpret_cast<INT_PTR>(
               ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
#else
    return spawnDetached({"xdg-open", path});
#endif
}

bool openFolderWithDesktop(const std::string& path, int esperaMs) {
#ifdef _WIN32
    (void)esperaMs;
    return openWithDesktop(path);
#else
    // Unlike openWithDesktop, this waits up to esperaMs for xdg-open's exit status, polling every
    // 50 ms; with esperaMs 200 it checks five times, at 0, 50, 100, 150 and 200.
    const char* argv[] = {"xdg-open", path.c_str(), nullptr};
    pid_t pid = 0;
    SpawnActions actions;
    if (posix_spawnp(&pid, argv[0], actions.get(), nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    int status = 0;
    for (int esperado = 0; esperado <= esperaMs; esperado += 50) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        // Only a normal exit with status 0 counts as success; any other status, or a signal, is a
        // failure.
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0) return true; // reaped elsewhere: nothing more to learn
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Still opening (a file manager started in the foreground of the launcher): it took the folder.
    std::thread([pid] {
        int st = 0;
        waitpid(pid, &st, 0);
    }).detach();
    return true;
#endif
}

bool composeMail(const std::string& to, const std::string& subject, const std::string& body,
                 const std::vector<std::string>& attachments) {
    // The subject and the body go as separate arguments, each attachment gets its own --attach,
    // and the recipient comes last.
    std::vector<std::string> args = {"xdg-email", "--utf8", "--subject", subject, "--body", body};
    for (const auto& a : attachments) {
        args.push_back("--attach");
        args.push_back(a);
    }
    args.push_back(to);
    return spawnDetached(args);
}

} // namespace platform

#ifndef _WIN32
#include <termios.h>
#endif
#include <iostream>

namespace platform {

bool readPassword(const std::string& prompt, std::string& out) {
#ifdef _WIN32
    (void)prompt;
    (void)out;
    return false;
#else
    // Returns false without a prompt when stdin is not a terminal; the prompt goes to stderr so it
    // does not mix with standard output.
    if (!isatty(STDIN_FILENO)) return false;
    std::cerr << prompt << std::flush;
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios noEcho = old;
    // Clears only ECHO, and restores the old settings after the line whether or not the read
    // succeeded.
    noEcho.c_lflag &= static_cast<tcflag_t>(~ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &noEcho);
    const bool ok = static_cast<bool>(std::getline(std::cin, out));
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // Writes a newline because the Enter the user typed was not echoed.
    std::cerr << '\n';
    return ok;
#endif
}

} // namespace platform

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#endif
#include <cerrno>
#include <system_error>

namespace platform {

// The file is opened with share mode 0 on Windows, or locked with flock and LOCK_NB elsewhere.
// Either way, a file already held by another open handle or lock fails at once, with a
// system_error naming the path, instead of waiting. The size is then read while the lock is held.
std::int64_t fileSizeExclusive(const std::string& path) {
#ifdef _WIN32
    HANDLE h =
        CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), path);
    LARGE_INTEGER size{};
    const BOOL ok = GetFileSizeEx(h, &size);
    // Reads GetLastError before CloseHandle, which could change it.
    const DWORD err = GetLastError();
    CloseHandle(h);
    if (!ok) throw std::system_error(static_cast<int>(err), std::system_category(), path);
    return size.QuadPart;
#else
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), path);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        throw std::system_error(err, std::generic_category(), path);
    }
    struct stat st {};
    const int rc = fstat(fd, &st);
    // Saves errno before close, which could overwrite it.
    const int err = errno;
    close(fd); // also releases the lock
    if (rc != 0) throw std::system_error(err, std::generic_category(), path);
    return static_cast<std::int64_t>(st.st_size);
#endif
}

} // namespace platform
