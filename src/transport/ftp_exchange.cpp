#include "transport/ftp_exchange.h"

#include "app/session.h"
#include "transport/kit_folders.h"

#include <filesystem>

namespace transport {

namespace {

// Runs a sequence; an error leaving it closes the connection first, so that no half-walked session
// stays open behind the caller.
template <typename F> auto guarded(FtpClient& ftp, F&& body) {
    try {
        return body();
    } catch (...) {
        ftp.disconnect();
        throw;
    }
}

std::int64_t localSize(const std::string& path) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(path, ec);
    if (ec) throw FtpError("Não foi possível ler o tamanho de " + path + ": " + ec.message());
    return static_cast<std::int64_t>(n);
}

UploadCheck uploadAndCompare(FtpClient& ftp, const std::string& localPackage) {
    UploadCheck r;
    r.localSize = localSize(localPackage);
    ftp.upload(localPackage, kPackageName, true);
    r.remoteSize = ftp.size(kPackageName);
    r.ok = r.remoteSize == r.localSize;
    return r;
}

} // namespace

FtpSettings FtpSettings::of(const app::Session& s) {
    return FtpSettings{s.sHostFtp, s.sUsuarioFtp, s.sSenhaFtp, s.sPastaFtp};
}

void ConectaFtp(FtpClient& ftp, const FtpSettings& settings) {
    ftp.disconnect();
    ftp.setHost(settings.host);
    ftp.setUser(settings.user);
    ftp.setPassword(settings.password);
    ftp.connect();
}

void Pc_CriaPastaFtp(FtpClient& ftp, const std::string& folder) {
    try {
        ftp.changeDir(folder);
    } catch (const FtpError&) {
        ftp.makeDir(folder);
        ftp.changeDir(folder);
    }
}

void ensureKitFolders(FtpClient& ftp, const std::string& kit) {
    Pc_CriaPastaFtp(ftp, kitFolderName(kit));
    for (const char* f : {kRemessaCentral, kAtualizacaoCentral, kRemessaVendedor, kAtualizacaoVendedor}) {
        Pc_CriaPastaFtp(ftp, f);
        ftp.changeDir("..");
    }
}

bool remoteFilePresent(FtpClient& ftp, const std::string& name) {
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
        ftp.quit();
        ConectaFtp(ftp, settings);
        ftp.setReadTimeout(50000);
        ftp.changeDir(settings.baseFolder);
        ensureKitFolders(ftp, kit);
        ftp.changeDir(kRemessaCentral);
        ftp.setPassive(true);
        const UploadCheck r = uploadAndCompare(ftp, localPackage);
        if (r.ok) ftp.quit();
        return r;
    });
}

UploadCheck uploadDailyPackage(FtpClient& ftp, const FtpSettings& settings, const std::string& kit,
                               const std::string& localPackage, const std::function<void()>& writePackage) {
    const std::string kitName = kitFolderName(kit);
    return guarded(ftp, [&] {
        ConectaFtp(ftp, settings);
        ftp.changeDir(settings.baseFolder);
        ftp.changeDir(kitName);
        ftp.changeDir(kAtualizacaoCentral);
        if (remoteFilePresent(ftp, kPackageName)) ftp.deleteFile(kPackageName);
        if (writePackage) writePackage();
        const UploadCheck r = uploadAndCompare(ftp, localPackage);
        if (r.ok) ftp.disconnect();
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
