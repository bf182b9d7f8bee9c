/*
 * Tests maint::VerificaUpdate on the UpdateCheckTest workstation. Each test arranges the update
 * folder's copy of the program, the updater file, the markers in the executable folder and, where
 * needed, an HttpServer. It then calls run() or VerificaUpdate directly and checks the outcome and
 * the recorded messages. It also checks the programs handed to startProgram, the paths the server
 * saw, how often the start connection was opened and whether the version columns were added. The
 * cases range over no action, handing over to the updater, downloading a missing updater, and each
 * way that download or the folder can fail.
 */
#include "http_server.h"
#include "maint/central_indexes.h"
#include "maint/sha256.h"
#include "platform/desktop.h"
#include "update_fixture.h"

#include <unistd.h>

using namespace maintest;
using namespace std::chrono_literals;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Updater path below the server address. The download asks for it with the blank percent-encoded
// and fetches its ".sha256" companion first, as the request list in
// MissingUpdaterIsDownloadedVerifiedAndMadeAProgram shows.
const std::string kServerPath = "update/Atualizacao/Corvana Empresa/CorvanaAtualizador";

// Exact warning expected when a file is absent from the update folder; "\r" is the line break the
// message carries between the two sentences.
std::string missingMessage(const std::string& file, const std::string& folder) {
    return "Falha na atualização do aplicativo. Não foi encontrado o arquivo " + file + " na pasta " +
           folder + ".\rO Sistema será finalizado.";
}

} // namespace

TEST_F(UpdateCheckTest, ParametersFollowTheStartConnection) {
    EXPECT_EQ(params.executableName, "CorvanaCentral");
    EXPECT_EQ(params.executableFolder, work.file("Central Corvana"));
    EXPECT_EQ(params.updateFolder, work.file("Meu ERP/Update"));
    EXPECT_EQ(params.encodedExecutableFolder(), work.file("Central§Corvana"));
    EXPECT_EQ(params.encodedUpdateFolder(), work.file("Meu§ERP/Update"));
    // Only blanks change in the database name: "host:/a b/c.fdb" keeps its "host:" prefix and
    // becomes "host:/a§b/c.fdb".
    EXPECT_EQ(maint::updateParams("/x/P", "host:/a b/c.fdb", "/e/f.ini", '/').encodedDatabaseName(),
              "host:/a§b/c.fdb");
    EXPECT_EQ(params.installedMarker(), "Exec-CorvanaCentral.ini");
    EXPECT_EQ(params.leftoverName(), "Exec-CorvanaCentral");
    EXPECT_EQ(params.launcherName(), "Novo CorvanaCentral");
    // A database settings file directly in the root folder: its own folder + "Update".
    EXPECT_EQ(maint::updateParams("/x/P", "", "/VELMORA.INI", '/').updateFolder, "/Update");
}

// The debug marker stops the check before anything else. No update folder is created, the
// installed marker and leftover stay, no launcher is made, no request is sent, no connection is
// opened and no version columns are added.
TEST_F(UpdateCheckTest, DebugMarkerSkipsEverything) {
    HttpServer server;
    options.serverUrl = server.url();
    writeFile(inExe(maint::kDebugMarker), "");
    writeFile(inExe(params.installedMarker()), "");
    writeFile(inExe(params.leftoverName()), "velho");

    EXPECT_EQ(run(), maint::UpdateOutcome::Continue);
    EXPECT_FALSE(fs::exists(params.updateFolder));
    EXPECT_TRUE(fs::exists(inExe(params.installedMarker())));
    EXPECT_TRUE(fs::exists(inExe(params.leftoverName())));
    EXPECT_FALSE(fs::exists(options.desktopFolder));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(connections, 0);
    EXPECT_FALSE(hasVersionColumns());
    EXPECT_TRUE(rec.messages.empty()) << rec.texts();
    EXPECT_TRUE(started.empty());
}

TEST_F(UpdateCheckTest, SameTimeToTheSecondContinuesAndAddsTheVersionColumnsOnce) {
    // This log row supplies the first SCRIPT_RODADO value: after the first run versionValues reads
    // "97|Versao Inicial;".
    demo.exec("insert into mov_log_atualizacao (no_log_atualizacao, dh_atualizacao, ds_atualizacao) "
              "values (97, current_timestamp, 'ultimo script');");
    // The running program at a whole second; the server copy later within that same second.
    fs::last_write_time(exeFile(), std::chrono::floor<std::chrono::seconds>(fs::last_write_time(exeFile())));
    // 400 ms after a whole second stays inside that second, so the comparison sees equal times and
    // continues even though the content differs.
    serverCopy(400ms, "outro conteúdo, mesmo horário");
    putUpdater();

    EXPECT_EQ(run(), maint::UpdateOutcome::Continue);
    EXPECT_TRUE(rec.messages.empty()) << rec.texts();
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(hasVersionColumns());
    EXPECT_EQ(versionValues(), "97|Versao Inicial;");

    // Later starts keep what the updates wrote.
    demo.exec("update tab_parametro set script_rodado = 120, versao_erp = '2.4';");
    // Values written after the columns exist survive a later start, so the columns are added once
    // and never reset.
    EXPECT_EQ(run(), maint::UpdateOutcome::Continue);
    EXPECT_EQ(versionValues(), "120|2.4;");
    // A continuing check leaves the running program's file as it was.
    EXPECT_EQ(readFile(exeFile()), "versão instalada");
}

TEST_F(UpdateCheckTest, AnyOtherTimeHandsOverToTheUpdaterAndEnds) {
    const struct {
        const char* name;
        std::chrono::milliseconds shift;
    } cases[] = {{"newer", 1h}, {"older", -25h}, {"one second later", 1s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.messages.clear();
        started.clear();
        // Each round rewrites the copy with a shift from the unchanged running program's time, so
        // the cases do not build on each other.
        serverCopy(c.shift);
        putUpdater();
        EXPECT_EQ(run(), maint::UpdateOutcome::EndProgram);
        ASSERT_EQ(rec.messages.size(), 1u) << rec.texts();
        EXPECT_EQ(rec.messages[0].kind, app::MessageKind::Warning);
        EXPECT_EQ(rec.messages[0].title, "Aviso do Sistema");
        EXPECT_EQ(rec.messages[0].text, maint::kMsgAtualizar);
        ASSERT_EQ(started.size(), 1u);
        // The updater receives its own path first, then "@F1", the encoded update folder, the
        // encoded executable folder and "@A" with the executable name. This is the form
        // parseUpdaterArguments reads.
        EXPECT_EQ(started[0],
                  (std::vector<std::string>{updater(), "@F1", "@M" + work.file("Meu§ERP/Update"),
                                            "@E" + work.file("Central§Corvana"), "@ACorvanaCentral"}));
        // The check itself installs nothing.
        EXPECT_EQ(readFile(exeFile()), "versão instalada");
    }
}

// Installed by the system's packages: the package manager updates it, whatever the update folder holds.
TEST_F(UpdateCheckTest, AProgramThePackagesInstalledIsNotUpdatedByItself) {
    HttpServer server;
    options.serverUrl = server.url();
    // With selfUpdate off, the check compares nothing, requests nothing and starts nothing, yet it
    // still adds the version columns and the indexes.
    options.selfUpdate = false;
    serverCopy(1h);
    EXPECT_EQ(run(), maint::UpdateOutcome::Continue);
    EXPECT_TRUE(rec.messages.empty()) << rec.texts();
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(fs::exists(updater()));
    EXPECT_TRUE(hasVersionColumns());
    // The start creates the indexes the program's queries need on this path too.
    db::Connection c = demo.connectCentral();
    // indicesFaltando lists the indexes still absent; an empty list means the start created all of
    // them.
    EXPECT_TRUE(maint::indicesFaltando(c).empty());
}

// The folder holds an updater but no copy of the program, so the check ends with the missing-file
// warning naming the program and the update folder.
TEST_F(UpdateCheckTest, ProgramMissingFromTheUpdateFolderEnds) {
    fs::create_directories(params.updateFolder);
    putUpdater();
    EXPECT_EQ(run(), maint::UpdateOutcome::EndProgram);
    ASSERT_EQ(rec.messages.size(), 1u) << rec.texts();
    EXPECT_EQ(rec.messages[0].kind, app::MessageKind::Warning);
    EXPECT_EQ(rec.messages[0].text, missingMessage("CorvanaCentral", params.updateFolder));
    EXPECT_TRUE(started.empty());
}

TEST_F(UpdateCheckTest, UpdaterGoneWhenTheUpdateIsDueEnds) {
    serverCopy(1h);
    putUpdater();
    // Another workstation clears the update folder while this one looks at the database.
    const auto start = [this] {
        fs::remove(updater());
        return demo.connectCentral();
    };
    EXPECT_EQ(maint::VerificaUpdate(start, params, 1, rec, options), maint::UpdateOutcome::EndProgram);
    ASSERT_EQ(rec.messages.size(), 1u) << rec.texts();
    EXPECT_EQ(rec.messages[0].text, missingMessage("CorvanaAtualizador", params.updateFolder));
    EXPECT_TRUE(started.empty());
}

TEST_F(UpdateCheckTest, OtherModesDoNotCompareVersions) {
    fs::create_directories(params.updateFolder);
    putUpdater();
    // Mode 0 skips the comparison, so a folder without the program's copy does not end the start;
    // the columns are still added.
    EXPECT_EQ(run(0), maint::UpdateOutcome::Continue);
    EXPECT_TRUE(rec.messages.empty()) << rec.texts();
    EXPECT_TRUE(hasVersionColumns());
}

TEST_F(UpdateCheckTest, AfterAnUpdateTheLauncherIsCreatedOnceAndTheMarkersRemoved) {
    // Equal times make the check continue, and only on that path do the launcher and the marker
    // clean-up happen.
    serverCopy(0ms);
    putUpdater();
    writeFile(inExe(params.installedMarker()), "[Atualizacao]\r\n");
    writeFile(inExe(params.leftoverName()), "programa antigo");

    EXPECT_EQ(run(), maint::UpdateOutcome::Continue);
    const std::string launcher = options.desktopFolder + "Novo CorvanaCentral.desktop";
    ASSERT_TRUE(fs::exists(launcher));
    const std::string text = readFile(launcher);
    EXPECT_NE(text.find("Name=Novo CorvanaCentral\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Comment=CorvanaCentral\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Exec=\"" + exeFile() + "\"\n"), std::string::npos) << text;
    // The launcher must be executable by its owner.
    EXPECT_NE(fs::status(launcher).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_FALSE(fs::exists(inExe(params.installedMarker())));
    EXPECT_FALSE(fs::exists(inExe(params.leftoverName())));

    // Without the marker no launcher is made, but a leftover still goes.
    fs::remove(launcher);
    writeFile(inExe(params.leftoverName()), "programa antigo");
    EXPECT_EQ(run(), maint::UpdateOutcome::Continue);
    EXPECT_FALSE(fs::exists(launcher));
    EXPECT_FALSE(fs::exists(inExe(params.leftoverName())));
    EXPECT_TRUE(rec.messages.empty()) << rec.texts();
}

TEST_F(UpdateCheckTest, LauncherOfAPathWithCharactersTheDesktopReserves) {
    const std::string target = work.file("C$ \"x\" 100%\\y/Prog");
    ASSERT_NE(platform::createDesktopLauncher(options.desktopFolder, "Novo Prog", target, "Prog"), "");
    const std::string text = readFile(options.desktopFolder + "Novo Prog.desktop");
    // Inside the quoted Exec value, "$" becomes two backslashes and "$", a quote becomes two
    // backslashes and the quote, one backslash becomes four, and "%" becomes "%%".
    const std::string quoted = "\"" + work.file("C\\\\$ \\\\\"x\\\\\" 100%%\\\\\\\\y/Prog") + "\"";
    EXPECT_NE(text.find("Exec=" + quoted + "\n"), std::string::npos) << text;
}

TEST_F(UpdateCheckTest, MissingUpdaterIsDownloadedVerifiedAndMadeAProgram) {
    HttpServer server;
    const std::string body = "#!/bin/sh\necho atualizador baixado\n";
    server.put(kServerPath, body);
    maint::Sha256 sum;
    sum.update(body);
    // The checksum file holds the hex digest, two blanks and the file name, as sha256sum writes
    // it.
    server.put(kServerPath + ".sha256", sum.hexDigest() + "  CorvanaAtualizador\n");
    // With a trailing slash on the address, the request paths below still contain no double slash.
    options.serverUrl = server.url() + "/";
    serverCopy(0ms);

    EXPECT_EQ(run(), maint::UpdateOutcome::Continue);
    EXPECT_TRUE(rec.messages.empty()) << rec.texts();
    EXPECT_EQ(readFile(updater()), body);
    EXPECT_NE(fs::status(updater()).permissions() & fs::perms::owner_exec, fs::perms::none);
    // No "old" copy of the updater is left beside the downloaded one.
    EXPECT_FALSE(fs::exists(inUpdate("oldCorvanaAtualizador")));
    EXPECT_EQ(server.requests(),
              (std::vector<std::string>{"/update/Atualizacao/Corvana%20Empresa/CorvanaAtualizador.sha256",
                                        "/update/Atualizacao/Corvana%20Empresa/CorvanaAtualizador"}));
}

TEST_F(UpdateCheckTest, AFailedDownloadEndsWithNothingKeptOrRun) {
    const std::string body = "#!/bin/sh\necho atualizador\n";
    maint::Sha256 sum;
    sum.update(body);
    const std::string good = sum.hexDigest();
    const struct {
        const char* name;
        bool serve, truncate;
        const char* checksum; // nullptr: not published; "good": the right one
        // Set only in the first case, which leaves serverUrl empty.
        bool noServer;
    } cases[] = {
        {"no server address", true, false, "good", true},
        {"server down", false, false, "good", false},
        {"file not published", false, false, "good", false},
        {"checksum not published", true, false, nullptr, false},
        {"checksum of another file", true, false,
         "0000000000000000000000000000000000000000000000000000000000000000", false},
        {"checksum file without a checksum", true, false, "<html>not found</html>", false},
        {"truncated download", true, true, "good", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.messages.clear();
        // A fresh server per case, so no file published in an earlier case is served; `truncate`
        // sends half of each body under its full length.
        HttpServer server(c.truncate);
        if (c.serve) server.put(kServerPath, body);
        if (c.checksum)
            server.put(kServerPath + ".sha256", std::string(c.checksum) == "good" ? good : c.checksum);
        options.serverUrl = c.noServer ? ""
                            : std::string(c.name) == "server down"
                                ? "http://127.0.0.1:" + std::to_string(closedPort())
                                : server.url();
        // A one-hour difference makes the update due, so the absent updater has to be downloaded
        // before any hand-over.
        serverCopy(1h);

        EXPECT_EQ(run(), maint::UpdateOutcome::EndProgram);
        ASSERT_EQ(rec.messages.size(), 1u) << rec.texts();
        EXPECT_EQ(rec.messages[0].title, "Aviso do Sistema");
        EXPECT_EQ(rec.messages[0].text, maint::kMsgDownload);
        EXPECT_FALSE(fs::exists(updater()));
        EXPECT_FALSE(fs::exists(inUpdate("oldCorvanaAtualizador")));
        EXPECT_TRUE(started.empty());
        // Every download failure ends before the start connection is opened, and nothing is
        // started.
        EXPECT_EQ(connections, 0);
    }
    // No case got past the download, so the version columns were never added.
    EXPECT_FALSE(hasVersionColumns());
}

TEST_F(UpdateCheckTest, MissingUpdateFolderIsCreated) {
    // With no updater and no server address the check ends, yet it has created the update folder.
    EXPECT_EQ(run(), maint::UpdateOutcome::EndProgram); // no updater and no server
    EXPECT_TRUE(fs::is_directory(params.updateFolder));
}

TEST_F(UpdateCheckTest, UpdateFolderThatCannotBeWrittenEndsWithTheDownloadMessage) {
    HttpServer server;
    server.put(kServerPath, "x");
    options.serverUrl = server.url();
    // A file where the folder should be: it can be neither created nor written.
    fs::create_directories(fs::path(params.updateFolder).parent_path());
    // A regular file where the folder should be: the check ends with the download message and
    // leaves that file untouched.
    writeFile(params.updateFolder, "não é uma pasta");
    EXPECT_EQ(run(), maint::UpdateOutcome::EndProgram);
    ASSERT_EQ(rec.messages.size(), 1u) << rec.texts();
    EXPECT_EQ(rec.messages[0].text, maint::kMsgDownload);
    EXPECT_EQ(readFile(params.updateFolder), "não é uma pasta");
}

TEST_F(UpdateCheckTest, ReadOnlyUpdateFolderEndsWithTheDownloadMessage) {
    // The superuser ignores the permission bits, so the failed write this test needs would not
    // happen.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    HttpServer server;
    server.put(kServerPath, "x");
    options.serverUrl = server.url();
    fs::create_directories(params.updateFolder);
    fs::permissions(params.updateFolder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(run(), maint::UpdateOutcome::EndProgram);
    // Write permission is restored before the assertions, so a failing ASSERT that returns early
    // still leaves the folder writable.
    fs::permissions(params.updateFolder, fs::perms::owner_all);
    ASSERT_EQ(rec.messages.size(), 1u) << rec.texts();
    EXPECT_EQ(rec.messages[0].text, maint::kMsgDownload);
    // The failed download leaves nothing behind in the folder.
    EXPECT_TRUE(fs::is_empty(params.updateFolder));
}

TEST_F(UpdateCheckTest, AFailingVersionColumnStatementRaisesItsErrorAndAddsNothing) {
    // An update that added SCRIPT_RODADO alone: the first statement fails.
    demo.exec("alter table tab_parametro add script_rodado integer;");
    serverCopy(1h);
    putUpdater();
    // Called directly, the check lets db::Error escape. Because the failure comes before the
    // hand-over, nothing is started and VERSAO_ERP stays absent.
    EXPECT_THROW(run(), db::Error);
    EXPECT_FALSE(hasVersionColumns());
    EXPECT_TRUE(started.empty());
}
