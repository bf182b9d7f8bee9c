/*
 * Builds the text of a support request and keeps it on disk when it cannot be mailed. supportBody
 * joins fixed Portuguese headings with the fields of a SupportReport into one CR LF separated
 * text. loadCompany fills that report's company fields from the parameter row. saveSupportReport
 * writes a body as a text file and copies the screen picture beside it.
 */
#include "forms/support_report.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace forms {

std::string supportBody(const SupportReport& r) {
    // Sixteen spaces indent each free-text value under its heading line.
    const std::string pad(16, ' ');
    const std::vector<std::string> lines = {
        "Dados do Cliente",
        "Cliente:  " + r.empresa,
        "CNPJ/CPF: " + r.cnpjCpf,
        "Contato:  " + r.contato,
        "Telefone: " + r.fone,
        "e-mail:   " + r.email,
        "",
        "Dados do Aplicativo",
        "",
        "Aplicativo: Corvana Empresa ",
        "Atualização: " + r.executableDate,
        "",
        "Dados da Ocorrência",
        "",
        "Data: " + r.moment.date.toDmy(),
        "Hora: " + r.moment.time.toHms(),
        "Usuário: " + r.login,
        "",
        "Motivo do Aviso:",
        pad + r.message,
        "",
        "Instruções ao Usuário: ",
        pad + r.instruction,
        "",
        "Detalhes Técnicos: ",
        pad + r.technical,
        "",
        "Arquivo de Imagem Gerado:",
        pad + r.pictureFile,
        "",
        "Local onde ocorreu o problema: ",
        pad + r.comment1,
        "",
        "Dados preenchidos que ocasionaram o problema: ",
        pad + r.comment2,
        "",
        "Última ação realizada antes de ocorrer o problema: ",
        pad + r.comment3,
    };
    std::string body;
    // The separator goes before every line but the first, so the body has no trailing CR LF;
    // saveSupportReport adds the final one when it writes the file.
    for (std::size_t i = 0; i < lines.size(); ++i) body += (i ? "\r\n" : "") + lines[i];
    return body;
}

std::vector<std::string> saveSupportReport(const std::string& folder, const std::string& body,
                                           const std::string& picturePath) {
    namespace fs = std::filesystem;
    const fs::path dir(folder);
    const fs::path picture(picturePath);
    // An empty path, or one that does not name an existing regular file, gives
    // "CorvanaEmpresa.txt" and no picture copy; a picture "shot.png" gives "shot.txt".
    const bool withPicture = !picturePath.empty() && fs::is_regular_file(picture);
    const fs::path text =
        dir / ((withPicture ? picture.stem().string() : std::string("CorvanaEmpresa")) + ".txt");
    std::vector<std::string> written;
    {
        std::ofstream out(text, std::ios::binary | std::ios::trunc);
        out << body << "\r\n";
        out.close();
        // Testing the stream after close() catches a failed open, write or flush, not just the
        // last one.
        if (!out) throw std::runtime_error("Não foi possível gravar " + text.string());
    }
    written.push_back(text.string());
    if (withPicture) {
        const fs::path copy = dir / picture.filename();
        std::error_code ec;
        // When the picture already sits in `folder` under its own name, copying it onto itself is
        // skipped.
        if (!(fs::exists(copy, ec) && fs::equivalent(copy, picture, ec)))
            fs::copy_file(picture, copy, fs::copy_options::overwrite_existing, ec);
        if (ec) throw std::runtime_error("Não foi possível gravar " + copy.string() + ": " + ec.message());
        written.push_back(copy.string());
    }
    return written;
}

void loadCompany(db::Transaction& tx, SupportReport& r) {
    db::Statement q(tx, "select * from tab_parametro");
    q.open();
    // With no parameter row, the company fields keep whatever values they had.
    if (!q.fetch()) return;
    // A column absent from tab_parametro reads as empty text rather than failing.
    auto text = [&](const char* name) { return q.hasField(name) ? q.asText(name) : std::string(); };
    r.empresa = text("NM_EMPRESA");
    r.cnpjCpf = text("NO_CNPJCPF");
    r.contato = text("NM_CONTATO");
    r.fone = text("NO_FONE");
    r.email = text("DS_E_MAIL");
}

} // namespace forms
