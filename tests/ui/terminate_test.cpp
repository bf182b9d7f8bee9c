// The desktop program ends promptly on SIGTERM and SIGINT, offscreen: the real program at its login, and
// the program's main window with a register window in the middle of an insert. Nothing pending is saved.

#include "platform/signals.h"
#include "support/demo_env.h"
#include "support/process.h"

#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Whether the program has the central database file open (the embedded engine works in its process).
bool hasOpen(pid_t pid, const std::string& file) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code e2;
        if (fs::read_symlink(fd.path(), e2) == fs::path(file)) return true;
    }
    return false;
}

struct Ended {
    testsupport::ProcessResult result;
    long milliseconds;
};

Ended signalAndWait(testsupport::StartedProcess& p, int sig) {
    const auto sent = std::chrono::steady_clock::now();
    ::kill(p.pid(), sig);
    p.waitUntil([] { return false; }, 10000);  // reads until the program ends (its output closes)
    if (p.running()) ::kill(p.pid(), SIGKILL); // it ran on: the test fails below, and the program goes
    Ended e{p.finish(), 0};
    e.milliseconds = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent)
            .count());
    return e;
}

TEST(Termination, TheRealProgramAtItsLogin) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
        testsupport::DemoEnv demo;
        testsupport::StartedProcess p({CORVANA_CENTRAL_EXE, "--ini", demo.settingsFile()},
                                      {"QT_QPA_PLATFORM=offscreen"});
        // Connected: the start window asks for the login next.
        ASSERT_TRUE(p.waitUntil([&] { return hasOpen(p.pid(), demo.centralDatabase()); }, 20000))
            << p.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const Ended e = signalAndWait(p, sig);
        EXPECT_LT(e.milliseconds, 3000);
        EXPECT_EQ(e.result.status, 1) << e.result.output;
        EXPECT_THAT(e.result.output, HasSubstr(platform::terminationMessage("CorvanaCentral", sig)));
    }
}

TEST(Termination, TheMainWindowWithARegisterWindowInTheMiddleOfAnInsert) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
        testsupport::DemoEnv demo;
        db::Value before;
        {
            db::Connection c = demo.connectCentral();
            db::Transaction tx(c);
            before = db::scalar(tx, "select count(*) from mov_numera_kit");
        }
        testsupport::StartedProcess p({TERMINATE_PROBE_EXE, demo.settingsFile()},
                                      {"QT_QPA_PLATFORM=offscreen"});
        ASSERT_TRUE(p.waitForOutput("pronto\n", 20000)) << p.output();
        const Ended e = signalAndWait(p, sig);
        EXPECT_LT(e.milliseconds, 3000);
        EXPECT_EQ(e.result.status, 1) << e.result.output;
        EXPECT_THAT(e.result.output, HasSubstr(platform::terminationMessage("CorvanaCentral", sig)));
        // The database opens again and holds nothing of the insert.
        db::Connection c = demo.connectCentral();
        db::Transaction tx(c);
        EXPECT_EQ(db::scalar(tx, "select count(*) from mov_numera_kit").asInt(), before.asInt());
    }
}

} // namespace
