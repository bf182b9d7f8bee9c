#pragma once
// The command line front end: corvana [--ini FILE] [--usuario LOGIN] COMMAND [options]

#include "app/central.h"
#include "platform/command_line.h"

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace cli {

struct Context {
    app::Central& central;
    std::vector<std::string> args; // the command's operands (its options, read, are in `options`)
    std::ostream& out;
    std::ostream& err;
    std::map<std::string, std::string> options = {}; // the options given, by name; a switch maps to ""

    bool has(const std::string& name) const { return options.count(name) > 0; }
    std::string value(const std::string& name) const {
        const auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    }
};

// A command and its syntax. The front end parses every command line with the syntax before anything
// else happens: an option not declared here, an option without its value, or a wrong number of operands
// is refused (exit status 2) naming it, and `--help` prints the help made of these fields, both without
// the settings file. The command then finds its operands in Context::args and its options in
// Context::options, and checks their values itself.
struct Command {
    std::string name;
    std::string usage;                // one line for the list of commands: "name ARGS   what it does"
    bool needsLogin;                  // connects to the central database and logs in first
    std::function<int(Context&)> run; // exit status: 0 success, 1 refused or failed, 2 usage
    std::vector<platform::Option> options = {}; // {"kit", "N", "help"}; an empty placeholder: a switch
    std::vector<std::string> operands = {};     // "PASTA", "ARQUIVO..." (one or more), "[X]" (optional)
    std::string description = {};               // more lines for its --help and the manual page
    std::vector<std::string> forms = {};        // synopsis lines, when the generated one says it badly
};

// The syntax of a command, as its --help, the manual page and the completion show it.
platform::Syntax syntaxOf(const Command& c);
// The program's own syntax (the options before the command).
platform::Syntax programSyntax();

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
