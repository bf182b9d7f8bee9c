/*
 * Tests PcDescompactaListaDeArquivo, which unpacks the .Zip packages in a kit's exchange folder
 * into database files named after each package. It reports the outcome in an UnpackReport and
 * through a RecordingInteraction. Good packages are replaced by their .FDB files. Empty, damaged,
 * unreadable and oversized packages are moved to the erros subfolder, under a numbered name when
 * theirs is taken there. Each test builds a KitArea for kit 3 and creates its packages with
 * Comprimir.
 */
#include "transport/unpack_folder.h"

#include "transport/package.h"

#include "support/support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/file.h>
#include <unistd.h>

using namespace transport;
using testsupport::readFile;
using testsupport::RecordingInteraction;
using testsupport::TempDir;
using testsupport::writeFile;
namespace fs = std::filesystem;

namespace {

struct KitArea {
    TempDir dir;
    // Declared before f, which is initialised from it; the root keeps its trailing separator.
    KitFolders folders{dir.path() + "/", '/'};
    std::string f = folders.exchangeFolder("3", kAtualizacaoVendedor);
    KitArea() {
        fs::create_directories(dir.file("Transfer"));
        // Comprimir refuses a target in a missing folder, so the kit's folders are created before
        // any package is written.
        folders.PCriarPastaPadraos("3");
    }
    std::string at(const std::string& name) const { return f + "/" + name; }

    // A package holding `content`, written with our writer from a scratch file.
    void package(const std::string& name, const std::string& content) const {
        // The scratch file sits at the TempDir's root, outside the exchange folder, and is removed
        // at once, so only the package is left to unpack.
        const std::string src = dir.file("src.FDB");
        writeFile(src, content);
        Comprimir(at(name), {src});
        fs::remove(src);
    }
    std::set<std::string> files(const std::string& sub = "") const {
        std::set<std::string> out;
        // An empty sub means the exchange folder itself; only regular files are listed, so erros
        // never appears in the result.
        const std::string folder = sub.empty() ? f : at(sub);
        if (!fs::exists(folder)) return out;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) out.insert(e.path().filename().string());
        return out;
    }
};

const std::string kCorrupted =
    " está corrompido e não foi processado.Solicitar uma nova atualização para o Vendedor.";

} // namespace

TEST(UnpackFolder, GoodEmptyAndDamagedPackagesEachGoTheirWay) {
    KitArea k;
    k.package("P1.Zip", "primeiro");
    k.package("P2.Zip", "segundo");
    k.package("p3.zip", "terceiro");
    writeFile(k.at("Vazio.Zip"), "");
    writeFile(k.at("Ruim.Zip"), "isto não é um pacote");
    writeFile(k.at("erros/Vazio.Zip"), "an older empty package's place");
    writeFile(k.at("notas.txt"), "not a package");

    RecordingInteraction ui;
    const UnpackReport r = PcDescompactaListaDeArquivo(k.folders, ui, "3", kAtualizacaoVendedor);

    // Only packages are listed. Their extension is matched without regard to case, and the names
    // are in case-insensitive order, so p3.zip comes before Ruim.Zip; notas.txt is left alone.
    EXPECT_EQ(r.listed, (std::vector<std::string>{"P1.Zip", "P2.Zip", "p3.zip", "Ruim.Zip", "Vazio.Zip"}));
    // failed counts only the empty package; the damaged Ruim.Zip gets its own warning instead.
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(k.files(), (std::set<std::string>{"P1.FDB", "P2.FDB", "p3.FDB", "notas.txt"}));
    EXPECT_EQ(readFile(k.at("P1.FDB")), "primeiro");
    EXPECT_EQ(readFile(k.at("P2.FDB")), "segundo");
    EXPECT_EQ(readFile(k.at("p3.FDB")), "terceiro");
    // Both rejected packages move to erros. Vazio.Zip already exists there, so the empty one
    // becomes Vazio_2.Zip.
    EXPECT_EQ(k.files("erros"), (std::set<std::string>{"Ruim.Zip", "Vazio.Zip", "Vazio_2.Zip"}));
    EXPECT_EQ(readFile(k.at("erros/Vazio.Zip")), "an older empty package's place"); // never replaced
    EXPECT_EQ(readFile(k.at("erros/Vazio_2.Zip")), "");
    EXPECT_EQ(readFile(k.at("erros/Ruim.Zip")), "isto não é um pacote");

    // There is one warning per damaged package, then one closing warning for the failed ones,
    // after which the erros folder is opened.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].kind, app::MessageKind::Warning);
    EXPECT_EQ(ui.messages[0].title, "Aviso do Sistema");
    EXPECT_EQ(ui.messages[0].text, "O arquivo Ruim.Zip" + kCorrupted);
    EXPECT_EQ(ui.messages[1].kind, app::MessageKind::Warning);
    EXPECT_EQ(ui.messages[1].text, "Erro na descompactação de 1 arquivo(s).");
    EXPECT_EQ(ui.openedFolders, std::vector<std::string>{k.at("erros")});
}

TEST(UnpackFolder, OnlyDamagedPackagesShowNoClosingWarning) {
    KitArea k;
    writeFile(k.at("Ruim.Zip"), std::string("\x78\xda\x01\x02", 4));
    RecordingInteraction ui;
    PcDescompactaListaDeArquivo(k.folders, ui, "3", kAtualizacaoVendedor);
    // A damaged package alone gets its own warning but no closing one, and erros is not opened.
    EXPECT_EQ(ui.texts(), "O arquivo Ruim.Zip" + kCorrupted + "\n");
    EXPECT_TRUE(ui.openedFolders.empty());

    // Ruim.Zip has already been moved out, so the second run lists nothing and shows nothing.
    RecordingInteraction quiet;
    const UnpackReport none = PcDescompactaListaDeArquivo(k.folders, quiet, "3", kAtualizacaoVendedor);
    EXPECT_TRUE(none.listed.empty());
    EXPECT_TRUE(quiet.messages.empty());
}

// Databases waiting for their import are never overwritten.
TEST(UnpackFolder, TakenNamesNeverLoseAWaitingDatabase) {
    // Each case places waiting databases in advance. The package's own name, P1.FDB, is tried
    // first and then DATATRANSFER.FDB; with both taken, the package stays in the folder as P1.Zip.
    // No case shows a message.
    struct {
        const char* what;
        bool p1Exists, dataExists;
        std::set<std::string> after;
        const char* newDatabase; // where the package's content ends up, or nullptr when it stays packed
    } cases[] = {
        {"free name", false, false, {"P1.FDB"}, "P1.FDB"},
        {"own name taken", true, false, {"P1.FDB", "DATATRANSFER.FDB"}, "DATATRANSFER.FDB"},
        {"both taken", true, true, {"P1.FDB", "DATATRANSFER.FDB", "P1.Zip"}, nullptr},
        {"only DATATRANSFER taken", false, true, {"P1.FDB", "DATATRANSFER.FDB"}, "P1.FDB"},
    };
    for (const auto& c : cases) {
        KitArea k;
        k.package("P1.Zip", "novo");
        if (c.p1Exists) writeFile(k.at("P1.FDB"), "P1 em espera");
        if (c.dataExists) writeFile(k.at("DATATRANSFER.FDB"), "DATATRANSFER em espera");
        RecordingInteraction ui;
        PcDescompactaListaDeArquivo(k.folders, ui, "3", kAtualizacaoVendedor);
        EXPECT_EQ(k.files(), c.after) << c.what;
        if (c.p1Exists) {
            EXPECT_EQ(readFile(k.at("P1.FDB")), "P1 em espera") << c.what;
        }
        if (c.dataExists) {
            EXPECT_EQ(readFile(k.at("DATATRANSFER.FDB")), "DATATRANSFER em espera") << c.what;
        }
        if (c.newDatabase) {
            EXPECT_EQ(readFile(k.at(c.newDatabase)), "novo") << c.what;
        }
        EXPECT_TRUE(ui.messages.empty()) << c.what;
    }
}

// A package cut at any byte is filed like any other: at 0 bytes counted as empty, otherwise as damaged; a
// database already waiting in the folder survives every case.
TEST(UnpackFolder, EveryTruncationIsFiled) {
    KitArea k;
    k.package("P.Zip", std::string(2000, 'a') + "fim");
    const std::string good = readFile(k.at("P.Zip"));
    // Tries every prefix of a valid package, from empty to one byte short.
    for (std::size_t len = 0; len < good.size(); ++len) {
        // erros is cleared each round so the package is filed as erros/P.Zip and not under a
        // numbered name.
        fs::remove_all(k.at("erros"));
        writeFile(k.at("P.Zip"), good.substr(0, len));
        writeFile(k.at("DATATRANSFER.FDB"), "em espera");
        RecordingInteraction ui;
        const UnpackReport r = PcDescompactaListaDeArquivo(k.folders, ui, "3", kAtualizacaoVendedor);
        EXPECT_EQ(readFile(k.at("erros/P.Zip")), good.substr(0, len)) << len;
        EXPECT_EQ(k.files(), std::set<std::string>{"DATATRANSFER.FDB"}) << len;
        EXPECT_EQ(readFile(k.at("DATATRANSFER.FDB")), "em espera") << len;
        // An empty file counts as failed and gets the closing warning; any other prefix counts as
        // damaged, is left out of failed, and gets its own warning.
        if (len == 0) {
            EXPECT_EQ(r.failed, 1);
            EXPECT_EQ(ui.texts(), "Erro na descompactação de 1 arquivo(s).\n");
        } else {
            EXPECT_EQ(r.failed, 0) << len;
            EXPECT_EQ(ui.texts(), "O arquivo P.Zip" + kCorrupted + "\n") << len;
        }
    }
}

TEST(UnpackFolder, PackageHeldByAnotherProgramIsTreatedAsUnreadable) {
    KitArea k;
    k.package("P1.Zip", "conteúdo");
    const int fd = open(k.at("P1.Zip").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The exclusive lock is held for the whole call and released only after it.
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    RecordingInteraction ui;
    const UnpackReport r = PcDescompactaListaDeArquivo(k.folders, ui, "3", kAtualizacaoVendedor);
    close(fd);
    // A package that cannot be read is reported like a damaged one: it is moved to erros and not
    // counted in failed.
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(ui.texts(), "O arquivo P1.Zip" + kCorrupted + "\n");
    EXPECT_EQ(k.files("erros"), std::set<std::string>{"P1.Zip"});
    EXPECT_TRUE(k.files().empty());
}

// A package that inflates beyond the limits (in all, or against its compressed size) is refused with its
// own message and filed like a damaged one, without replacing an older rejected file of the same name;
// nothing beyond the limit stays on disk, and the next package still unpacks.
TEST(UnpackFolder, APackageThatInflatesPastTheLimitIsFiledInErros) {
    struct Case {
        const char* name;
        ExtractionLimits limits;
        const char* message;
    } cases[] = {
        {"in all",
         {std::uint64_t{1} << 20, 100000, std::uint64_t{1} << 40},
         "O pacote Z.Zip ultrapassa o limite de 1 MiB ao ser descompactado e não foi processado. Solicitar "
         "uma "
         "nova atualização para o Vendedor."},
        {"against its size",
         {std::uint64_t{1} << 40, 50, std::uint64_t{256} << 10},
         "O pacote Z.Zip cresce mais de 50 vezes ao ser descompactado e não foi processado. Solicitar uma "
         "nova "
         "atualização para o Vendedor."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitArea k;
        // 4 MiB of zeros exceeds the first case's 1 MiB total, and zeros compress far better than
        // 50 to 1, which trips the second case.
        k.package("Z.Zip", std::string(4 << 20, '\0'));
        // A small second package, which must still unpack after Z.Zip is refused.
        k.package("Zb.Zip", "segundo");
        // An older rejected Z.Zip already in erros must keep its content, so the refused package
        // becomes Z_2.Zip.
        writeFile(k.at("erros/Z.Zip"), "recusado antes");
        setExtractionLimits(c.limits);
        RecordingInteraction ui;
        const UnpackReport r = PcDescompactaListaDeArquivo(k.folders, ui, "3", kAtualizacaoVendedor);
        // Restored to the defaults before any ASSERT can return early, so later tests see the
        // usual limits.
        setExtractionLimits({});
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
        // Only Zb.FDB remains in the folder: Z.Zip was moved out, and no Z.FDB was kept.
        EXPECT_EQ(k.files(), (std::set<std::string>{"Zb.FDB"}));
        EXPECT_EQ(k.files("erros"), (std::set<std::string>{"Z.Zip", "Z_2.Zip"}));
        EXPECT_EQ(readFile(k.at("erros/Z.Zip")), "recusado antes");
        // A refusal over the limits is reported in damaged.
        EXPECT_EQ(r.damaged, std::vector<std::string>{"Z.Zip"});
    }
}
