// The command line: the help documents every command and option the program accepts, wrong command lines
// are refused with the usage, and the FTP password stays off every output.

#include "fixture.h"

#include "app/ini_file.h"
#include "kitsim/command_line.h"
#include "support/process.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace kitsim_test {
namespace {

// The words that open a command's section of the help; a help line starting with any other word
// ends the section, and each of these must have one.
const std::vector<std::string> kCommands{"receive",    "sell",    "send-daily", "close",
                                         "send-final", "corrupt", "status"};

// The options of each command's section of the help, with whether a value follows them (an upper-case
// word such as FILE, K or MOMENT).
std::map<std::string, std::map<std::string, bool>> documentedOptions(const std::string& help) {
    std::map<std::string, std::map<std::string, bool>> r;
    std::istringstream in(help);
    std::string line, section;
    // Group 1 is the option and group 2 an all-capital word after one space: "--days K" gives
    // {--days, true} and "--final" gives {--final, false}; "--name Foo" gives false, since \b
    // fails inside "Foo".
    const std::regex option(R"((--[a-z][a-z-]*)( [A-Z]+\b)?)");
    while (std::getline(in, line)) {
        // Any line starting with a lower-case letter decides the section by its first word, so
        // "usage: ..." or an unknown word sets an empty section and its lines are skipped.
        if (!line.empty() && std::islower(static_cast<unsigned char>(line[0]))) {
            const std::string word = line.substr(0, line.find(' '));
            section = std::find(kCommands.begin(), kCommands.end(), word) != kCommands.end() ? word : "";
            // Creates the entry even for a command with no options, so documentation of the
            // command alone is enough for count().
            if (!section.empty()) r[section];
        }
        if (section.empty()) continue;
        // All options on every line of the section are taken, the command's own line included; a
        // repeated option keeps the flag of its last match.
        for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it)
            r[section][(*it)[1]] = (*it)[2].matched;
    }
    return r;
}

TEST(KitsimHelp, TheProgramPrintsItsHelp) {
    const auto r = testsupport::runProcess({KITSIM_EXE, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("usage: corvana-kitsim --settings FILE --kit N --dir WORKDIR COMMAND"),
              std::string::npos);
    // The exact comparison ties the executable's help to helpText(), which the next test parses
    // directly.
    EXPECT_EQ(r.output, kitsim::helpText());
}

// Every command has its section, the options the issue of each command names are documented, and every
// documented option is one its command accepts.
TEST_F(KitFixture, TheHelpDocumentsEveryCommandAndOptionItAccepts) {
    const auto documented = documentedOptions(kitsim::helpText());
    for (const std::string& c : kCommands)
        EXPECT_TRUE(documented.count(c)) << c;
    const std::pair<const char*, const char*> named[] = {{"receive", "--package"},   {"sell", "--days"},
                                                         {"sell", "--docs-per-day"}, {"sell", "--seed"},
                                                         {"send-daily", "--name"},   {"close", "--km-final"},
                                                         {"close", "--at"},          {"corrupt", "--final"}};
    for (const auto& [command, option] : named)
        EXPECT_TRUE(documented.count(command) && documented.at(command).count(option))
            << command << " " << option;

    // Every documented option runs against a kit with no trip or server, so other failures are
    // accepted; only "unknown option" counts. Options taking a value get "1", and corrupt gets its
    // damage "empty" before the option.
    for (const auto& [command, options] : documented)
        for (const auto& [option, takesValue] : options) {
            std::vector<std::string> args{command};
            if (command == "corrupt") args.push_back("empty");
            args.push_back(option);
            if (takesValue) args.push_back("1");
            kitsim(args);
            EXPECT_EQ(err.find("unknown option"), std::string::npos)
                << command << " " << option << ": " << err;
        }
}

TEST_F(KitFixture, WrongCommandLinesAreRefusedWithTheUsage) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"no command", {"--settings", "x.ini", "--kit", "7", "--dir", "w"}, "no command"},
        {"no kit", {"--settings", "x.ini", "--dir", "w", "status"}, "--kit"},
        {"no working folder", {"--settings", "x.ini", "--kit", "7", "status"}, "--dir"},
        {"a kit that is no number",
         {"--settings", "x.ini", "--kit", "sete", "--dir", "w", "status"},
         "--kit"},
        {"unknown command", {"--settings", "x.ini", "--kit", "7", "--dir", "w", "vender"}, "unknown command"},
        {"unknown option",
         {"--settings", "x.ini", "--kit", "7", "--dir", "w", "sell", "--dias", "2"},
         "unknown option"},
        {"no days", {"--settings", "x.ini", "--kit", "7", "--dir", "w", "sell", "--days", "0"}, "--days"},
        {"days that are no number",
         {"--settings", "x.ini", "--kit", "7", "--dir", "w", "sell", "--days", "3x"},
         "--days"},
        {"a moment of another form",
         {"--settings", "x.ini", "--kit", "7", "--dir", "w", "close", "--at", "2026-03-04"},
         "--at"},
        {"an option without its value",
         {"--settings", "x.ini", "--kit", "7", "--dir", "w", "send-daily", "--name"},
         "--name"},
        {"an unknown damage",
         {"--settings", "x.ini", "--kit", "7", "--dir", "w", "corrupt", "rasgado"},
         "rasgado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream o, e;
        // kitsim::run is called directly, so the global options are spelled out; x.ini and w are
        // never created, and status 2 sets these refusals apart from the 1 of runtime failures.
        EXPECT_EQ(kitsim::run(c.args, o, e), 2);
        EXPECT_NE(e.str().find(c.message), std::string::npos) << e.str();
        EXPECT_NE(e.str().find("usage:"), std::string::npos);
    }
}

// The password is read from the settings file and appears nowhere, not even when the server refuses it.
TEST_F(KitFixture, TheFtpPasswordStaysOffTheOutput) {
    startFtp();
    const std::string package = prepareKit();
    // The receive creates the kit database, so the send-daily that follows fails at the server's
    // login.
    ASSERT_EQ(kitsim({"receive", "--package", package}), 0) << err;
    app::IniFile ini(settingsFile);
    // The wrong password begins with the real one, so searching for the real one also catches the
    // wrong one being printed.
    ini.write("Database", "senhaftp", ftp->password() + "-errada");
    ini.save();
    EXPECT_EQ(kitsim({"send-daily"}), 1);
    EXPECT_FALSE(err.empty());
    for (const std::string& text : {out, err})
        EXPECT_EQ(text.find(ftp->password()), std::string::npos) << text;
}

} // namespace
} // namespace kitsim_test
