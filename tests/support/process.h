#pragma once
// Running a program from a test: its arguments passed as they are (no shell), its output collected.

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int status = -1;    // exit status, or -1 when it did not exit normally
    std::string output; // standard output and standard error together
};

// Runs argv[0] (a path) with the arguments and waits for it; `extraEnv` entries ("NAME=value") are added
// to this process's environment for the child.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});

// A program started and watched while it runs: its output read as it comes, a signal sent at a chosen
// moment. A program still running when the object goes is killed.
class StartedProcess {
public:
    explicit StartedProcess(const std::vector<std::string>& argv,
                            const std::vector<std::string>& extraEnv = {});
    ~StartedProcess();
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    // Reads the output as it comes until `ready` answers true (asked after every read and every 5 ms),
    // the program ends or `timeoutMs` passes. True when `ready` answered true.
    bool waitUntil(const std::function<bool()>& ready, int timeoutMs);
    // The same until the output holds `text`.
    bool waitForOutput(const std::string& text, int timeoutMs);
    pid_t pid() const { return pid_; }
    // The program this one started as its only child (the program run by runuser), or 0.
    pid_t child() const;
    const std::string& output() const { return output_; }
    // False once the program's output has closed (it ended).
    bool running() const { return !ended_; }
    // Waits for the end, reading the rest of the output.
    ProcessResult finish();

private:
    void readAvailable(int waitMs);
    pid_t pid_ = -1;
    int fd_ = -1;
    bool ended_ = false;
    std::string output_;
};

// Debian's interpreter running a script with arguments.
ProcessResult runPython(const std::string& script, const std::vector<std::string>& args);

} // namespace testsupport
