// The command line's manners: --help and --version of the program and of every command without any
// settings file, and each wrong line refused naming its fault with exit status 2, before anything is read.

#include "cli/cli.h"
#include "support/process.h"
#include "support/support.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using ::testing::HasSubstr;

namespace {

// The real program in a home of its own, with no settings file anywhere it looks.
testsupport::ProcessResult program(const std::string& exe, const std::vector<std::string>& args,
                                   const testsupport::TempDir& home) {
    // The executable comes first in argv, and HOME and both XDG folders point into the temp home,
    // so none of the places the programs search holds a settings file.
    std::vector<std::string> argv = {exe};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::runProcess(argv, {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.path() + "/config",
                                          "XDG_DATA_HOME=" + home.path() + "/data"});
}

// Runs the real executables as separate processes, so their output and exit status are what a
// shell would see.
TEST(CommandLine, HelpAndVersionOfTheProgramAndOfEveryCommandNeedNoSettingsFile) {
    testsupport::TempDir home;
    auto r = program(CORVANA_EXE, {"--version"}, home);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "corvana " CORVANA_VERSION_TEXT "\n");
    r = program(CORVANA_EXE, {"--help"}, home);
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.output, HasSubstr("uso: corvana [--ini ARQUIVO]"));

    // Every command the program lists, the reports' included, answers --help and --version.
    std::vector<std::string> names;
    // The command list is read from the help text after the "comandos" heading; getline then skips
    // the heading line itself.
    std::istringstream list(r.output.substr(r.output.find("comandos")));
    std::string line;
    std::getline(list, line);
    while (std::getline(list, line))
        if (line.rfind("  ", 0) == 0) names.push_back(line.substr(2, line.find(' ', 2) - 2));
    // A floor, so a help text that lists too few commands is caught.
    EXPECT_GE(names.size(), 13u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        r = program(CORVANA_EXE, {name, "--help"}, home);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_THAT(r.output, HasSubstr("uso: corvana " + name));
        EXPECT_THAT(r.output, HasSubstr("opções:\n"));
        r = program(CORVANA_EXE, {name, "--version"}, home);
        EXPECT_EQ(r.status, 0) << r.output;
    }
    // A command's --help wins over anything wrong beside it.
    r = program(CORVANA_EXE, {"status", "--formato", "xml", "--todos", "-h"}, home);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("--formato texto|json|csv"));

    r = program(RECEIVE_EXE, {"--help"}, home);
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.output, HasSubstr("uso: AtualizacaoDiaria HOSTFTP USUARIOFTP SENHAFTP Kit<n> PASTA"));
    r = program(RECEIVE_EXE, {"--version"}, home);
    EXPECT_EQ(r.output, "AtualizacaoDiaria " CORVANA_VERSION_TEXT "\n");
    // Only two of the five positional arguments are given; the first one missing, SENHAFTP, is
    // named, with status 2.
    r = program(RECEIVE_EXE, {"h", "u"}, home);
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.output, HasSubstr("falta o argumento SENHAFTP"));
}

// Calls runCli in-process with no --ini: each line must fail on its own fault, not on the missing
// settings file.
TEST(CommandLine, AWrongLineIsRefusedNamingItsFault) {
    struct Case {
        std::vector<std::string> args;
        const char* fault;
        const char* usage;
    } cases[] = {
        {{"--sabe-se-la"}, "opção desconhecida: --sabe-se-la", "uso: corvana [--ini ARQUIVO]"},
        {{"--ini"}, "falta o valor de --ini", "uso: corvana [--ini ARQUIVO]"},
        {{"--completion", "tcsh", "status"}, "shell desconhecido: tcsh", "uso: corvana"},
        {{}, "comandos (corvana COMANDO --help", "uso: corvana"},
        {{"estado"}, "comando desconhecido: estado", "uso: corvana"},
        {{"status", "--formato"}, "falta o valor de --formato", "uso: corvana status [--ftp]"},
        {{"status", "--formato=json", "--todos"}, "opção desconhecida: --todos", "uso: corvana status"},
        {{"status", "--ftp=sim"}, "a opção --ftp não aceita valor", "uso: corvana status"},
        {{"status", "-x"}, "opção desconhecida: -x", "uso: corvana status"},
        {{"daily-update", "--kit", "--tipo", "1"}, "falta o valor de --kit", "corvana daily-update --todos"},
        {{"daily-update", "--kit", "7", "--tipos", "1"},
         "opção desconhecida: --tipos",
         "uso: corvana daily-update"},
        {{"prepare-kit", "--kit"}, "falta o valor de --kit", "uso: corvana prepare-kit --empresa ID"},
        {{"unpack", "p.Zip"}, "falta o argumento PASTA", "uso: corvana unpack PACOTE PASTA"},
        {{"pack", "p.Zip"}, "falta o argumento ARQUIVO", "uso: corvana pack [--force] PACOTE ARQUIVO..."},
        {{"reprocess", "a.FDB", "b.FDB"}, "argumento a mais: b.FDB", "uso: corvana reprocess ARQUIVO.FDB"},
        {{"check-numbering", "--todos"}, "opção desconhecida: --todos", "uso: corvana check-numbering"},
        {{"login", "--senha", "x"}, "opção desconhecida: --senha", "uso: corvana login"},
        {{"free-ranges", "--empresa"},
         "falta o valor de --empresa",
         "uso: corvana free-ranges [--empresa ID]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::ostringstream out, err;
        // Status 2, stderr naming both the fault and the matching usage line, and nothing on
        // stdout.
        EXPECT_EQ(cli::runCli(c.args, out, err), 2);
        EXPECT_THAT(err.str(), HasSubstr(c.fault));
        EXPECT_THAT(err.str(), HasSubstr(c.usage));
        EXPECT_EQ(out.str(), "");
    }
    // A right line goes on to the settings file (none here): the options are read before it is.
    std::ostringstream out, err;
    // "--" ends the options, so "--ftp" is taken as an operand, which status does not accept.
    EXPECT_EQ(cli::runCli({"status", "--formato=json", "--", "--ftp"}, out, err), 2) << "an operand too many";
    EXPECT_THAT(err.str(), HasSubstr("argumento a mais: --ftp"));
    err.str("");
    // This line parses, so the run goes on to the settings file and fails there with status 1
    // instead of 2.
    EXPECT_EQ(cli::runCli({"--ini", "/nao/existe.INI", "status", "--formato=json", "--ftp"}, out, err), 1);
    EXPECT_THAT(err.str(), HasSubstr("arquivo de configuração não encontrado: /nao/existe.INI"));
}

// Installed programs have no settings file beside them: they read the user's, and say where they looked.
TEST(CommandLine, TheProgramsFindTheSettingsFileInTheUsersConfigurationFolder) {
    testsupport::TempDir home;
    // Without any settings file, login fails with status 1 and lists the places it searched, the
    // user's and then the system's.
    auto r = program(CORVANA_EXE, {"login"}, home);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("arquivo de configuração não encontrado"), std::string::npos) << r.output;
    EXPECT_NE(
        r.output.find(home.path() + "/config/corvana/CorvanaCentral.INI /etc/corvana/CorvanaCentral.INI"),
        std::string::npos)
        << r.output;

    const std::string ini = home.path() + "/config/corvana/CorvanaCentral.INI";
    std::filesystem::create_directories(home.path() + "/config/corvana");
    // A minimal INI with CRLF line ends and one key, placed where the installed program looks.
    testsupport::writeFile(ini, "[Database]\r\nhostftp=ftp.exemplo:2121\r\n");
    // paths shows which settings file was used and the keys it read from it.
    r = program(CORVANA_EXE, {"paths"}, home);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("settings=" + ini + "\n"));
    EXPECT_THAT(r.output, HasSubstr("hostftp=ftp.exemplo:2121\n"));
    // The receive program reads the same file (and names it when a key is missing).
    r = program(RECEIVE_EXE, {"ftp.exemplo", "u", "-", "Kit1", "AtualizacaoVendedor"}, home);
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.output, HasSubstr("\"pastaerro\" não configurada em " + ini));
}

TEST(CommandLine, TheCompletionAndTheManualPageComeFromTheSameDescription) {
    testsupport::TempDir home;
    const auto completion = program(CORVANA_EXE, {"--completion", "bash"}, home);
    ASSERT_EQ(completion.status, 0);
    // The completion script is written to a file so a separate bash can source it.
    const std::string script = home.path() + "/corvana.bash";
    { std::ofstream(script) << completion.output; }
    // What bash offers after "corvana status --formato " and after "corvana daily-update --t".
    const auto offered = [&](const std::string& words, int cword) {
        // Simulates bash's completion call: COMP_WORDS and COMP_CWORD set as bash would set them,
        // then _corvana, then COMPREPLY printed on one line.
        return testsupport::runProcess({"/bin/bash", "-c",
                                        "source " + script + "; COMP_WORDS=(" + words + "); COMP_CWORD=" +
                                            std::to_string(cword) + "; _corvana; echo \"${COMPREPLY[*]}\""})
            .output;
    };
    // Word 5 is the empty word after --formato; the --ini x.INI before the command does not get in
    // the way.
    EXPECT_EQ(offered("corvana --ini x.INI status --formato ''", 5), "texto json csv\n");
    // Word 2 is "--t", so only the daily-update options starting with it are offered.
    EXPECT_EQ(offered("corvana daily-update --t", 2), "--tipo --todos\n");
    EXPECT_EQ(offered("corvana che", 1), "check-numbering\n");

    const auto man = program(CORVANA_EXE, {"--man-page"}, home);
    ASSERT_EQ(man.status, 0);
    EXPECT_THAT(man.output, HasSubstr(".TH CORVANA 1"));
    // In roff every hyphen is written as "\-", so the command name appears escaped.
    EXPECT_THAT(man.output, HasSubstr(".SS daily\\-update"));
    EXPECT_THAT(man.output, HasSubstr(".BI \"\\-\\-formato \" \"texto|json|csv\""));
    // Rendered by the system's formatter without a complaint.
    const std::string page = home.path() + "/corvana.1";
    { std::ofstream(page) << man.output; }
    // "2>&1 >/dev/null" sends man's stderr to the captured pipe and its stdout to /dev/null, so
    // the result holds only the formatter's warnings.
    const auto rendered = testsupport::runProcess(
        {"/bin/sh", "-c", "LC_ALL=C.UTF-8 MANWIDTH=100 man -l --warnings " + page + " 2>&1 >/dev/null"});
    // An empty capture means the page formatted without a single warning.
    EXPECT_EQ(rendered.output, "");
}

} // namespace
