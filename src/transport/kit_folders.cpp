/*
 * Turns kit numbers into folder names and paths under the local transfer area, and provides the
 * file moves and copies the exchange uses. Kit numbers pass through normalizeKitNumber before any
 * path is built. KitFolders joins names with its separator, and the move and copy helpers create
 * the one target folder they need before acting.
 */
#include "transport/kit_folders.h"

#include "app/central.h"
#include "platform/platform.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace transport {

std::string normalizeKitNumber(const std::string& kit) {
    // Empty, signed or mixed input ("", "-3", "7a") is refused before any trimming.
    if (kit.empty() || kit.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument("Número de kit inválido: \"" + kit + "\"");
    // "007" gives "7"; "000" has no digit other than zero, so find_first_not_of returns npos and
    // "0" is returned.
    const auto first = kit.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : kit.substr(first);
}

std::string kitFolderName(const std::string& kit) {
    return "Kit" + normalizeKitNumber(kit);
}

bool isPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Each byte is read as unsigned, so the bytes of UTF-8 letters (0x80 and above) pass; only
    // control bytes, DEL and both slashes are refused.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}

KitFolders::KitFolders(std::string pastaTransfer, char sep)
    : pastaTransfer_(std::move(pastaTransfer)), sep_(sep) {}

KitFolders KitFolders::of(const app::Central& central) {
    return KitFolders(central.session().itPastaTransfer, central.separator());
}

std::string KitFolders::Fc_CaminhoTRansfer(const std::string& relative) const {
    // Plain concatenation with no separator added, so the transfer area must already end with one.
    return pastaTransfer_ + relative;
}

std::string KitFolders::kitFolder(const std::string& kit) const {
    // With transfer area "/data/" and separator '/', kit "02" gives "/data/Transfer/Kit2".
    return Fc_CaminhoTRansfer(std::string(kTransfer) + sep_ + kitFolderName(kit));
}

std::string KitFolders::exchangeFolder(const std::string& kit, const std::string& exchange) const {
    return join(kitFolder(kit), exchange);
}

std::string KitFolders::join(const std::string& folder, const std::string& name) const {
    // A folder that already ends with the separator gets no second one: "a/" and "a" both join
    // with "b" to "a/b".
    if (!folder.empty() && folder.back() == sep_) return folder + name;
    return folder + sep_ + name;
}

void createFolderWhereMissing(const std::string& folder) {
    std::error_code ec;
    // create_directory makes one level only; an already existing directory is accepted, and any
    // other outcome that leaves no directory throws.
    fs::create_directory(folder, ec);
    if (ec && !fs::is_directory(folder))
        throw fs::filesystem_error("Não foi possível criar a pasta", folder, ec);
}

void KitFolders::PCriarPastaPadraos(const std::string& kit) const {
    const std::string k = kitFolder(kit);
    createFolderWhereMissing(k);
    for (const char* f : {kRemessaCentral, kAtualizacaoCentral, kAtualizacaoVendedor, kRemessaVendedor})
        createFolderWhereMissing(join(k, f));
    std::error_code ec;
    // The error code absorbs both a missing file and a failed removal, so neither stops the folder
    // setup.
    fs::remove(join(join(k, kRemessaCentral), kDatabaseName), ec);
}

std::string FcNovoNomeArquivo(long long trip, const std::string& fileName) {
    return std::to_string(trip) + "_" + fileName;
}

std::string RemoveExtensao(const std::string& fileName) {
    const auto dot = fileName.find_last_of('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

std::string databaseNameFor(const std::string& packageName) {
    // "DATATRANSFER.Zip" gives "DATATRANSFER.FDB"; a name under three characters gets "FDB"
    // appended to the whole name, so "ab" gives "abFDB".
    if (packageName.size() < 3) return packageName + "FDB";
    return packageName.substr(0, packageName.size() - 3) + "FDB";
}

std::int64_t fileSizeExclusive(const std::string& path) {
    return platform::fileSizeExclusive(path);
}

void moveReplacing(const std::string& file, const std::string& folder, const std::string& name, char sep) {
    createFolderWhereMissing(folder);
    const std::string target =
        (!folder.empty() && folder.back() == sep) ? folder + name : folder + sep + name;
    fs::rename(file, target);
}

std::string moveNoReplace(const std::string& file, const std::string& folder, const std::string& name,
                          char sep) {
    createFolderWhereMissing(folder);
    const std::string base = (!folder.empty() && folder.back() == sep) ? folder : folder + sep;
    const std::string stem = RemoveExtensao(name);
    const std::string ext = name.substr(stem.size());
    std::string chosen = name;
    // Candidates are tried in order: with "P1.FDB" taken, "P1_2.FDB" comes next, then "P1_3.FDB";
    // a name without a dot gets the suffix at its end.
    for (int i = 2; fs::exists(base + chosen); ++i)
        chosen = stem + "_" + std::to_string(i) + ext;
    fs::rename(file, base + chosen);
    return chosen;
}

bool copyNoReplace(const std::string& file, const std::string& folder, const std::string& name, char sep) {
    createFolderWhereMissing(folder);
    const std::string target =
        (!folder.empty() && folder.back() == sep) ? folder + name : folder + sep + name;
    std::error_code ec;
    if (fs::copy_file(file, target, fs::copy_options::none, ec)) return true;
    // copy_options::none makes an existing target fail with file_exists, which is reported as
    // false; any other error is thrown.
    if (ec == std::errc::file_exists) return false;
    throw fs::filesystem_error("Não foi possível copiar o arquivo", file, target, ec);
}

std::string dataHoraStamp(const db::Timestamp& moment) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d-%02d-%02d-%02d", moment.date.day, moment.date.month,
                  moment.date.year, moment.time.hour, moment.time.minute, moment.time.second);
    return buf;
}

std::string finalRemittanceName(const db::Timestamp& moment) {
    return std::string("DATATRANSFER") + dataHoraStamp(moment) + ".FDB";
}

} // namespace transport
