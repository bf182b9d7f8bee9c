#pragma once
// The kit folders on the FTP server and the command sequences the central runs on them. Every sequence
// starts by closing any open connection and setting server, user and password from the settings; folders
// are entered one step at a time, from the folder the server opens after login.
//
// Errors of the FTP client reach the caller (FtpError), except where a sequence says otherwise: only the
// folder-ensuring step and the cleanup delete of FValidaArquivoFtp catch errors themselves. When an error
// leaves a sequence, the connection is closed.

#include "transport/ftp_client.h"

#include <cstdint>
#include <functional>
#include <string>

namespace app {
struct Session;
}

namespace transport {

struct FtpSettings {
    std::string host;       // sHostFtp: "host" or "host:port"
    std::string user;       // sUsuarioFtp
    std::string password;   // sSenhaFtp
    std::string baseFolder; // sPastaFtp
    static FtpSettings of(const app::Session& session);
};

// ConectaFtp: closes any open connection, sets server, user and password, connects (logging in).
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

// Sequence 2 (initial package): reconnects with a 50-second read time-out, ensures the kit's folders,
// switches to passive mode and appends the local package to RemessaCentral/DATATRANSFER.Zip, then compares
// sizes. Equal: quits. Different: the connection stays in RemessaCentral so that the caller can delete the
// remote file; the caller disconnects.
UploadCheck uploadInitialPackage(FtpClient& ftp, const FtpSettings& settings, const std::string& kit,
                                 const std::string& localPackage);

// Sequence 3 (daily package): enters base folder, Kit n and AtualizacaoCentral (which must exist), deletes
// a DATATRANSFER.Zip present there, has the package written (`writePackage`, may be empty), appends it as
// DATATRANSFER.Zip and compares sizes. The transfer mode is left as it is. Equal: disconnects. Different:
// as in sequence 2.
UploadCheck uploadDailyPackage(FtpClient& ftp, const FtpSettings& settings, const std::string& kit,
                               const std::string& localPackage, const std::function<void()>& writePackage);

// Sequence 4 (after a final remittance was imported): deletes RemessaVendedor/DATATRANSFER.Zip of the kit
// and disconnects.
void removeFinalRemittance(FtpClient& ftp, const FtpSettings& settings, const std::string& kit);

} // namespace transport
