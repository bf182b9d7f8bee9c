/*
 * Counts what a kit's exchange folders hold for the status board. conta counts the regular files
 * of one folder, or only its .ZIP and .FDB ones in any letter case. pastasDoKit applies it to the
 * received folder and both erros folders, then checks for the final remittance files. All the
 * counts share one error text, which keeps only the first unreadable folder found.
 */
#include "kitstatus/folder_status.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace kitstatus {

namespace {

std::string maiusculas(std::string s) {
    // Only ASCII letters are raised, which is enough for comparing extensions.
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Regular files of a folder (all, or those with one of two extensions). A missing folder holds none; a
// folder that exists but cannot be listed (or is not a folder) sets `erro`.
int conta(const std::string& pasta, bool soPacotes, std::string& erro) {
    std::error_code ec;
    const fs::file_status st = fs::status(pasta, ec);
    // A missing folder is not an error, while any other status failure is.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        if (erro.empty()) erro = "pasta ilegível: " + pasta + " (" + ec.message() + ")";
        return 0;
    }
    if (!fs::exists(st)) return 0;
    if (!fs::is_directory(st)) {
        if (erro.empty()) erro = "pasta ilegível: " + pasta + " (não é uma pasta)";
        return 0;
    }
    int n = 0;
    fs::directory_iterator it(pasta, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code e2;
        // is_regular_file follows links, so a link to a file counts; an entry whose status fails
        // is skipped.
        if (!it->is_regular_file(e2)) continue;
        if (soPacotes) {
            const std::string ext = maiusculas(it->path().extension().string());
            if (ext != ".ZIP" && ext != ".FDB") continue;
        }
        ++n;
    }
    // An error partway through the listing still returns the files counted up to that point.
    if (ec && erro.empty()) erro = "pasta ilegível: " + pasta + " (" + ec.message() + ")";
    return n;
}

bool existeArquivo(const std::string& f) {
    std::error_code ec;
    return fs::is_regular_file(f, ec);
}

} // namespace

EstadoPastas pastasDoKit(const transport::KitFolders& pastas, const std::string& kit) {
    EstadoPastas e;
    const std::string recebidos = pastas.exchangeFolder(kit, transport::kAtualizacaoVendedor);
    const std::string remessa = pastas.exchangeFolder(kit, transport::kRemessaVendedor);
    e.aguardando = conta(recebidos, true, e.erroPasta);
    e.erros = conta(pastas.join(recebidos, transport::kErros), false, e.erroPasta) +
              conta(pastas.join(remessa, transport::kErros), false, e.erroPasta);
    // Either the packaged file or the plain database counts as a final remittance.
    e.remessaFinal = existeArquivo(pastas.join(remessa, transport::kPackageName)) ||
                     existeArquivo(pastas.join(remessa, transport::kDatabaseName));
    return e;
}

} // namespace kitstatus
