#pragma once
// Everything that differs between operating systems lives behind these functions.

#include <string>
#include <vector>

namespace platform {

// Path separator of this system's file names.
char separator();
// Full path of the running executable.
std::string executablePath();
// Folder of the running executable, ending with the separator.
std::string executableFolder();
// The settings file that belongs to an executable: its extension replaced by ".INI" (appended when the
// name has none).
std::string settingsFileFor(const std::string& executable);
// Whether a program's folder is an installation the system's packages keep (under /usr/, or a folder this
// user cannot write): nothing is written there and the packages, not the program, update it.
bool installedFolder(const std::string& folder);
// System temporary folder, ending with the separator.
std::string tempFolder();
// Whether a file exists (a regular file, not a folder).
bool fileExists(const std::string& path);
bool folderExists(const std::string& path);
// Modification time of a file as "dd/mm/yyyy hh:mm:ss" in local time, or "" when it cannot be read.
std::string fileModified(const std::string& path);
// Opens a file or a folder with the desktop's default program; returns false when none could be started.
bool openWithDesktop(const std::string& path);
// Opens a folder with the desktop's file manager. False when none took it: on Linux when xdg-open is
// missing or ends with a failure within `esperaMs` (no file manager installed); a launcher still running
// then is taken as success.
bool openFolderWithDesktop(const std::string& path, int esperaMs = 3000);
// Starts a program with its arguments (never through a shell) and does not wait for it.
bool spawnDetached(const std::vector<std::string>& args);
// Opens the desktop's mail program composing a message with the attachments.
bool composeMail(const std::string& to, const std::string& subject, const std::string& body,
                 const std::vector<std::string>& attachments);

} // namespace platform

namespace platform {
// Reads a line from the terminal without echo. False when there is no terminal to ask.
bool readPassword(const std::string& prompt, std::string& out);
} // namespace platform

#include <cstdint>

namespace platform {
// Size in bytes of a file opened for reading with exclusive sharing (on this system: an exclusive lock
// that fails while another program holds one). Raises std::system_error when the file cannot be opened
// that way.
std::int64_t fileSizeExclusive(const std::string& path);
} // namespace platform
