// The numbering consistency check from the command line: the finding lines and the exit status.

#include "cli/cli.h"
#include "support/demo_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#ifdef CORVANA_HAVE_ERP
namespace {

struct CheckNumbering : ::testing::Test {
    testsupport::DemoEnv demo;
    std::ostringstream out, err;

    void SetUp() override {
        setenv("CORVANA_USUARIO", "admin", 1);
        setenv("CORVANA_SENHA", "corvana", 1);
    }
    int run() {
        out.str("");
        err.str("");
        return cli::runCli({"--ini", demo.settingsFile(), "check-numbering"}, out, err);
    }
};

} // namespace

TEST_F(CheckNumbering, PrintsTheFindingsAndFailsWhenThereAreAny) {
    ASSERT_EQ(run(), 0) << err.str();
    EXPECT_EQ(out.str(), "Não encontrado nenhuma inconsistência na tabela de numeração de documentos\n");

    // Two order blocks sharing numbers: one line, on the block with the higher key.
    demo.exec("update mov_numera_kit set no_ultimo_num = 600, qt_numeros = 600 where id_numera_kit = 5;");
    EXPECT_EQ(run(), 1) << err.str();
    EXPECT_EQ(out.str(),
              "Encontrada inconsistência de numeração da empresa Águia D'Oeste, Modelo PV   , Série PV, "
              "faixa de numeração 501 a 1000 conflitando com 1 a 600.\n");
}
#endif
