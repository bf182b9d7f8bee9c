// The updater program run for real on temporary folders.
#include "platform/process.h"
#include "platform/program_files.h"
#include "support/process.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// A program that leaves a note beside itself when it starts.
const std::string kNewProgram = "#!/bin/sh\necho \"nova versão\" > \"$(dirname \"$0\")/iniciado.txt\"\n";

// Runs the updater binary on a temporary update folder and program folder. dir comes first, so it
// exists when update and program are built from it.
struct UpdaterRun : ::testing::Test {
    testsupport::TempDir dir;
    // The path holds a blank, so the updater's blank encoding is exercised.
    std::string update = dir.file("Meu ERP/Update");
    std::string program = dir.file("Central Corvana");
    fs::file_time_type serverTime;

    void SetUp() override {
        fs::create_directories(update);
        fs::create_directories(program);
        writeFile(program + "/Prog", "programa antigo");
        writeFile(program + "/AtualizacaoDiaria", "recepção antiga");
        writeFile(update + "/Prog", kNewProgram);
        // The new program must be executable, so the updater can start it and the note
        // iniciado.txt can appear.
        fs::permissions(update + "/Prog", fs::perms::owner_all);
        writeFile(update + "/AtualizacaoDiaria", "recepção nova");
        // Three days back and floored to whole seconds. A matching time on a copy can then only
        // come from the source being carried over, not from the moment of writing.
        serverTime = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() - 72h);
        fs::last_write_time(update + "/Prog", serverTime);
        // The companion is one hour older, so each file is shown to keep its own time.
        fs::last_write_time(update + "/AtualizacaoDiaria", serverTime - 1h);
    }

    // Turns every blank into "§"; "Meu ERP" becomes "Meu§ERP". The search restarts from the
    // beginning each time and stops once no blank is left.
    static std::string encoded(std::string s) {
        for (auto p = s.find(' '); p != std::string::npos; p = s.find(' '))
            s.replace(p, 1, "§");
        return s;
    }
    std::vector<std::string> args(const std::string& name = "Prog") const {
        // The order matters to the cases below: index 2 is @M, and the last entry is @A.
        return {CORVANA_ATUALIZADOR, "@F1", "@M" + encoded(update), "@E" + encoded(program), "@A" + name};
    }

    // Every file of the program folder with its content and time.
    std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot() const {
        // Keyed by file name with content and time; entries that are not regular files get empty
        // content. Comparing two snapshots shows the folder was left untouched.
        std::map<std::string, std::pair<std::string, fs::file_time_type>> out;
        for (const auto& e : fs::directory_iterator(program))
            out[e.path().filename().string()] = {fs::is_regular_file(e.path()) ? readFile(e.path().string())
                                                                               : "",
                                                 fs::last_write_time(e.path())};
        return out;
    }

    bool waitFor(const std::string& file) const {
        // Polls up to 100 times at 100 ms, about ten seconds, because the started program runs
        // apart from the updater.
        for (int i = 0; i < 100 && !fs::exists(file); ++i)
            std::this_thread::sleep_for(100ms);
        return fs::exists(file);
    }
};

} // namespace

TEST_F(UpdaterRun, InstallsKeepingTimesLeavesTheMarkerAndStartsTheNewVersion) {
    const auto r = testsupport::runProcess(args());
    ASSERT_EQ(r.status, 0) << r.output;

    EXPECT_EQ(readFile(program + "/Prog"), kNewProgram);
    EXPECT_EQ(fs::last_write_time(program + "/Prog"), serverTime);
    EXPECT_EQ(readFile(program + "/AtualizacaoDiaria"), "recepção nova");
    EXPECT_EQ(fs::last_write_time(program + "/AtualizacaoDiaria"), serverTime - 1h);
    // The replaced program is kept as Exec-Prog, with its old content.
    EXPECT_EQ(readFile(program + "/Exec-Prog"), "programa antigo");
    EXPECT_TRUE(fs::exists(program + "/Exec-Prog.ini"));
    EXPECT_FALSE(fs::exists(program + "/corvana")); // a companion the update folder does not hold
    ASSERT_TRUE(waitFor(program + "/iniciado.txt"));
    EXPECT_EQ(readFile(program + "/iniciado.txt"), "nova versão\n");
    // Nothing of the copies' temporary names stays behind.
    for (const auto& e : fs::directory_iterator(program))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

TEST_F(UpdaterRun, WaitsForTheProgramToEnd) {
    // The running program: a copy of sleep under the program's name.
    fs::copy_file("/bin/sleep", program + "/Prog", fs::copy_options::overwrite_existing);
    platform::Process running;
    // A copy of sleep named Prog runs for two seconds, so the updater finds the program running by
    // its path.
    ASSERT_TRUE(running.start({program + "/Prog", "2"}, ""));
    ASSERT_TRUE(platform::programRunning(program + "/Prog"));

    const auto r = testsupport::runProcess(args());
    ASSERT_EQ(r.status, 0) << r.output;
    // Already ended when the updater returned, which shows the updater waited instead of replacing
    // files under a live program.
    EXPECT_FALSE(running.running()); // it had ended before the updater went on
    EXPECT_EQ(readFile(program + "/Prog"), kNewProgram);
}

TEST_F(UpdaterRun, AProgramThatDoesNotEndIsLeftAlone) {
    fs::copy_file("/bin/sleep", program + "/Prog", fs::copy_options::overwrite_existing);
    platform::Process running;
    // Sixty seconds outlasts the updater's wait; with CORVANA_ESPERA_ATUALIZADOR=1 it returns
    // status 1 and changes nothing.
    ASSERT_TRUE(running.start({program + "/Prog", "60"}, ""));
    const auto before = snapshot();
    const auto r = testsupport::runProcess(args(), {"CORVANA_ESPERA_ATUALIZADOR=1"});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(running.running());
    // Stopped before the second snapshot, so no sleep process outlives the test.
    running.terminate();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(UpdaterRun, RefusesBadCommandLinesAndAnythingButRegularFilesOfTheUpdateFolder) {
    // A file outside both folders, used as the target of the links and of the "../fora" name.
    writeFile(dir.file("fora"), "#!/bin/sh\n");
    // Status 2 is for a malformed command line and status 1 for a bad update folder. Every case
    // must print the "CorvanaAtualizador: " prefix and leave the program folder as it was.
    const struct {
        const char* name;
        std::function<std::vector<std::string>(UpdaterRun&)> setUp;
        int status;
    } cases[] = {
        {"no arguments", [](UpdaterRun&) { return std::vector<std::string>{CORVANA_ATUALIZADOR}; }, 2},
        {"without @A",
         [](UpdaterRun& t) {
             auto a = t.args();
             a.pop_back();
             return a;
         },
         2},
        {"without @M",
         [](UpdaterRun& t) {
             auto a = t.args();
             // Index 2 is the @M argument.
             a.erase(a.begin() + 2);
             return a;
         },
         2},
        {"unencoded blank",
         [](UpdaterRun& t) {
             auto a = t.args();
             a[2] = "@M" + t.update;
             return a;
         },
         2},
        {"name climbing out", [](UpdaterRun& t) { return t.args("../fora"); }, 2},
        {"update folder missing",
         [](UpdaterRun& t) {
             auto a = t.args();
             // Appending to the @M path names a folder that does not exist.
             a[2] += "Nenhuma";
             return a;
         },
         1},
        {"program missing from the update folder", [](UpdaterRun& t) { return t.args("Outro"); }, 1},
        {"program is a link",
         [](UpdaterRun& t) {
             fs::remove(t.update + "/Prog");
             fs::create_symlink(t.dir.file("fora"), t.update + "/Prog");
             return t.args();
         },
         1},
        {"program is a folder",
         [](UpdaterRun& t) {
             fs::remove(t.update + "/Prog");
             fs::create_directory(t.update + "/Prog");
             return t.args();
         },
         1},
        {"companion is a link",
         [](UpdaterRun& t) {
             fs::remove(t.update + "/AtualizacaoDiaria");
             fs::create_symlink(t.dir.file("fora"), t.update + "/AtualizacaoDiaria");
             return t.args();
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders are rebuilt for each case, because earlier cases replace Prog or the
        // companion with links or a folder.
        fs::remove_all(update);
        fs::remove_all(program);
        SetUp();
        const auto before = snapshot();
        // The case's setUp runs after the snapshot and changes only the update folder, so the
        // comparison covers just the updater's effect.
        const auto r = testsupport::runProcess(c.setUp(*this));
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find("CorvanaAtualizador: "), std::string::npos) << r.output;
        EXPECT_EQ(snapshot(), before);
    }
}
