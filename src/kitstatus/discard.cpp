/*
 * Lists the files of a kit's erros folders and sets one of them aside, with a logged reason, in a
 * descartados subfolder. descartaArquivoErro checks the reason and the folder and picks a free
 * name. It moves the file by hard link then removal, falling back to a copy when the link fails,
 * and appends the log line only after the move has succeeded.
 */
#include "kitstatus/discard.h"

#include "transport/kit_folders.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kitstatus {

namespace {

// Line breaks and semicolons become blanks so the text fits one field of the semicolon-separated
// log line, then outer blanks are trimmed; nothing else left gives an empty text.
std::string semQuebras(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == ';') c = ' ';
    const auto ini = s.find_first_not_of(' ');
    const auto fim = s.find_last_not_of(' ');
    return ini == std::string::npos ? std::string() : s.substr(ini, fim - ini + 1);
}

} // namespace

std::vector<std::string> arquivosEmErros(const std::vector<std::string>& pastasErros) {
    std::vector<std::string> r;
    for (const auto& pasta : pastasErros) {
        std::error_code ec;
        // A folder that cannot be opened, or that fails partway through, ends its loop on the
        // error code and adds only what was listed before.
        for (fs::directory_iterator it(pasta, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::error_code e2;
            if (it->is_regular_file(e2)) r.push_back(it->path().string());
        }
    }
    std::sort(r.begin(), r.end());
    return r;
}

Descarte descartaArquivoErro(const std::string& arquivo, const std::string& motivo,
                             const std::string& usuario, const std::string& momento) {
    const std::string razao = semQuebras(motivo);
    if (razao.empty()) throw std::runtime_error("Informe o motivo do descarte");
    const fs::path origem(arquivo);
    std::error_code ec;
    if (origem.parent_path().filename() != transport::kErros || !fs::is_regular_file(origem, ec))
        throw std::runtime_error("O arquivo " + arquivo + " não está numa pasta erros");
    const fs::path pasta = origem.parent_path() / kDescartados;
    fs::create_directories(pasta, ec);
    if (ec)
        throw std::runtime_error("Não foi possível criar a pasta " + pasta.string() + ": " + ec.message());

    // A name already set aside keeps its file: the new one gets a number.
    fs::path destino = pasta / origem.filename();
    // symlink_status makes even a dangling link count as taken. For example, nota.zip taken leads
    // to nota_1.zip, then nota_2.zip.
    for (int n = 1; fs::exists(fs::symlink_status(destino, ec)); ++n)
        destino = pasta / (origem.stem().string() + "_" + std::to_string(n) + origem.extension().string());
    // A hard link then the removal of the old name: the move never replaces a file that appeared
    // meanwhile (the link fails on an existing name).
    fs::create_hard_link(origem, destino, ec);
    if (ec) {
        // When linking fails, copy_file with no options likewise fails on an existing destination
        // instead of overwriting it.
        fs::copy_file(origem, destino, fs::copy_options::none, ec);
        if (ec)
            throw std::runtime_error("Não foi possível mover " + arquivo + " para " + pasta.string() + ": " +
                                     ec.message());
    }
    fs::remove(origem, ec);
    if (ec) {
        std::error_code e2;
        // The source could not be removed, so the new name is removed again and the file stays
        // only in erros.
        fs::remove(destino, e2);
        throw std::runtime_error("Não foi possível mover " + arquivo + " para " + pasta.string() + ": " +
                                 ec.message());
    }

    Descarte d;
    d.destino = destino.string();
    d.linha = momento + ";" + semQuebras(usuario) + ";" + origem.filename().string() + ";" + razao;
    // Binary append keeps the CRLF ending as written and adds to earlier entries.
    std::ofstream log(pasta / kRegistroDescartes, std::ios::app | std::ios::binary);
    log << d.linha << "\r\n";
    return d;
}

} // namespace kitstatus
