#pragma once
// A program started by this one and watched until it ends: the receive program of the daily update.

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Process {
public:
    Process();
    ~Process(); // a program still running is left running (it ends by itself)
    Process(Process&&) noexcept;
    Process& operator=(Process&&) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts `args[0]` (a path) with the arguments, never through a shell, hidden (no window), in
    // `workingFolder`, with this program's environment plus `environment` ("NAME=value" entries). False
    // when it could not be started.
    bool start(const std::vector<std::string>& args, const std::string& workingFolder,
               const std::vector<std::string>& environment = {});
    // True while the program runs; collects its exit status once it has ended.
    bool running();
    // Exit status once ended (-1 while running, or when it was ended by a signal).
    int exitCode() const { return exitCode_; }
    // Ends the program (and waits for it).
    void terminate();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int exitCode_ = -1;
};

} // namespace platform
