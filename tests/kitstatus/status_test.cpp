// The status board on real trips: kit 7 prepared on the demo, selling through the kit simulator, its
// packages imported by the daily update with the real receive program.

#include "status_fixture.h"

#include "erp/demo_data.h"
#include "numbering/consistency.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace kitstatus_test;
using kitstatus::Estado;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Numbers of a block [first, last] above the highest number used.
std::int64_t above(std::int64_t highest, std::int64_t first, std::int64_t last) {
    // Example with block [100, 110]: highest 105 gives from 106, so 5 numbers remain. Highest 50
    // gives from 100, so all 11 remain. Highest 110 or more gives from past 110, so 0 remain.
    const std::int64_t from = std::max(highest + 1, first);
    return from <= last ? last - from + 1 : 0;
}

// Before any package arrives there is no kit folder, no daily import and no documents. Each
// numbering's remaining count equals every number lent, first block plus reserve, since none is
// used yet.
TEST_F(StatusFixture, AFreshTripWhoseKitFolderDoesNotExistYetIsOk) {
    ASSERT_FALSE(fs::exists(kitFolder()));
    const kitstatus::LinhaKit l = linha();
    EXPECT_EQ(l.estado, Estado::OK) << l.motivo();
    EXPECT_EQ(l.noKit, kKit);
    EXPECT_EQ(l.situacaoNome, "1-Aberto");
    EXPECT_TRUE(l.aberta);
    EXPECT_FALSE(l.ultimaDiaria.has_value());
    EXPECT_EQ(l.documentos, 0);
    EXPECT_EQ(l.aguardando, 0);
    EXPECT_EQ(l.erros, 0);
    EXPECT_EQ(l.erroPasta, "");
    // The board lists NF before Pedido, and the tests index the numberings by that order.
    ASSERT_EQ(l.numeracoes.size(), 2u);
    EXPECT_EQ(l.numeracoes[0].nome, "NF");
    EXPECT_EQ(l.numeracoes[0].emprestados, (kNfFirstLast - kNfFirst + 1) + (kNfReserveLast - kNfReserve + 1));
    EXPECT_EQ(l.numeracoes[0].restantes, l.numeracoes[0].emprestados);
    EXPECT_EQ(l.numeracoes[1].nome, "Pedido");
    EXPECT_EQ(l.numeracoes[1].restantes,
              (kPedFirstLast - kPedFirst + 1) + (kPedReserveLast - kPedReserve + 1));
}

TEST_F(StatusFixture, TheStateFollowsTheLastDailyImport) {
    sellAndSend(3, 11, "D1.Zip");
    ASSERT_EQ(run(intake::ApenasRecebe).desfecho, intake::DesfechoAtualizacaoDiaria::Concluida);
    // documentsOfTheTrip files the kit's documents under the trip if the import did not, so the
    // totals below have rows to count.
    ASSERT_GT(documentsOfTheTrip(), 0);

    kitstatus::LinhaKit l = linha();
    EXPECT_EQ(l.estado, Estado::OK) << l.motivo();
    EXPECT_EQ(l.motivo(), "OK");
    ASSERT_TRUE(l.ultimaDiaria.has_value());
    EXPECT_EQ(l.horasDesdeDiaria, 0);
    const std::string t = std::to_string(trip);
    // The row comes back as one string with its columns joined by "|", so the board's count and
    // total are joined the same way to compare.
    const auto totals =
        central_("select count(*), sum(vl_total_nf) from mov_nf_comercio where id_atualiza_kit = " + t);
    EXPECT_GT(l.documentos, 0);
    EXPECT_EQ(std::to_string(l.documentos) + "|" + l.valorTotal.toString(), totals[0]);

    // The numbers left come from the highest number imported of each numbering.
    const auto highest = [&](const std::string& serie) {
        return std::stoll(central_(
            "select coalesce(max(nr_nota_fiscal), 0) from mov_nf_comercio where id_atualiza_kit = " + t +
            " and ds_serie_nf = '" + serie + "'")[0]);
    };
    // Series "1" holds the NF numbers and series "PV" the Pedido numbers.
    const std::int64_t nf = highest("1"), ped = highest("PV");
    ASSERT_GT(nf, 0);
    ASSERT_EQ(l.numeracoes.size(), 2u);
    EXPECT_EQ(l.numeracoes[0].maiorImportado, nf);
    EXPECT_EQ(l.numeracoes[0].restantes,
              above(nf, kNfFirst, kNfFirstLast) + above(nf, kNfReserve, kNfReserveLast));
    EXPECT_EQ(l.numeracoes[1].restantes,
              above(ped, kPedFirst, kPedFirstLast) + above(ped, kPedReserve, kPedReserveLast));
    // At least one NF number is used, so fewer remain than were lent.
    EXPECT_LT(l.numeracoes[0].restantes, l.numeracoes[0].emprestados);

    // The same trip with its last import two days ago, then four.
    dailyImportHoursAgo(48);
    // 48 hours gives Atenção and 96 hours gives Problema, so each threshold lies between the two.
    l = linha();
    EXPECT_EQ(l.estado, Estado::Atencao);
    EXPECT_THAT(reasons(l), ElementsAre("Atenção: sem importação diária há 2 dias"));
    EXPECT_EQ(l.horasDesdeDiaria, 48);
    dailyImportHoursAgo(4 * 24);
    l = linha();
    EXPECT_EQ(l.estado, Estado::Problema);
    EXPECT_THAT(reasons(l), ElementsAre("Problema: sem importação diária há 4 dias"));

    // Fewer lent numbers left than the limit asks for.
    dailyImportHoursAgo(1);
    // A limit of 100 percent asks for every lent number to remain. NF, with numbers already used,
    // falls short and warns; a Pedido warning follows it.
    kitstatus::Limites limites;
    limites.percentualNumeros = 100;
    l = linha(false, limites);
    EXPECT_EQ(l.estado, Estado::Atencao);
    EXPECT_THAT(reasons(l),
                ElementsAre("Atenção: restam " + std::to_string(l.numeracoes[0].restantes) + " de " +
                                std::to_string(l.numeracoes[0].emprestados) + " números de NF",
                            HasSubstr("números de Pedido")));
}

// A damaged package filed in "erros" makes the trip a Problema, even though the good package
// beside it is imported.
TEST_F(StatusFixture, ADamagedPackageFiledInErrosIsAProblem) {
    sellAndSend(1, 12, "Bom.Zip");
    ASSERT_EQ(kitsim({"corrupt", "truncated", "--name", "Quebrado.Zip"}), 0) << err;
    run(intake::ApenasRecebe);
    ASSERT_THAT(files(received() + "erros"), ElementsAre("Quebrado.Zip"));
    ASSERT_GT(documentsOfTheTrip(), 0);

    const kitstatus::LinhaKit l = linha();
    EXPECT_EQ(l.estado, Estado::Problema);
    EXPECT_EQ(l.erros, 1);
    EXPECT_THAT(reasons(l), ElementsAre("Problema: 1 arquivo em \"erros\""));
    EXPECT_GT(l.documentos, 0); // the good package was imported all the same
}

// Each scoped block changes one thing on a trip that starts OK. Every block but the last undoes
// its change, so the next block starts from the OK trip again.
TEST_F(StatusFixture, BadInputAndNumberingFindings) {
    sellAndSend(1, 13);
    run(intake::ApenasRecebe);
    ASSERT_EQ(linha().estado, Estado::OK);

    {
        SCOPED_TRACE("an \"erros\" that cannot be read as a folder");
        fs::remove_all(received() + "erros");
        // A plain file stands where the "erros" folder is expected. The board reports the
        // unreadable path as a Problema rather than failing.
        testsupport::writeFile(received() + "erros", "");
        const kitstatus::LinhaKit l = linha();
        EXPECT_EQ(l.estado, Estado::Problema);
        EXPECT_THAT(l.motivo(), HasSubstr("pasta ilegível: " + received() + "erros"));
        fs::remove(received() + "erros");
    }
    {
        SCOPED_TRACE("a final remittance waiting in the kit's folder");
        fs::create_directories(kitFolder() + "RemessaVendedor");
        // Any file under RemessaVendedor in the kit's folder counts as a final remittance waiting,
        // which gives Atenção.
        testsupport::writeFile(kitFolder() + "RemessaVendedor/DATATRANSFER.Zip", "x");
        const kitstatus::LinhaKit l = linha();
        EXPECT_EQ(l.estado, Estado::Atencao);
        EXPECT_THAT(reasons(l), ElementsAre("Atenção: remessa final aguardando"));
        fs::remove(kitFolder() + "RemessaVendedor/DATATRANSFER.Zip");
    }
    {
        SCOPED_TRACE("a block of the open trip marked as returned");
        // Marking the Pedido reserve block returned while its trip is open yields one numbering
        // finding. The Problema reason is listed before the Atenção one.
        demo.exec("update mov_numera_kit set dh_atualiza_final = current_timestamp where id_numera_kit = " +
                  std::to_string(blocks.ped2) + ";");
        const kitstatus::LinhaKit l = linha();
        EXPECT_EQ(l.estado, Estado::Problema);
        // The returned reserve no longer counts among the kit's numbers either.
        EXPECT_THAT(reasons(l), ElementsAre("Problema: 1 inconsistência de numeração",
                                            "Atenção: restam 0 de 2 números de Pedido"));
        ASSERT_EQ(l.achados.size(), 1u);
        EXPECT_THAT(l.achados[0], HasSubstr("faixa de numeração " + std::to_string(kPedReserve) + " a " +
                                            std::to_string(kPedReserveLast) +
                                            " .Kit não finalizado com numeração finalizada."));
        // The board names the company and the model as the numbering check's own reading does.
        {
            // This takes findInconsistencies' line for the same block only and compares it with
            // the board's finding text.
            db::Connection c = demo.connectCentral();
            db::Transaction tx(c);
            std::vector<std::string> check;
            for (const auto& f : numbering::findInconsistencies(tx))
                if (f.idNumeraKit == blocks.ped2) check.push_back(f.line);
            EXPECT_THAT(check, ElementsAre(l.achados[0]));
            EXPECT_THAT(l.achados[0], HasSubstr("Modelo PV   , Série PV,"));
        }
        demo.exec("update mov_numera_kit set dh_atualiza_final = null where id_numera_kit = " +
                  std::to_string(blocks.ped2) + ";");
    }
    {
        SCOPED_TRACE("the trip's seller and region deleted from the ERP");
        // With the seller and region gone, the row still shows, using placeholder names, and this
        // alone leaves the state OK.
        demo.exec("delete from cad_pessoa where id_pessoa = " + std::to_string(erp::demo::kSeller1) + ";" +
                  "delete from tab_regiao_venda where id_regiao_venda = " +
                  std::to_string(erp::demo::kCleanRegion) + ";");
        const kitstatus::LinhaKit l = linha();
        EXPECT_EQ(l.vendedor, "Vendedor " + std::to_string(erp::demo::kSeller1) + " excluído");
        EXPECT_EQ(l.regiao, "Região " + std::to_string(erp::demo::kCleanRegion) + " excluída");
        EXPECT_EQ(l.estado, Estado::OK) << l.motivo();
    }
}

TEST_F(StatusFixture, AClosedTripStaysOnTheBoardForAWeek) {
    const std::string t = std::to_string(trip);
    // The trip was closed two days ago with its last daily import five days ago. It is still
    // listed, because it closed less than a week ago.
    demo.exec("update mov_atualiza_kit set id_situacao = 2, dh_atualiza_diaria = dateadd(-5 day to "
              "current_timestamp),"
              " dh_atualiza_final = dateadd(-2 day to current_timestamp) where id_atualiza_kit = " +
              t + ";");
    kitstatus::LinhaKit l = linha();
    EXPECT_FALSE(l.aberta);
    EXPECT_EQ(l.situacaoNome, "2-Finalizado");
    // A closed trip lists no numberings.
    EXPECT_TRUE(l.numeracoes.empty());
    // Its blocks are still marked lent: the consistency check reports them on the closed trip.
    EXPECT_EQ(l.estado, Estado::Problema);
    EXPECT_THAT(l.achados, ::testing::Each(HasSubstr(" .Kit finalizado com numeração não finalizada")));
    // One finding per block still lent to the trip: first and reserve for NF and for Pedido.
    EXPECT_EQ(l.achados.size(), 4u);
    // Returned, the closed trip is "OK" however old its last daily import.
    demo.exec("update mov_numera_kit set dh_atualiza_final = current_timestamp where id_atualiza_kit = " + t +
              ";");
    // Once every block of the trip is marked returned, the findings go, and the age of the daily
    // import no longer matters.
    l = linha();
    EXPECT_EQ(l.estado, Estado::OK) << l.motivo();

    // Closed eight days ago, the trip falls outside the week. The empty board shows no other trip
    // is listed either.
    demo.exec("update mov_atualiza_kit set dh_atualiza_final = dateadd(-8 day to current_timestamp)"
              " where id_atualiza_kit = " +
              t + ";");
    EXPECT_TRUE(linhas().empty());
}

TEST_F(StatusFixture, TheServerShowsThePackagesWaitingAndADownServerIsReported) {
    sellAndSend(1, 14, "Esperando.Zip");
    // Asked with ftp true, the server is queried, and the one package waiting there counts in
    // diarios.
    kitstatus::LinhaKit l = linha(true);
    EXPECT_TRUE(l.servidor.consultado);
    EXPECT_TRUE(l.servidor.disponivel) << l.servidor.erro;
    EXPECT_EQ(l.servidor.diarios, 1);
    EXPECT_FALSE(l.servidor.remessaFinal);
    EXPECT_EQ(l.estado, Estado::OK) << l.motivo();
    EXPECT_FALSE(linha(false).servidor.consultado);

    // Closing the kit and sending its final remittance puts that remittance on the server, which
    // gives Atenção.
    ASSERT_EQ(kitsim({"close"}), 0) << err;
    ASSERT_EQ(kitsim({"send-final"}), 0) << err;
    l = linha(true);
    EXPECT_TRUE(l.servidor.remessaFinal);
    EXPECT_THAT(reasons(l), ElementsAre("Atenção: remessa final aguardando"));

    // A stopped server gives Atenção with a non-empty error. Without the ftp flag the trip stays
    // OK.
    ftp.reset(); // the server is down
    l = linha(true);
    EXPECT_TRUE(l.servidor.consultado);
    EXPECT_FALSE(l.servidor.disponivel);
    EXPECT_NE(l.servidor.erro, "");
    EXPECT_THAT(reasons(l), ElementsAre("Atenção: FTP indisponível"));
    EXPECT_EQ(linha(false).estado, Estado::OK);
}

// The board checks the blocks of its trips and those still lent, against every block that shares numbers
// with them; the findings on returned blocks of trips no longer shown are the numbering check's.
TEST_F(StatusFixture, TheBoardChecksItsBlocksAgainstOldOnesAndLeavesOldFindingsToTheNumberingCheck) {
    // Shared with the lambda so each inserted block takes the next free id.
    int chave = 0;
    // Inserts a Pedido block [primeiro, ultimo]. kitViagemInicio is SQL text for its kit, trip and
    // start, and devolvido sets a return time. Selecting from rdb$database yields exactly one row
    // to insert.
    const auto bloco = [&](int primeiro, int ultimo, const std::string& kitViagemInicio, bool devolvido) {
        {
            db::Connection c = demo.connectCentral();
            db::Transaction tx(c);
            // The next id is read in its own scope, so that transaction ends before the insert
            // runs.
            chave =
                static_cast<int>(db::scalar(tx, "select max(id_numera_kit) + 1 from mov_numera_kit").asInt());
        }
        demo.exec("insert into mov_numera_kit (id_numera_kit, id_empresa, id_modelo_doc, ds_serie_nf,"
                  " no_primeiro_num, no_ultimo_num, qt_numeros, id_nat_operacao, no_kit, id_atualiza_kit,"
                  " dh_atualiza_inicial, dh_atualiza_final) select " +
                  std::to_string(chave) + ", " + std::to_string(erp::demo::kCompany) + ", " +
                  std::to_string(erp::demo::kModelPedido) + ", '" + erp::demo::kSeriesPedido + "', " +
                  std::to_string(primeiro) + ", " + std::to_string(ultimo) + ", " +
                  std::to_string(ultimo - primeiro + 1) + ", " + std::to_string(erp::demo::kNatPedido) +
                  ", " + kitViagemInicio + ", " + (devolvido ? "timestamp '2020-02-01 10:00'" : "null") +
                  " from rdb$database;");
    };
    const std::string t = std::to_string(trip);
    // daViagem gives the trip's kit, id and start. antiga gives the kit with no trip and an old
    // start, so those blocks belong to no trip on the board.
    const std::string daViagem =
        "(select no_kit from mov_atualiza_kit where id_atualiza_kit = " + t + "), " + t +
        ", (select dh_atualiza_inicial from mov_atualiza_kit where id_atualiza_kit = " + t + ")";
    const std::string antiga = "(select no_kit from mov_atualiza_kit where id_atualiza_kit = " + t +
                               "), null, timestamp '2020-01-01 08:00'";
    // An old returned block, then a block lent to the trip that shares numbers with it.
    bloco(20000, 20010, "null, null, null", true);
    bloco(20005, 20020, daViagem, false);
    // Two old returned blocks of the kit, of a trip long gone, sharing numbers with each other only.
    bloco(30000, 30010, antiga, true);
    bloco(30005, 30015, antiga, true);

    // Only the trip's block overlapping the old one is reported. The 30000 pair belongs to no
    // listed trip and is not lent, so the board leaves it out.
    const kitstatus::LinhaKit l = linha();
    EXPECT_EQ(l.estado, Estado::Problema);
    ASSERT_EQ(l.achados.size(), 1u) << ::testing::PrintToString(l.achados);
    EXPECT_THAT(l.achados[0], HasSubstr("faixa de numeração 20005 a 20020 conflitando com 20000 a 20010."));

    // The numbering check still finds the old ones.
    db::Connection c = demo.connectCentral();
    db::Transaction tx(c);
    std::string linhas;
    // The numbering check reads every block, so it still reports the old pair's overlap and their
    // missing trip.
    for (const auto& f : numbering::findInconsistencies(tx))
        linhas += f.line + "\n";
    EXPECT_THAT(linhas, HasSubstr("faixa de numeração 30005 a 30015 conflitando com 30000 a 30010."));
    EXPECT_THAT(linhas,
                HasSubstr("faixa de numeração 30000 a 30010 .Não encontrada a viagem correspondente."));
}

} // namespace
