#pragma once
// The receive program's work: bringing a kit's packages from the FTP server into its local folders.

#include "transport/ftp_exchange.h"
#include "transport/kit_folders.h"

#include <string>
#include <vector>

namespace transport {

struct ReceiveResult {
    std::vector<std::string> fetched;   // daily packages now in the local folder and gone from the server
    std::vector<std::string> left;      // daily packages left on the server for the next run (see below)
    std::vector<std::string> undeleted; // fetched, but the server refused to delete them
    bool finalRemittance = false;       // RemessaVendedor/DATATRANSFER.Zip was brought in
};

// The kit number from the receive program's argument "Kit" + n; std::invalid_argument otherwise.
std::string kitFromArgument(const std::string& argument);

// Fetches, in name order, every package (name ending in ".Zip") of the kit's remote exchange folder into
// the kit's local exchange folder, each verified against the size the server reports before and after the
// transfer, and deletes each from the server only after that. A package is left on the server when a
// local file of its name is still waiting, when its size is 0 or changes during the transfer (still being
// written), or when the bytes received differ from its size; nothing partial is left locally.
// Then brings the kit's final remittance (remote RemessaVendedor/DATATRANSFER.Zip, when its size is above
// 0) into the local RemessaVendedor folder, replacing an older copy, without deleting it from the server.
// FTP errors raise FtpError; the connection is closed in every case.
ReceiveResult receivePackages(FtpClient& ftp, const FtpSettings& settings, const KitFolders& folders,
                              const std::string& kit, const std::string& exchange);

} // namespace transport
