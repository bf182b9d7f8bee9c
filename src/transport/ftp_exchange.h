#pragma once
// The kit folders on the FTP server and the command sequences the central runs on them. Every sequence
// starts by closing any open connection and setting server, user and password from the settings; folders
// are entered one step at a time, from the folder the server opens after login.
//
// Errors of the FTP client reach the caller (FtpError), except where a sequence says otherwise: only the
// folder-ensuring step and the cleanup delete of FValidaArquivoFtp catch errors themselves. When an error
// leaves a sequence, the connection is closed.
//
// A package is never visible on the server half-written: it travels under a temporary name in the same
// folder (uploadingName), its size is checked there, and only then does it take the final name (the old
// package deleted, the temporary one renamed). A failed or short upload removes the temporary file and
// leaves the previous package as it was.

#include "transport/ftp_client.h"

#include <cstdint>
#include <functional>
#include <string>

namespace app {
struct Session;
}

namespace transport {

struct FtpSettings {
    std::string host;        // sHostFtp: "host" or "host:port"
    std::string user;        // sUsuarioFtp
    std::string password;    // sSenhaFtp
    std::string baseFolder;  // sPastaFtp
    std::string tls = {};    // "ftptls": nao, tentar (also when empty) or exigir; see parseFtpTls
    std::string caFile = {}; // "ftpca": a certificate file trusted besides the system's store (may be empty)
    static FtpSettings of(const app::Session& session);
};

// ConectaFtp: closes any open connection, sets server, user, password and the TLS settings, connects
// (logging in). An unknown "ftptls" value raises FtpError before anything is sent.
void ConectaFtp(FtpClient& ftp, const FtpSettings& settings);
// Pc_CriaPastaFtp: enters a child folder, making it first when it cannot be entered.
void Pc_CriaPastaFtp(FtpClient& ftp, const std::string& folder);
// From the base folder: ensures "Kit"+n (entered and kept) and its four folders RemessaCentral,
// AtualizacaoCentral, RemessaVendedor, AtualizacaoVendedor, returning with ".." after each.
void ensureKitFolders(FtpClient& ftp, const std::string& kit);
// A remote file counts as present when the server reports a size above 0.
bool remoteFilePresent(FtpClient& ftp, const std::string& name);

enum class KitFtpState { Ready, FinalRemittancePending };

// Sequence 1 (before an initial update): prepares the kit's remote folders and tells whether a final
// remittance is still waiting in RemessaVendedor. When the kit is ready, an old RemessaCentral package is
// removed (failures of that cleanup are ignored). Disconnects in both cases.
KitFtpState FValidaArquivoFtp(FtpClient& ftp, const FtpSettings& settings, const std::string& kit);

struct UploadCheck {
    bool ok = false; // the server's size equals the local size
    std::int64_t localSize = 0;
    std::int64_t remoteSize = -1; // -1 when the server reported none
};

// The temporary name a package travels under: hidden from listings on most servers, and never taken for a
// package (".DATATRANSFER.Zip.part").
std::string uploadingName(const std::string& remoteName);

// In the current folder: removes a stale temporary file, sends `localPackage` under the temporary name,
// compares the size the server reports for it with the local size and, when equal, replaces `remoteName`
// with it. Different: the temporary file is removed and `remoteName` is left as it was (ok false). An
// error of the transfer removes the temporary file while the server still answers, then reaches the
// caller. The connection stays open.
UploadCheck uploadReplacing(FtpClient& ftp, const std::string& localPackage, const std::string& remoteName);

// In the current folder: removes a stale temporary file, sends `localPackage` under the temporary name of
// `remoteName` and compares the size the server reports for it with the local size. Equal: the temporary
// file stays, waiting for publishUploaded. Different, or an error of the transfer: as uploadReplacing,
// nothing of the new package stays. The connection stays open.
UploadCheck uploadChecked(FtpClient& ftp, const std::string& localPackage, const std::string& remoteName);
// In the current folder: the temporary file of `remoteName` (which the caller knows is there) takes the
// final name, replacing an old file of that name. An error reaches the caller; the temporary file stays.
void publishUploaded(FtpClient& ftp, const std::string& remoteName);

// Sequence 2 (initial package): reconnects with a 50-second read time-out, ensures the kit's folders,
// switches to passive mode and sends the local package to RemessaCentral/DATATRANSFER.Zip through its
// temporary name (uploadReplacing). Equal sizes: quits. Different: nothing of the new package stays on the
// server, the previous RemessaCentral/DATATRANSFER.Zip is untouched, and the connection is closed (the
// caller has nothing to delete).
UploadCheck uploadInitialPackage(FtpClient& ftp, const FtpSettings& settings, const std::string& kit,
                                 const std::string& localPackage);

// The initial package in two steps, so that a kit can only ever take a package whose trip and lent ranges
// the central database already holds: the upload leaves the checked package under its temporary name, and
// the package is published under its final name once the trip is committed.
//
// Sequence 2a: as sequence 2, but the package stays under the temporary name in RemessaCentral when it
// arrived whole (quits); different sizes: nothing stays, connection closed.
UploadCheck uploadInitialPackageUnpublished(FtpClient& ftp, const FtpSettings& settings,
                                            const std::string& kit, const std::string& localPackage);
// Sequence 2b: connects, enters the kit's RemessaCentral and gives the uploaded package its final name
// "DATATRANSFER.Zip" (an old package there is replaced); disconnects. Errors reach the caller, also when
// no uploaded package waits there (the old package then stays).
void publishInitialPackage(FtpClient& ftp, const FtpSettings& settings, const std::string& kit);

// What the kit's RemessaCentral holds on the server: the published package and the temporary one.
struct InitialPackageState {
    bool published = false;
    bool unpublished = false;
};
// Connects, looks (creating no folder) and disconnects; a kit without folders holds neither.
InitialPackageState initialPackageState(FtpClient& ftp, const FtpSettings& settings, const std::string& kit);

// After an FtpError left an upload sequence: connects again and removes the temporary file a cut transfer
// may have left in the kit's `folder` (RemessaCentral or AtualizacaoCentral). True when the server
// answered (whether or not there was anything to remove); the connection is closed in every case.
bool removeUploadLeftover(FtpClient& ftp, const FtpSettings& settings, const std::string& kit,
                          const std::string& folder);

// Sequence 3 (daily package): enters base folder, Kit n and AtualizacaoCentral (which must exist), has the
// package written (`writePackage`, may be empty) and sends it as DATATRANSFER.Zip through its temporary
// name, replacing the package there only once the new one arrived whole (the previous one stays visible to
// the kit until then, and stays when the upload fails). The transfer mode is left as it is. Equal:
// disconnects. Different: as in sequence 2.
UploadCheck uploadDailyPackage(FtpClient& ftp, const FtpSettings& settings, const std::string& kit,
                               const std::string& localPackage, const std::function<void()>& writePackage);

// Sequence 4 (after a final remittance was imported): deletes RemessaVendedor/DATATRANSFER.Zip of the kit
// and disconnects.
void removeFinalRemittance(FtpClient& ftp, const FtpSettings& settings, const std::string& kit);

} // namespace transport
