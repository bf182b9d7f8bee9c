// The daily update run on the demo installation: a kit prepared and selling through the kit simulator,
// its packages on a real FTP server, the real receive program started as a program of its own.

#include "daily_fixture.h"

#include "intake/kit_lock.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using namespace kitsim_test;
using namespace intake_test;

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each case must be refused before anything is received. A case with a trip and a missing,
// half-typed or out-of-range due date fails on the date message with the focus on the due date.
// Cases whose date is accepted (7 and 28 days are both inside the range) or not asked for (type 1)
// carry no trip, so they fail on the next check instead, with the focus on the kit. This also
// shows that the date is checked before the trip.
TEST_F(DailyUpdate, FieldChecksComeFirst) {
    struct Case {
        const char* name;
        int tipo;
        std::string vencto;
        bool withTrip;
        const char* message;
    } cases[] = {
        {"type 0 without a date", 0, "", true, "Informe a data de vencto dos boletos"},
        {"type 2 with a half-typed date", 2, "12/  /    ", true, "Informe a data de vencto dos boletos"},
        {"6 days is too soon", 0, inDays(6), true, "O prazo deve ser entre 7 e 28 dias"},
        {"29 days is too late", 2, inDays(29), true, "O prazo deve ser entre 7 e 28 dias"},
        {"7 days is accepted", 0, inDays(7), false, "Escolha um Vendedor"},
        {"28 days is accepted", 2, inDays(28), false, "Escolha um Vendedor"},
        {"type 1 asks no date", 1, "", false, "Escolha um Vendedor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared on every case so that the single-message assertion counts only this case's
        // message and not those left by earlier cases.
        ui.messages.clear();
        intake::EntradaAtualizacaoDiaria e;
        if (c.withTrip) e.viagem = viagem();
        e.tipo = c.tipo;
        e.vencimento = c.vencto;
        // A fresh driver for each case over the same central session, UI and environment, so that
        // no outcome of one case carries into the next.
        intake::AtualizacaoDiaria driver(*central, ui, amb);
        const auto r = driver.processar(e);
        EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Recusada);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].title, "Aviso do Sistema");
        // The focus names the field that failed: the due date whenever a trip was set (only the
        // date can fail then), otherwise the kit.
        EXPECT_EQ(r.foco, c.withTrip ? intake::FocoAtualizacaoDiaria::Vencimento : intake::FocoAtualizacaoDiaria::Kit);
    }
    // No refused case may have left a file in the receive folder.
    EXPECT_TRUE(files(received()).empty());
}

// Two packages on the server are received in one run. Their databases are imported in the order
// the server lists them, and each is archived under the trip's id.
TEST_F(DailyUpdate, TwoPackagesAreImportedInListOrderAndFiledUnderTheTrip) {
    sellAndSend(2, 1, "Diaria_A.Zip");
    sellAndSend(1, 2, "Diaria_B.Zip");
    const auto r = run(intake::ApenasRecebe);

    EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Concluida);
    EXPECT_TRUE(r.fecharJanela);
    EXPECT_THAT(texts(), ElementsAre("Dados do Vendedor recebido com sucesso."));
    const std::string t = std::to_string(trip);
    // Each received database is renamed "<trip>_<name>.FDB", where the package's .Zip becomes
    // .FDB, and moved into "lidos", leaving the receive folder empty.
    EXPECT_THAT(files(received() + "lidos"), ElementsAre(t + "_Diaria_A.FDB", t + "_Diaria_B.FDB"));
    EXPECT_THAT(files(received()), ElementsAre());
    // A received package is removed from the server, so the next run does not fetch it again.
    EXPECT_FALSE(fs::exists(remote("AtualizacaoVendedor/Diaria_A.Zip")));
    // The "bancos" list of pending databases is removed once every database in it has been
    // handled.
    EXPECT_FALSE(fs::exists(bancos())); // nothing left pending
    EXPECT_NE(dailyStamp(), "<null>");

    const std::string n = notes();
    const auto a = n.find("Início do Processamento: ");
    EXPECT_THAT(n, HasSubstr("Atualização Diária iniciado em "));
    EXPECT_NE(n.find(" Arquivo: " + t + "_Diaria_A.FDB"), std::string::npos);
    // The first file's note comes before the second's, which shows that the import follows the
    // list order.
    EXPECT_LT(n.find(t + "_Diaria_A.FDB"), n.find(t + "_Diaria_B.FDB"));
    EXPECT_NE(a, std::string::npos);
    // Lines in the trip notes are separated by '\r', so the end marker is matched together with
    // the separator before it.
    EXPECT_THAT(n, HasSubstr("\rFim do Processamento: "));
}

// The kit simulator writes a package whose database belongs to trip 999 instead of this kit's
// trip. The run still completes, but the file is refused.
TEST_F(DailyUpdate, AFileOfAnotherTripIsFiledInErrosAndTheTripIsNotStamped) {
    ASSERT_EQ(kitsim({"corrupt", "other-trip", "--name", "Outra.Zip", "--trip", "999"}), 0) << err;
    const auto r = run(intake::ApenasRecebe);

    EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Concluida);
    // A refused file is filed under the trip found in its own database (999), not the current
    // trip, and goes to "erros" instead of "lidos".
    EXPECT_THAT(files(received() + "erros"), ElementsAre("999_Outra.FDB"));
    EXPECT_THAT(files(received() + "lidos"), ElementsAre());
    // A run that received no valid file leaves the kit's daily stamp null.
    EXPECT_EQ(dailyStamp(), "<null>");
    EXPECT_THAT(notes(), HasSubstr("\rErro: ID da rota difere do ID desse kit\rFim do Processamento: "));
    // A refused file's note block ends with an empty line, so the notes end with '\r'.
    EXPECT_EQ(notes().back(), '\r'); // the empty line after a refused file
    EXPECT_FALSE(r.fecharJanela);    // a database was found, nothing received
    EXPECT_TRUE(ui.messages.empty());

    // The same name rejected again never replaces the older rejected file, and is not lost either.
    ASSERT_EQ(kitsim({"corrupt", "other-trip", "--name", "Outra.Zip", "--trip", "999"}), 0) << err;
    // The second refusal has the same name as the first. It must sit beside the older file in
    // "erros" under another name, not overwrite it and not stay in the receive folder.
    run(intake::ApenasRecebe);
    EXPECT_EQ(files(received() + "erros").size(), 2u);
    EXPECT_THAT(files(received()), ElementsAre());
}

// An archive of the same name already in "lidos" must survive untouched. The new file still leaves
// the receive folder, and the trip is stamped as received.
TEST_F(DailyUpdate, AnArchiveNameAlreadyInLidosKeepsTheOldArchive) {
    sellAndSend(1, 3, "Diaria_A.Zip");
    const std::string archive = received() + "lidos/" + std::to_string(trip) + "_Diaria_A.FDB";
    fs::create_directories(received() + "lidos");
    testsupport::writeFile(archive, "arquivo antigo");

    run(intake::ApenasRecebe);
    EXPECT_EQ(testsupport::readFile(archive), "arquivo antigo");
    EXPECT_THAT(files(received()), ElementsAre());
    EXPECT_NE(dailyStamp(), "<null>");
}

// A received database that cannot be opened, or has no readable parameter row, is filed in "erros" under
// the route's trip without replacing an older rejected file, noted, and the run goes on with the next
// file and ends as a failure.
TEST_F(DailyUpdate, AnUnreadableDatabaseIsFiledInErrosAndTheRunGoesOn) {
    // Two good packages, Diaria_1 and Diaria_4, go through the server. Diaria_2 and Diaria_3 are
    // placed in the receive folder by hand, so name order puts the two bad files between the good
    // ones.
    sellAndSend(1, 4, "Diaria_1.Zip");
    sellAndSend(1, 5, "Diaria_4.Zip");
    const std::string t = std::to_string(trip);
    fs::create_directories(received() + "erros");
    // Between the two in name order: one that is no database, one whose parameter table is empty.
    testsupport::writeFile(received() + "Diaria_2.FDB", "isto não é um banco de dados");
    // An older rejected file already holds the name that Diaria_2 would be filed under; it must
    // keep its content.
    testsupport::writeFile(received() + "erros/" + t + "_Diaria_2.FDB", "recusado antes");
    fs::copy_file(demo.templateDatabase(), received() + "Diaria_3.FDB");
    {
        // The connection lives in its own block so it is detached before the run opens the same
        // file. Emptying tab_parametro leaves a valid database with no parameter row.
        db::Connection c = db::Connection::attach(testsupport::localParams(received() + "Diaria_3.FDB"));
        c.executeImmediate("delete from tab_parametro");
    }

    const auto r = run(intake::ApenasRecebe);
    EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Concluida);
    // One refusal line per bad file, in name order. A file that cannot be opened is named as
    // received, its message says "não será processado" and is followed by the engine's reason. A
    // file that opens but has no parameter row is named with the trip prefix and its message says
    // "não foi processado".
    ASSERT_EQ(r.recusas.size(), 2u);
    EXPECT_THAT(r.recusas[0],
                testing::StartsWith("O arquivo Diaria_2.FDB está corrompido e não será processado: "));
    EXPECT_EQ(r.recusas[1], "O arquivo " + t + "_Diaria_3.FDB está corrompido e não foi processado");
    // One message for each bad file, then a closing summary that counts the failures (2 here) in
    // place of the success message.
    ASSERT_EQ(texts().size(), 3u);
    EXPECT_EQ(texts()[0], "O arquivo Diaria_2.FDB está corrompido e não foi processado.Solicitar uma nova "
                          "atualização para o Vendedor.");
    EXPECT_EQ(texts()[1], "O arquivo Diaria_3.FDB está corrompido e não foi processado.Solicitar uma nova "
                          "atualização para o Vendedor.");
    EXPECT_THAT(texts()[2],
                testing::StartsWith("Dados do Vendedor recebidos com 2 falha(s). Veja as notas da viagem:"));
    EXPECT_THAT(files(received() + "lidos"), ElementsAre(t + "_Diaria_1.FDB", t + "_Diaria_4.FDB"));
    const auto erros = files(received() + "erros");
    ASSERT_EQ(erros.size(), 3u);
    EXPECT_EQ(erros[0], t + "_Diaria_2.FDB");
    // The second Diaria_2 is filed under the trip-prefixed name plus an added suffix, because the
    // plain name is taken by the older rejected file.
    EXPECT_THAT(erros[1], testing::StartsWith(t + "_Diaria_2_"));
    EXPECT_EQ(erros[2], t + "_Diaria_3.FDB");
    EXPECT_EQ(testsupport::readFile(received() + "erros/" + t + "_Diaria_2.FDB"), "recusado antes");
    EXPECT_THAT(files(received()), ElementsAre());
    // Pending list removed: bad files count as handled, and the run moved on to Diaria_4 after
    // them.
    EXPECT_FALSE(fs::exists(bancos()));
    EXPECT_THAT(notes(), HasSubstr("\rO arquivo Diaria_2.FDB está corrompido e não será processado"));
    EXPECT_THAT(notes(),
                HasSubstr("\rO arquivo " + t + "_Diaria_3.FDB está corrompido e não foi processado"));
}

// No package on the server: the run still counts as completed, closes the window and shows the
// nothing-found message.
TEST_F(DailyUpdate, NothingToReceive) {
    const auto r = run(intake::ApenasRecebe);
    EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Concluida);
    EXPECT_TRUE(r.fecharJanela);
    EXPECT_THAT(texts(), ElementsAre("Não foi encontrada nenhuma atualização do Vendedor"));
    EXPECT_FALSE(fs::exists(bancos()));
}

TEST_F(DailyUpdate, TheReceiveProgramMissingOrFailing) {
    sellAndSend(1, 7, "Diaria_A.Zip");
    // The program folder is pointed at a work folder that has no receive program, so the run is
    // refused and the folder is named in the message.
    amb.pastaPrograma = work.path() + "/";
    auto r = run(intake::ApenasRecebe);
    EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Recusada);
    EXPECT_THAT(texts(), ElementsAre("AtualizacaoDiaria não encontrado na pasta: " + work.path() + "/"));

    // A server that is down: the receive program ends without "bancos.txt", and the run says so at once
    // instead of after a fixed wait.
    ui.messages.clear();
    amb.pastaPrograma = std::string(RECEIVE_PROGRAM_DIR) + "/";
    // With the FTP server stopped, the receive program ends without writing "bancos.txt". The run
    // stops with the bancos.txt message, and nothing is received or stamped.
    ftp.reset();
    r = run(intake::ApenasRecebe);
    EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Parada);
    EXPECT_THAT(texts(), ElementsAre("Não foi possível verificar o Banco no ftp. Verifique onde esta sendo salvo o "
                                     "arquivo bancos.txt"));
    EXPECT_THAT(files(received()), ElementsAre());
    EXPECT_EQ(dailyStamp(), "<null>");
}

TEST_F(DailyUpdate, ASecondRunForTheKitIsRefusedWhileOneHoldsIt) {
    sellAndSend(1, 8, "Diaria_A.Zip");
    // Another run of the kit holds it: through its own attachment, as another workstation would.
    auto held = intake::TravaKit::adquire(central->paramsFor(central->session().centralDatabase), std::to_string(kKit));
    ASSERT_TRUE(held);
    auto r = run(intake::ApenasRecebe);
    EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Recusada);
    EXPECT_THAT(texts(), ElementsAre(intake::TravaKit::mensagemEmUso(std::to_string(kKit))));
    // The refused run never reached the server, so the package is still there.
    EXPECT_TRUE(fs::exists(remote("AtualizacaoVendedor/Diaria_A.Zip"))); // nothing received
    EXPECT_THAT(files(received()), ElementsAre());

    // Another kit is not held by it, and once the run ends the kit is free again.
    EXPECT_TRUE(intake::TravaKit::adquire(central->paramsFor(central->session().centralDatabase), "8"));
    // Releasing the held lock frees the kit, so the next run receives normally.
    held.reset();
    ui.messages.clear();
    r = run(intake::ApenasRecebe);
    EXPECT_THAT(texts(), ElementsAre("Dados do Vendedor recebido com sucesso."));
}

} // namespace

namespace {

// Every row of a query on the kit's own database.
std::vector<std::string> kitRows(const std::string& database, const std::string& sql) {
    // Opens its own attachment and transaction on the kit database, and returns each row as one
    // string with its columns joined by '|'. The attachment ends when the function returns.
    db::Connection c = db::Connection::attach(testsupport::localParams(database));
    db::Transaction tx(c);
    return rows(tx, sql);
}

// A record the central database refuses (an item of one document, one occurrence, a mail subject longer
// than the central column) is left out whole, named in the notes, and the run goes on and ends as a
// failure; the kit sends it again with its next file, which brings it in exactly once once the cause is
// gone.
TEST_F(DailyUpdate, ARefusedRecordLeavesNothingAndArrivesOnceWhenTheCauseIsGone) {
    // Three days of sales with a fixed seed, so the same documents, occurrences and messages are
    // chosen on every run.
    ASSERT_EQ(kitsim({"sell", "--days", "3", "--seed", "21"}), 0) << err;
    const std::string kitDb = kitDatabase();
    // A document with at least two items, the first occurrence's text, and one of the kit's messages.
    const auto doc = kitRows(kitDb, "select first 1 n.NR_NOTA_FISCAL, n.DS_MODELO_NF, n.DS_SERIE_NF from "
                                    "mov_nf_comercio n where n.NR_NOTA_FISCAL > 0 and (select count(*) from "
                                    "mov_nf_comercio_item i where i.id_nf_comercio = n.id_nf_comercio) >= 2 "
                                    "order by n.id_nf_comercio");
    ASSERT_EQ(doc.size(), 1u);
    // The row is '|'-joined, so the text before the first '|' is the document number.
    const std::string nr = doc[0].substr(0, doc[0].find('|'));
    const auto occ =
        kitRows(kitDb, "select first 1 o.id_ocorrencia from mov_ocorrencia o where exists (select 1 "
                       "from mov_ocorrencia_motivo m where m.id_ocorrencia = o.id_ocorrencia) "
                       "order by o.id_ocorrencia");
    const auto msg =
        kitRows(kitDb, "select first 1 id_comunicacao from sis_comunicacao where id_central is null "
                       "order by id_comunicacao");
    ASSERT_EQ(occ.size(), 1u);
    ASSERT_EQ(msg.size(), 1u);
    {
        db::Connection c = db::Connection::attach(testsupport::localParams(kitDb));
        // The kit's subject column is widened to 120 so that a 70-character subject can be stored
        // in it. The central column accepts only 50, which is the cause of the third refusal.
        c.executeImmediate(
            "alter table SIS_COMUNICACAO alter DS_ASSUNTO type varchar(120) character set WIN1252");
        c.executeImmediate("update SIS_COMUNICACAO set DS_ASSUNTO = '" + std::string(70, 'A') +
                           "' where id_comunicacao = " + msg[0]);
        // This text is the one that the central trigger created below refuses.
        c.executeImmediate(
            "update MOV_OCORRENCIA set TX_OCORRENCIA = 'ocorrência recusada' where id_ocorrencia = " +
            occ[0]);
    }
    // Sent after the edits so the package carries the long subject and the marked occurrence.
    ASSERT_EQ(kitsim({"send-daily", "--name", "Diaria_A.Zip"}), 0) << err;
    {
        db::Connection c = demo.connectCentral();
        // A test exception and two triggers on the central database: one refuses item 2 of the
        // chosen document, the other refuses the marked occurrence. Both fire only for the planted
        // records.
        c.executeScript(
            "create exception EX_TESTE 'recusado pelo teste';\n"
            "set term ^ ;\n"
            "create trigger TR_TESTE_ITEM for mov_nf_comercio_item before insert as begin\n"
            "  if (new.no_item = 2 and exists (select 1 from mov_nf_comercio n where n.id_nf_comercio ="
            " new.id_nf_comercio and n.nr_nota_fiscal = " +
            nr +
            ")) then exception EX_TESTE;\n"
            "end^\n"
            "create trigger TR_TESTE_OCORRENCIA for mov_ocorrencia before insert as begin\n"
            "  if (new.tx_ocorrencia = 'ocorrência recusada') then exception EX_TESTE;\n"
            "end^\n"
            "set term ; ^\n");
    }

    auto r = run(intake::ApenasRecebe);
    EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Concluida);
    // Three refusal lines in this order: the document, the occurrence, the message. Each names the
    // record, the table and the reason; the subject line also gives the length (70) against the
    // column's limit (50).
    ASSERT_EQ(r.recusas.size(), 3u) << testing::PrintToString(r.recusas);
    EXPECT_THAT(r.recusas[0], HasSubstr("Erro: Documento não importado (modelo "));
    EXPECT_THAT(r.recusas[0], HasSubstr("número " + nr + ") - tabela MOV_NF_COMERCIO_ITEM: "));
    EXPECT_THAT(r.recusas[0], HasSubstr("recusado pelo teste"));
    EXPECT_THAT(r.recusas[1], testing::StartsWith("Erro: Ocorrência " + occ[0] +
                                                  " do kit não importado - tabela "
                                                  "MOV_OCORRENCIA: "));
    EXPECT_THAT(r.recusas[2],
                testing::StartsWith("Erro: Mensagem do kit (assunto \"" + std::string(70, 'A') +
                                    "\") não importado - tabela SIS_COMUNICACAO, coluna DS_ASSUNTO: "
                                    "texto de 70 caracteres, a coluna aceita 50"));
    EXPECT_THAT(texts(),
                testing::Contains(testing::StartsWith("Dados do Vendedor recebidos com 3 falha(s).")));
    EXPECT_THAT(texts(), testing::Not(testing::Contains("Dados do Vendedor recebido com sucesso.")));
    const std::string n = notes();
    // Each refusal line is written to the notes as a line of its own, after a '\r'.
    for (const auto& linha : r.recusas)
        EXPECT_THAT(n, HasSubstr("\r" + linha));
    EXPECT_THAT(n, HasSubstr("\rFim do Processamento: "));
    const std::string t = std::to_string(trip);
    // The file is archived in "lidos" despite the refusals. Only the refused records are left out;
    // the file itself is not refused.
    EXPECT_THAT(files(received() + "lidos"), ElementsAre(t + "_Diaria_A.FDB"));
    // The refused document is absent entirely: there is no header and no item without a header.
    EXPECT_EQ(central_("select count(*) from mov_nf_comercio where nr_nota_fiscal = " + nr)[0], "0");
    EXPECT_EQ(central_("select count(*) from mov_nf_comercio_item i where not exists (select 1 from "
                       "mov_nf_comercio n where n.id_nf_comercio = i.id_nf_comercio)")[0],
              "0");
    EXPECT_EQ(central_("select count(*) from mov_ocorrencia where tx_ocorrencia = 'ocorrência recusada'")[0],
              "0");

    // The causes go; the kit's next file holds everything again and brings each refused record once.
    {
        db::Connection c = demo.connectCentral();
        // The causes are removed: both triggers and the exception are dropped, and the central
        // subject column is widened to 120.
        c.executeScript(
            "drop trigger TR_TESTE_ITEM;\ndrop trigger TR_TESTE_OCORRENCIA;\ndrop exception EX_TESTE;\n"
            "alter table SIS_COMUNICACAO alter DS_ASSUNTO type varchar(120) character set WIN1252;\n");
    }
    // The next package carries everything again, the records refused last time included.
    sellAndSend(1, 22, "Diaria_B.Zip");
    ui.messages.clear();
    r = run(intake::ApenasRecebe);
    EXPECT_TRUE(r.recusas.empty()) << testing::PrintToString(r.recusas);
    EXPECT_THAT(texts(), ElementsAre("Dados do Vendedor recebido com sucesso."));
    // For each table, the central count for this trip must equal the kit's. Documents are compared
    // only where the number is above 0, because unnumbered kit documents are never imported.
    const std::string viagem = " where id_atualiza_kit = " + t;
    for (const std::string tabela : {"mov_nf_comercio", "mov_ocorrencia"})
        EXPECT_EQ(central_("select count(*) from " + tabela + viagem)[0],
                  kitRows(kitDb, "select count(*) from " + tabela + viagem +
                                     (tabela == "mov_nf_comercio" ? " and nr_nota_fiscal > 0" : ""))[0])
            << tabela;
    // The once-refused document arrives with every one of its items, no more and no fewer.
    EXPECT_EQ(
        central_("select count(*) from mov_nf_comercio_item i join mov_nf_comercio n on n.id_nf_comercio ="
                 " i.id_nf_comercio where n.nr_nota_fiscal = " +
                 nr)[0],
        kitRows(kitDb,
                "select count(*) from mov_nf_comercio_item i join mov_nf_comercio n on n.id_nf_comercio"
                " = i.id_nf_comercio where n.nr_nota_fiscal = " +
                    nr)[0]);
    // The long subject arrives exactly once, even though it was in both packages.
    EXPECT_EQ(
        central_("select count(*) from sis_comunicacao where ds_assunto = '" + std::string(70, 'A') + "'")[0],
        "1");
}

} // namespace
