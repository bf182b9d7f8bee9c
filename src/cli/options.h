#pragma once
// Values of the commands' options: keys; and the test hook of the runs that start together.

#include <string>

namespace cli {

// A key: up to nine digits.
bool parseKey(const std::string& text, int& out);

// Test hook of `prepare-kit` and `daily-update`: when CORVANA_TEST_BARRIER names a file, the run (its
// options read) announces itself with a file "<barrier>.<random number>" and waits until the barrier file
// exists (at most a minute), so that a test can start several programs and let their runs begin at the
// same moment. Nothing else reads the variable.
void waitForTestBarrier();

} // namespace cli
