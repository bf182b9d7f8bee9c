/*
 * Parses arguments against a Syntax description and turns the same description into a help text, a
 * roff manual page and a bash completion script. parseCommandLine walks the arguments once and
 * fills a ParsedLine in which the first error message wins; it checks the operand count only at
 * the end. usageLines feeds helpText, manPage and each command's section of the manual. The roff
 * helpers escape each piece of text before it reaches a macro. manPage and bashCompletion take a
 * command's name as the part of its Syntax program after the first blank, so "corvana status"
 * yields "status".
 */
#include "platform/command_line.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#ifndef CORVANA_VERSION
// Builds that define no version report "0".
#define CORVANA_VERSION "0"
#endif

namespace platform {

std::string programVersion() {
    return CORVANA_VERSION;
}

namespace {

// Searches by exact name in order; the pointer it returns points into s.options and is valid only
// while s lives.
const Option* findOption(const Syntax& s, const std::string& name) {
    for (const auto& o : s.options)
        if (o.name == name) return &o;
    return nullptr;
}

// An operand written as "[X]" is optional; only the opening bracket is checked.
bool isOptional(const std::string& operand) {
    return !operand.empty() && operand.front() == '[';
}
// A trailing "..." marks an operand that may repeat; the size must exceed 3, so a bare "..." does
// not count.
bool isMany(const std::string& operand) {
    return operand.size() > 3 && operand.compare(operand.size() - 3, 3, "...") == 0;
}

// Drops the brackets first and then the dots, so "[ARQUIVO...]" gives "ARQUIVO"; the closing
// bracket is removed by position.
std::string operandName(std::string operand) {
    if (isOptional(operand)) operand = operand.substr(1, operand.size() - 2);
    if (isMany(operand)) operand.resize(operand.size() - 3);
    return operand;
}

// Checks the number of operands against the description.
std::string operandError(const Syntax& s, const std::vector<std::string>& given) {
    // Counts the operands without brackets: for {"PASTA", "[X]"} required is 1. Any operand ending
    // in "..." lifts the upper limit.
    std::size_t required = 0;
    bool many = false;
    for (const auto& o : s.operands) {
        if (!isOptional(o)) ++required;
        many = many || isMany(o);
    }
    // Names the first missing operand: with none given and "PASTA" required, the message ends in
    // "PASTA". Since given.size() < required ≤ operands.size(), the index stays in range.
    if (given.size() < required) return "falta o argumento " + operandName(s.operands[given.size()]);
    // Without a repeating operand, the message quotes the first extra argument, the one at index
    // operands.size().
    if (!many && given.size() > s.operands.size()) return "argumento a mais: " + given[s.operands.size()];
    return {};
}

// Gives "--formato texto|json|csv" for an option with a value and "--ftp" for a switch; usage,
// help and the manual share it.
std::string optionLabel(const Option& o) {
    return "--" + o.name + (o.value.empty() ? "" : " " + o.value);
}

// Roff text: backslashes doubled, minus signs as such, a leading dot or quote made harmless.
std::string roff(const std::string& text) {
    // Escapes first, so the "\&" added below is not itself escaped.
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // A second pass guards the start of each line, because roff reads a leading dot or apostrophe
    // as a request. Every line, the last one included, ends with a newline, and roffWord relies on
    // that.
    std::string lines, line;
    std::istringstream in(out);
    while (std::getline(in, line)) {
        if (!line.empty() && (line.front() == '.' || line.front() == '\'')) line = "\\&" + line;
        lines += line + '\n';
    }
    return lines;
}

// Paragraphs (blank-line separated) as roff paragraphs.
std::string roffParagraphs(const std::string& text) {
    std::string out, line;
    std::istringstream in(text);
    // `open` records whether the current paragraph already has its .PP, so its following lines
    // join it and a blank line starts the next one.
    bool open = false;
    while (std::getline(in, line)) {
        if (line.empty()) {
            open = false;
            continue;
        }
        if (!open) out += ".PP\n";
        open = true;
        // Lines indented in the help are kept as they are.
        if (line.front() == ' ') out += ".br\n";
        out += roff(line);
    }
    return out;
}

// One word of roff text, quoted for a macro's argument.
std::string roffWord(const std::string& text) {
    // It is only called with non-empty text, so roff's output ends in the newline that pop_back
    // removes before the quotes are added.
    std::string r = roff(text);
    r.pop_back();
    return "\"" + r + "\"";
}

void roffOptions(std::string& out, const std::vector<Option>& options) {
    for (const auto& o : options) {
        out += ".TP\n";
        // A switch is set in bold. An option with a value uses .BI, with the name in bold and the
        // placeholder in italics. The blank inside the first quoted word keeps the two apart in
        // the printed page.
        if (o.value.empty())
            out += ".B " + roff("--" + o.name);
        else
            out += ".BI " + roffWord("--" + o.name + " ") + " " + roffWord(o.value) + "\n";
        out += roff(o.help);
    }
}

// Builds a shell function name: each character other than a letter, digit or underscore becomes an
// underscore, so "corvana-x" gives "corvana_x".
std::string shellWord(const std::string& s) {
    std::string out;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_')
            out += c;
        else
            out += '_';
    return out;
}

// The words to complete for an option's value: its alternatives ("texto|json|csv"), else none.
std::string valueWords(const Option& o) {
    // Alternatives are offered only when the placeholder holds nothing but letters, digits and
    // bars and contains a bar, or is "bash". "texto|json|csv" gives "texto json csv", while "N" or
    // "dd/mm/aaaa" give nothing and fall back to file names.
    if (o.value.empty()) return {};
    for (char c : o.value)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '|') return {};
    if (o.value.find('|') == std::string::npos && o.value != "bash") return {};
    std::string w = o.value;
    std::replace(w.begin(), w.end(), '|', ' ');
    return w;
}

// The case lines that complete the options' values: the alternatives, else file names.
std::string valueCases(const std::vector<Option>& options, const std::string& indent) {
    // Writes one case arm for each option that takes a value, matched on the previous word, so
    // completion right after "--formato" offers its alternatives. The return leaves the function
    // before the generic completion runs.
    std::string out;
    for (const auto& o : options) {
        if (o.value.empty()) continue;
        const std::string words = valueWords(o);
        out += indent + "--" + o.name + ") COMPREPLY=($(compgen " +
               (words.empty() ? std::string("-f") : "-W \"" + words + "\"") + " -- \"$cur\")); return ;;\n";
    }
    return out;
}

} // namespace

ParsedLine parseCommandLine(const Syntax& syntax, const std::vector<std::string>& args, bool stopAtOperand) {
    ParsedLine p;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" counts as an operand, and so does everything after "--".
        const bool looksLikeOption = !optionsEnded && a.size() > 1 && a.front() == '-';
        if (!looksLikeOption) {
            if (stopAtOperand) {
                // With stopAtOperand the remaining arguments go back unparsed and the operand
                // count is never checked.
                p.rest.assign(args.begin() + static_cast<long>(i), args.end());
                return p;
            }
            p.operands.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            p.help = true;
            continue;
        }
        if (a == "--version") {
            p.version = true;
            continue;
        }
        // Only long options are looked up. For "--formato=json", eq is 9 and eq - 2 is the length
        // of "formato". A short option such as "-x" gets an empty name and is reported as unknown.
        const std::size_t eq = a.find('=');
        const std::string name =
            a.rfind("--", 0) == 0 ? a.substr(2, eq == std::string::npos ? eq : eq - 2) : "";
        const Option* o = name.empty() ? nullptr : findOption(syntax, name);
        if (!o) {
            // Keeps only the first error and goes on parsing, so a later --help or --version is
            // still recorded.
            if (p.error.empty()) p.error = "opção desconhecida: " + a.substr(0, eq);
            continue;
        }
        if (o->value.empty()) {
            if (eq != std::string::npos && p.error.empty())
                p.error = "a opção --" + name + " não aceita valor";
            p.options[name] = "";
        } else if (eq != std::string::npos) {
            p.options[name] = a.substr(eq + 1);
        } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
            p.options[name] = args[++i];
        } else if (p.error.empty()) {
            p.error = "falta o valor de --" + name;
        }
    }
    // A help or version request skips the operand check, so "corvana --help" without its operands
    // raises no error.
    if (p.error.empty() && !stopAtOperand && !p.help && !p.version)
        p.error = operandError(syntax, p.operands);
    return p;
}

std::string usageLines(const Syntax& s) {
    // Usage lines given in the Syntax replace the generated one. Otherwise each option appears in
    // brackets, followed by the operands as written.
    std::vector<std::string> forms = s.usage;
    if (forms.empty()) {
        std::string line = s.program;
        for (const auto& o : s.options)
            line += " [" + optionLabel(o) + "]";
        for (const auto& o : s.operands)
            line += " " + o;
        forms.push_back(line);
    }
    std::string out;
    for (std::size_t i = 0; i < forms.size(); ++i)
        out += std::string(i == 0 ? "uso: " : "     ") + forms[i] + '\n';
    return out;
}

std::string helpText(const Syntax& s) {
    std::string out = usageLines(s);
    if (!s.summary.empty()) out += s.summary + '\n';
    // Adds a newline to the description when it does not end with one.
    if (!s.description.empty()) out += '\n' + s.description + (s.description.back() == '\n' ? "" : "\n");
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& o : s.options)
        rows.emplace_back(optionLabel(o), o.help);
    rows.emplace_back("-h, --help", "mostra esta ajuda e termina");
    rows.emplace_back("--version", "mostra a versão e termina");
    // Pads the labels to the widest one plus two blanks so the help texts line up; the help and
    // version rows count toward the width.
    std::size_t width = 0;
    for (const auto& r : rows)
        width = std::max(width, r.first.size());
    out += "\nopções:\n";
    for (const auto& r : rows)
        out += "  " + r.first + std::string(width - r.first.size() + 2, ' ') + r.second + '\n';
    return out;
}

std::string manPage(const Syntax& program, const std::vector<Syntax>& commands,
                    const std::vector<std::pair<std::string, std::string>>& sections) {
    // The title shows the program name in capitals; the date field stays empty and the version
    // appears beside the name.
    std::string upper = program.program;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    std::string out = ".TH " + upper + " 1 \"\" \"" + program.program + " " + programVersion() +
                      "\" \"Comandos do usuário\"\n";
    out += ".SH NOME\n" + roff(program.program + " - " + program.summary);
    out += ".SH SINOPSE\n";
    const std::string usage = usageLines(program);
    std::istringstream lines(usage);
    std::string line;
    while (std::getline(lines, line)) {
        // Drops the "uso: " prefix or the indentation of the later forms, so each form becomes its
        // own bold line followed by a break.
        const std::size_t start = line.find_first_not_of(' ', line.rfind("uso: ", 0) == 0 ? 5 : 0);
        out += ".B " + roff(line.substr(start)) + ".br\n";
    }
    if (!program.description.empty()) out += ".SH DESCRIÇÃO\n" + roffParagraphs(program.description);
    out += ".SH OPÇÕES\n";
    std::vector<Option> options = program.options;
    // Help and version are listed because the parser always understands them.
    options.push_back({"help", "", "mostra a ajuda (do programa ou do comando) e termina"});
    options.push_back({"version", "", "mostra a versão e termina"});
    roffOptions(out, options);
    if (!commands.empty()) {
        out += ".SH COMANDOS\n";
        for (const auto& c : commands) {
            const std::string u = usageLines(c);
            // The subsection title is the command's program name after the first blank.
            out += ".SS " + roff(c.program.substr(c.program.find(' ') + 1));
            std::istringstream cl(u);
            while (std::getline(cl, line)) {
                const std::size_t start = line.find_first_not_of(' ', line.rfind("uso: ", 0) == 0 ? 5 : 0);
                out += ".B " + roff(line.substr(start)) + ".br\n";
            }
            // The summary and the description become paragraphs, joined by a blank line only when
            // a description exists.
            out += roffParagraphs(c.summary + (c.description.empty() ? "" : "\n\n" + c.description));
            if (!c.options.empty()) {
                out += ".RS\n";
                roffOptions(out, c.options);
                out += ".RE\n";
            }
        }
    }
    // Extra sections appear in the order given, and their titles are escaped like any other text.
    for (const auto& [title, text] : sections)
        out += ".SH " + roff(title) + roffParagraphs(text);
    return out;
}

std::string bashCompletion(const Syntax& program, const std::vector<Syntax>& commands) {
    const std::string fn = "_" + shellWord(program.program);
    std::string globalWords = "--help --version";
    std::string globalValues;
    for (const auto& o : program.options) {
        globalWords += " --" + o.name;
        // Options that take a value are joined with bars into one case pattern. In the generated
        // loop the word after such an option is skipped, so it is not mistaken for the command.
        if (!o.value.empty()) globalValues += (globalValues.empty() ? "" : "|") + ("--" + o.name);
    }
    std::string names;
    for (const auto& c : commands)
        names += " " + c.program.substr(c.program.find(' ') + 1);

    std::ostringstream s;
    s << "# bash completion for " << program.program << ", generated from its command line description\n"
      << fn << "() {\n"
      << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} cmd= i\n"
      << "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
      << "        case ${COMP_WORDS[i]} in\n";
    if (!globalValues.empty()) s << "        " << globalValues << ") ((i++)) ;;\n";
    // The first word that is neither an option nor a skipped value becomes cmd; when no such word
    // exists, cmd stays empty and the '' arm applies.
    s << "        -*) ;;\n"
      << "        *) cmd=${COMP_WORDS[i]}; break ;;\n"
      << "        esac\n"
      << "    done\n"
      << "    COMPREPLY=()\n"
      << "    case $cmd in\n"
      << "    '')\n";
    if (!globalValues.empty())
        s << "        case $prev in\n" << valueCases(program.options, "        ") << "        esac\n";
    // Without a command, completion offers the global options and the command names.
    s << "        COMPREPLY=($(compgen -W \"" << globalWords << names << "\" -- \"$cur\")) ;;\n";
    for (const auto& c : commands) {
        std::string words = "--help";
        for (const auto& o : c.options)
            words += " --" + o.name;
        const std::string values = valueCases(c.options, "        ");
        s << "    " << c.program.substr(c.program.find(' ') + 1) << ")\n";
        if (!values.empty()) s << "        case $prev in\n" << values << "        esac\n";
        // Inside a command, a word starting with a dash completes to that command's options plus
        // --help; any other word completes to file names.
        s << "        if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W \"" << words
          << "\" -- \"$cur\")); else COMPREPLY=($(compgen -f -- \"$cur\")); fi ;;\n";
    }
    s << "    esac\n"
      << "}\n"
      << "complete -o filenames -F " << fn << ' ' << program.program << '\n';
    return s.str();
}

} // namespace platform
