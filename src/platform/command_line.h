#pragma once
// The one parser of the programs' command lines. A program (or one of its commands) describes its syntax
// once; the same description parses the arguments, prints the help, writes the manual page and the
// shell completion, so that they cannot disagree.

#include <map>
#include <string>
#include <vector>

namespace platform {

// The program's version, as the build gives it.
std::string programVersion();

struct Option {
    std::string name;  // without the leading "--"
    std::string value; // the value's placeholder in the help ("N", "dd/mm/aaaa"); empty for a switch
    std::string help;  // one line
};

struct Syntax {
    std::string program;     // "corvana", "corvana status", "AtualizacaoDiaria"
    std::string summary;     // one line: what it does
    std::string description; // more lines, shown under the usage; may be empty
    std::vector<Option> options;
    // Operands in order: "PASTA" exactly one, "ARQUIVO..." one or more (last only), "[X]" optional.
    std::vector<std::string> operands;
    // The synopsis when the generated one does not say it well (one line each); empty: generated.
    std::vector<std::string> usage;
};

struct ParsedLine {
    std::map<std::string, std::string> options; // given options; a switch maps to ""
    std::vector<std::string> operands;
    std::vector<std::string> rest; // with stopAtOperand: the first operand and what follows it
    bool help = false;             // --help or -h
    bool version = false;          // --version
    std::string error;             // empty when the line is right; else the message naming the fault

    bool has(const std::string& name) const { return options.count(name) > 0; }
    std::string value(const std::string& name) const {
        const auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    }
};

// Parses `args` (without the program's name). Options and operands may mix; "--name=value" and
// "--name value" both work; "--" ends the options. `--help`/`-h` and `--version` are always understood.
// With `stopAtOperand` the first operand and everything after it go into `rest` unparsed (a program whose
// first operand is a command with a syntax of its own).
ParsedLine parseCommandLine(const Syntax& syntax, const std::vector<std::string>& args,
                            bool stopAtOperand = false);

// "uso: corvana status [--ftp] [--formato texto|json|csv]" (one line per form).
std::string usageLines(const Syntax& syntax);
// The usage, the summary, the description and the options, as --help prints them.
std::string helpText(const Syntax& syntax);

// A manual page (roff, section 1) from the program's syntax, its commands' and further sections given as
// (title, text) pairs; text paragraphs are separated by blank lines.
std::string manPage(const Syntax& program, const std::vector<Syntax>& commands,
                    const std::vector<std::pair<std::string, std::string>>& sections);

// A bash completion script for the program's options, its commands and their options.
std::string bashCompletion(const Syntax& program, const std::vector<Syntax>& commands);

} // namespace platform
