#pragma once
// The user's desktop and the launchers placed on it.

#include <string>
#include <vector>

namespace platform {

// The user's desktop folder, ending with the separator: on Linux the XDG desktop folder
// (XDG_DESKTOP_DIR of user-dirs.dirs, else of the environment, else $HOME/Desktop).
std::string desktopFolder();

// File name of a launcher called `name` (".desktop" on Linux, ".lnk" on Windows).
std::string launcherFileName(const std::string& name);

// Creates (or replaces) in `folder` the launcher `name` that starts `target` with `arguments`, described
// by `description`. The folder is created when missing. Returns the launcher's path, "" on failure.
std::string createDesktopLauncher(const std::string& folder, const std::string& name,
                                  const std::string& target, const std::string& description,
                                  const std::vector<std::string>& arguments = {});

} // namespace platform
