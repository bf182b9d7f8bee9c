/*
 * Drives the pack and unpack commands through cli::runCli with in-memory output and error streams,
 * then checks exit codes and the files left on disk. Code 0 is success, 1 is a refused or failed
 * operation, and 2 is a usage error such as too few arguments. Each test works in its own TempDir.
 * The error stream is emptied before a message is searched, so only the latest run's text is
 * looked at.
 */
#include "cli/cli.h"

#include "support/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

TEST(PackCommands, PackThenUnpackGivesTheFileBack) {
    TempDir dir;
    // The content holds an embedded NUL, so its length is given explicitly, and the round trip
    // must keep the bytes that come after it.
    writeFile(dir.file("DATATRANSFER.FDB"), std::string("conteúdo\0binário", 17));
    std::ostringstream out, err;
    ASSERT_EQ(cli::runCli({"pack", dir.file("p.Zip"), dir.file("DATATRANSFER.FDB")}, out, err), 0)
        << err.str();
    // Unpacking does not create the destination folder: a missing one is a failure with code 1,
    // not a usage error.
    ASSERT_EQ(cli::runCli({"unpack", dir.file("p.Zip"), dir.file("saida")}, out, err), 1) << "missing folder";
    std::filesystem::create_directories(dir.file("saida"));
    ASSERT_EQ(cli::runCli({"unpack", dir.file("p.Zip"), dir.file("saida")}, out, err), 0) << err.str();
    EXPECT_EQ(readFile(dir.file("saida/DATATRANSFER.FDB")), std::string("conteúdo\0binário", 17));
    // The output names each file that was written, with its full path.
    EXPECT_NE(out.str().find(dir.file("saida/DATATRANSFER.FDB")), std::string::npos);
}

TEST(PackCommands, UsageAndDamagedPackages) {
    TempDir dir;
    std::ostringstream out, err;
    // One argument too few after the command name is a usage error, code 2, for both commands.
    EXPECT_EQ(cli::runCli({"pack", dir.file("p.Zip")}, out, err), 2);
    EXPECT_EQ(cli::runCli({"unpack", dir.file("p.Zip")}, out, err), 2);
    writeFile(dir.file("ruim.Zip"), "not a package");
    err.str("");
    EXPECT_EQ(cli::runCli({"unpack", dir.file("ruim.Zip"), dir.path()}, out, err), 1);
    EXPECT_NE(err.str().find("ruim.Zip"), std::string::npos) << err.str();
}

// A package never replaces one of its own inputs, and replaces another existing file only when asked to.
TEST(PackCommands, TargetThatIsAnInputOrExistsIsRefused) {
    TempDir dir;
    const std::string db = dir.file("DATATRANSFER.FDB"), data = "database bytes";
    writeFile(db, data);
    std::ostringstream out, err;
    // These are three ways for the target to be among the inputs: the same path twice, the same
    // with --force, and the target repeated after another input. --force does not lift this
    // refusal.
    for (const auto& args : {std::vector<std::string>{"pack", db, db},
                             {"pack", "--force", db, db},
                             {"pack", db, dir.file("outro"), db}}) {
        err.str("");
        EXPECT_EQ(cli::runCli(args, out, err), 1) << args.size();
        EXPECT_NE(err.str().find("é um dos arquivos a compactar"), std::string::npos) << err.str();
        // The input is checked after every attempt, which shows that no case overwrote it.
        EXPECT_EQ(readFile(db), data);
    }
    writeFile(dir.file("p.Zip"), "older");
    err.str("");
    EXPECT_EQ(cli::runCli({"pack", dir.file("p.Zip"), db}, out, err), 1);
    EXPECT_NE(err.str().find("--force"), std::string::npos) << err.str();
    EXPECT_EQ(readFile(dir.file("p.Zip")), "older");
    // --force is also accepted after the inputs, and then the older package is replaced.
    EXPECT_EQ(cli::runCli({"pack", dir.file("p.Zip"), db, "--force"}, out, err), 0) << err.str();
    EXPECT_NE(readFile(dir.file("p.Zip")), "older");
}
