#pragma once
// The kit's side of the FTP exchange: it takes the central's packages from RemessaCentral and
// AtualizacaoCentral and leaves its own in AtualizacaoVendedor and RemessaVendedor of its kit folder.

#include "transport/ftp_client.h"
#include "transport/ftp_exchange.h"

#include <string>

namespace kitsim {

// Fetches base folder / Kit n / folder / remoteName into localFile (replaced only when the whole file
// arrived with the size the server reports). False, with nothing written, when the file is absent or
// empty on the server. The connection is closed at the end.
bool fetchPackage(transport::FtpClient& ftp, const transport::FtpSettings& settings, const std::string& kit,
                  const std::string& folder, const std::string& remoteName, const std::string& localFile);

// Sends localFile as base folder / Kit n / folder / remoteName, making the folders that are missing. The
// bytes travel under the central's temporary name (transport::uploadingName) that no reader takes for a
// package and get the final name only once the server holds all of them (transport::uploadReplacing), so
// the central never picks up half a package. FtpError when the server's size differs from the local one
// (the temporary file is removed then).
void uploadPackage(transport::FtpClient& ftp, const transport::FtpSettings& settings, const std::string& kit,
                   const std::string& folder, const std::string& localFile, const std::string& remoteName);

} // namespace kitsim
