#pragma once
// The updater's command line, written by the program and read by the updater:
//   @F1 @M<update folder> @E<program folder> @A<program file name> [@R<argument>]...
// with every blank of the folders written as "§" (the words are separated by blanks). Each @R carries one
// argument the program was started with (its "--ini" file, for one), in order, percent-encoded, so that
// the updater starts the new version as the old one was started.

#include <optional>
#include <string>
#include <vector>

namespace maint {

inline constexpr const char* kBlank = "§";

// Every blank replaced by "§", and back.
std::string encodeBlanks(const std::string& text);
std::string decodeBlanks(const std::string& text);

struct UpdaterRequest {
    std::string updateFolder;                  // decoded
    std::string programFolder;                 // decoded
    std::string programName;                   // file name of the program to install and start again
    std::vector<std::string> programArguments; // decoded, in order
};

// An argument as one word of the command line: bytes other than letters, digits and "-._/:,=+" as %XX.
std::string encodeArgument(const std::string& argument);
// Back; nullopt for a malformed escape.
std::optional<std::string> decodeArgument(const std::string& word);

// The arguments after the updater's own name, one word each.
std::vector<std::string> updaterArguments(const std::string& encodedUpdateFolder,
                                          const std::string& encodedProgramFolder,
                                          const std::string& programName,
                                          const std::vector<std::string>& programArguments = {});

// Reads the words of the command line (given as separate arguments or as one line). Nothing when a part
// is missing, repeated (only @R repeats), empty or unknown, when an @R is malformed, when a folder is not
// absolute, or when the program name is not a plain file name.
std::optional<UpdaterRequest> parseUpdaterArguments(const std::vector<std::string>& args, char sep);

} // namespace maint
