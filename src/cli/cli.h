#pragma once
// The command line front end: corvana [--ini FILE] [--usuario LOGIN] COMMAND [options]

#include "app/central.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

struct Context {
    app::Central& central;
    std::vector<std::string> args; // the command's own arguments
    std::ostream& out;
    std::ostream& err;
};

struct Command {
    std::string name;
    std::string usage;     // one line for the help text
    bool needsLogin;       // connects to the central database and logs in first
    std::function<int(Context&)> run; // exit status: 0 success, 1 refused or failed, 2 usage
};

// Commands register themselves once, before runCli is called.
void registerCommand(Command c);
const std::vector<Command>& commands();

// Runs the front end; `in` is where a password is read from when the terminal is not used.
int runCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);

// Registers the commands of this module (paths).
void registerBaseCommands();
// The transport's commands (pack, unpack).
void registerTransportCommands();
// The initial update (prepare-kit) and the free number ranges (free-ranges).
void registerInitialUpdateCommands();
// The numbering consistency check (check-numbering).
void registerNumberingCommands();
// The daily update (daily-update).
void registerDailyUpdateCommands();
// The kits' status board (status).
void registerStatusCommand();
// The central database's indexes (db-check).
void registerDatabaseCommands();

} // namespace cli
