/*
 * Helpers for replacing a program file where it lies. They tell a real file from a link, detect
 * whether some other process runs from a file, mark a file executable, and copy a new version over
 * the old one with a single rename, keeping its timestamp and mode. The functions work on plain
 * paths and share no state.
 */
#include "platform/program_files.h"

#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace platform {

std::string executableSuffix() {
#ifdef _WIN32
    return ".exe";
#else
    return "";
#endif
}

bool isPlainFile(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a program gives false. A missing path
    // sets ec and also gives false.
    return !path.empty() && fs::is_regular_file(fs::symlink_status(path, ec));
}

bool programRunning(const std::string& path) {
#ifdef _WIN32
    // A running program's file cannot be opened for writing.
    HANDLE h =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    // Only a sharing violation counts as running; a missing file or denied access returns false.
    return GetLastError() == ERROR_SHARING_VIOLATION;
#else
    // Compared by device and inode, so that another name of the same file counts too.
    struct stat target {};
    if (stat(path.c_str(), &target) != 0) return false;
    DIR* proc = opendir("/proc");
    if (!proc) return false;
    bool found = false;
    while (dirent* e = readdir(proc)) {
        const std::string pid = e->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // This process is skipped, so a program checking its own file does not find itself.
        if (std::to_string(getpid()) == pid) continue;
        struct stat exe {};
        // stat follows the /proc link to the executable. Processes whose link cannot be read, such
        // as another user's or one already gone, are skipped.
        if (stat(("/proc/" + pid + "/exe").c_str(), &exe) != 0) continue;
        if (exe.st_dev == target.st_dev && exe.st_ino == target.st_ino) {
            found = true;
            break;
        }
    }
    closedir(proc);
    return found;
#endif
}

bool makeExecutable(const std::string& path) {
    std::error_code ec;
    // These bits give mode 0755: rwx for the owner and r-x for group and others.
    fs::permissions(path,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);
    return !ec;
}

void copyKeepingTime(const std::string& from, const std::string& to) {
    const fs::path target(to);
    // For example, a target of /opt/app/prog gives /opt/app/.prog.novo. Staying in the same folder
    // keeps the rename on one file system.
    const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".novo");
    try {
        fs::copy_file(from, temp, fs::copy_options::overwrite_existing);
        fs::permissions(temp, fs::status(from).permissions());
        // The time is set last, after the contents and permissions are written.
        fs::last_write_time(temp, fs::last_write_time(from));
        fs::rename(temp, target);
    } catch (const fs::filesystem_error&) {
        std::error_code ec;
        fs::remove(temp, ec);
        // Removes the partial copy, ignoring any error from that, then rethrows the original
        // error.
        throw;
    }
}

} // namespace platform
