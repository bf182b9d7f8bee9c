#pragma once
// Options of the commands: --name value pairs and keys.

#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace cli {

// Options of the form --name value; false (after a message) for anything else.
bool parseOptions(const std::vector<std::string>& args, const std::set<std::string>& known,
                  std::map<std::string, std::string>& out, std::ostream& err);
// A key: up to nine digits.
bool parseKey(const std::string& text, int& out);

// Test hook of `prepare-kit` and `daily-update`: when CORVANA_TEST_BARRIER names a file, the run (its
// options read) announces itself with a file "<barrier>.<random number>" and waits until the barrier file
// exists (at most a minute), so that a test can start several programs and let their runs begin at the
// same moment. Nothing else reads the variable.
void waitForTestBarrier();

} // namespace cli
