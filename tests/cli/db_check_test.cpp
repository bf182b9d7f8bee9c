// The indexes the program needs on the central database: listed, created, found when the database has them
// under other names, and reported (never raised) where the database refuses to create them.

#include "cli/cli.h"
#include "maint/central_indexes.h"
#include "support/demo_env.h"
#include "support/support.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#ifdef CORVANA_HAVE_ERP
namespace {

using ::testing::HasSubstr;

struct DbCheck : ::testing::Test {
    testsupport::DemoEnv demo;
    std::ostringstream out, err;

    void SetUp() override {
        setenv("CORVANA_USUARIO", "admin", 1);
        setenv("CORVANA_SENHA", "corvana", 1);
    }
    int run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        std::vector<std::string> argv = {"--ini", demo.settingsFile(), "db-check"};
        argv.insert(argv.end(), args.begin(), args.end());
        return cli::runCli(argv, out, err);
    }
    std::string lines(const char* prefix) {
        std::string r;
        for (const auto& i : maint::indicesNecessarios())
            if (i.nome != "CORVANA_OCORRENCIA_ID_DESC") r += prefix + i.comando() + "\n";
        return r;
    }
};

} // namespace

TEST_F(DbCheck, ListsCreatesAndThenFindsNothing) {
    // One of them the database already has under a name of its own.
    demo.exec("create descending index ERP_OCORRENCIA_DESC on MOV_OCORRENCIA (ID_OCORRENCIA);");
    ASSERT_EQ(run({}), 1) << err.str();
    EXPECT_EQ(out.str(), lines("falta: "));
    ASSERT_EQ(run({"--apply"}), 0) << err.str();
    EXPECT_EQ(out.str(), lines("criado: "));
    ASSERT_EQ(run({}), 0) << err.str();
    EXPECT_EQ(out.str(), "Nenhum índice faltando no banco de dados\n");
    ASSERT_EQ(run({"--apply"}), 0);
    EXPECT_EQ(out.str(), "Nenhum índice faltando no banco de dados\n");
    EXPECT_EQ(run({"--todos"}), 2);
    EXPECT_THAT(err.str(), HasSubstr("opção desconhecida: --todos"));
}

// A user that may read and write the tables but not change their definition: the indexes are reported as not
// created, with the engine's reason, and nothing is raised.
TEST_F(DbCheck, ACreationTheDatabaseRefusesIsReportedNotRaised) {
    if (!testsupport::serverAvailable()) GTEST_SKIP() << "no local Firebird server";
    const std::string file = testsupport::serverFolder() + "/dbcheck-" + std::to_string(::getpid()) + ".fdb";
    std::filesystem::remove(file);
    {
        db::Connection c = db::Connection::create(testsupport::localParams("localhost:" + file), "WIN1252");
        c.executeScript("create table MOV_OCORRENCIA (ID_OCORRENCIA integer not null primary key, "
                        "ID_ATUALIZA_KIT integer);"
                        "grant select, insert, update on MOV_OCORRENCIA to CORVANA_SEM_DDL;");
        try {
            c.executeImmediate("create or alter user CORVANA_SEM_DDL password 'semddl'");
        } catch (const db::Error&) {
        }
    }
    db::ConnectParams p = testsupport::localParams("localhost:" + file);
    p.user = "CORVANA_SEM_DDL";
    p.password = "semddl";
    db::Connection semDdl = db::Connection::attach(p);
    const auto faltando = maint::indicesFaltando(semDdl);
    ASSERT_EQ(faltando.size(), 2u);
    std::vector<maint::CriacaoIndice> r;
    ASSERT_NO_THROW(r = maint::criaIndicesFaltando(semDdl));
    ASSERT_EQ(r.size(), 2u);
    for (const auto& c : r) {
        ASSERT_TRUE(c.erro.has_value()) << c.indice.nome;
        EXPECT_THAT(*c.erro, HasSubstr("no permission"));
    }
    EXPECT_EQ(maint::indicesFaltando(semDdl).size(), 2u);
    semDdl.close();
    db::Connection dono = db::Connection::attach(testsupport::localParams("localhost:" + file));
    dono.executeImmediate("drop user CORVANA_SEM_DDL");
    dono.close();
    std::filesystem::remove(file);
}
#endif
