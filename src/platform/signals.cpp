#include "platform/signals.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef _WIN32
#include <io.h>
#else
#include <pthread.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// Filled before the waiting thread starts and never changed afterwards.
char termMessage[256];
char intMessage[256];

void copyLine(char* to, const std::string& text) {
    const std::size_t n = std::min(text.size(), sizeof termMessage - 2);
    std::memcpy(to, text.data(), n);
    to[n] = '\n';
    to[n + 1] = '\0';
}

[[noreturn]] void endWith(int signal) {
    const char* line = signal == SIGINT ? intMessage : termMessage;
#ifdef _WIN32
    _write(2, line, static_cast<unsigned>(std::strlen(line)));
    std::_Exit(1);
#else
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, std::strlen(line));
    ::_exit(1);
#endif
}

#ifdef _WIN32
extern "C" void onTerminationSignal(int signal) {
    endWith(signal);
}
#endif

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
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        endWith(signal);
    }).detach();
#endif
}

#ifndef _WIN32
void childSpawnAttributes(posix_spawnattr_t& attr) {
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}
#endif

} // namespace platform
