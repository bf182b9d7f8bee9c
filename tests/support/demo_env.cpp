/*
 * Builds the demo installation once per test program in a temporary folder, and gives each DemoEnv
 * a recursive copy of it. Both settings files of the copy are then rewritten to name the copy
 * instead of the pristine folder. connectCentral opens a new attachment to the copy's central
 * database, and exec runs a script through one such attachment. pointAtLocalServer rewrites both
 * settings files of a copy so that it reaches its data through the database server on localhost.
 */
#include "support/demo_env.h"

#ifdef CORVANA_HAVE_ERP
#include "app/ini_file.h"
#include "erp/erp.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// The demo is built once per test program and copied for each test.
const std::string& pristine() {
    // Statics keep the folder and the demo alive until the program ends, and the demo is built on
    // the first call only.
    static TempDir dir;
    static bool built = false;
    if (!built) {
        erp::DemoEnvironmentOptions o;
        o.dir = dir.path() + "/demo";
        erp::createDemoEnvironment(o);
        built = true;
    }
    static const std::string root = dir.path() + "/demo";
    return root;
}

void replaceInFile(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = readFile(file);
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again.
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    writeFile(file, text);
}

} // namespace

DemoEnv::DemoEnv() {
    const std::string& src = pristine();
    fs::copy(src, root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The settings files hold absolute paths into the pristine folder and must point at the copy
    // before any connection is opened.
    for (const std::string& ini : {settingsFile(), databaseSettingsFile()})
        replaceInFile(ini, src, root());
}

db::Connection DemoEnv::connectCentral() const {
    return db::Connection::attach(localParams(centralDatabase()));
}

void DemoEnv::exec(const std::string& script) const {
    db::Connection c = connectCentral();
    c.executeScript(script);
}

// Both files are rewritten the same way, so the program and the database settings agree on server,
// data folder and error folder.
void pointAtLocalServer(const std::string& root) {
    const std::string dados = root + "/ERP/DADOS/";
    for (const std::string& file : {root + "/CorvanaCentral.INI", dados + "VELMORA.INI"}) {
        app::IniFile ini(file);
        ini.write("IniServidor", "nomearquivo", dados + "VELMORA.INI");
        ini.write("Database", "servidor", "localhost");
        ini.write("Database", "path", dados);
        ini.write("Database", "pastaerro", root + "/ERP/Transfer/");
        ini.save();
    }
}

} // namespace testsupport
#endif
