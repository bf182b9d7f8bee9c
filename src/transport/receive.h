#pragma once
// The receive program's work: bringing a kit's packages from the FTP server into its local folders.

#include "transport/ftp_exchange.h"
#include "transport/kit_folders.h"

#include <functional>
#include <string>
#include <vector>

namespace transport {

struct SkippedName {
    std::string name, reason;
};

struct ReceiveResult {
    std::vector<std::string> fetched;   // daily packages now in the local folder and gone from the server
    std::vector<std::string> left;      // daily packages left on the server for the next run (see below)
    std::vector<std::string> undeleted; // fetched, but the server refused to delete them
    std::vector<SkippedName> skipped;   // names in the folder that are not taken for packages, and why
    bool finalRemittance = false;       // RemessaVendedor/DATATRANSFER.Zip was brought in
};

// Receives one line of the run's account as each thing happens (a package fetched, left, not deleted, a
// name skipped), so that what was done before an error is never lost from the log.
using ReceiveLog = std::function<void(const std::string& line)>;

// Why a name of the remote exchange folder is not taken for a package (empty when it is one): not ending in
// ".Zip", a control character such as a tab, a slash or backslash, a trailing blank.
std::string packageNameProblem(const std::string& name);

// A name as it can be written in a log line: control characters and backslashes shown escaped, quoted.
std::string printableName(const std::string& name);

// The kit number from the receive program's argument "Kit" + n; std::invalid_argument otherwise.
std::string kitFromArgument(const std::string& argument);

// Fetches, in name order, every package (name ending in ".Zip") of the kit's remote exchange folder into
// the kit's local exchange folder, each verified against the size the server reports before and after the
// transfer, and deletes each from the server only after that. A package is left on the server when a
// local file of its name is still waiting, when its size is 0 or changes during the transfer (still being
// written), when the bytes received differ from its size, or when its transfer fails while the server still
// answers (the run goes on with the next package, reconnecting when the connection was lost); nothing
// partial is left locally. Every name that is not a package is skipped with its reason.
// Then brings the kit's final remittance (remote RemessaVendedor/DATATRANSFER.Zip, when its size is above
// 0) into the local RemessaVendedor folder, replacing an older copy, without deleting it from the server.
// FTP errors that stop the run (server unreachable, login refused, a folder missing) raise FtpError; the
// connection is closed in every case. `log` (may be empty) hears of each step as it happens.
ReceiveResult receivePackages(FtpClient& ftp, const FtpSettings& settings, const KitFolders& folders,
                              const std::string& kit, const std::string& exchange,
                              const ReceiveLog& log = {});

} // namespace transport
