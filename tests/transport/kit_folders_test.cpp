/*
 * Checks the name and path helpers for a kit's folder tree, and the local file operations used on
 * it. Path tests take a given root and separator without touching disk. The creation, move, copy
 * and size tests work inside a TempDir.
 */
#include "transport/kit_folders.h"

#include "support/support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

using namespace transport;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
namespace fs = std::filesystem;

// The kit number must be digits only, and leading zeros are dropped. Anything else, including a
// name that already carries the "Kit" prefix, throws invalid_argument.
TEST(KitFolders, KitNumberIsWrittenWithoutLeadingZeros) {
    const std::pair<const char*, const char*> good[] = {
        {"2", "Kit2"}, {"02", "Kit2"}, {"12", "Kit12"}, {"007", "Kit7"}};
    for (const auto& [in, out] : good)
        EXPECT_EQ(kitFolderName(in), out) << in;
    // Nothing but digits can reach a folder name.
    for (const char* bad : {"", "2a", "../2", "-1", " 2", "2/..", "Kit2"})
        EXPECT_THROW(kitFolderName(bad), std::invalid_argument) << bad;
}

// The root keeps its trailing separator, so "Transfer" follows it directly. Fc_CaminhoTRansfer
// appends a root-relative path that already uses the same separator.
TEST(KitFolders, PathsFollowTheTreeWithTheSystemsSeparator) {
    const KitFolders win("\\\\dbhost\\C\\ERP\\", '\\');
    EXPECT_EQ(win.kitFolder("07"), "\\\\dbhost\\C\\ERP\\Transfer\\Kit7");
    EXPECT_EQ(win.exchangeFolder("7", kRemessaVendedor),
              "\\\\dbhost\\C\\ERP\\Transfer\\Kit7\\RemessaVendedor");
    EXPECT_EQ(win.Fc_CaminhoTRansfer("Transfer\\DATATRANSFERVAZIO.FDB"),
              "\\\\dbhost\\C\\ERP\\Transfer\\DATATRANSFERVAZIO.FDB");
    const KitFolders here("/srv/erp/", '/');
    EXPECT_EQ(here.exchangeFolder("12", kAtualizacaoVendedor), "/srv/erp/Transfer/Kit12/AtualizacaoVendedor");
}

// FcNovoNomeArquivo prefixes the number and an underscore. RemoveExtensao drops only the last
// extension. databaseNameFor swaps any case of ".Zip" for ".FDB". The stamp runs day, month, year,
// hour, minute, second, each zero-padded, so minute 5 becomes "05".
TEST(KitFolders, FileNames) {
    EXPECT_EQ(FcNovoNomeArquivo(15, "P1.FDB"), "15_P1.FDB");
    const std::pair<const char*, const char*> ext[] = {
        {"P1.FDB", "P1"}, {"a.b.Zip", "a.b"}, {"semext", "semext"}};
    for (const auto& [in, out] : ext)
        EXPECT_EQ(RemoveExtensao(in), out) << in;
    EXPECT_EQ(databaseNameFor("P1.Zip"), "P1.FDB");
    EXPECT_EQ(databaseNameFor("p1.zip"), "p1.FDB");
    db::Timestamp t{{2018, 3, 21}, {14, 5, 9, 0}};
    EXPECT_EQ(dataHoraStamp(t), "21-03-2018-14-05-09");
    EXPECT_EQ(finalRemittanceName(t), "DATATRANSFER21-03-2018-14-05-09.FDB");
}

// A plain name has no separator, CR/LF or NUL, and is not "", "." or "..". A leading ".." followed
// by more text is allowed. A CR/LF inside a name would end an FTP command line early.
TEST(KitFolders, PlainNames) {
    for (const char* ok : {"P1.Zip", "Relatório 3.Zip", "..x"})
        EXPECT_TRUE(isPlainName(ok)) << ok;
    const std::vector<std::string> bad = {
        "", ".", "..", "a/b", "a\\b", "a\r\nDELE x", std::string("a\0b", 3)};
    for (const auto& b : bad)
        EXPECT_FALSE(isPlainName(b)) << b;
}

// The tree is created only inside an existing Transfer folder. Otherwise filesystem_error is
// thrown and nothing is written. The four exchange folders are created, but not lidos or erros.
TEST(KitFolders, StandardFoldersAreCreatedWhereMissingAndOnlyTheOldDatabaseGoes) {
    TempDir dir;
    const KitFolders folders(dir.path() + "/", '/');
    // The transfer area itself is never created: an unreachable area must not grow a tree elsewhere.
    EXPECT_THROW(folders.PCriarPastaPadraos("07"), fs::filesystem_error);
    EXPECT_TRUE(fs::is_empty(dir.path()));
    fs::create_directories(dir.file("Transfer"));
    folders.PCriarPastaPadraos("07");
    const std::string kit = dir.file("Transfer/Kit7");
    for (const char* f : {"RemessaCentral", "AtualizacaoCentral", "AtualizacaoVendedor", "RemessaVendedor"})
        EXPECT_TRUE(fs::is_directory(kit + "/" + f)) << f;
    EXPECT_FALSE(fs::exists(kit + "/AtualizacaoVendedor/lidos"));
    EXPECT_FALSE(fs::exists(kit + "/AtualizacaoVendedor/erros"));

    // On an existing tree only a leftover RemessaCentral database is removed.
    writeFile(kit + "/RemessaCentral/DATATRANSFER.FDB", "old database");
    writeFile(kit + "/RemessaCentral/DATATRANSFER.Zip", "package");
    writeFile(kit + "/AtualizacaoCentral/DATATRANSFER.FDB", "daily database");
    writeFile(kit + "/RemessaVendedor/DATATRANSFER.FDB", "final");
    // A second call on the existing tree, with "7" naming the same kit as "07".
    folders.PCriarPastaPadraos("7");
    EXPECT_FALSE(fs::exists(kit + "/RemessaCentral/DATATRANSFER.FDB"));
    EXPECT_EQ(readFile(kit + "/RemessaCentral/DATATRANSFER.Zip"), "package");
    EXPECT_EQ(readFile(kit + "/AtualizacaoCentral/DATATRANSFER.FDB"), "daily database");
    EXPECT_EQ(readFile(kit + "/RemessaVendedor/DATATRANSFER.FDB"), "final");
}

// moveReplacing creates the target folder, overwrites an existing target and removes the source.
// copyNoReplace returns false when the target exists, leaving both files as they were.
TEST(KitFolders, ErrosReplacesAndLidosNeverDoes) {
    TempDir dir;
    writeFile(dir.file("P1.FDB"), "new");
    moveReplacing(dir.file("P1.FDB"), dir.file("erros"), "15_P1.FDB", '/');
    EXPECT_EQ(readFile(dir.file("erros/15_P1.FDB")), "new");
    writeFile(dir.file("P1.FDB"), "newer");
    moveReplacing(dir.file("P1.FDB"), dir.file("erros"), "15_P1.FDB", '/');
    EXPECT_EQ(readFile(dir.file("erros/15_P1.FDB")), "newer");
    EXPECT_FALSE(fs::exists(dir.file("P1.FDB")));

    writeFile(dir.file("P2.FDB"), "first");
    EXPECT_TRUE(copyNoReplace(dir.file("P2.FDB"), dir.file("lidos"), "15_P2.FDB", '/'));
    writeFile(dir.file("P2.FDB"), "second");
    EXPECT_FALSE(copyNoReplace(dir.file("P2.FDB"), dir.file("lidos"), "15_P2.FDB", '/'));
    EXPECT_EQ(readFile(dir.file("lidos/15_P2.FDB")), "first");
    EXPECT_EQ(readFile(dir.file("P2.FDB")), "second");
}

// fileSizeExclusive throws system_error for a missing file, and also while another descriptor
// holds an exclusive flock on it. Once that descriptor is closed, it succeeds again.
TEST(KitFolders, ExclusiveSizeRefusesAFileHeldByAnotherProgram) {
    TempDir dir;
    writeFile(dir.file("P1.Zip"), std::string(1234, 'x'));
    EXPECT_EQ(fileSizeExclusive(dir.file("P1.Zip")), 1234);
    EXPECT_THROW(fileSizeExclusive(dir.file("missing.Zip")), std::system_error);

    const int fd = open(dir.file("P1.Zip").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_THROW(fileSizeExclusive(dir.file("P1.Zip")), std::system_error);
    close(fd);
    EXPECT_EQ(fileSizeExclusive(dir.file("P1.Zip")), 1234);
}
