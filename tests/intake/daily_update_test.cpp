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
        ui.messages.clear();
        intake::EntradaAtualizacaoDiaria e;
        if (c.withTrip) e.viagem = viagem();
        e.tipo = c.tipo;
        e.vencimento = c.vencto;
        intake::AtualizacaoDiaria driver(*central, ui, amb);
        const auto r = driver.processar(e);
        EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Recusada);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].title, "Aviso do Sistema");
        EXPECT_EQ(r.foco, c.withTrip ? intake::FocoAtualizacaoDiaria::Vencimento : intake::FocoAtualizacaoDiaria::Kit);
    }
    EXPECT_TRUE(files(received()).empty());
}

TEST_F(DailyUpdate, TwoPackagesAreImportedInListOrderAndFiledUnderTheTrip) {
    sellAndSend(2, 1, "Diaria_A.Zip");
    sellAndSend(1, 2, "Diaria_B.Zip");
    const auto r = run(intake::ApenasRecebe);

    EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Concluida);
    EXPECT_TRUE(r.fecharJanela);
    EXPECT_THAT(texts(), ElementsAre("Dados do Vendedor recebido com sucesso."));
    const std::string t = std::to_string(trip);
    EXPECT_THAT(files(received() + "lidos"), ElementsAre(t + "_Diaria_A.FDB", t + "_Diaria_B.FDB"));
    EXPECT_THAT(files(received()), ElementsAre());
    EXPECT_FALSE(fs::exists(remote("AtualizacaoVendedor/Diaria_A.Zip")));
    EXPECT_FALSE(fs::exists(bancos())); // nothing left pending
    EXPECT_NE(dailyStamp(), "<null>");

    const std::string n = notes();
    const auto a = n.find("Início do Processamento: ");
    EXPECT_THAT(n, HasSubstr("Atualização Diária iniciado em "));
    EXPECT_NE(n.find(" Arquivo: " + t + "_Diaria_A.FDB"), std::string::npos);
    EXPECT_LT(n.find(t + "_Diaria_A.FDB"), n.find(t + "_Diaria_B.FDB"));
    EXPECT_NE(a, std::string::npos);
    EXPECT_THAT(n, HasSubstr("\rFim do Processamento: "));
}

TEST_F(DailyUpdate, AFileOfAnotherTripIsFiledInErrosAndTheTripIsNotStamped) {
    ASSERT_EQ(kitsim({"corrupt", "other-trip", "--name", "Outra.Zip", "--trip", "999"}), 0) << err;
    const auto r = run(intake::ApenasRecebe);

    EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Concluida);
    EXPECT_THAT(files(received() + "erros"), ElementsAre("999_Outra.FDB"));
    EXPECT_THAT(files(received() + "lidos"), ElementsAre());
    EXPECT_EQ(dailyStamp(), "<null>");
    EXPECT_THAT(notes(), HasSubstr("\rErro: ID da rota difere do ID desse kit\rFim do Processamento: "));
    EXPECT_EQ(notes().back(), '\r'); // the empty line after a refused file
    EXPECT_FALSE(r.fecharJanela);    // a database was found, nothing received
    EXPECT_TRUE(ui.messages.empty());

    // The same name rejected again never replaces the older rejected file, and is not lost either.
    ASSERT_EQ(kitsim({"corrupt", "other-trip", "--name", "Outra.Zip", "--trip", "999"}), 0) << err;
    run(intake::ApenasRecebe);
    EXPECT_EQ(files(received() + "erros").size(), 2u);
    EXPECT_THAT(files(received()), ElementsAre());
}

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

TEST_F(DailyUpdate, AStoppedRunLeavesThePendingNamesAndTheNextRunImportsThem) {
    sellAndSend(1, 4, "Diaria_1.Zip");
    sellAndSend(1, 5, "Diaria_3.Zip");
    // A received database that cannot be opened, between the two in name order.
    fs::create_directories(received());
    testsupport::writeFile(received() + "Diaria_2.FDB", "isto não é um banco de dados");

    const auto r = run(intake::ApenasRecebe);
    EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Parada);
    EXPECT_THAT(texts(), ElementsAre("O arquivo Diaria_2.FDB está corrompido e não foi processado.Solicitar uma "
                                     "nova atualização para o Vendedor."));
    const std::string t = std::to_string(trip);
    EXPECT_THAT(files(received() + "lidos"), ElementsAre(t + "_Diaria_1.FDB"));
    EXPECT_THAT(files(received() + "erros"), ElementsAre(t + "_Diaria_2.FDB"));
    EXPECT_THAT(files(received()), ElementsAre("Diaria_3.FDB"));
    EXPECT_EQ(testsupport::readFile(bancos()), "Diaria_3.FDB\r\n");
    EXPECT_THAT(notes(), HasSubstr("\rO arquivo Diaria_2.FDB está corrompido e não será processado"));

    ui.messages.clear();
    run(intake::ApenasRecebe);
    EXPECT_THAT(texts(), ElementsAre("Dados do Vendedor recebido com sucesso."));
    EXPECT_THAT(files(received() + "lidos"), ElementsAre(t + "_Diaria_1.FDB", t + "_Diaria_3.FDB"));
    EXPECT_FALSE(fs::exists(bancos()));
}

TEST_F(DailyUpdate, AReceivedDatabaseWithoutAParameterRowIsRejectedAndTheRunGoesOn) {
    sellAndSend(1, 6, "Diaria_B.Zip");
    // A transfer database whose parameter table is empty.
    fs::create_directories(received());
    fs::copy_file(demo.templateDatabase(), received() + "Diaria_A.FDB");
    {
        db::Connection c = db::Connection::attach(testsupport::localParams(received() + "Diaria_A.FDB"));
        c.executeImmediate("delete from tab_parametro");
    }
    run(intake::ApenasRecebe);
    const std::string t = std::to_string(trip);
    EXPECT_THAT(texts(), ElementsAre("O arquivo Diaria_A.FDB está corrompido e não foi processado.Solicitar uma "
                                     "nova atualização para o Vendedor.",
                                     "Dados do Vendedor recebido com sucesso."));
    EXPECT_THAT(files(received() + "erros"), ElementsAre("0_Diaria_A.FDB"));
    EXPECT_THAT(files(received() + "lidos"), ElementsAre(t + "_Diaria_B.FDB"));
    EXPECT_THAT(notes(), HasSubstr("O arquivo 0_Diaria_A.FDB está corrompido e não foi processado"));
}

TEST_F(DailyUpdate, NothingToReceive) {
    const auto r = run(intake::ApenasRecebe);
    EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Concluida);
    EXPECT_TRUE(r.fecharJanela);
    EXPECT_THAT(texts(), ElementsAre("Não foi encontrada nenhuma atualização do Vendedor"));
    EXPECT_FALSE(fs::exists(bancos()));
}

TEST_F(DailyUpdate, TheReceiveProgramMissingOrFailing) {
    sellAndSend(1, 7, "Diaria_A.Zip");
    amb.pastaPrograma = work.path() + "/";
    auto r = run(intake::ApenasRecebe);
    EXPECT_EQ(r.desfecho, intake::DesfechoAtualizacaoDiaria::Recusada);
    EXPECT_THAT(texts(), ElementsAre("AtualizacaoDiaria não encontrado na pasta: " + work.path() + "/"));

    // A server that is down: the receive program ends without "bancos.txt", and the run says so at once
    // instead of after a fixed wait.
    ui.messages.clear();
    amb.pastaPrograma = std::string(RECEIVE_PROGRAM_DIR) + "/";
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
    EXPECT_TRUE(fs::exists(remote("AtualizacaoVendedor/Diaria_A.Zip"))); // nothing received
    EXPECT_THAT(files(received()), ElementsAre());

    // Another kit is not held by it, and once the run ends the kit is free again.
    EXPECT_TRUE(intake::TravaKit::adquire(central->paramsFor(central->session().centralDatabase), "8"));
    held.reset();
    ui.messages.clear();
    r = run(intake::ApenasRecebe);
    EXPECT_THAT(texts(), ElementsAre("Dados do Vendedor recebido com sucesso."));
}

} // namespace
