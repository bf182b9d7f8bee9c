/*
 * Keeps one run's pre-flight state and turns it into an error log the user sees. beginPreflight
 * runs first: it deletes the old log file and resets the state. The checks then clear the flag and
 * add lines to the initial or daily log through PcRegistraErro or Pc_LogdeErro. concludePreflight
 * runs once they end: it passes when the flag is still nonzero; otherwise it writes the origin's
 * lines to the file, tells the user and opens the file. Helpers find the user's data folder for
 * the log and test whether a folder can take a file.
 */
#include "kitprep/preflight.h"

#include "platform/platform.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>

namespace kitprep {

// Tests by really making a file rather than reading permissions, so an empty path answers false
// without touching the disk.
bool pastaGravavel(const std::string& pasta) {
    if (pasta.empty()) return false;
    const std::filesystem::path probe = std::filesystem::path(pasta) / ".corvana-gravavel.tmp";
    {
        // The inner block closes the stream before the removal below; the open, the one-byte write
        // and the flush must all succeed.
        std::ofstream f(probe, std::ios::binary | std::ios::trunc);
        if (!f || !(f << 'x') || !f.flush()) return false;
    }
    // A failed removal is ignored, so a probe file left behind still answers true.
    std::error_code ec;
    std::filesystem::remove(probe, ec);
    return true;
}

std::string pastaDadosUsuario() {
    const char sep = platform::separator();
    std::string base;
    // The separator picks the platform: '\\' reads LOCALAPPDATA, then USERPROFILE +
    // "AppData\Local"; any other reads XDG_DATA_HOME, then HOME + ".local/share"; the temp folder
    // is the last resort, and an empty variable counts as unset.
    if (const char* v = std::getenv(sep == '\\' ? "LOCALAPPDATA" : "XDG_DATA_HOME"); v && *v) base = v;
    else if (const char* h = std::getenv(sep == '\\' ? "USERPROFILE" : "HOME"); h && *h)
        base = std::string(h) + sep + (sep == '\\' ? "AppData" : ".local") + sep +
               (sep == '\\' ? "Local" : "share");
    else base = platform::tempFolder();
    // Appends the separator only when missing, so "/home/a/.local/share" and
    // "/home/a/.local/share/" give the same folder.
    if (!base.empty() && base.back() != sep) base += sep;
    const std::string pasta = base + "CorvanaCentral" + sep;
    std::error_code ec;
    // Errors are swallowed: the path is returned even when it could not be made, and writeErrorLog
    // then throws on it.
    std::filesystem::create_directories(pasta, ec);
    return pasta;
}

std::string pastaLogErros(const std::string& pastaPrograma) {
    (void)pastaPrograma;
    return pastaDadosUsuario();
}

std::string logLine(const std::string& chave, const std::string& problema) {
    // PcRegistraErro passes " Pessoa : 12", giving "Código Pessoa : 12 Erro: " + problem; the key
    // supplies its own leading space.
    return chave.empty() ? "Erro: " + problema : "Código" + chave + " Erro: " + problema;
}

void Preflight::PcRegistraErro(const std::string& origem, const std::string& chave,
                               const std::string& problema) {
    // The flag drops for any origin, even one whose line goes to no log.
    flag = 0;
    if (origem == kOrigemDiaria)
        logPrincipal.push_back(logLine(" Pessoa : " + chave, problema));
    else if (origem == kOrigemInicial)
        logInicial.push_back(logLine(" Pessoa : " + chave, problema));
}

void Preflight::Pc_LogdeErro(const std::string& chave, const std::string& problema) {
    logInicial.push_back(logLine(chave, problema));
}

const std::vector<std::string>& Preflight::lines(const std::string& origem) const {
    // Any origin but "D" reads the initial log.
    return origem == kOrigemDiaria ? logPrincipal : logInicial;
}

void beginPreflight(Preflight& pf, const std::string& logFile) {
    std::error_code ec;
    // A missing file is not an error here.
    std::filesystem::remove(logFile, ec);
    // Assigning a fresh Preflight sets the flag back to 1 and empties both logs.
    pf = Preflight{};
}

void writeErrorLog(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("Não foi possível gravar " + path);
    for (const auto& l : lines)
        f << l << "\r\n";
    f.close();
    // Checked again after close, because a failed write may only show when the buffer is flushed.
    if (!f) throw std::runtime_error("Não foi possível gravar " + path);
}

bool concludePreflight(const Preflight& pf, const std::string& origem, const std::string& logFile,
                       app::Interaction& ui) {
    // Any nonzero flag passes, not just 1.
    if (pf.flag != 0) return true;
    // Kits updated side by side write the same log: each writes it and shows it before the next kit's.
    static std::mutex mostrando;
    // The static mutex is shared by every call in the process and is held through the message and
    // the opening, so a second kit cannot overwrite the file while the first is shown.
    const std::lock_guard<std::mutex> vez(mostrando);
    if (origem == kOrigemDiaria) {
        writeErrorLog(logFile, pf.lines(origem));
        ui.message(app::MessageKind::Plain, "",
                   "Remessa diária não gerada. Verifique a seguir os erros encontrados.\nArquivo: " + logFile);
    } else {
        // The log is written first: the message names it, and it is there to read when the desktop
        // cannot open it.
        writeErrorLog(logFile, pf.lines(origem));
        ui.message(app::MessageKind::Plain, "",
                   "Remessa inicial não gerada. Verifique a seguir os erros encontrados.\nArquivo: " + logFile);
    }
    // Runs after the message call returns, with the file already written.
    ui.openTextFile(logFile);
    return false;
}

} // namespace kitprep
