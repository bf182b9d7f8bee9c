/*
 * Shared test helpers: a temporary folder removed on destruction, whole-file reads and writes,
 * database creation with the default password, and the environment switches for tests that need a
 * database server.
 */
#include "support/support.h"

#include "app/settings.h"

#ifdef CORVANA_HAVE_ERP
#include "erp/erp.h"
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "corvana-test-XXXXXX").string();
    // mkdtemp replaces the X's in place and creates the folder; it fails when no unique name can
    // be made.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Errors are ignored because a destructor must not throw.
    fs::remove_all(path_, ec);
}

void writeFile(const std::string& path, const std::string& content) {
    // Missing parent folders are created first, and the content is written byte for byte.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream f(path, std::ios::binary);
    f << content;
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened gives an empty string.
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string RecordingInteraction::texts() const {
    std::string r;
    for (const auto& m : messages) r += m.text + "\n";
    return r;
}

db::ConnectParams localParams(const std::string& file) {
    db::ConnectParams p;
    p.database = file;
    p.password = app::kDefaultDbPassword;
    return p;
}

db::Connection createDatabase(const std::string& file, const std::string& script) {
    // New databases use the WIN1252 character set, and an empty script leaves them with no
    // objects.
    db::Connection c = db::Connection::create(localParams(file), "WIN1252");
    if (!script.empty()) c.executeScript(script);
    return c;
}

#ifdef CORVANA_HAVE_ERP
db::Connection createCentral(const std::string& file, bool demo) {
    erp::createCentral(localParams(file), demo, 1);
    return db::Connection::attach(localParams(file));
}

void createTemplate(const std::string& file) { erp::createTemplate(localParams(file)); }
#endif

bool serverAvailable() {
    const char* v = std::getenv("CORVANA_TEST_SERVER");
    // Only the exact value "1" turns the server tests on.
    return v && std::string(v) == "1";
}

std::string serverFolder() {
    const char* v = std::getenv("CORVANA_TEST_SERVER_DIR");
    return v ? std::string(v) : std::string("/var/lib/firebird/3.0/data/corvana-tests");
}

} // namespace testsupport
