// The numbering consistency check from the command line: the finding lines and the exit status.

#include "cli/cli.h"
#include "support/demo_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#ifdef CORVANA_HAVE_ERP
namespace {

struct CheckNumbering : ::testing::Test {
    testsupport::DemoEnv demo;
    std::ostringstream out, err;

    // Supplies the user and password to runCli through the environment.
    void SetUp() override {
        setenv("CORVANA_USUARIO", "admin", 1);
        setenv("CORVANA_SENHA", "corvana", 1);
    }
    // Both streams are emptied first, so each check sees only this run's output; --ini points
    // every run at the demo's settings file.
    int run(const std::vector<std::string>& args = {"check-numbering"}) {
        out.str("");
        err.str("");
        std::vector<std::string> argv = {"--ini", demo.settingsFile()};
        argv.insert(argv.end(), args.begin(), args.end());
        return cli::runCli(argv, out, err);
    }
    // One line per block of model 83, e.g. "1-500 500 kit 0 aberta": a null kit shows as 0, and a
    // set dh_atualiza_final makes it "fechada".
    std::string blocks() {
        db::Connection c = demo.connectCentral();
        db::Transaction tx(c);
        db::Statement q(tx, "select no_primeiro_num, no_ultimo_num, qt_numeros, coalesce(no_kit, 0), "
                            "iif(dh_atualiza_final is null, 'aberta', 'fechada') from mov_numera_kit where "
                            "id_modelo_doc = 83 order by no_primeiro_num");
        q.open();
        std::string r;
        while (q.fetch())
            r += q.field(0).asText() + "-" + q.field(1).asText() + " " + q.field(2).asText() + " kit " +
                 q.field(3).asText() + " " + q.field(4).asText() + "\n";
        return r;
    }
};

} // namespace

TEST_F(CheckNumbering, PrintsTheFindingsAndFailsWhenThereAreAny) {
    // The demo data starts consistent, so the check prints its all-clear line and exits 0.
    ASSERT_EQ(run(), 0) << err.str();
    EXPECT_EQ(out.str(), "Não encontrado nenhuma inconsistência na tabela de numeração de documentos\n");

    // Two order blocks sharing numbers: one line, on the block with the higher key.
    demo.exec("update mov_numera_kit set no_ultimo_num = 600, qt_numeros = 600 where id_numera_kit = 5;");
    // Any finding turns the exit status to 1.
    EXPECT_EQ(run(), 1) << err.str();
    EXPECT_EQ(out.str(),
              "Encontrada inconsistência de numeração da empresa Águia D'Oeste, Modelo PV   , Série PV, "
              "faixa de numeração 501 a 1000 conflitando com 1 a 600.\n");
}

// What interrupted closings of earlier versions left: invoice block 501-1000 still lent to kit 3 of a trip
// closed long ago, of which documents carry numbers up to 520, and block 1001-1500 gone, but for one
// document that carries 1200. The check names both; the repair proposes, then writes, the corrections.
TEST_F(CheckNumbering, FindsLostNumbersAndBlocksLentToAClosedTripAndRepairsThem) {
    // Records trip 900 of kit 3 as closed, lends block 2 to it, deletes block 3, and adds invoices
    // 520 on that trip and 1200 on none.
    demo.exec(
        "insert into mov_atualiza_kit (id_atualiza_kit, no_kit, id_vendedor, id_regiao_venda, "
        "dh_atualiza_inicial, dh_atualiza_final, id_situacao) values (900, 3, 1, 1, '2026-10-01 08:00:00', "
        "'2026-10-09 18:00:00', 2);"
        "update mov_numera_kit set no_kit = 3, id_atualiza_kit = 900, dh_atualiza_inicial = "
        "'2026-10-01 08:00:00' where id_numera_kit = 2;"
        "delete from mov_numera_kit where id_numera_kit = 3;"
        "insert into mov_nf_comercio (id_nf_comercio, id_empresa, id_modelo_doc, ds_serie_nf, "
        "nr_nota_fiscal, "
        "id_atualiza_kit) select coalesce(max(id_nf_comercio), 0) + 1, 1, 83, '1', 520, 900 from "
        "mov_nf_comercio;"
        "insert into mov_nf_comercio (id_nf_comercio, id_empresa, id_modelo_doc, ds_serie_nf, "
        "nr_nota_fiscal, "
        "id_atualiza_kit) select coalesce(max(id_nf_comercio), 0) + 1, 1, 83, '1', 1200, null from "
        "mov_nf_comercio;");
    const std::string prefixo =
        "Encontrada inconsistência de numeração da empresa Águia D'Oeste, Modelo 01   , "
        "Série 1, faixa de numeração ";
    ASSERT_EQ(run(), 1) << err.str();
    // The lost range 1001-1500 is reported in two parts around the one used number: 1001-1199 and
    // 1201-1500.
    EXPECT_EQ(out.str(), prefixo + "501 a 1000 .Kit finalizado com numeração não finalizada\n" + prefixo +
                             "1001 a 1199 .Números sem faixa de numeração e sem documento.\n" + prefixo +
                             "1201 a 1500 .Números sem faixa de numeração e sem documento.\n");

    const std::string antes = blocks();
    const std::string propostas =
        "Faixa de série 1 (Modelo 01, empresa Águia D'Oeste) com numeração 501 até 1000 emprestada ao kit "
        "3 na "
        "viagem 900, já finalizada: utilizada até 520; liberada de 521 até 1000\n"
        "Números sem faixa e sem documento da série 1 (Modelo 01, empresa Águia D'Oeste): 1001 até 1199 "
        "registrados como faixa livre\n"
        "Números sem faixa e sem documento da série 1 (Modelo 01, empresa Águia D'Oeste): 1201 até 1500 "
        "registrados como faixa livre\n";
    // Puts prefixoLinha before every newline-ended line of propostas; all of its lines end in
    // "\n", so nothing is left unprefixed.
    auto comPrefixo = [&](const std::string& prefixoLinha) {
        std::string r, linha;
        for (char ch : propostas) {
            linha += ch;
            if (ch == '\n') {
                r += prefixoLinha + linha;
                linha.clear();
            }
        }
        return r;
    };
    // A dry run lists the same three corrections, exits 0 and, as checked next, leaves every block
    // as it was.
    ASSERT_EQ(run({"repair-numbering", "--dry-run"}), 0) << err.str();
    EXPECT_EQ(out.str(), comPrefixo("proposta: ") +
                             "3 correção(ões) proposta(s); nada foi gravado (use --apply para gravar)\n");
    EXPECT_EQ(blocks(), antes);

    ASSERT_EQ(run({"repair-numbering", "--apply"}), 0) << err.str();
    EXPECT_EQ(out.str(), comPrefixo("corrigindo: ") + "3 correção(ões) gravada(s)\n");
    // 501-1000 splits at the highest used number: 501-520 (20) stays with kit 3 and closed,
    // 521-1000 (480) becomes free; the gaps become free blocks of 199 and 300.
    EXPECT_EQ(blocks(),
              "1-500 500 kit 0 aberta\n501-520 20 kit 3 fechada\n521-1000 480 kit 0 aberta\n"
              "1001-1199 199 kit 0 aberta\n1201-1500 300 kit 0 aberta\n1501-2000 500 kit 0 aberta\n");
    // After the repair the check finds nothing, and a second dry run has nothing to propose.
    ASSERT_EQ(run(), 0) << out.str();
    ASSERT_EQ(run({"repair-numbering", "--dry-run"}), 0) << err.str();
    EXPECT_EQ(out.str(), "Nenhuma correção necessária na tabela de numeração de documentos\n");
    // Without --dry-run or --apply the command is refused with the usage line and status 2.
    EXPECT_EQ(run({"repair-numbering"}), 2);
    EXPECT_EQ(err.str(), "uso: corvana repair-numbering --dry-run|--apply\n");
}
#endif
