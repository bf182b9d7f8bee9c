#include "transport/receive.h"

#include "app/paths.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace transport {

namespace {

bool isPackageName(const std::string& name) {
    return isPlainName(name) && name.size() > 4 && app::toLower(name.substr(name.size() - 4)) == ".zip";
}

// Downloads into a ".part" file that takes the target's name only when the bytes received and the
// server's size before and after agree.
bool fetchVerified(FtpClient& ftp, const std::string& remoteName, std::int64_t expected,
                   const std::string& target) {
    const std::string part = target + ".part";
    std::int64_t received = -1;
    try {
        received = ftp.download(remoteName, part);
    } catch (...) {
        std::error_code ec;
        fs::remove(part, ec);
        throw;
    }
    std::error_code ec;
    if (received != expected || ftp.size(remoteName) != expected) {
        fs::remove(part, ec);
        return false;
    }
    fs::rename(part, target, ec);
    if (ec) {
        fs::remove(part, ec);
        throw std::runtime_error("Não foi possível gravar " + target + ": " + ec.message());
    }
    return true;
}

} // namespace

std::string kitFromArgument(const std::string& argument) {
    if (argument.size() < 4 || argument.compare(0, 3, "Kit") != 0)
        throw std::invalid_argument("Kit inválido: \"" + argument + "\"");
    return normalizeKitNumber(argument.substr(3));
}

ReceiveResult receivePackages(FtpClient& ftp, const FtpSettings& settings, const KitFolders& folders,
                              const std::string& kit, const std::string& exchange) {
    if (!isPlainName(exchange)) throw std::invalid_argument("Pasta inválida: \"" + exchange + "\"");
    const std::string kitName = kitFolderName(kit);
    const std::string local = folders.exchangeFolder(kit, exchange);
    const std::string localFinal = folders.exchangeFolder(kit, kRemessaVendedor);
    createFolderWhereMissing(folders.kitFolder(kit));
    createFolderWhereMissing(local);
    createFolderWhereMissing(localFinal);

    ReceiveResult result;
    try {
        ConectaFtp(ftp, settings);
        ftp.setPassive(true);
        ftp.changeDir(settings.baseFolder);
        ftp.changeDir(kitName);
        ftp.changeDir(exchange);

        std::vector<std::string> names = ftp.listNames();
        names.erase(
            std::remove_if(names.begin(), names.end(), [](const auto& n) { return !isPackageName(n); }),
            names.end());
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            const std::string target = folders.join(local, name);
            std::error_code ec;
            if (fs::exists(target, ec)) {
                result.left.push_back(name); // the local one is not imported yet: nothing is overwritten
                continue;
            }
            const std::int64_t size = ftp.size(name);
            if (size <= 0 || !fetchVerified(ftp, name, size, target)) {
                result.left.push_back(name);
                continue;
            }
            result.fetched.push_back(name);
            try {
                ftp.deleteFile(name);
            } catch (const FtpError&) {
                if (!ftp.connected()) throw;
                result.undeleted.push_back(name);
            }
        }

        ftp.changeDir("..");
        ftp.changeDir(kRemessaVendedor);
        const std::int64_t finalSize = ftp.size(kPackageName);
        if (finalSize > 0)
            result.finalRemittance =
                fetchVerified(ftp, kPackageName, finalSize, folders.join(localFinal, kPackageName));
        ftp.disconnect();
    } catch (...) {
        ftp.disconnect();
        throw;
    }
    return result;
}

} // namespace transport
