/*
 * Table-driven tests of the pure path helpers in app/paths.h, run with both backslash and slash
 * separators. They cover the parent-folder rule, the central connection string, the ERP folder
 * taken from the INI path, the transfer area, and the template database path.
 */
#include "app/paths.h"

#include <gtest/gtest.h>

using namespace app;

// With a trailing separator the last folder is dropped; without one, the last name is taken as a
// file and its folder is dropped too. A root or a bare name gives an empty string.
TEST(Paths, ParentFolderRule) {
    struct {
        const char* in;
        char sep;
        const char* out;
    } cases[] = {
        {"C:\\ERP\\DADOS\\", '\\', "C:\\ERP\\"}, {"C:\\ERP\\DADOS", '\\', "C:\\"}, {"C:\\", '\\', ""},
        {"DADOS", '\\', ""},                     {"", '\\', ""},                   {"/srv/erp/DADOS/", '/', "/srv/erp/"},
        {"/srv/erp/DADOS", '/', "/srv/"},         {"/srv/", '/', "/"},                {"/", '/', ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FcPastaAnterior(c.in, c.sep), c.out) << c.in;
}

// A non-empty server goes before the path with a colon; otherwise the folder and the file name are
// simply joined.
TEST(Paths, CentralConnectionString) {
    EXPECT_EQ(connectionString("dbhost", "C:\\ERP\\DADOS\\", "ERP.FDB"), "dbhost:C:\\ERP\\DADOS\\ERP.FDB");
    EXPECT_EQ(connectionString("", "C:\\ERP\\DADOS\\", "ERP.FDB"), "C:\\ERP\\DADOS\\ERP.FDB");
    EXPECT_EQ(connectionString("", "/srv/erp/DADOS/", "ERP.FDB"), "/srv/erp/DADOS/ERP.FDB");
}

TEST(Paths, ErpInstallationFolder) {
    // Windows: upper-cased first, so a lower-case name still reduces.
    EXPECT_EQ(caminhoBd("C:\\ERP\\DADOS\\VELMORA.INI", '\\', true), "C:\\ERP\\");
    EXPECT_EQ(caminhoBd("c:\\erp\\dados\\velmora.ini", '\\', true), "C:\\ERP\\");
    EXPECT_EQ(caminhoBd("C:\\ERP\\VELMORA.INI", '\\', true), "C:\\ERP\\");
    // This system: the removal ignores case and the path keeps its own.
    EXPECT_EQ(caminhoBd("/srv/Erp/dados/velmora.ini", '/', false), "/srv/Erp/");
    EXPECT_EQ(caminhoBd("/srv/Erp/DADOS/VELMORA.INI", '/', false), "/srv/Erp/");
    // A path that does not end in the database INI comes back unchanged.
    EXPECT_EQ(caminhoBd("/srv/Erp/config.ini", '/', false), "/srv/Erp/config.ini");
}

TEST(Paths, TransferArea) {
    struct {
        const char *dbServer, *dbPath, *sPath;
        char sep;
        const char *rede, *pasta, *prefix;
    } cases[] = {
        // the worked example: a remote server reached through its share
        {"dbhost", "C:\\ERP\\DADOS\\", "C:\\ERP\\DADOS\\", '\\', "", "\\\\dbhost\\C\\ERP\\", "dbhost:C:\\ERP\\"},
        // no server: the database path's parent serves both
        {"", "C:\\ERP\\DADOS\\", "X:\\OUTRO\\DADOS\\", '\\', "", "C:\\ERP\\", "C:\\ERP\\"},
        // localhost in any case: a plain local folder
        {"LocalHost", "C:\\ERP\\DADOS\\", "D:\\ERP\\DADOS\\", '\\', "", "D:\\ERP\\", "LocalHost:D:\\ERP\\"},
        {"localhost", "/srv/erp/DADOS/", "/srv/erp/DADOS/", '/', "", "/srv/erp/", "localhost:/srv/erp/"},
        // a remote server on this system: the configured local mount
        {"dbhost", "/srv/erp/DADOS/", "/srv/erp/DADOS/", '/', "/mnt/erp", "/mnt/erp/", "dbhost:/srv/erp/"},
        {"", "/srv/erp/DADOS/", "", '/', "", "/srv/erp/", "/srv/erp/"},
    };
    // rede is the local mount point, used only for a remote server with the '/' separator; the
    // other cases pass an empty string.
    for (const auto& c : cases) {
        TransferArea t = transferArea(c.dbServer, c.dbPath, c.sPath, c.sep, c.rede);
        EXPECT_EQ(t.pastaTransfer, c.pasta) << c.dbServer << " " << c.sPath;
        EXPECT_EQ(t.caminhoBdTransfer, c.prefix) << c.dbServer << " " << c.sPath;
    }
}

// A blank or whitespace-only server gives a plain path, and the template name is resolved against
// the parent of the database folder.
TEST(Paths, DatabasePathOfTheTemplate) {
    EXPECT_EQ(FcCaminhoBancoDados("dbhost", "C:\\ERP\\DADOS\\", "Transfer\\DATATRANSFERVAZIO.FDB", '\\'),
              "dbhost:C:\\ERP\\Transfer\\DATATRANSFERVAZIO.FDB");
    EXPECT_EQ(FcCaminhoBancoDados("  ", "/srv/erp/DADOS/", "Transfer/DATATRANSFERVAZIO.FDB", '/'),
              "/srv/erp/Transfer/DATATRANSFERVAZIO.FDB");
    EXPECT_EQ(FcCaminhoBancoDados("", "/srv/erp/DADOS/", "Transfer/DATATRANSFERVAZIO.FDB", '/'),
              "/srv/erp/Transfer/DATATRANSFERVAZIO.FDB");
}
