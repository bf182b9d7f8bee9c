#include "platform/platform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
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
    DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    return std::string(buf, n);
#else
    std::error_code ec;
    auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
#endif
}

std::string executableFolder() {
    std::string p = executablePath();
    auto pos = p.find_last_of(separator());
    return pos == std::string::npos ? std::string() : p.substr(0, pos + 1);
}

std::string settingsFileFor(const std::string& executable) {
    const auto slash = executable.find_last_of(separator());
    const auto dot = executable.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return executable.substr(0, dot) + ".INI";
    return executable + ".INI";
}

std::string tempFolder() {
    std::error_code ec;
    std::string t = fs::temp_directory_path(ec).string();
    if (ec || t.empty()) t = ".";
    if (t.back() != separator()) t += separator();
    return t;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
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
    // file_time_type has its own epoch; shift through "now" on both clocks.
    const auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        ft - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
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

bool openWithDesktop(const std::string& path) {
#ifdef _WIN32
    return reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
#else
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The path is one argument of xdg-open, never a shell command line.
        execlp("xdg-open", "xdg-open", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return true;
#endif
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
    if (!isatty(STDIN_FILENO)) return false;
    std::cerr << prompt << std::flush;
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios noEcho = old;
    noEcho.c_lflag &= static_cast<tcflag_t>(~ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &noEcho);
    const bool ok = static_cast<bool>(std::getline(std::cin, out));
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::cerr << '\n';
    return ok;
#endif
}

} // namespace platform
