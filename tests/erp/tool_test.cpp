// The corvana-erp command line: its exit codes and the files it leaves behind.

#include "erp/erp.h"
#include "erp/tool.h"
#include "support/support.h"

#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

struct ToolRun {
    int code;
    std::string out, err;
};

ToolRun run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = erp::runTool(args, out, err);
    return {code, out.str(), err.str()};
}

std::string iniValue(const std::string& file, const char* section, const char* key) {
    // Flags set no UTF-8 handling, no repeated keys and no multi-line values, so each key read is
    // one plain value.
    CSimpleIniA ini(false, false, false);
    EXPECT_GE(ini.LoadFile(file.c_str()), 0) << file;
    const char* v = ini.GetValue(section, key, nullptr);
    EXPECT_NE(v, nullptr) << section << "/" << key;
    // Records a test failure without aborting when the file does not load or the key is missing,
    // and then returns an empty string. A missing key therefore compares like an empty value,
    // apart from that extra failure.
    return v ? v : "";
}

// Each case is malformed in a different way: missing target, unknown command, bad or out-of-range
// option value, option without its argument, or a stray argument. Every one must exit with 2 and
// print the usage text to stderr.
TEST(Tool, WrongUsageExitsWithTwoAndCreatesNothing) {
    TempDir dir;
    const std::string target = dir.file("x.fdb");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"create-central"},
        {"frobnicate", target},
        {"create-central", "--demo"},
        {"create-central", target, "--scale", "0", "--demo"},
        {"create-central", target, "--scale", "dois", "--demo"},
        {"create-central", target, "--scale", "2"},
        {"create-central", target, "--frobnicate"},
        {"create-central", target, "--password"},
        {"create-template", target, "--demo"},
        {"create-template", target, "extra"},
        {"demo", dir.file("demo"), "--ftp-port", "70000"},
    };
    for (const auto& args : cases) {
        const ToolRun r = run(args);
        std::string line;
        // Joins the arguments so a failing case names itself in the message.
        for (const auto& a : args)
            line += a + " ";
        EXPECT_EQ(r.code, 2) << line;
        EXPECT_NE(r.err.find("Uso:"), std::string::npos) << line;
    }
    // Checked once after all cases: none of the malformed runs may have created the target or any
    // folder.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Help is a successful run, so unlike usage errors it exits 0 and writes to standard output.
TEST(Tool, HelpGoesToStandardOutput) {
    const ToolRun r = run({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("create-central"), std::string::npos);
}

// The template's parent folders do not exist beforehand, so the first run must create them. The
// second run must exit with 1, say the file already exists and leave it untouched.
TEST(Tool, CreatesTheTemplateInItsFolderAndNeverOverwrites) {
    TempDir dir;
    const std::string file = dir.file("ERP/Transfer/DATATRANSFERVAZIO.FDB");
    ASSERT_EQ(run({"create-template", file}).code, 0);
    {
        auto conn = db::Connection::attach(testsupport::localParams(file));
        db::Transaction tx(conn);
        EXPECT_EQ(db::scalar(tx, "select count(*) from tab_parametro where id_parametro = 1").asInt(), 1);
    }
    // The file size is the witness that the refused second run did not rewrite the file.
    const auto size = fs::file_size(file);
    const ToolRun again = run({"create-template", file});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("já existe"), std::string::npos) << again.err;
    EXPECT_EQ(fs::file_size(file), size);
}

// Runs the demo command with an explicit settings path and FTP port. It then follows each value
// the tool wrote back to the file or folder it names, checking that every link resolves.
TEST(Tool, DemoBuildsACompleteEnvironment) {
    TempDir dir;
    const std::string root = dir.file("demo");
    const std::string settings = dir.file("conf/Central.INI");
    const ToolRun r = run({"demo", root, "--ini", settings, "--ftp-port", "2199"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(erp::demo::kAdminLogin), std::string::npos);

    // generic_string gives forward slashes, matching the stored path. The trailing slash matters
    // because path and name are later joined without a separator.
    const std::string dados = fs::path(root).generic_string() + "/ERP/DADOS/";
    const std::string velmora = dados + "VELMORA.INI";
    EXPECT_EQ(iniValue(velmora, "Database", "servidor"), "");
    EXPECT_EQ(iniValue(velmora, "Database", "path"), dados);
    EXPECT_EQ(iniValue(velmora, "Database", "name"), erp::kCentralFileName);

    // The application settings point at the database settings file by its full path.
    EXPECT_EQ(iniValue(settings, "IniServidor", "nomearquivo"), velmora);
    EXPECT_EQ(iniValue(settings, "Database", "servidor"), "");
    EXPECT_EQ(iniValue(settings, "Database", "path"), dados);
    // The port given on the command line, 2199, is carried into the FTP host value.
    EXPECT_EQ(iniValue(settings, "Database", "hostftp"), "127.0.0.1:2199");
    EXPECT_EQ(iniValue(settings, "Database", "usuarioftp"), erp::kDemoFtpUser);
    EXPECT_EQ(iniValue(settings, "Database", "senhaftp"), erp::kDemoFtpPassword);
    // The FTP folder in the settings is relative to the ftp directory under the demo root.
    EXPECT_TRUE(fs::is_directory(root + "/ftp/" + iniValue(settings, "Database", "pastaftp")));
    EXPECT_TRUE(fs::is_directory(iniValue(settings, "Database", "pastaerro")));

    // The central database is where the database settings file says, and the demo login works on it.
    {
        // Path and name are joined exactly as stored, which works only because the stored path
        // ends with a slash.
        auto central = db::Connection::attach(testsupport::localParams(
            iniValue(velmora, "Database", "path") + iniValue(velmora, "Database", "name")));
        db::Transaction tx(central);
        EXPECT_EQ(db::scalar(tx, "select count(*) from sis_usuario where nm_acesso = :l and ds_senha = :s",
                             {{"L", erp::demo::kAdminLogin}, {"S", erp::demo::kAdminPassword}})
                      .asInt(),
                  1);
    }
    // The transfer area is the parent of DADOS.
    {
        auto templ =
            db::Connection::attach(testsupport::localParams(root + "/ERP/Transfer/DATATRANSFERVAZIO.FDB"));
        db::Transaction tx(templ);
        EXPECT_EQ(db::scalar(tx, "select count(*) from tab_parametro").asInt(), 1);
    }

    // The readme uses CRLF line endings and repeats the demo login, password and FTP port.
    const std::string readme = testsupport::readFile(root + "/LEIAME.txt");
    EXPECT_NE(readme.find("Usuário: admin\r\n"), std::string::npos) << readme;
    EXPECT_NE(readme.find("Senha:   corvana\r\n"), std::string::npos) << readme;
    EXPECT_NE(readme.find("-p 2199"), std::string::npos) << readme;

    // A second run into the same folder would overwrite the central database: refused.
    EXPECT_EQ(run({"demo", root}).code, 1);
}

} // namespace
