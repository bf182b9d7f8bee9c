#pragma once
// The corvana-erp command line: creates central databases, the transfer template and the demo environment.

#include <ostream>
#include <string>
#include <vector>

namespace erp {

// Runs the tool with its arguments (without the program name). Returns the exit code: 0 done,
// 1 failure (message on `err`), 2 wrong usage.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace erp
