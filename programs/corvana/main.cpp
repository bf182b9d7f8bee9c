/*
 * Sets up the corvana command line: it ends on termination signals, adds the report commands in
 * builds that have them, then runs the command.
 */
#include "cli/cli.h"
#include "platform/signals.h"

#include <iostream>

#ifdef CORVANA_WITH_REPORTS
void registerReportCommands();
#endif

int main(int argc, char** argv) {
    platform::endOnTerminationSignals("corvana");
#ifdef CORVANA_WITH_REPORTS
    registerReportCommands();
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    return cli::runCli(args, std::cout, std::cerr);
}
