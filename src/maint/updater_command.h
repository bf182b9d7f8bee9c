#pragma once
// The updater's command line, written by the program and read by the updater:
//   @F1 @M<update folder> @E<program folder> @A<program file name>
// with every blank of the folders written as "§" (the words are separated by blanks).

#include <optional>
#include <string>
#include <vector>

namespace maint {

inline constexpr const char* kBlank = "§";

// Every blank replaced by "§", and back.
std::string encodeBlanks(const std::string& text);
std::string decodeBlanks(const std::string& text);

struct UpdaterRequest {
    std::string updateFolder;  // decoded
    std::string programFolder; // decoded
    std::string programName;   // file name of the program to install and start again
};

// The arguments after the updater's own name, one word each.
std::vector<std::string> updaterArguments(const std::string& encodedUpdateFolder,
                                          const std::string& encodedProgramFolder,
                                          const std::string& programName);

// Reads the words of the command line (given as separate arguments or as one line). Nothing when a part
// is missing, repeated, empty or unknown, when a folder is not absolute, or when the program name is not a
// plain file name.
std::optional<UpdaterRequest> parseUpdaterArguments(const std::vector<std::string>& args, char sep);

} // namespace maint
