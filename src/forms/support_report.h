#pragma once
// The body of a support request mail sent from the error window.

#include "db/db.h"

#include <string>
#include <vector>

namespace forms {

struct SupportReport {
    // Company of the parameter row.
    std::string empresa, cnpjCpf, contato, fone, email;
    std::string executableDate; // date and time of the executable file
    db::Timestamp moment;       // when the request is made
    std::string login;          // the logged-in user's login
    std::string message, instruction, technical;
    std::string pictureFile;    // file name of the screen picture, without its folder
    std::string comment1, comment2, comment3;
};

inline constexpr const char* kSupportSubject = "Corvana Empresa - Solicitação de Suporte Técnico";

// Lines separated by CR LF.
std::string supportBody(const SupportReport& r);

// A support request kept on disk when the mail program cannot be started: the body as a text file named
// after the screen picture ("CorvanaEmpresa<moment>.txt", or "CorvanaEmpresa.txt" without a picture) and
// a copy of the picture, both in `folder`. Existing files of those names are replaced. Returns the files
// written; throws std::runtime_error naming the file that could not be written.
std::vector<std::string> saveSupportReport(const std::string& folder, const std::string& body,
                                           const std::string& picturePath);

// Reads the company fields of the parameter row into `r`.
void loadCompany(db::Transaction& tx, SupportReport& r);

} // namespace forms
