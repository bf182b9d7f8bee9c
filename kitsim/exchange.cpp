/*
 * Fetches and uploads the kit's packages over FTP. Both public functions connect, switch to
 * passive mode, walk into base folder / kit folder / package folder through `enter`, and run their
 * transfer inside `closing`, which disconnects whether the body returns or throws. A fetch
 * downloads into a ".part" file and renames it only once the byte count matches the server's size.
 * An upload makes missing folders on the way and relies on `uploadReplacing` to report the sizes
 * it checked.
 */
#include "kitsim/exchange.h"

#include "transport/kit_folders.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace kitsim {

namespace {

// The body's result becomes the return value, so a body must return something: `uploadPackage`'s
// lambda returns 0 for that reason. On an exception the connection is closed first and the
// original exception is rethrown unchanged.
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

// With `create` each level goes through `Pc_CriaPastaFtp`, otherwise through `changeDir`. The
// three steps run in order, so a failure at any level stops the walk with that call's exception.
void enter(transport::FtpClient& ftp, const transport::FtpSettings& settings, const std::string& kit,
           const std::string& folder, bool create) {
    const auto step = [&](const std::string& name) {
        if (create)
            transport::Pc_CriaPastaFtp(ftp, name);
        else
            ftp.changeDir(name);
    };
    // An empty base folder is skipped, so the walk starts at the kit folder.
    if (!settings.baseFolder.empty()) step(settings.baseFolder);
    step(transport::kitFolderName(kit));
    step(folder);
}

} // namespace

bool fetchPackage(transport::FtpClient& ftp, const transport::FtpSettings& settings, const std::string& kit,
                  const std::string& folder, const std::string& remoteName, const std::string& localFile) {
    return closing(ftp, [&] {
        transport::ConectaFtp(ftp, settings);
        ftp.setPassive(true);
        // Only folder-walk failures mean "no package"; connection errors raised above propagate to
        // the caller.
        try {
            enter(ftp, settings, kit, folder, false);
        } catch (const transport::FtpError&) {
            return false; // a kit folder the central never made holds no package
        }
        const std::int64_t size = ftp.size(remoteName);
        // A non-positive size counts as nothing waiting, and no local file is touched.
        if (size <= 0) return false;
        // Downloading beside the target keeps any earlier `localFile` intact until the complete
        // file is in.
        const std::string part = localFile + ".part";
        std::error_code ec;
        try {
            const std::int64_t got = ftp.download(remoteName, part);
            // For example, the server reports 1000 bytes and 600 arrive: FtpError, the ".part"
            // file is removed, and `localFile` is unchanged.
            if (got != size)
                throw transport::FtpError("received " + std::to_string(got) + " of the " +
                                          std::to_string(size) + " bytes of " + remoteName);
        } catch (...) {
            fs::remove(part, ec);
            throw;
        }
        // The rename reports through `ec`, so a failure is turned into FtpError after the partial
        // file is cleaned up.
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
    closing(ftp, [&] {
        transport::ConectaFtp(ftp, settings);
        ftp.setPassive(true);
        enter(ftp, settings, kit, folder, true);
        const transport::UploadCheck r = transport::uploadReplacing(ftp, localFile, remoteName);
        if (!r.ok)
            throw transport::FtpError("the server holds " + std::to_string(r.remoteSize) + " of the " +
                                      std::to_string(r.localSize) + " bytes of " + remoteName);
        return 0;
    });
}

} // namespace kitsim
