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

} // namespace cli
