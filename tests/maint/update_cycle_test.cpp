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

namespace {

// The installed program (the probe, made two days older), the update server publishing the updater and a
// newer build in the update folder. `iniAoLado`: the settings file beside the program, else in a folder
// of its own, named on the command line.
struct Ciclo {
    testsupport::DemoEnv demo;
    testsupport::TempDir home;
    maintest::HttpServer server;
    std::string folder, program, ini, update, build;
    fs::file_time_type buildTime;

    explicit Ciclo(bool iniAoLado) {
        const std::string updaterPath = "update/Atualizacao/Corvana Empresa/CorvanaAtualizador";
        server.putFile(updaterPath, CORVANA_ATUALIZADOR);
        server.put(updaterPath + ".sha256",
                   maint::sha256OfFile(CORVANA_ATUALIZADOR) + "  CorvanaAtualizador\n");

        folder = demo.root() + "/Central Corvana";
        program = folder + "/maint_probe";
        fs::create_directories(folder);
        fs::copy_file(MAINT_PROBE, program);
        fs::last_write_time(program,
                            std::chrono::floor<std::chrono::seconds>(fs::last_write_time(program) - 48h));
        ini = iniAoLado ? folder + "/maint_probe.INI" : demo.root() + "/Configuração Filial/filial.INI";
        fs::create_directories(fs::path(ini).parent_path());
        fs::copy_file(demo.settingsFile(), ini);
        app::IniFile f(ini);
        f.write("Database", "urlupdate", server.url());
        f.save();

        // The newer build: the same program with something appended, and a later time.
        update = demo.erpDir() + "Update";
        fs::create_directories(update);
        build = readFile(MAINT_PROBE) + "nova compilação";
        writeFile(update + "/maint_probe", build);
        fs::permissions(update + "/maint_probe", fs::perms::owner_all);
        buildTime = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() - 1h);
        fs::last_write_time(update + "/maint_probe", buildTime);
    }

    // Starts the program and returns what it logged once the whole chain has ended.
    std::string executa(const std::vector<std::string>& argumentos) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), argumentos.begin(), argumentos.end());
        const auto r =
            testsupport::runProcess(argv, {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.file("config")});
        EXPECT_EQ(r.status, 0) << r.output;
        const std::string log = folder + "/probe.log";
        for (int i = 0; i < 300 && readFile(log).find("continua") == std::string::npos; ++i)
            std::this_thread::sleep_for(100ms);
        for (int i = 0; i < 100 && platform::programRunning(program); ++i)
            std::this_thread::sleep_for(100ms);
        return readFile(log) + r.output;
    }
};

} // namespace

TEST(UpdateCycle, NewBuildIsInstalledAndTheNextStartFinishesTheUpdate) {
    Ciclo c(true);
    const std::string text = c.executa({});
    // First start: the updater downloaded, the hand-over announced, the program ended.
    const auto ended = text.find("encerra");
    ASSERT_NE(ended, std::string::npos) << text;
    EXPECT_NE(text.find(std::string("mensagem: Aviso do Sistema: ") + maint::kMsgAtualizar),
              std::string::npos)
        << text;
    EXPECT_TRUE(platform::isPlainFile(c.update + "/CorvanaAtualizador"));
    // Second start, the new build: it went on.
    EXPECT_NE(text.find("continua", ended), std::string::npos) << text;
    EXPECT_EQ(readFile(c.program), c.build);
    EXPECT_EQ(fs::last_write_time(c.program), c.buildTime);
    // It created the launcher and removed the updater's marker and the old program.
    const std::string launcher = c.home.file("Desktop/Novo maint_probe.desktop");
    ASSERT_TRUE(fs::exists(launcher)) << text;
    EXPECT_NE(readFile(launcher).find("Exec=\"" + c.program + "\"\n"), std::string::npos)
        << readFile(launcher);
    EXPECT_FALSE(fs::exists(c.folder + "/Exec-maint_probe.ini"));
    EXPECT_FALSE(fs::exists(c.folder + "/Exec-maint_probe"));
    // The version columns were added on the first start.
    db::Connection conn = c.demo.connectCentral();
    db::Transaction tx(conn);
    EXPECT_EQ(db::scalar(tx, "select versao_erp from tab_parametro").asText(), "Versao Inicial");
}

// A program started with "--ini" (its settings file elsewhere, with blanks and accents in the path) is
// started again by the updater with the same arguments, and the launcher of the new version carries them.
TEST(UpdateCycle, TheNewVersionStartsWithTheArgumentsOfTheOld) {
    Ciclo c(false);
    const std::string text = c.executa({"--ini", c.ini});
    const std::string argumentos = "argumentos: [--ini] [" + c.ini + "]";
    const auto primeira = text.find(argumentos);
    ASSERT_NE(primeira, std::string::npos) << text;
    const auto ended = text.find("encerra");
    ASSERT_NE(ended, std::string::npos) << text;
    // The new build found its settings file (no settings file lies beside it) and went on.
    EXPECT_NE(text.find(argumentos, ended), std::string::npos) << text;
    EXPECT_NE(text.find("continua", ended), std::string::npos) << text;
    EXPECT_EQ(text.find("sem conexão"), std::string::npos) << text;
    EXPECT_EQ(readFile(c.program), c.build);
    const std::string launcher = c.home.file("Desktop/Novo maint_probe.desktop");
    ASSERT_TRUE(fs::exists(launcher)) << text;
    EXPECT_NE(readFile(launcher).find("Exec=\"" + c.program + "\" \"--ini\" \"" + c.ini + "\"\n"),
              std::string::npos)
        << readFile(launcher);
}
