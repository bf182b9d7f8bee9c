/*
 * Tests app::Central against a small installation built on disk. The installation has a database
 * INI that names the central database, a settings INI that points at that INI, and a template
 * database under Transfer/. Each test builds a fresh Installation and sometimes spoils one file or
 * key. It then calls the connect methods in order, ConectaBanco before Pc_ConectaBanco and
 * defineCaminhoKit. It checks the derived session folders and the messages and status texts that
 * RecordingInteraction captured. A last test checks the backup reminder read from a separate INI.
 */
#include "app/central.h"
#include "app/ini_file.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <unistd.h>

using namespace testsupport;

namespace {

// A small ERP installation: DADOS/VELMORA.INI, the central database, Transfer/ with the template.
struct Installation {
    // TempDir is declared first because the string members below are built from its path, and
    // members are initialised in declaration order.
    TempDir dir;
    std::string erp = dir.path() + "/ERP/";
    std::string dbIni = erp + "DADOS/VELMORA.INI";
    std::string settings = dir.file("CorvanaCentral.INI");

    Installation() {
        std::filesystem::create_directories(erp + "DADOS");
        std::filesystem::create_directories(erp + "Transfer");
        // Both databases get one single-column TAB_PARAMETRO table, enough for a connection to
        // open them.
        createDatabase(erp + "DADOS/ERP.FDB", "create table TAB_PARAMETRO (ID_PARAMETRO integer);");
        createDatabase(erp + "Transfer/DATATRANSFERVAZIO.FDB", "create table TAB_PARAMETRO (ID_PARAMETRO integer);");
        app::IniFile db(dbIni);
        // An empty servidor turns the central connection string into the plain file path, with no
        // host prefix.
        db.write("Database", "servidor", "");
        db.write("Database", "path", erp + "DADOS/");
        db.write("Database", "name", "ERP.FDB");
        db.save();
        app::IniFile s(settings);
        // The settings file reaches the database INI through nomearquivo; the failure cases below
        // empty or redirect this key.
        s.write("IniServidor", "nomearquivo", dbIni);
        s.write("Database", "servidor", "");
        s.write("Database", "path", erp + "DADOS/");
        // The section is written as DATABASE while the others use Database; the first test checks
        // that PastaErro is still read.
        s.write("DATABASE", "PastaErro", dir.path() + "/erros/");
        s.write("Database", "hostftp", "127.0.0.1:2121");
        s.save();
    }
    // Reopens the file, changes one key and saves, so a test can spoil an installation after it
    // has been built.
    void set(const std::string& file, const std::string& section, const std::string& key, const std::string& v) {
        app::IniFile f(file);
        f.write(section, key, v);
        f.save();
    }
};

} // namespace

TEST(Central, ConnectsAndDerivesTheFolders) {
    Installation inst;
    RecordingInteraction ui;
    app::Central c(ui, inst.settings, '/');
    ASSERT_TRUE(c.ConectaBanco()) << ui.texts();
    ASSERT_TRUE(c.Pc_ConectaBanco()) << ui.texts();
    // Called only after both connects have succeeded; the checks below read every folder the
    // session then holds.
    c.defineCaminhoKit();
    const auto& s = c.session();
    EXPECT_TRUE(c.central().isOpen());
    EXPECT_TRUE(c.templateConnection().isOpen());
    EXPECT_EQ(s.centralDatabase, inst.erp + "DADOS/ERP.FDB");
    EXPECT_EQ(s.itPastaBancotxt, inst.dir.path() + "/erros/"); // keys and sections ignore case
    // With no server, itCaminhoBd and both transfer folders reduce to the ERP folder, the parent
    // of DADOS/.
    EXPECT_EQ(s.itCaminhoBd, inst.erp);
    EXPECT_EQ(s.itPastaTransfer, inst.erp);
    EXPECT_EQ(s.itCaminhoBDTransfer, inst.erp);
    EXPECT_EQ(s.templateDatabase, inst.erp + "Transfer/DATATRANSFERVAZIO.FDB");
    EXPECT_EQ(s.CaminhoKit, inst.erp + "DADOS/"); // no server: the settings file's path
    // A relative transfer path is appended to the ERP folder.
    EXPECT_EQ(c.Fc_CaminhoTRansfer("Transfer/Kit2/"), inst.erp + "Transfer/Kit2/");
    EXPECT_EQ(s.sHostFtp, "127.0.0.1:2121");
    EXPECT_TRUE(ui.messages.empty());
    // front() is the first status text, shown before the connection is tried.
    EXPECT_EQ(ui.statuses.front(), "Efetuando conexão com o banco de dados...");
}

// Every way of breaking the first connect must end the same way: one error message with the
// program's fixed text, a closed central connection, and a cleared status.
TEST(Central, ConnectionFailuresEndWithTheProgramsMessage) {
    struct Case {
        const char* name;
        std::function<void(Installation&)> spoil;
    } cases[] = {
        {"settings file missing", [](Installation& i) { std::filesystem::remove(i.settings); }},
        {"nomearquivo empty", [](Installation& i) { i.set(i.settings, "IniServidor", "nomearquivo", ""); }},
        {"nomearquivo names no file",
         [](Installation& i) { i.set(i.settings, "IniServidor", "nomearquivo", i.erp + "NAO/EXISTE.INI"); }},
        {"database file missing", [](Installation& i) { i.set(i.dbIni, "Database", "name", "OUTRO.FDB"); }},
        {"server does not answer", [](Installation& i) { i.set(i.dbIni, "Database", "servidor", "127.0.0.1/1"); }},
    };
    // Each case gets a fresh Installation, so a key spoiled in one case never carries into the
    // next.
    for (auto& c : cases) {
        Installation inst;
        c.spoil(inst);
        RecordingInteraction ui;
        app::Central central(ui, inst.settings, '/');
        EXPECT_FALSE(central.ConectaBanco()) << c.name;
        ASSERT_EQ(ui.messages.size(), 1u) << c.name;
        EXPECT_EQ(ui.messages[0].kind, app::MessageKind::Error);
        EXPECT_EQ(ui.messages[0].title, "Aviso do Sistema");
        EXPECT_EQ(ui.messages[0].text, "Dados do arquivo de inicialização incorreto ou servidor inativo...");
        EXPECT_FALSE(central.central().isOpen()) << c.name;
        // back() is the last status text, which is emptied after the failure.
        EXPECT_EQ(ui.statuses.back(), "") << c.name; // status panel cleared
    }
}

// Only the template is removed, so ConectaBanco succeeds and the failure comes from
// Pc_ConectaBanco alone. That call first names the missing path in a plain message, then shows the
// general connection error.
TEST(Central, MissingTemplateIsNamed) {
    Installation inst;
    std::filesystem::remove(inst.erp + "Transfer/DATATRANSFERVAZIO.FDB");
    RecordingInteraction ui;
    app::Central c(ui, inst.settings, '/');
    ASSERT_TRUE(c.ConectaBanco());
    EXPECT_FALSE(c.Pc_ConectaBanco());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].kind, app::MessageKind::Plain);
    // The path follows the sentence with no space between them.
    EXPECT_EQ(ui.messages[0].text, "Banco Vazio não encontrado." + inst.erp + "Transfer/DATATRANSFERVAZIO.FDB");
    EXPECT_EQ(ui.messages[1].text, "Dados do arquivo de inicialização incorreto ou servidor inativo...");
    EXPECT_FALSE(c.templateConnection().isOpen());
}

TEST(Central, StartConnectWritesTheChosenFileBack) {
    Installation inst;
    inst.set(inst.settings, "IniServidor", "nomearquivo", "");
    RecordingInteraction ui;
    app::Central c(ui, inst.settings, '/');
    // On success conectaInicio writes the INI it was given into nomearquivo, which restores the
    // key emptied above.
    ASSERT_TRUE(c.conectaInicio(inst.dbIni));
    EXPECT_EQ(app::IniFile(inst.settings).read("IniServidor", "nomearquivo"), inst.dbIni);
    EXPECT_EQ(c.session().updateDatabaseName, inst.erp + "DADOS/ERP.FDB");

    // A failed start connect abandons the connection: later connects do nothing.
    inst.set(inst.dbIni, "Database", "name", "OUTRO.FDB");
    RecordingInteraction ui2;
    app::Central c2(ui2, inst.settings, '/');
    EXPECT_FALSE(c2.conectaInicio(inst.dbIni));
    // After the failed start connect erroconexao holds 10, and ConectaBanco returns true without
    // opening the database or adding a message, so the single message comes from conectaInicio.
    EXPECT_EQ(c2.session().erroconexao, 10);
    EXPECT_TRUE(c2.ConectaBanco());
    EXPECT_FALSE(c2.central().isOpen());
    EXPECT_EQ(ui2.messages.size(), 1u);
}

TEST(Central, WrongDatabasePasswordThroughTheServer) {
    // Runs only when a local database server is available.
    if (!serverAvailable()) GTEST_SKIP() << "local Firebird server not started";
    Installation inst;
    // The process id in the file name keeps parallel runs from sharing one database.
    const std::string file = serverFolder() + "/central-" + std::to_string(getpid()) + ".fdb";
    createDatabase("localhost:" + file, "create table X (A integer);");
    inst.set(inst.dbIni, "Database", "servidor", "localhost");
    inst.set(inst.dbIni, "Database", "path", serverFolder() + "/");
    inst.set(inst.dbIni, "Database", "name", "central-" + std::to_string(getpid()) + ".fdb");
    {
        RecordingInteraction ui;
        app::Central c(ui, inst.settings, '/');
        // The first connect proves the server setup works, so when the wrong senhadb is written
        // later the failure comes from the password alone.
        EXPECT_TRUE(c.ConectaBanco()) << ui.texts();
    }
    inst.set(inst.settings, "Database", "senhadb", "errada");
    RecordingInteraction ui;
    app::Central c(ui, inst.settings, '/');
    EXPECT_FALSE(c.ConectaBanco());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Dados do arquivo de inicialização incorreto ou servidor inativo...");
    std::filesystem::remove(file);
}

// A last backup exactly DiasMensagem days old triggers the message, and one a day newer does not.
// MensagemAlerta N turns the reminder off whatever the backup's age. With 0 days, a backup made on
// the same day still warns.
TEST(BackupReminder, ShownFromTheConfiguredAge) {
    TempDir dir;
    const std::string ini = dir.file("CorvanaUtil.INI");
    const db::Date today{2026, 12, 12};
    auto write = [&](const std::string& alerta, const std::string& dias, const std::string& ultimo) {
        app::IniFile f(ini);
        f.write("Parametros", "MensagemAlerta", alerta);
        f.write("Parametros", "DiasMensagem", dias);
        f.write("Parametros", "UltimoBackup", ultimo);
        f.save();
    };
    // Without the INI file there is no reminder.
    EXPECT_FALSE(app::backupReminder(ini, today)); // no file
    // A time written after the date is accepted.
    write("S", "7", "05/12/2026 22:10:00");
    EXPECT_EQ(app::backupReminder(ini, today).value_or(""),
              "ATENÇÃO: O Backup da Base de dados não está atualizado há 7 dias");
    write("S", "7", "06/12/2026");
    EXPECT_FALSE(app::backupReminder(ini, today));
    write("N", "7", "01/01/2026");
    EXPECT_FALSE(app::backupReminder(ini, today));
    write("S", "0", "12/12/2026");
    EXPECT_EQ(app::backupReminder(ini, today).value_or(""),
              "ATENÇÃO: O Backup da Base de dados não está atualizado há 0 dias");
}
