/*
 * Runs the central's FTP exchanges with each kit. Every kit sequence first checks the kit number,
 * then connects through ConectaFtp, walks from the base folder into Kit<n> and one exchange
 * folder, and works there. Packages go up through uploadChecked, which sends to the temporary name
 * and compares sizes, and then publishUploaded, which moves the temporary file onto the final
 * name; uploadReplacing chains the two. guarded wraps most sequences so that any exception closes
 * the connection before it propagates.
 */
#include "transport/ftp_exchange.h"

#include "app/session.h"
#include "transport/kit_folders.h"

#include <filesystem>

namespace transport {

namespace {

// Runs a sequence; an error leaving it closes the connection first, so that no half-walked session
// stays open behind the caller.
template <typename F> auto guarded(FtpClient& ftp, F&& body) {
    // The lambda's own return type passes through, so one wrapper serves sequences that return a
    // state, an UploadCheck or nothing. Every exception type is caught, not only FtpError, and
    // rethrown unchanged after the disconnect.
    try {
        return body();
    } catch (...) {
        ftp.disconnect();
        throw;
    }
}

std::int64_t localSize(const std::string& path) {
    // The error_code overload keeps filesystem errors from escaping as filesystem_error, so
    // callers of an upload see FtpError whichever side failed.
    std::error_code ec;
    const auto n = std::filesystem::file_size(path, ec);
    if (ec) throw FtpError("Não foi possível ler o tamanho de " + path + ": " + ec.message());
    return static_cast<std::int64_t>(n);
}

// Removes a file of the current folder when the server reports one; a refusal is ignored while the
// connection stays (what is left is dealt with by the next upload).
void removeQuietly(FtpClient& ftp, const std::string& name) {
    try {
        // Any reported size of 0 or more counts as a file to delete, an empty one included; a
        // negative size deletes nothing.
        if (ftp.size(name) >= 0) ftp.deleteFile(name);
    } catch (const FtpError&) {
        // A failure that also dropped the connection is rethrown, so the caller does not go on
        // issuing commands on a closed session.
        if (!ftp.connected()) throw;
    }
}

} // namespace

std::string uploadingName(const std::string& remoteName) {
    return "." + remoteName + ".part";
}

UploadCheck uploadReplacing(FtpClient& ftp, const std::string& localPackage, const std::string& remoteName) {
    const UploadCheck r = uploadChecked(ftp, localPackage, remoteName);
    if (!r.ok) return r;
    try {
        publishUploaded(ftp, remoteName);
    } catch (const FtpError&) {
        // When publishing fails while the server still answers, the temporary file is removed too;
        // a failure of that removal is swallowed so that the publish error is the one rethrown.
        if (ftp.connected()) {
            try {
                removeQuietly(ftp, uploadingName(remoteName));
            } catch (const FtpError&) {
            }
        }
        throw;
    }
    return r;
}

UploadCheck uploadChecked(FtpClient& ftp, const std::string& localPackage, const std::string& remoteName) {
    const std::string part = uploadingName(remoteName);
    UploadCheck r;
    // The local size is read before anything is sent, so an unreadable local package fails without
    // touching the server.
    r.localSize = localSize(localPackage);
    // A temporary file left by an earlier cut transfer is cleared first, so the size compared
    // below can only belong to this upload.
    removeQuietly(ftp, part);
    try {
        ftp.upload(localPackage, part, false);
        r.remoteSize = ftp.size(part);
    } catch (const FtpError&) {
        if (ftp.connected()) {
            try {
                removeQuietly(ftp, part);
            } catch (const FtpError&) {
                // The error that stopped the upload is the one to report.
            }
        }
        throw;
    }
    // Worked example: a 1048576-byte local package reported as 1048576 gives ok true and the
    // temporary file stays; a report of 524288, or -1 when the server gives no size, gives ok
    // false and the temporary file is removed.
    r.ok = r.remoteSize == r.localSize;
    if (!r.ok) removeQuietly(ftp, part);
    return r;
}

void publishUploaded(FtpClient& ftp, const std::string& remoteName) {
    const std::string part = uploadingName(remoteName);
    // Not every server renames onto an existing name: the old package goes first.
    if (ftp.size(remoteName) >= 0) ftp.deleteFile(remoteName);
    ftp.rename(part, remoteName);
}

FtpSettings FtpSettings::of(const app::Session& s) {
    return FtpSettings{s.sHostFtp, s.sUsuarioFtp, s.sSenhaFtp, s.sPastaFtp, s.sFtpTls, s.sFtpCa};
}

void ConectaFtp(FtpClient& ftp, const FtpSettings& settings) {
    // Order matters: closing first lets the TLS mode, CA file and credentials apply to a fresh
    // session, and an unknown TLS value raises after the old connection is closed but before any
    // new login.
    ftp.disconnect();
    ftp.setTls(parseFtpTls(settings.tls), settings.caFile);
    ftp.setHost(settings.host);
    ftp.setUser(settings.user);
    ftp.setPassword(settings.password);
    ftp.connect();
}

void Pc_CriaPastaFtp(FtpClient& ftp, const std::string& folder) {
    try {
        // Any FtpError from entering is read as a missing folder; if making it, or entering it
        // afterwards, fails, that error reaches the caller.
        ftp.changeDir(folder);
    } catch (const FtpError&) {
        ftp.makeDir(folder);
        ftp.changeDir(folder);
    }
}

void ensureKitFolders(FtpClient& ftp, const std::string& kit) {
    Pc_CriaPastaFtp(ftp, kitFolderName(kit));
    // Each child is entered and left again with "..", so the loop ends inside Kit<n>.
    for (const char* f : {kRemessaCentral, kAtualizacaoCentral, kRemessaVendedor, kAtualizacaoVendedor}) {
        Pc_CriaPastaFtp(ftp, f);
        ftp.changeDir("..");
    }
}

bool remoteFilePresent(FtpClient& ftp, const std::string& name) {
    // Stricter than the other size checks in this file: a zero-byte file counts as absent here.
    return ftp.size(name) > 0;
}

KitFtpState FValidaArquivoFtp(FtpClient& ftp, const FtpSettings& settings, const std::string& kit) {
    kitFolderName(kit); // a bad kit number stops before any connection
    return guarded(ftp, [&] {
        ConectaFtp(ftp, settings);
        ftp.changeDir(settings.baseFolder);
        ensureKitFolders(ftp, kit);
        ftp.changeDir(kRemessaCentral);
        ftp.changeDir("..");
        ftp.changeDir(kRemessaVendedor);
        if (remoteFilePresent(ftp, kPackageName)) {
            ftp.disconnect();
            return KitFtpState::FinalRemittancePending;
        }
        ftp.changeDir("..");
        ftp.changeDir(kRemessaCentral);
        try {
            if (remoteFilePresent(ftp, kPackageName)) ftp.deleteFile(kPackageName);
        } catch (const FtpError&) {
            // An old package that cannot be removed is replaced by the upload's own checks later.
        }
        ftp.disconnect();
        return KitFtpState::Ready;
    });
}

UploadCheck uploadInitialPackage(FtpClient& ftp, const FtpSettings& settings, const std::string& kit,
                                 const std::string& localPackage) {
    kitFolderName(kit);
    return guarded(ftp, [&] {
        // quit is called both before reconnecting and after a successful upload; an error leaves
        // through guarded, which calls disconnect instead.
        ftp.quit();
        ConectaFtp(ftp, settings);
        ftp.setReadTimeout(50000);
        ftp.changeDir(settings.baseFolder);
        ensureKitFolders(ftp, kit);
        ftp.changeDir(kRemessaCentral);
        ftp.setPassive(true);
        const UploadCheck r = uploadReplacing(ftp, localPackage, kPackageName);
        ftp.quit();
        return r;
    });
}

UploadCheck uploadInitialPackageUnpublished(FtpClient& ftp, const FtpSettings& settings,
                                            const std::string& kit, const std::string& localPackage) {
    kitFolderName(kit);
    return guarded(ftp, [&] {
        ftp.quit();
        ConectaFtp(ftp, settings);
        ftp.setReadTimeout(50000);
        ftp.changeDir(settings.baseFolder);
        ensureKitFolders(ftp, kit);
        ftp.changeDir(kRemessaCentral);
        ftp.setPassive(true);
        const UploadCheck r = uploadChecked(ftp, localPackage, kPackageName);
        // A checked package keeps its temporary file for publishInitialPackage; a short one was
        // already removed by uploadChecked.
        if (r.ok)
            ftp.quit();
        else
            ftp.disconnect();
        return r;
    });
}

void publishInitialPackage(FtpClient& ftp, const FtpSettings& settings, const std::string& kit) {
    const std::string kitName = kitFolderName(kit);
    guarded(ftp, [&] {
        ConectaFtp(ftp, settings);
        ftp.changeDir(settings.baseFolder);
        // Folders are entered, not ensured: a kit whose folders do not exist raises FtpError here
        // instead of gaining empty folders.
        ftp.changeDir(kitName);
        ftp.changeDir(kRemessaCentral);
        // Without the uploaded package the old one must stay: publishing would only remove it.
        if (ftp.size(uploadingName(kPackageName)) < 0)
            throw FtpError("O arquivo " + uploadingName(kPackageName) + " não está no servidor FTP");
        publishUploaded(ftp, kPackageName);
        ftp.disconnect();
    });
}

InitialPackageState initialPackageState(FtpClient& ftp, const FtpSettings& settings, const std::string& kit) {
    const std::string kitName = kitFolderName(kit);
    return guarded(ftp, [&] {
        InitialPackageState s;
        ConectaFtp(ftp, settings);
        ftp.changeDir(settings.baseFolder);
        try {
            // A folder that cannot be entered is read as a kit without folders and gives the
            // all-false state; a dropped connection is rethrown instead.
            ftp.changeDir(kitName);
            ftp.changeDir(kRemessaCentral);
        } catch (const FtpError&) {
            if (!ftp.connected()) throw;
            ftp.disconnect();
            return s;
        }
        s.published = ftp.size(kPackageName) >= 0;
        s.unpublished = ftp.size(uploadingName(kPackageName)) >= 0;
        ftp.disconnect();
        return s;
    });
}

bool removeUploadLeftover(FtpClient& ftp, const FtpSettings& settings, const std::string& kit,
                          const std::string& folder) {
    // The kit number is checked outside the try, so std::invalid_argument reaches the caller
    // rather than becoming false; inside, only FtpError turns into false.
    const std::string kitName = kitFolderName(kit);
    try {
        ConectaFtp(ftp, settings);
        ftp.changeDir(settings.baseFolder);
        ftp.changeDir(kitName);
        ftp.changeDir(folder);
        // removeQuietly ignores a refusal while connected, so true means the server answered, not
        // that a file was removed.
        removeQuietly(ftp, uploadingName(kPackageName));
        ftp.disconnect();
        return true;
    } catch (const FtpError&) {
        ftp.disconnect();
        return false;
    }
}

UploadCheck uploadDailyPackage(FtpClient& ftp, const FtpSettings& settings, const std::string& kit,
                               const std::string& localPackage, const std::function<void()>& writePackage) {
    const std::string kitName = kitFolderName(kit);
    return guarded(ftp, [&] {
        ConectaFtp(ftp, settings);
        ftp.changeDir(settings.baseFolder);
        ftp.changeDir(kitName);
        ftp.changeDir(kAtualizacaoCentral);
        // The package is written only after the folders were entered, so a missing
        // AtualizacaoCentral fails before any local work; the connection stays open while
        // writePackage runs.
        if (writePackage) writePackage();
        const UploadCheck r = uploadReplacing(ftp, localPackage, kPackageName);
        ftp.disconnect();
        return r;
    });
}

void removeFinalRemittance(FtpClient& ftp, const FtpSettings& settings, const std::string& kit) {
    const std::string kitName = kitFolderName(kit);
    guarded(ftp, [&] {
        ConectaFtp(ftp, settings);
        ftp.changeDir(settings.baseFolder);
        ftp.changeDir(kitName);
        ftp.changeDir(kRemessaVendedor);
        ftp.deleteFile(kPackageName);
        ftp.disconnect();
    });
}

} // namespace transport
