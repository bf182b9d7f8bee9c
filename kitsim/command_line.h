#pragma once
// The simulator's command line:
//   corvana-kitsim --settings FILE --kit N --dir WORKDIR COMMAND [options]

#include <ostream>
#include <string>
#include <vector>

namespace kitsim {

// Runs one command. Exit status: 0 done, 1 refused or failed (the reason on `err`), 2 usage.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The text of --help.
std::string helpText();

} // namespace kitsim
