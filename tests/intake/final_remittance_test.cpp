// The final remittance through the daily update: a kit that sold for some days closes its trip on the road
// and sends its last database; the central imports it, gives back the numbers it did not use and closes the
// trip. Also reprocessing a received file by hand.

#include "daily_fixture.h"

#include "intake/reprocess.h"

#include <algorithm>

namespace {

using namespace intake_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Fixture for final-remittance tests, built on the daily-update fixture. Its helpers read the
// central database's numbering blocks and trip row as pipe-joined text, so each test can compare a
// whole table state with one string.
class FinalRemittance : public DailyUpdate {
protected:
    // Lists every numbering block from 9000 up, ordered by first number, one row per line. The kit
    // shows as 0 when the block has none, and each block is "aberta" while dh_atualiza_final is
    // null, else "fechada". One string captures both which blocks were split and which were given
    // back.
    std::string blocks() {
        std::string out;
        for (const auto& r :
             central_("select no_primeiro_num, no_ultimo_num, qt_numeros, coalesce(no_kit, 0), "
                      "iif(dh_atualiza_final is null, 'aberta', 'fechada') from mov_numera_kit "
                      "where no_primeiro_num >= 9000 order by no_primeiro_num"))
            out += r + "\n";
        return out;
    }
    // Gives the trip's situation, final km (0 when null) and open/closed state, e.g.
    // "2|48777|fechada". It takes row [0], so the trip row must exist.
    std::string tripRow() {
        return central_(
            "select id_situacao, coalesce(vl_km_final, 0), iif(dh_atualiza_final is null, 'aberta', "
            "'fechada') from mov_atualiza_kit where id_atualiza_kit = " +
            std::to_string(trip))[0];
    }
    // Final remittances arrive in this subfolder of the kit's folder. Its "lidos" and "erros"
    // subfolders hold archived and rejected files.
    std::string remittanceFolder() const { return kitFolder() + "RemessaVendedor/"; }
};

TEST_F(FinalRemittance, ClosesTheTripAndGivesBackTheUnusedNumbers) {
    // Three days of six documents run through the small first blocks of each model into the reserves.
    sellAndSend(3, 11, "Diaria_1.Zip");
    // The final km given here must reach the central trip row unchanged, as tripRow checks below.
    ASSERT_EQ(kitsim({"close", "--km-final", "48777"}), 0) << err;
    ASSERT_EQ(kitsim({"send-final"}), 0) << err;

    // ApenasRecebe picks up both the daily files and the final remittance in the same pass.
    const auto r = run(intake::ApenasRecebe);
    EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Concluida) << r.motivo;
    EXPECT_THAT(texts(),
                ElementsAre("Este Kit foi finalizado pelo vendedor e está liberado para uma nova remessa.",
                            "Dados do Vendedor recebido com sucesso."));
    // Situation 2 with the km and a set closing moment is what a closed trip looks like.
    EXPECT_EQ(tripRow(), "2|48777|fechada");
    // The kit's own closing moment.
    const std::string kitClosing = [&] {
        // The closing moment is read from the kit's own database, so the check below requires the
        // central to copy the kit's stamp rather than set one of its own.
        db::Connection c = db::Connection::attach(testsupport::localParams(kitDatabase()));
        db::Transaction t(c);
        return rows(t, "select dh_atualizacao_final from tab_parametro")[0];
    }();
    EXPECT_EQ(central_("select dh_atualiza_final from mov_atualiza_kit where id_atualiza_kit = " +
                       std::to_string(trip))[0],
              kitClosing);

    // Invoices 9001-9003 used whole, the reserve used up to its next number; orders alike.
    const auto next = [&](int modelo) {
        // The kit's next unused number for a document model: 83 for invoices, 87 for orders here.
        // Numbers below it count as used when the reserve is split.
        db::Connection c = db::Connection::attach(testsupport::localParams(kitDatabase()));
        db::Transaction t(c);
        return std::stoi(rows(t, "select no_proximo_num from tab_num_documento where id_modelo_doc = " +
                                     std::to_string(modelo))[0]);
    };
    const int nfNext = next(83), pedNext = next(87);
    // Without these guards the sales might not have reached the reserves, and the expected
    // used-reserve lines below would get a zero or negative count.
    ASSERT_GT(nfNext, kNfReserve);
    ASSERT_GT(pedNext, kPedReserve);
    // Formats a row exactly as blocks() prints it, so expected tables can be built from computed
    // bounds.
    auto line = [](int first, int last, int qt, int kit, const char* state) {
        return std::to_string(first) + "|" + std::to_string(last) + "|" + std::to_string(qt) + "|" +
               std::to_string(kit) + "|" + state + "\n";
    };
    // Each reserve is split at the kit's next number. With a reserve 9101-9200 and nfNext 9105,
    // the used part is 9101-9104 (4 numbers), closed under the kit. The rest is 9105-9200 (96
    // numbers), open and with no kit. First blocks used whole stay closed as they are.
    EXPECT_EQ(blocks(), line(kNfFirst, kNfFirstLast, 3, kKit, "fechada") +
                            line(kNfReserve, nfNext - 1, nfNext - kNfReserve, kKit, "fechada") +
                            line(nfNext, kNfReserveLast, kNfReserveLast - nfNext + 1, 0, "aberta") +
                            line(kPedFirst, kPedFirstLast, 2, kKit, "fechada") +
                            line(kPedReserve, pedNext - 1, pedNext - kPedReserve, kKit, "fechada") +
                            line(pedNext, kPedReserveLast, kPedReserveLast - pedNext + 1, 0, "aberta"));

    // Notes are one text with each entry after a "\r". Each HasSubstr therefore checks that a run
    // of entries appears consecutively and in this order.
    const std::string n = notes();
    // The initial consistency check runs before any block is used or freed. The reserve is logged
    // as used over its whole range before the unused tail is logged as freed.
    EXPECT_THAT(
        n,
        HasSubstr("\rIniciando verificação da numeração de documentos deste kit"
                  "\rIniciando a verificação inicial de inconsistência na tabela de numeração de documentos"
                  "\rNão encontrado nenhuma inconsistência na tabela de numeração de documentos"
                  "\rUtilizada faixa de série 1 com numeração 9001 até 9003"
                  "\rUtilizada faixa de série 1 com numeração 9101 até 9200"
                  "\rLiberada faixa de série 1 com numeração " +
                  std::to_string(nfNext) + " até 9200"));
    // The final consistency check follows the validation and comes just before the
    // end-of-processing marker.
    EXPECT_THAT(
        n, HasSubstr("\rA numeração de documentos deste kit está válida"
                     "\rIniciando a verificação final de inconsistência na tabela de numeração de documentos"
                     "\rNão encontrado nenhuma inconsistência na tabela de numeração de documentos"
                     "\rFim do Processamento: "));

    // Archived under the trip and the import's stamp; gone locally and from the server.
    const auto lidos = files(remittanceFolder() + "lidos");
    // Exactly one archive: the imported remittance, prefixed with the trip id.
    ASSERT_EQ(lidos.size(), 1u);
    EXPECT_TRUE(lidos[0].starts_with(std::to_string(trip) + "_DATATRANSFER")) << lidos[0];
    // No loose package remains in the remittance folder, and the server copy is removed as well.
    EXPECT_THAT(files(remittanceFolder()), ElementsAre());
    EXPECT_FALSE(fs::exists(remote("RemessaVendedor/DATATRANSFER.Zip")));
    // The kit is free for a new trip.
    for (const auto& v : intake::viagensAbertas(central->centralTx()))
        EXPECT_NE(v.noKit, kKit);
}

// The remittance of a trip already closed, found again in the folder (a closing cut off after its commit,
// or a kit that sent it twice) while the kit is on its next trip: archived, never imported or rejected.
TEST_F(FinalRemittance, ARemittanceOfATripAlreadyClosedIsArchivedWhenFoundAgain) {
    // Closing without selling still produces a remittance that closes the trip. That gives an
    // archived file to put back afterwards.
    ASSERT_EQ(kitsim({"close"}), 0) << err;
    ASSERT_EQ(kitsim({"send-final"}), 0) << err;
    run(intake::ApenasRecebe);
    ASSERT_EQ(tripRow().substr(0, 2), "2|");
    const auto lidos = files(remittanceFolder() + "lidos");
    ASSERT_EQ(lidos.size(), 1u);
    // The archive is put back under the plain remittance name, as an uncompressed database, as if
    // it had been received again.
    fs::copy_file(remittanceFolder() + "lidos/" + lidos[0], remittanceFolder() + "DATATRANSFER.FDB");
    // The kit's next trip.
    demo.exec("insert into mov_atualiza_kit (id_atualiza_kit, no_kit, id_vendedor, id_regiao_venda, "
              "dh_atualiza_inicial, id_situacao) select max(id_atualiza_kit) + 1, no_kit, id_vendedor, "
              "id_regiao_venda, current_timestamp, 1 from mov_atualiza_kit where id_atualiza_kit = " +
              std::to_string(trip) + " group by no_kit, id_vendedor, id_regiao_venda;");
    // Snapshot of the notes after the first closing. The second pass must add nothing to them.
    const std::string closedNotes = notes();
    ui.messages.clear();
    const auto r = run(intake::ApenasRecebe);
    EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Concluida) << r.motivo;
    // The refound remittance is not counted as an update, so the pass reports that none was found.
    EXPECT_THAT(texts(), ElementsAre("Não foi encontrada nenhuma atualização do Vendedor"));
    EXPECT_EQ(notes(), closedNotes);
    EXPECT_THAT(files(remittanceFolder()), ElementsAre());
    EXPECT_THAT(files(remittanceFolder() + "erros"), ElementsAre());
    // Two archives: the original and the refound copy. Neither went to "erros".
    EXPECT_EQ(files(remittanceFolder() + "lidos").size(), 2u);
    // The newest trip is the kit's next trip. The archiving is recorded in its closing text, while
    // it stays open with situation 1.
    const std::string next = central_("select max(id_atualiza_kit) from mov_atualiza_kit")[0];
    EXPECT_THAT(central_("select tx_fechamento from mov_atualiza_kit where id_atualiza_kit = " + next)[0],
                HasSubstr("Remessa Final da viagem " + std::to_string(trip) +
                          ", já finalizada, arquivada em lidos: " + std::to_string(trip) + "_DATATRANSFER"));
    EXPECT_EQ(central_("select id_situacao from mov_atualiza_kit where id_atualiza_kit = " + next)[0], "1");
}

TEST_F(FinalRemittance, AKitThatIssuedNothingGetsItsBlocksBackUnchanged) {
    // With no sales, nothing was issued, so every block of the kit should go back whole.
    ASSERT_EQ(kitsim({"close"}), 0) << err;
    ASSERT_EQ(kitsim({"send-final"}), 0) << err;
    run(intake::ApenasRecebe);
    EXPECT_EQ(tripRow().substr(0, 2), "2|");
    // All four blocks are unassigned and open again, with their original bounds and counts.
    EXPECT_EQ(blocks(), "9001|9003|3|0|aberta\n9101|9200|100|0|aberta\n9501|9502|2|0|aberta\n"
                        "9601|9700|100|0|aberta\n");
    // For each series the reserve is logged as freed before the first block, invoices before
    // orders.
    EXPECT_THAT(notes(), HasSubstr("\rLiberada faixa de série 1 com numeração 9101 até 9200"
                                   "\rLiberada faixa de série 1 com numeração 9001 até 9003"
                                   "\rLiberada faixa de série PV com numeração 9601 até 9700"
                                   "\rLiberada faixa de série PV com numeração 9501 até 9502"));
}

TEST_F(FinalRemittance, BlocksChangedByAUserCloseTheTripWithTheWarningAndStayAsTheyAre) {
    // One day of sales, so some numbers are used before closing.
    sellAndSend(1, 12, "Diaria_1.Zip");
    ASSERT_EQ(kitsim({"close"}), 0) << err;
    ASSERT_EQ(kitsim({"send-final"}), 0) << err;
    // A user returned the order reserve meanwhile.
    demo.exec(
        "update mov_numera_kit set dh_atualiza_final = current_timestamp where no_primeiro_num = 9601;");
    // Snapshot taken after the user's change. The import must neither split nor give back any
    // block from this state.
    const std::string before = blocks();
    run(intake::ApenasRecebe);
    EXPECT_EQ(blocks(), before);
    EXPECT_EQ(tripRow().substr(0, 2), "2|");
    // The trip is still closed, but the warning appears both on screen and in the notes.
    EXPECT_THAT(texts(), ::testing::Contains("Kit Finalizado com numeração inconsistente de documentos"));
    EXPECT_THAT(notes(), HasSubstr("\rKit Finalizado com numeração inconsistente de documentos"));
}

TEST_F(FinalRemittance, AnImpossibleClosingMomentLeavesTheTripAndItsBlocksAsTheyWere) {
    sellAndSend(1, 14, "Diaria_1.Zip");
    // The closing stamp is set two days ahead, which the intake refuses.
    ASSERT_EQ(kitsim({"close", "--at", inDays(2) + " 10:00:00"}), 0) << err;
    ASSERT_EQ(kitsim({"send-final"}), 0) << err;
    const std::string before = blocks();
    // Parada: the run stops rather than completing.
    const auto r = run(intake::ApenasRecebe);
    EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Parada);
    // The closing moment is looked at before any block is given back.
    EXPECT_THAT(texts(), ElementsAre(" Data de encerramento do kit inválida. Este kit não será finalizado."));
    // The trip stays open with no km, and the package stays on the server with nothing archived.
    // The numbering check never starts.
    EXPECT_EQ(tripRow(), "1|0|aberta");
    EXPECT_EQ(blocks(), before);
    EXPECT_THAT(notes(), HasSubstr("\rData de encerramento do kit inválida. Este kit não será finalizado."));
    EXPECT_THAT(notes(), Not(HasSubstr("Iniciando verificação da numeração")));
    EXPECT_TRUE(fs::exists(remote("RemessaVendedor/DATATRANSFER.Zip")));
    EXPECT_THAT(files(remittanceFolder() + "lidos"), ElementsAre());
}

// A kit restored from an old backup: its next invoice number is the reserve's first, although documents of
// the trip already imported carry reserve numbers. Its vehicle readings are empty.
TEST_F(FinalRemittance, NumbersAlreadyImportedAreNeverGivenBackWhateverTheKitSays) {
    // Two days of sales are imported as dailies first, so the central already holds invoices of
    // this trip.
    sellAndSend(2, 15, "Diaria_1.Zip");
    run(intake::ApenasRecebe);
    // Highest invoice number (model 83) imported under the trip. It must lie inside the reserve
    // for the cut tested below.
    const int ultimoImportado = std::stoi(central_(
        "select max(nr_nota_fiscal) from mov_nf_comercio where id_modelo_doc = 83 and id_atualiza_kit = " +
        std::to_string(trip))[0]);
    ASSERT_GT(ultimoImportado, kNfReserve);
    ASSERT_EQ(kitsim({"close"}), 0) << err;
    {
        db::Connection c = db::Connection::attach(testsupport::localParams(kitDatabase()));
        // Rewinds the kit's next invoice number to the reserve's first and clears its vehicle and
        // nitro readings, as a restored backup would after closing.
        c.executeScript(
            "update tab_num_documento set no_proximo_num = " + std::to_string(kNfReserve) +
            " where id_modelo_doc = 83;"
            "update tab_parametro set vl_km_inicial = null, vl_km_final = null, vl_peso_pressao = null, "
            "qt_saida_nitro = null, qt_carga_nitro = null, qt_retorno_nitro = null;");
    }
    ASSERT_EQ(kitsim({"send-final"}), 0) << err;
    ui.messages.clear();
    // The earlier messages were cleared, so only this pass's messages are on screen.
    run(intake::ApenasRecebe);
    EXPECT_EQ(tripRow(), "2|0|fechada");
    // Keeps only the invoice rows: the order blocks begin at 9501, and no invoice row contains
    // "950".
    const std::string nf = blocks().substr(0, blocks().find("950"));
    // The cut follows the last imported number, not the kit's next. With 9104 imported, 9101-9104
    // (4) stays closed under kit 7 and 9105-9200 (96) is freed.
    EXPECT_EQ(nf, "9001|9003|3|7|fechada\n9101|" + std::to_string(ultimoImportado) + "|" +
                      std::to_string(ultimoImportado - kNfReserve + 1) + "|7|fechada\n" +
                      std::to_string(ultimoImportado + 1) + "|9200|" +
                      std::to_string(9200 - ultimoImportado) + "|0|aberta\n");
    // The cut is noted before the reserve is logged as used and its tail as freed.
    EXPECT_THAT(notes(),
                HasSubstr("\rNúmero seguinte informado pelo kit 9101 anterior ao último número importado " +
                          std::to_string(ultimoImportado) + " da série 1: a faixa é cortada após " +
                          std::to_string(ultimoImportado) +
                          "\rUtilizada faixa de série 1 com numeração 9101 até 9200"
                          "\rLiberada faixa de série 1 com numeração " +
                          std::to_string(ultimoImportado + 1) + " até 9200"));
    // Empty readings are stored as 0.
    EXPECT_EQ(central_("select vl_km_inicial, vl_km_final, vl_peso_pressao, qt_saida_nitro, qt_carga_nitro, "
                       "qt_retorno_nitro from mov_atualiza_kit where id_atualiza_kit = " +
                       std::to_string(trip))[0],
              "0|0|0|0.000|0.000|0.000");
}

TEST_F(FinalRemittance, AnOverlapIsWrittenIntoTheNotesAndShown) {
    // The kit closes without sales, so its invoice reserve is still 9101-9200 when the overlap is
    // found.
    ASSERT_EQ(kitsim({"close"}), 0) << err;
    ASSERT_EQ(kitsim({"send-final"}), 0) << err;
    // A free block that reaches into the kit's invoice reserve.
    demo.exec(
        "insert into mov_numera_kit (id_numera_kit, id_empresa, id_modelo_doc, ds_serie_nf, no_primeiro_num, "
        "no_ultimo_num, qt_numeros) select max(id_numera_kit) + 1, 1, 83, '1', 9150, 9160, 11 from "
        "mov_numera_kit;");
    run(intake::ApenasRecebe);
    EXPECT_THAT(texts(), ::testing::Contains("Existe incosistência na numeração"));
    // The note names the series and both ranges that overlap.
    EXPECT_THAT(notes(), HasSubstr(", Série 1, faixa de numeração 9150 a 9160 conflitando com 9101 a 9200."));
}

TEST_F(FinalRemittance, AnEmptyPackageIsDeletedWithItsWarning) {
    // An empty file stands in for a package that cannot be decompressed.
    fs::create_directories(remittanceFolder());
    testsupport::writeFile(remittanceFolder() + "DATATRANSFER.Zip", "");
    run(intake::ApenasRecebe);
    // The decompression error is shown, then the pass reports no update. The file is deleted and
    // the trip stays open.
    EXPECT_THAT(texts(), ElementsAre("Erro na descompactação do Arquivo Final",
                                     "Não foi encontrada nenhuma atualização do Vendedor"));
    EXPECT_THAT(files(remittanceFolder()), ElementsAre());
    EXPECT_EQ(tripRow(), "1|0|aberta");
}

TEST_F(FinalRemittance, ARemittanceOfAnotherTripIsRejectedAndTheTripStaysOpen) {
    // The simulated kit writes a final remittance whose trip id is 999 instead of the kit's trip.
    ASSERT_EQ(kitsim({"corrupt", "other-trip", "--final", "--trip", "999"}), 0) << err;
    run(intake::ApenasRecebe);
    EXPECT_THAT(texts(), ::testing::Contains("ID da rota difere do ID desse kit.Kit não finalizado"));
    EXPECT_EQ(tripRow(), "1|0|aberta");
    // The rejected remittance is moved to "erros", and the trip stays open.
    EXPECT_EQ(files(remittanceFolder() + "erros").size(), 1u);
}

TEST_F(FinalRemittance, ReprocessingAFileByHand) {
    // One daily is imported so that "lidos" holds a database of this trip to reprocess.
    sellAndSend(1, 13, "Diaria_1.Zip");
    run(intake::ApenasRecebe);
    const std::string t = std::to_string(trip);
    const std::string lidos = received() + "lidos/";
    // A copy of the imported file, under a lower-case extension.
    fs::copy_file(lidos + t + "_Diaria_1.FDB", lidos + "copia.fdb");

    // One reprocessing attempt: the file, the single message expected on screen and the outcome.
    struct Case {
        std::string path;
        const char* message;
        intake::DesfechoReprocessamento outcome;
    } cases[] = {
        {lidos + "nada.FDB", "Arquivo não encontrado", intake::DesfechoReprocessamento::NaoEncontrado},
        {remote("AtualizacaoVendedor/../RemessaCentral/DATATRANSFER.Zip"),
         "Arquivo incompatível para Reprocessamento", intake::DesfechoReprocessamento::Incompativel},
        {lidos + "copia.fdb", "Reprocessamento realizado com Sucesso",
         intake::DesfechoReprocessamento::Sucesso},
        {lidos + t + "_copia.fdb", "Reprocessamento realizado com Sucesso",
         intake::DesfechoReprocessamento::Sucesso},
    };
    // The cases run in order. A successful reprocessing renames its file with the trip in front,
    // so the fourth case works on the file the third one produced.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ui.messages.clear();
        const auto r = intake::reprocessaArquivo(*central, ui, c.path);
        EXPECT_EQ(r.desfecho, c.outcome) << r.motivo;
        // Each attempt shows exactly one message.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
    }
    // Only the last case's message is left here; its title is checked.
    EXPECT_EQ(ui.messages[0].title, "Aviiso do Sistema");
    // Renamed with the trip in front, once per reprocessing.
    EXPECT_TRUE(fs::exists(lidos + t + "_" + t + "_copia.fdb"));
    EXPECT_THAT(notes(), HasSubstr(" Arquivo: " + t + "_copia.fdb"));

    // A file that is not a database.
    testsupport::writeFile(lidos + "lixo.FDB", "não é banco");
    ui.messages.clear();
    EXPECT_EQ(intake::reprocessaArquivo(*central, ui, lidos + "lixo.FDB").desfecho,
              intake::DesfechoReprocessamento::SemConexao);
    EXPECT_EQ(ui.messages.at(0).text, "Não foi possível conectar com o Banco");
}

// Reprocessing never puts the kit's sales into the ERP a second time: a file of a trip that does not exist,
// of another kit, or holding documents of another trip is refused before anything is imported; the file's
// trip is confirmed first; a document already central under another trip is not imported again; a late
// file of the kit's own trip is imported into it, and a file reprocessed from "erros" goes into "lidos".
TEST_F(FinalRemittance, ReprocessingChecksTheFilesTripFirst) {
    // One daily is imported, and its archive in "lidos" is the source of every test file below.
    sellAndSend(1, 31, "Diaria_1.Zip");
    run(intake::ApenasRecebe);
    const std::string t = std::to_string(trip);
    const std::string lidos = received() + "lidos/";
    // A folder outside the kit's folders. Files there are not tied to the kit by their location.
    const std::string fora = work.file("fora") + "/";
    fs::create_directories(fora);
    // Counts all central invoices. An unchanged count shows that a refused file imported nothing.
    const auto documentos = [&] { return central_("select count(*) from mov_nf_comercio")[0]; };
    const std::string antes = documentos();
    // Another kit's open trip.
    central_("select 1 from rdb$database"); // (a connection of its own for the writes below)
    {
        // Trip 1001 for kit 8 copies the seller, company, region and start of this kit's trip, so
        // only the kit differs at first.
        db::Connection c = demo.connectCentral();
        c.executeImmediate(
            "insert into mov_atualiza_kit (id_atualiza_kit, no_kit, id_vendedor, id_empresa,"
            " id_regiao_venda, dh_atualiza_inicial) select 1001, 8, id_vendedor, id_empresa,"
            " id_regiao_venda, dh_atualiza_inicial from mov_atualiza_kit where id_atualiza_kit = " +
            t);
    }
    // Copies the imported daily under a new name, overwriting any earlier copy. It then runs the
    // given statement on the copy, if any, and returns its path.
    const auto copia = [&](const std::string& pasta, const std::string& nome, const std::string& sql) {
        fs::copy_file(lidos + t + "_Diaria_1.FDB", pasta + nome, fs::copy_options::overwrite_existing);
        if (!sql.empty()) {
            db::Connection c = db::Connection::attach(testsupport::localParams(pasta + nome));
            c.executeImmediate(sql);
        }
        return pasta + nome;
    };
    // A file that must be refused: a label for the trace, its path and the one message expected.
    struct Case {
        const char* name;
        std::string path;
        std::string message;
    } cases[] = {
        {"no parameter row", copia(fora, "D.FDB", "delete from tab_parametro"),
         "O arquivo D.FDB está corrompido e não foi processado.Solicitar uma nova atualização para o Vendedor."},
        {"a trip that does not exist",
         copia(fora, "A.FDB", "update tab_parametro set id_atualiza_kit = 9999"),
         "O arquivo A.FDB é da viagem 9999, que não existe na central. Reprocessamento não realizado."},
        {"another kit's trip in this kit's folder",
         copia(lidos, "B.FDB", "update tab_parametro set id_atualiza_kit = 1001"),
         "O arquivo B.FDB é da viagem 1001 do Kit8, mas está na pasta do Kit7. Reprocessamento não "
         "realizado."},
        {"a file renamed for another trip",
         copia(fora, "C.FDB", "update tab_parametro set id_atualiza_kit = 1001"),
         "O arquivo C.FDB é da viagem 1001 do Kit8, mas foi gerado pelo vendedor de outro kit. "
         "Reprocessamento não "
         "realizado."},
    };
    {
        // The other kit's trip sold by another seller.
        db::Connection c = demo.connectCentral();
        // Trip 1001 gets the lowest user id that is not this trip's seller. The cases are only run
        // after this, so file C is refused for its seller.
        c.executeImmediate(
            "update mov_atualiza_kit set id_vendedor = (select min(id_pessoa) from sis_usuario where "
            "id_pessoa <> (select id_vendedor from mov_atualiza_kit where id_atualiza_kit = " +
            t + ")) where id_atualiza_kit = 1001");
    }
    // Each refusal shows one message and asks nothing, and the file stays where it was. The
    // central invoice count is unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        ui.questions.clear();
        const auto r = intake::reprocessaArquivo(*central, ui, c.path);
        EXPECT_EQ(r.desfecho, intake::DesfechoReprocessamento::Recusado) << r.motivo;
        EXPECT_THAT(texts(), ElementsAre(c.message));
        EXPECT_TRUE(ui.questions.empty());
        EXPECT_TRUE(fs::exists(c.path));
        EXPECT_EQ(documentos(), antes);
    }
    {
        // Documents of another trip under the seller of the trip: refused too.
        db::Connection c = demo.connectCentral();
        // With the seller now the same, C's trip is accepted, but its documents belong to this
        // kit's trip, so C is refused for that instead.
        c.executeImmediate(
            "update mov_atualiza_kit set id_vendedor = (select id_vendedor from mov_atualiza_kit "
            "where id_atualiza_kit = " +
            t + ") where id_atualiza_kit = 1001");
    }
    ui.messages.clear();
    EXPECT_EQ(intake::reprocessaArquivo(*central, ui, fora + "C.FDB").desfecho,
              intake::DesfechoReprocessamento::Recusado);
    EXPECT_THAT(texts(),
                ElementsAre("O arquivo C.FDB é da viagem 1001 do Kit8, mas contém documentos de outra "
                            "viagem. Reprocessamento não realizado."));
    EXPECT_EQ(documentos(), antes);

    // The user is told the file's trip and may decline.
    ui.messages.clear();
    // The single queued answer declines the confirmation the reprocessing asks for.
    ui.answers = {app::Answer::No};
    const std::string erros = received() + "erros/";
    fs::create_directories(erros);
    // An unchanged copy of the imported daily, placed in "erros" under its archived name.
    const std::string tardio = copia(erros, t + "_Diaria_1.FDB", "");
    EXPECT_EQ(intake::reprocessaArquivo(*central, ui, tardio).desfecho,
              intake::DesfechoReprocessamento::Cancelado);
    // One question names the file's trip and kit before anything is imported. Declining gives
    // Cancelado with no message.
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_THAT(ui.questions[0],
                testing::StartsWith("O arquivo " + t + "_Diaria_1.FDB é da viagem " + t + " do Kit7 - "));
    EXPECT_TRUE(texts().empty());

    // A late file of the kit's trip, closed since, in erros: imported into that trip and filed in lidos
    // beside the archive of the same name, which stays.
    ASSERT_EQ(kitsim({"sell", "--days", "1", "--seed", "32"}), 0) << err;
    fs::copy_file(kitDatabase(), tardio, fs::copy_options::overwrite_existing);
    {
        // Closing the trip on the central makes this a late file of a trip already closed.
        db::Connection c = demo.connectCentral();
        c.executeImmediate("update mov_atualiza_kit set dh_atualiza_final = current_timestamp where "
                           "id_atualiza_kit = " +
                           t);
    }
    // An archive already carries the name the reprocessed file would get in "lidos".
    fs::copy_file(tardio, lidos + t + "_" + t + "_Diaria_1.FDB");
    ui.messages.clear();
    // The earlier messages were cleared, so only this reprocessing's messages are on screen.
    const auto r = intake::reprocessaArquivo(*central, ui, tardio);
    EXPECT_EQ(r.desfecho, intake::DesfechoReprocessamento::Sucesso) << r.motivo;
    // More invoices than before, none under another trip: the new documents went into this trip.
    EXPECT_GT(std::stoi(documentos()), std::stoi(antes));
    EXPECT_EQ(central_("select count(*) from mov_nf_comercio where id_atualiza_kit <> " + t)[0], "0");
    // The file left "erros". Two archives now start with the doubled prefix, so the existing one
    // stayed and the new one was stored beside it.
    EXPECT_FALSE(fs::exists(tardio));
    const auto arquivados = files(lidos);
    EXPECT_EQ(std::count_if(arquivados.begin(), arquivados.end(),
                            [&](const std::string& f) { return f.rfind(t + "_" + t + "_Diaria_1", 0) == 0; }),
              2);
}

} // namespace
