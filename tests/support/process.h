#pragma once
// Running a program from a test: its arguments passed as they are (no shell), its output collected.

#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int status = -1;    // exit status, or -1 when it did not exit normally
    std::string output; // standard output and standard error together
};

// Runs argv[0] (a path) with the arguments and waits for it; `extraEnv` entries ("NAME=value") are added
// to this process's environment for the child.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});

// Debian's interpreter running a script with arguments.
ProcessResult runPython(const std::string& script, const std::vector<std::string>& args);

} // namespace testsupport
