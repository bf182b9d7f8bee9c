#pragma once
// Ending the program on the termination signals (SIGTERM: a kill, the user logging out, a shutdown;
// SIGINT: Ctrl+C).
//
// The Firebird client catches both signals to shut its engine down and then lets the program run on with
// dead connections; it also puts its own or the default handling back when its engine shuts down. So the
// program takes the two signals away from every handler: they are blocked in all its threads and one
// thread of its own waits for them. On either signal it writes one line to standard error and ends the
// process at once with exit status 1, whatever the program was doing. Nothing pending is saved; the
// database server rolls back the open transactions of the ended attachments (the embedded engine does so
// when the file is next opened), so an interrupted run leaves what a refused run leaves.

#include <string>

#ifndef _WIN32
#include <spawn.h>
#endif

namespace platform {

// Call it first thing in main, before any other thread starts (threads inherit the blocked signals).
// The line written is terminationMessage(program, signal).
void endOnTerminationSignals(const std::string& program);

// "corvana: interrompido (SIGTERM); a operação em andamento foi cancelada"
std::string terminationMessage(const std::string& program, int signal);

#ifndef _WIN32
// Spawn attributes for a program this one starts: the two signals unblocked and with their default
// handling, as a program expects them. `attr` is initialised here; the caller destroys it.
void childSpawnAttributes(posix_spawnattr_t& attr);
#endif

} // namespace platform
