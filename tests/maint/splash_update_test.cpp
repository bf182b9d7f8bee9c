// The update check as the start window runs it: after the login is prepared, on the start connection,
// with the main window's central connection already open.
#include "maint/update_check.h"
#include "support/demo_env.h"
#include "ui/TfrmMenuPrincipal.h"
#include "ui/TfrmSplash.h"
#include "ui/support/corvana_application.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <filesystem>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

struct SplashUpdate : ::testing::Test {
    DemoEnv demo;
    TempDir work;
    RecordingInteraction rec;
    app::Central central{rec, demo.settingsFile(), '/'};
    ui::TfrmMenuPrincipal main{central, rec};
    std::vector<std::string> errors;

    void SetUp() override {
        ASSERT_TRUE(main.FormCreate()) << rec.texts();
        ui::CorvanaApplication::setErrorHook([this](const std::string& m) { errors.push_back(m); });
    }
    void TearDown() override { ui::CorvanaApplication::setErrorHook(nullptr); }

    std::unique_ptr<ui::TfrmSplash> splash() {
        auto s = std::make_unique<ui::TfrmSplash>(central, rec);
        s->utilIniFile = work.file("CorvanaUtil.INI");
        return s;
    }

    // The check on a program of the temporary folder whose update folder copy has `shift` on its time.
    std::function<bool(app::Central&)> check(std::chrono::hours shift,
                                             std::vector<std::string>* startedArgs) {
        return [this, shift, startedArgs](app::Central& c) {
            const auto p =
                maint::updateParams(work.file("Central/CorvanaCentral"), c.session().updateDatabaseName,
                                    c.session().updateNomeArquivo, '/');
            fs::create_directories(p.executableFolder);
            fs::create_directories(p.updateFolder);
            writeFile(p.executableFolder + "/CorvanaCentral", "instalado");
            writeFile(p.updateFolder + "/CorvanaCentral", "servidor");
            writeFile(p.updateFolder + "/CorvanaAtualizador", "#!/bin/sh\n");
            fs::last_write_time(p.updateFolder + "/CorvanaCentral",
                                fs::last_write_time(p.executableFolder + "/CorvanaCentral") + shift);
            maint::UpdateOptions o;
            o.desktopFolder = work.file("Desktop/");
            o.startProgram = [startedArgs](const std::vector<std::string>& a) {
                *startedArgs = a;
                return true;
            };
            const auto start = [&c] {
                return db::Connection::attach(c.paramsFor(c.session().updateDatabaseName));
            };
            return maint::VerificaUpdate(start, p, 1, c.ui(), o) == maint::UpdateOutcome::Continue;
        };
    }
};

} // namespace

TEST_F(SplashUpdate, SameVersionAddsTheColumnsAndTheLoginGoesOn) {
    std::vector<std::string> started;
    auto s = splash();
    s->updateCheck = check(std::chrono::hours(0), &started);
    ASSERT_TRUE(s->showSequence()) << rec.texts();
    EXPECT_TRUE(s->bttEntrar()->isEnabled());
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(errors.empty());
    db::Connection c = demo.connectCentral();
    db::Transaction tx(c);
    EXPECT_EQ(db::scalar(tx, "select versao_erp from tab_parametro").asText(), "Versao Inicial");
}

TEST_F(SplashUpdate, ANewVersionEndsTheStart) {
    std::vector<std::string> started;
    auto s = splash();
    s->updateCheck = check(std::chrono::hours(5), &started);
    EXPECT_FALSE(s->showSequence());
    EXPECT_FALSE(s->bttEntrar()->isEnabled());
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.back(), "@ACorvanaCentral");
    EXPECT_EQ(rec.messages.back().text, maint::kMsgAtualizar);
}

TEST_F(SplashUpdate, AFailingVersionStatementReachesTheErrorHookAndTheLoginGoesOn) {
    demo.exec("alter table tab_parametro add script_rodado integer;");
    std::vector<std::string> started;
    auto s = splash();
    s->updateCheck = check(std::chrono::hours(5), &started);
    ASSERT_TRUE(s->showSequence()) << rec.texts();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("SCRIPT_RODADO"), std::string::npos) << errors[0];
    EXPECT_TRUE(s->bttEntrar()->isEnabled());
    EXPECT_TRUE(started.empty());
}
