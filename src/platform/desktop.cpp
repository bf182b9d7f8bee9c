/*
 * Finds the user's desktop folder and writes a launcher in it that starts a program. On Windows
 * both steps go through the shell: SHGetFolderPathA gives the folder, and the launcher is a .lnk
 * saved through IShellLinkA and IPersistFile. Elsewhere the folder comes from the XDG user-dirs
 * file, the environment or $HOME/Desktop. There the launcher is a desktop entry text file, escaped
 * by the helpers here and then marked executable.
 */
#include "platform/desktop.h"

#include "platform/platform.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#ifdef _WIN32
#include <objbase.h>
#include <shlobj.h>
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace platform {

namespace {

// Adds a separator unless the folder already ends with one; an empty folder stays empty.
std::string withSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != separator()) folder += separator();
    return folder;
}

#ifndef _WIN32
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// XDG_DESKTOP_DIR="$HOME/Desktop" as written by xdg-user-dirs-update; "" when the file does not say.
std::string fromUserDirs(const std::string& home) {
    // XDG_CONFIG_HOME falls back to ~/.config; a missing file reads as no lines and gives "".
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        // Strips the surrounding quotes and expands a leading $HOME, so "$HOME/Desktop" with home
        // /home/u becomes /home/u/Desktop. Only an absolute result is accepted; otherwise the
        // search goes on to later lines.
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        if (!v.empty() && v.front() == '/') return v;
    }
    return {};
}

// Exec= of a desktop entry: the program path quoted, with the characters quoting reserves escaped, and
// then written as a string value (whose own escape doubles the backslash).
std::string execValue(const std::string& target) {
    std::string quoted = "\"";
    for (char ch : target) {
        // The double quote, backquote, dollar sign and backslash get a backslash, and a percent
        // sign is doubled because Exec= gives % codes a meaning. The second pass then doubles
        // every backslash, so each backslash in the path ends up as four.
        if (ch == '"' || ch == '`' || ch == '$' || ch == '\\') quoted += '\\';
        if (ch == '%') quoted += '%';
        quoted += ch;
    }
    quoted += '"';
    std::string out;
    for (char ch : quoted)
        out += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    return out;
}

// Any other string value: no line breaks, backslash escaped.
std::string stringValue(const std::string& v) {
    std::string out;
    for (char ch : v) {
        if (ch == '\\')
            out += "\\\\";
        else if (ch == '\n')
            out += "\\n";
        else if (ch == '\r')
            out += "\\r";
        else
            out += ch;
    }
    return out;
}
#endif

} // namespace

std::string desktopFolder() {
#ifdef _WIN32
    char buf[MAX_PATH] = {};
    // Returns "" when the shell cannot give the folder.
    if (SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, buf) != S_OK) return {};
    return withSeparator(buf);
#else
    const std::string home = env("HOME");
    // Tries in order: the user-dirs file, the XDG_DESKTOP_DIR variable, then $HOME/Desktop.
    std::string d = fromUserDirs(home);
    if (d.empty()) d = env("XDG_DESKTOP_DIR");
    if (d.empty()) d = home + "/Desktop";
    return withSeparator(d);
#endif
}

std::string launcherFileName(const std::string& name) {
#ifdef _WIN32
    return name + ".lnk";
#else
    return name + ".desktop";
#endif
}

std::string createDesktopLauncher(const std::string& folder, const std::string& name,
                                  const std::string& target, const std::string& description,
                                  const std::vector<std::string>& arguments) {
    std::error_code ec;
    // Errors in creating the folder are not checked here; they show up when the file is written.
    fs::create_directories(folder, ec);
    const std::string path = withSeparator(folder) + launcherFileName(name);
#ifdef _WIN32
    CoInitialize(nullptr);
    IShellLinkA* link = nullptr;
    bool ok = false;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link)))) {
        link->SetPath(target.c_str());
        std::string linha;
        for (const auto& a : arguments)
            linha += (linha.empty() ? "\"" : " \"") + a + "\"";
        link->SetArguments(linha.c_str());
        link->SetDescription(description.c_str());
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            const std::wstring wide(path.begin(), path.end());
            ok = SUCCEEDED(file->Save(wide.c_str(), TRUE));
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
    // The path is returned only when Save succeeded.
    return ok ? path : std::string();
#else
    // Path= makes the program start in its own folder.
    const std::string folderOfTarget = fs::path(target).parent_path().string();
    std::string exec = execValue(target);
    for (const auto& a : arguments)
        exec += " " + execValue(a);
    {
        // Written in binary, so lines end in \n; trunc replaces an existing launcher.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return {};
        out << "[Desktop Entry]\n"
            << "Type=Application\n"
            << "Version=1.0\n"
            << "Name=" << stringValue(name) << "\n"
            << "Comment=" << stringValue(description) << "\n"
            << "Exec=" << exec << "\n"
            << "Path=" << stringValue(folderOfTarget) << "\n"
            << "Terminal=false\n";
        // A failed flush makes the function return "" before the permissions are changed.
        if (!out.flush()) return {};
    }
    // Desktops start only launchers that are marked executable.
    fs::permissions(path,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);
    // Errors in setting permissions are not checked; once the file is written its path is
    // returned.
    return path;
#endif
}

} // namespace platform
