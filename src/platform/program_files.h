#pragma once
// The program files themselves: their names, whether one is running, and installing a new copy.

#include <string>

namespace platform {

// What the system appends to a program's name (".exe" on Windows, nothing on Linux).
std::string executableSuffix();

// Whether a regular file that is not a symbolic link lies at `path`.
bool isPlainFile(const std::string& path);

// Whether a program started from the file at `path` is running (on Linux: a process whose executable is
// that file).
bool programRunning(const std::string& path);

// Marks a file as a program (read and execute for everybody, write for its owner). False on failure.
bool makeExecutable(const std::string& path);

// Copies `from` to `to` keeping its modification time and permissions. The copy is written beside `to`
// under a temporary name and then takes its name in one step, so `to` is never half written. Raises
// std::filesystem::filesystem_error on failure (and leaves no temporary file).
void copyKeepingTime(const std::string& from, const std::string& to);

} // namespace platform
