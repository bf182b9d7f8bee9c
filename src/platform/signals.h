#pragma once
// Ending the program on the termination signals (SIGTERM: a kill, the user logging out, a shutdown;
// SIGINT: Ctrl+C).
//
// The Firebird client catches both signals to shut its engine down and then lets the program run on with
// dead connections. The handler installed here takes their place (the client keeps a handler the program
// installed itself): it writes one line to standard error and ends the process at once with exit status 1,
// whatever the program was doing. Nothing pending is saved; the database server rolls back the open
// transactions of the ended attachments (the embedded engine does so when the file is next opened), so an
// interrupted run leaves what a refused run leaves.

#include <string>

namespace platform {

// Installs the handler for SIGTERM and SIGINT. `message` is the line written, with ": " and the signal's
// name appended ("corvana: interrompido (SIGTERM)"). Call it at the start of main, before any database use.
void endOnTerminationSignals(const std::string& program);

// The line written for a signal, without the line end (for the tests and the documentation).
std::string terminationMessage(const std::string& program, int signal);

} // namespace platform
