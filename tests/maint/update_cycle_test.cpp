// A whole update: a newer build in the update folder, the program hands over to the real updater and
// ends, the updater installs the build and starts it, and the new version finishes the update.
#include "app/ini_file.h"
#include "http_server.h"
#include "maint/sha256.h"
#include "maint/update_check.h"
#include "platform/program_files.h"
#include "support/demo_env.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::readFile;
using testsupport::writeFile;

TEST(UpdateCycle, NewBuildIsInstalledAndTheNextStartFinishesTheUpdate) {
    testsupport::DemoEnv demo;
    testsupport::TempDir home;
    maintest::HttpServer server;

    // The update server publishes the updater with its checksum; the update folder starts empty.
    const std::string updaterPath = "update/Atualizacao/Corvana Empresa/CorvanaAtualizador";
    server.putFile(updaterPath, CORVANA_ATUALIZADOR);
    server.put(updaterPath + ".sha256", maint::sha256OfFile(CORVANA_ATUALIZADOR) + "  CorvanaAtualizador\n");

    // The installed program, with its settings file beside it.
    const std::string folder = demo.root() + "/Central Corvana";
    const std::string program = folder + "/maint_probe";
    fs::create_directories(folder);
    fs::copy_file(MAINT_PROBE, program);
    fs::last_write_time(program,
                        std::chrono::floor<std::chrono::seconds>(fs::last_write_time(program) - 48h));
    fs::copy_file(demo.settingsFile(), folder + "/maint_probe.INI");
    {
        app::IniFile ini(folder + "/maint_probe.INI");
        ini.write("Database", "urlupdate", server.url());
        ini.save();
    }

    // The newer build: the same program with something appended, and a later time.
    const std::string update = demo.erpDir() + "Update";
    fs::create_directories(update);
    const std::string build = readFile(MAINT_PROBE) + "nova compilação";
    writeFile(update + "/maint_probe", build);
    fs::permissions(update + "/maint_probe", fs::perms::owner_all);
    const auto buildTime = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() - 1h);
    fs::last_write_time(update + "/maint_probe", buildTime);

    // Returns once every program of the chain has let go of its output.
    const auto r =
        testsupport::runProcess({program}, {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.file("config")});
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string log = folder + "/probe.log";
    for (int i = 0; i < 300 && readFile(log).find("continua") == std::string::npos; ++i)
        std::this_thread::sleep_for(100ms);
    for (int i = 0; i < 100 && platform::programRunning(program); ++i)
        std::this_thread::sleep_for(100ms);

    const std::string text = readFile(log);
    // First start: the updater downloaded, the hand-over announced, the program ended.
    const auto ended = text.find("encerra");
    ASSERT_NE(ended, std::string::npos) << text << r.output;
    EXPECT_NE(text.find(std::string("mensagem: Aviso do Sistema: ") + maint::kMsgAtualizar),
              std::string::npos)
        << text;
    EXPECT_TRUE(platform::isPlainFile(update + "/CorvanaAtualizador"));
    // Second start, the new build: it went on.
    EXPECT_NE(text.find("continua", ended), std::string::npos) << text << r.output;
    EXPECT_EQ(readFile(program), build);
    EXPECT_EQ(fs::last_write_time(program), buildTime);
    // It created the launcher and removed the updater's marker and the old program.
    const std::string launcher = home.file("Desktop/Novo maint_probe.desktop");
    ASSERT_TRUE(fs::exists(launcher)) << text << r.output;
    EXPECT_NE(readFile(launcher).find("Exec=\"" + program + "\""), std::string::npos);
    EXPECT_FALSE(fs::exists(folder + "/Exec-maint_probe.ini"));
    EXPECT_FALSE(fs::exists(folder + "/Exec-maint_probe"));
    // The version columns were added on the first start.
    db::Connection c = demo.connectCentral();
    db::Transaction tx(c);
    EXPECT_EQ(db::scalar(tx, "select versao_erp from tab_parametro").asText(), "Versao Inicial");
}
