#pragma once
// Ending the program on the termination signals (SIGTERM: a kill, the user logging out, a shutdown;
// SIGINT: Ctrl+C).
//
// The Firebird client catches both signals to shut its engine down and then lets the program run on with
// dead connections. The program installs its own handler first thing: the client then keeps it (it only
// takes over a signal whose handling is the default, and calls a handler it finds before its own). On
// either signal the handler writes one line to standard error and ends the process at once with exit
// status 1, whatever the program was doing, from whichever thread receives the signal. Nothing pending is
// saved; the database server rolls back the open transactions of the ended attachments (the embedded
// engine does so when the file is next opened), so an interrupted run leaves what a refused run leaves.
// Programs this one starts get the default handling back when they are executed.

#include <string>

namespace platform {

// Call it first thing in main, before any database use. The line written is terminationMessage(program,
// signal).
void endOnTerminationSignals(const std::string& program);

// "corvana: interrompido (SIGTERM); a operação em andamento foi cancelada"
std::string terminationMessage(const std::string& program, int signal);

} // namespace platform

namespace platform {

// A test hook: when CORVANA_TEST_PARADA is "NAME:N", the N-th call of testStopPoint(NAME) ends the process
// at once, as a power cut would (SIGKILL: no handler, nothing flushed, nothing committed). Nothing but the
// tests sets it; without it the call does nothing.
void testStopPoint(const char* name);

} // namespace platform
