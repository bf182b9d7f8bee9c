#include "kitsim/exchange.h"

#include "transport/kit_folders.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace kitsim {

namespace {

template <typename F> auto closing(transport::FtpClient& ftp, F&& body) {
    try {
        auto r = body();
        ftp.disconnect();
        return r;
    } catch (...) {
        ftp.disconnect();
        throw;
    }
}

void enter(transport::FtpClient& ftp, const transport::FtpSettings& settings, const std::string& kit,
           const std::string& folder, bool create) {
    const auto step = [&](const std::string& name) {
        if (create)
            transport::Pc_CriaPastaFtp(ftp, name);
        else
            ftp.changeDir(name);
    };
    if (!settings.baseFolder.empty()) step(settings.baseFolder);
    step(transport::kitFolderName(kit));
    step(folder);
}

} // namespace

std::string uploadingName(const std::string& remoteName) {
    return remoteName + ".part";
}

bool fetchPackage(transport::FtpClient& ftp, const transport::FtpSettings& settings, const std::string& kit,
                  const std::string& folder, const std::string& remoteName, const std::string& localFile) {
    return closing(ftp, [&] {
        transport::ConectaFtp(ftp, settings);
        ftp.setPassive(true);
        try {
            enter(ftp, settings, kit, folder, false);
        } catch (const transport::FtpError&) {
            return false; // a kit folder the central never made holds no package
        }
        const std::int64_t size = ftp.size(remoteName);
        if (size <= 0) return false;
        const std::string part = localFile + ".part";
        std::error_code ec;
        try {
            const std::int64_t got = ftp.download(remoteName, part);
            if (got != size)
                throw transport::FtpError("received " + std::to_string(got) + " of the " +
                                          std::to_string(size) + " bytes of " + remoteName);
        } catch (...) {
            fs::remove(part, ec);
            throw;
        }
        fs::rename(part, localFile, ec);
        if (ec) {
            fs::remove(part, ec);
            throw transport::FtpError("cannot write " + localFile);
        }
        return true;
    });
}

void uploadPackage(transport::FtpClient& ftp, const transport::FtpSettings& settings, const std::string& kit,
                   const std::string& folder, const std::string& localFile, const std::string& remoteName) {
    std::error_code ec;
    const auto localSize = static_cast<std::int64_t>(fs::file_size(localFile, ec));
    if (ec) throw transport::FtpError("cannot read the size of " + localFile + ": " + ec.message());
    closing(ftp, [&] {
        transport::ConectaFtp(ftp, settings);
        ftp.setPassive(true);
        enter(ftp, settings, kit, folder, true);
        const std::string part = uploadingName(remoteName);
        if (ftp.size(part) >= 0) ftp.deleteFile(part);
        ftp.upload(localFile, part, false);
        const std::int64_t remoteSize = ftp.size(part);
        if (remoteSize != localSize) {
            try {
                ftp.deleteFile(part);
            } catch (const transport::FtpError&) {
            }
            throw transport::FtpError("the server holds " + std::to_string(remoteSize) + " of the " +
                                      std::to_string(localSize) + " bytes of " + remoteName);
        }
        // Not every server renames onto an existing name.
        if (ftp.size(remoteName) >= 0) ftp.deleteFile(remoteName);
        ftp.rename(part, remoteName);
        return 0;
    });
}

} // namespace kitsim
