/*
 * Creates a transfer database by copying the empty template over any earlier file and attaching to
 * it, or attaches to an existing one; both hand back the open db::Connection.
 */
#include "data/transfer_db.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace data {

db::Connection makeTransferDatabase(const std::string& templateFile, const std::string& targetFile,
                                    const db::ConnectParams& connection) {
    std::error_code ec;
    // Removal errors go into ec and are not checked, so a missing old file is no error. If the old
    // file stays, copy_file with skip_existing returns false and the function throws.
    fs::remove(targetFile, ec);
    if (!fs::is_regular_file(templateFile, ec))
        throw std::runtime_error("Banco Vazio não encontrado." + templateFile);
    if (!fs::copy_file(templateFile, targetFile, fs::copy_options::skip_existing, ec) || ec)
        throw std::runtime_error("Não foi possível copiar " + templateFile + " para " + targetFile +
                                 (ec ? ": " + ec.message() : std::string()));
    return db::Connection::attach(connection);
}

db::Connection openTransferDatabase(const db::ConnectParams& connection) {
    return db::Connection::attach(connection);
}

} // namespace data
