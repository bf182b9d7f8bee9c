/*
 * Decides at start whether the program may go on or must end for an update. VerificaUpdate takes
 * its steps in order. A debug marker skips everything, and without self-update only the version
 * columns and indexes are created. Otherwise the update folder is made, an earlier update's
 * leftovers are finished, the updater is fetched when missing and the database is prepared. In
 * mode 1 the running program is then compared with the update folder's copy, and the updater takes
 * over when they differ. The overload that takes the central only gathers parameters and options
 * from the settings, the session and the platform.
 */
#include "maint/update_check.h"

#include "app/paths.h"
#include "maint/http_download.h"
#include "maint/sha256.h"
#include "maint/updater_command.h"
#include "maint/central_indexes.h"
#include "maint/version_columns.h"
#include "platform/desktop.h"
#include "platform/platform.h"
#include "platform/program_files.h"

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace maint {

namespace {

std::string fileIn(const std::string& folder, char sep, const std::string& name) {
    return folder + sep + name;
}

void remove(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// The first word of a checksum file ("<64 hex digits>  name"), in lower case; "" when it is not one.
std::string publishedChecksum(const std::string& text) {
    std::size_t b = 0;
    while (b < text.size() && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    std::string word;
    while (b < text.size() && !std::isspace(static_cast<unsigned char>(text[b])))
        word += text[b++];
    // With "  <64 hex>  name", the leading blanks are skipped and the first word is kept and
    // lowered; a 63-character word, or one holding a non-hex letter, gives "", which callers treat
    // as no checksum.
    if (word.size() != 64) return {};
    for (char& ch : word) {
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return {};
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return word;
}

// Post-update work: the launcher of the new version once, and the leftovers of the update removed.
void posAtualizacao(const UpdateParams& p, const UpdateOptions& o) {
    const std::string marker = fileIn(p.executableFolder, p.sep, p.installedMarker());
    const std::string leftover = fileIn(p.executableFolder, p.sep, p.leftoverName());
    // The marker the updater leaves after an install is removed here, so the launcher is made only
    // on the first start that follows.
    if (platform::fileExists(marker)) {
        platform::createDesktopLauncher(o.desktopFolder, p.launcherName(),
                                        fileIn(p.executableFolder, p.sep, p.executableName), p.baseName(),
                                        p.programArguments);
        remove(leftover);
        remove(marker);
    }
    // The old program is removed on every start, so a leftover whose earlier removal failed is
    // tried again.
    remove(leftover);
}

} // namespace

std::string UpdateParams::encodedUpdateFolder() const {
    return encodeBlanks(updateFolder);
}
std::string UpdateParams::encodedExecutableFolder() const {
    return encodeBlanks(executableFolder);
}
std::string UpdateParams::encodedDatabaseName() const {
    return encodeBlanks(databaseName);
}
std::string UpdateParams::updaterName() const {
    return kAtualizador + platform::executableSuffix();
}

std::string UpdateParams::baseName() const {
    const std::string suffix = platform::executableSuffix();
    // The name's end is lowered before the compare: with suffix ".exe", "Corvana.EXE" gives
    // "Corvana"; with no suffix, the name stays whole.
    if (!suffix.empty() && executableName.size() >= suffix.size() &&
        app::toLower(executableName.substr(executableName.size() - suffix.size())) == suffix)
        return executableName.substr(0, executableName.size() - suffix.size());
    return executableName;
}

std::string UpdateParams::installedMarker() const {
    return "Exec-" + baseName() + ".ini";
}
std::string UpdateParams::leftoverName() const {
    return "Exec-" + executableName;
}
std::string UpdateParams::launcherName() const {
    return "Novo " + baseName();
}

UpdateParams updateParams(const std::string& executablePath, const std::string& databaseName,
                          const std::string& dbSettingsFile, char sep) {
    UpdateParams p;
    p.sep = sep;
    const auto cut = executablePath.find_last_of(sep);
    p.executableName = cut == std::string::npos ? executablePath : executablePath.substr(cut + 1);
    p.executableFolder = cut == std::string::npos ? std::string() : executablePath.substr(0, cut);
    p.updateFolder = app::pastaUpdate(dbSettingsFile, sep);
    p.databaseName = databaseName;
    return p;
}

bool baixaAtualizador(const UpdateParams& p, const std::string& serverUrl) {
    const std::string temp = fileIn(p.updateFolder, p.sep, "old" + p.updaterName());
    const std::string target = fileIn(p.updateFolder, p.sep, p.updaterName());
    if (serverUrl.empty()) return false;
    std::string base = serverUrl;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    const std::string url = base + kUpdaterPath + p.updaterName();
    try {
        // The checksum is fetched first and capped at 4096 bytes; without a valid one, nothing is
        // downloaded.
        const std::string expected = publishedChecksum(downloadText(url + ".sha256", 4096));
        if (expected.empty()) return false;
        downloadFile(url, temp);
        if (sha256OfFile(temp) != expected) {
            remove(temp);
            return false;
        }
    } catch (const std::exception&) {
        remove(temp);
        return false;
    }
    std::error_code ec;
    // The download is checked under the "old" name and only then replaces the target, so a
    // mismatch never touches an existing updater; a failed rename or a failure to make it
    // executable removes both files.
    fs::remove(target, ec);
    fs::rename(temp, target, ec);
    if (ec || !platform::makeExecutable(target)) {
        remove(temp);
        remove(target);
        return false;
    }
    remove(temp);
    return true;
}

UpdateOutcome VerificaUpdate(const std::function<db::Connection()>& start, const UpdateParams& p, int mode,
                             app::Interaction& ui, const UpdateOptions& o) {
    // 1.
    if (platform::fileExists(fileIn(p.executableFolder, p.sep, kDebugMarker))) return UpdateOutcome::Continue;
    if (!o.selfUpdate) {
        db::Connection c = start();
        criaColunasVersao(c);
        criaIndicesFaltando(c);
        return UpdateOutcome::Continue;
    }
    // 2. A folder that cannot be created shows up below as a failed download or a missing program.
    {
        std::error_code ec;
        fs::create_directories(p.updateFolder, ec);
    }
    // 3.
    posAtualizacao(p, o);
    // 4.
    const std::string updater = fileIn(p.updateFolder, p.sep, p.updaterName());
    // A download is tried only when no updater is present; if it fails, the program ends after the
    // warning.
    if (!platform::fileExists(updater) && !baixaAtualizador(p, o.serverUrl)) {
        ui.message(app::MessageKind::Warning, app::kTitleAviso, kMsgDownload);
        remove(fileIn(p.updateFolder, p.sep, "old" + p.updaterName()));
        return UpdateOutcome::EndProgram;
    }
    // 5.
    {
        db::Connection c = start();
        criaColunasVersao(c);
        // The indexes the program's queries need; one that cannot be created (no rights) is left out, and
        // `corvana db-check` names it.
        criaIndicesFaltando(c);
    }
    // Only mode 1 goes on to compare versions; any other mode continues after the database work.
    if (mode != 1) return UpdateOutcome::Continue;
    // 6. Both times to the second, as the short date and long time forms show them.
    const std::string server = fileIn(p.updateFolder, p.sep, p.executableName);
    if (!platform::fileExists(server)) {
        ui.message(app::MessageKind::Warning, app::kTitleAviso,
                   "Falha na atualização do aplicativo. Não foi encontrado o arquivo " + p.executableName +
                       " na pasta " + p.updateFolder + ".\rO Sistema será finalizado.");
        return UpdateOutcome::EndProgram;
    }
    const std::string running = fileIn(p.executableFolder, p.sep, p.executableName);
    // Equal modification times mean the running copy is current; any difference, older or newer,
    // hands over to the updater.
    if (platform::fileModified(server) == platform::fileModified(running)) return UpdateOutcome::Continue;
    // 7.
    if (!platform::fileExists(updater)) {
        ui.message(app::MessageKind::Warning, app::kTitleAviso,
                   "Falha na atualização do aplicativo. Não foi encontrado o arquivo " + p.updaterName() +
                       " na pasta " + p.updateFolder + ".\rO Sistema será finalizado.");
        return UpdateOutcome::EndProgram;
    }
    ui.message(app::MessageKind::Warning, app::kTitleAviso, kMsgAtualizar);
    // The updater's own path comes first, as the program to start, followed by the arguments
    // updaterArguments builds.
    std::vector<std::string> args = {updater};
    for (auto& a : updaterArguments(p.encodedUpdateFolder(), p.encodedExecutableFolder(), p.executableName,
                                    p.programArguments))
        args.push_back(std::move(a));
    // startProgram's result is not looked at: the program ends whether or not the updater started.
    if (o.startProgram)
        o.startProgram(args);
    else
        platform::spawnDetached(args);
    return UpdateOutcome::EndProgram;
}

UpdateOutcome VerificaUpdate(app::Central& central, int mode,
                             const std::vector<std::string>& programArguments) {
    const app::Settings s = central.settings();
    const app::Session& session = central.session();
    UpdateParams p = updateParams(platform::executablePath(), session.updateDatabaseName,
                                  session.updateNomeArquivo, central.separator());
    p.programArguments = programArguments;
    UpdateOptions o;
    o.serverUrl = s.urlupdate;
    o.desktopFolder = platform::desktopFolder();
    o.startProgram = platform::spawnDetached;
    // Self-update is off when the executable sits in a folder the system's packages install.
    o.selfUpdate = !platform::installedFolder(p.executableFolder);
    const std::string database = session.updateDatabaseName;
    // The lambda captures central and the local database name by reference, so it is valid only
    // during this call.
    return VerificaUpdate([&] { return db::Connection::attach(central.paramsFor(database)); }, p, mode,
                          central.ui(), o);
}

} // namespace maint
