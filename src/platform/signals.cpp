/*
 * Installs handlers for SIGTERM and SIGINT that write a prepared line to standard error and end
 * the process with status 1. Also offers a test hook that kills the process on a chosen call. The
 * lines are formatted into fixed buffers beforehand, because the handler cannot build strings or
 * allocate.
 */
#include "platform/signals.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platform {

namespace {

// Filled before the handler is installed and never changed afterwards: the handler only reads them.
char termMessage[256];
char intMessage[256];

void copyLine(char* to, const std::string& text) {
    // Both buffers have the same size, so this limit fits either one. The text is cut at 254 bytes
    // to leave room for the newline and the terminator.
    const std::size_t n = std::min(text.size(), sizeof termMessage - 2);
    std::memcpy(to, text.data(), n);
    to[n] = '\n';
    to[n + 1] = '\0';
}

// Only what may run inside a signal handler: write and _exit.
extern "C" void onTerminationSignal(int signal) {
    // Any signal other than SIGINT gets the SIGTERM line.
    const char* line = signal == SIGINT ? intMessage : termMessage;
#ifdef _WIN32
    _write(2, line, static_cast<unsigned>(std::strlen(line)));
    std::_Exit(1);
#else
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, std::strlen(line));
    ::_exit(1);
#endif
}

} // namespace

std::string terminationMessage(const std::string& program, int signal) {
    return program + ": interrompido (" + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
           "); a operação em andamento foi cancelada";
}

void endOnTerminationSignals(const std::string& program) {
    copyLine(termMessage, terminationMessage(program, SIGTERM));
    copyLine(intMessage, terminationMessage(program, SIGINT));
#ifdef _WIN32
    std::signal(SIGTERM, onTerminationSignal);
    std::signal(SIGINT, onTerminationSignal);
#else
    struct sigaction act {};
    act.sa_handler = onTerminationSignal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &act, nullptr);
    sigaction(SIGINT, &act, nullptr);
#endif
}

void testStopPoint(const char* name) {
    // Read once, on the first call; later changes to the variable are not seen.
    static const std::string wanted = [] {
        const char* v = std::getenv("CORVANA_TEST_PARADA");
        return std::string(v ? v : "");
    }();
    if (wanted.empty()) return;
    // The last colon splits the name from the count, so "a:b:2" stops on the second call of "a:b".
    // compare requires the whole part before the colon to equal name.
    const std::size_t colon = wanted.rfind(':');
    if (colon == std::string::npos || wanted.compare(0, colon, name) != 0) return;
    // Only calls with the matching name reach this counter. A count that atoi reads as 0 or less
    // never matches.
    static int calls = 0;
    if (++calls != std::atoi(wanted.c_str() + colon + 1)) return;
#ifdef _WIN32
    std::_Exit(137);
#else
    ::kill(::getpid(), SIGKILL);
#endif
}

} // namespace platform
