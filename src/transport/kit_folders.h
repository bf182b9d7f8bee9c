#pragma once
// The local folder tree of each kit in the transfer area, the names of the files exchanged in it, and the
// small file operations the exchange shares (sizes, filing into "erros" and "lidos").

#include "db/value.h"

#include <cstdint>
#include <string>

namespace app {
class Central;
}

namespace transport {

inline constexpr const char* kTransfer = "Transfer";
inline constexpr const char* kRemessaCentral = "RemessaCentral";
inline constexpr const char* kAtualizacaoCentral = "AtualizacaoCentral";
inline constexpr const char* kAtualizacaoVendedor = "AtualizacaoVendedor";
inline constexpr const char* kRemessaVendedor = "RemessaVendedor";
inline constexpr const char* kLidos = "lidos";
inline constexpr const char* kErros = "erros";
inline constexpr const char* kPackageName = "DATATRANSFER.Zip";
inline constexpr const char* kDatabaseName = "DATATRANSFER.FDB";
inline constexpr const char* kBancosTxt = "bancos.txt";

// The kit number as names use it: decimal without leading zeros ("02" gives "2"). Anything but digits
// is refused with std::invalid_argument, so a kit number can never reach a path as anything but a number.
std::string normalizeKitNumber(const std::string& kit);
// "Kit" + the normalised kit number.
std::string kitFolderName(const std::string& kit);

// A plain file or folder name: not empty, not "." or "..", no separator of either system, no control
// character. Names that come from outside (a server's listing, a command line) are checked with it before
// they become part of a local path.
bool isPlainName(const std::string& name);

// The kit folders below one transfer area (`itPastaTransfer`, ending with the separator).
class KitFolders {
public:
    KitFolders(std::string pastaTransfer, char sep);
    static KitFolders of(const app::Central& central);

    const std::string& pastaTransfer() const { return pastaTransfer_; }
    char separator() const { return sep_; }

    // itPastaTransfer + relative.
    std::string Fc_CaminhoTRansfer(const std::string& relative) const;
    // Transfer<sep>Kit<n>
    std::string kitFolder(const std::string& kit) const;
    // kit folder + <sep> + exchange folder ("RemessaCentral", "AtualizacaoVendedor", ...)
    std::string exchangeFolder(const std::string& kit, const std::string& exchange) const;
    // A path below a folder: folder + <sep> + name.
    std::string join(const std::string& folder, const std::string& name) const;

    // Creates, where missing, the kit folder and its four exchange folders (in that order), then removes a
    // leftover RemessaCentral/DATATRANSFER.FDB. The transfer area's own "Transfer" folder must exist: it
    // is never created, so that an unreachable area cannot turn into a new tree somewhere else. Raises
    // std::filesystem::filesystem_error when a folder can be neither found nor created.
    void PCriarPastaPadraos(const std::string& kit) const;

private:
    std::string pastaTransfer_;
    char sep_;
};

// trip + "_" + file name (15, "P1.FDB" gives "15_P1.FDB").
std::string FcNovoNomeArquivo(long long trip, const std::string& fileName);
// The file name without its extension ("P1.FDB" gives "P1"; a name without a dot is returned whole).
std::string RemoveExtensao(const std::string& fileName);
// The name with its last three characters replaced by "FDB": the database extracted from package X.Zip.
std::string databaseNameFor(const std::string& packageName);

// Size in bytes of a file opened for reading with exclusive sharing. A file that another program holds
// (or that cannot be opened) raises std::system_error; callers treat it as unreadable.
std::int64_t fileSizeExclusive(const std::string& path);

// Creates one folder where missing (its parent must exist); raises std::filesystem::filesystem_error when
// there is no folder afterwards.
void createFolderWhereMissing(const std::string& folder);

// Moves a file to folder/name, creating the folder where missing and replacing a file of that name.
// Raises std::filesystem::filesystem_error.
void moveReplacing(const std::string& file, const std::string& folder, const std::string& name, char sep);
// Moves a file to folder/name, creating the folder where missing; a name already taken there becomes
// name_2, name_3 … (before the extension): nothing is ever replaced. Returns the name used. Raises
// std::filesystem::filesystem_error.
std::string moveNoReplace(const std::string& file, const std::string& folder, const std::string& name,
                          char sep);
// Copies a file to folder/name, creating the folder where missing; never replaces an existing file.
// False when the name was already taken (nothing copied). Raises std::filesystem::filesystem_error on
// other failures.
bool copyNoReplace(const std::string& file, const std::string& folder, const std::string& name, char sep);

// The date-time stamp of a run: short date, "-", long time, with every "/" and ":" turned into "-"
// (21/03/2018 14:05:09 gives "21-03-2018-14-05-09").
std::string dataHoraStamp(const db::Timestamp& moment);
// The name of the final remittance database while it is imported: "DATATRANSFER" + stamp + ".FDB".
std::string finalRemittanceName(const db::Timestamp& moment);

} // namespace transport
