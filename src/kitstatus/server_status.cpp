/*
 * Counts, over one FTP session, the daily packages of each kit asked and checks for its final
 * remittance, filling one Servidor entry per kit. Each kit's folder is entered, then its two child
 * folders, and each folder is left with ".." so the next kit starts again from the base folder. A
 * folder the server refuses is skipped, while a lost connection ends the loop and puts the error
 * on the kits not yet finished.
 */
#include "kitstatus/server_status.h"

namespace kitstatus {

namespace {

// True for a name ending in ".zip" in any case and not starting with a dot: "a.Zip" counts,
// ".x.zip" does not, and a name under four characters cannot hold the extension.
bool pacoteDiario(const std::string& nome) {
    if (nome.empty() || nome.front() == '.' || nome.size() < 4) return false;
    std::string ext = nome.substr(nome.size() - 4);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext == ".ZIP";
}

// Enters a child folder; false when the server refuses (the folder does not exist). A lost connection
// reaches the caller.
bool entra(transport::FtpClient& ftp, const std::string& pasta) {
    try {
        ftp.changeDir(pasta);
        return true;
    } catch (const transport::FtpError& e) {
        if (e.reply() == 0) throw;
        return false;
    }
}

} // namespace

std::map<int, Servidor> pacotesNoServidor(const transport::FtpSettings& settings,
                                          const std::vector<int>& kits, int timeoutMs) {
    std::map<int, Servidor> out;
    // Every kit gets its entry before connecting, so a failed connect still returns one entry per
    // kit for the catch to fill.
    for (int kit : kits)
        out[kit].consultado = true;
    transport::FtpClient ftp;
    ftp.setReadTimeout(timeoutMs);
    ftp.setPassive(true);
    try {
        transport::ConectaFtp(ftp, settings);
        ftp.setReadTimeout(timeoutMs);
        if (!settings.baseFolder.empty()) ftp.changeDir(settings.baseFolder);
        for (int kit : kits) {
            Servidor& s = out[kit];
            if (entra(ftp, transport::kitFolderName(std::to_string(kit)))) {
                if (entra(ftp, transport::kAtualizacaoVendedor)) {
                    for (const std::string& nome : ftp.listNames())
                        if (pacoteDiario(nome)) ++s.diarios;
                    ftp.changeDir("..");
                }
                if (entra(ftp, transport::kRemessaVendedor)) {
                    s.remessaFinal = transport::remoteFilePresent(ftp, transport::kPackageName);
                    ftp.changeDir("..");
                }
                ftp.changeDir("..");
            }
            // Set even when the kit's folder is missing: that kit was read and simply has nothing
            // on the server.
            s.disponivel = true;
        }
        ftp.quit();
    } catch (const transport::FtpError& e) {
        // Only kits the loop had not finished get the error; kits already read keep their counts.
        for (auto& [kit, s] : out)
            if (!s.disponivel) s.erro = e.what();
        ftp.disconnect();
    }
    return out;
}

} // namespace kitstatus
