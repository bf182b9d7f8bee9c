// The initial update from the command line on a copy of the demo installation with a real FTP server:
// progress on stdout, messages on stderr, the exit status, and the list of free ranges.

#include "cli/cli.h"
#include "support/demo_env.h"
#include "support/ftp_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#ifdef CORVANA_HAVE_ERP
namespace fs = std::filesystem;

namespace {

// Each test gets its own demo installation, FTP server and log folder, and one pair of streams
// that each run overwrites.
class PrepareKit : public ::testing::Test {
protected:
    void SetUp() override {
        // The kit folders that the tests check, such as Vendedores/Kit2/RemessaCentral, lie under
        // this folder on the server.
        fs::create_directories(ftp.path("Vendedores"));
        ftp.configure(demo.settingsFile());
        // The last argument 1 overwrites any value already in the environment, so each test runs
        // with these credentials.
        setenv("CORVANA_USUARIO", "admin", 1);
        setenv("CORVANA_SENHA", "corvana", 1);
    }

    // The streams are cleared first, so each check sees only this run's output; --ini is put in
    // front so that every command reads the demo's settings.
    int run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        args.insert(args.begin(), {"--ini", demo.settingsFile()});
        return cli::runCli(args, out, err);
    }
    // A date n days from today, in the day/month/year text that --vencto takes; with n = 10 the
    // due date is in the future on any day the test runs.
    static std::string inDays(int n) { return db::Date::fromDays(db::Date::today().toDays() + n).toDmy(); }
    // Other tests edit this vector by index before run prepends --ini: 7 and 8 are "--kit" and
    // "02", 10 is the due date and 12 is the NF ranges.
    std::vector<std::string> prepareKit(const std::string& regiao, const std::string& vendedor) {
        return {"prepare-kit", "--empresa",       "1",   "--vendedor", vendedor,     "--regiao",
                regiao,        "--kit",           "02",  "--vencto",   inDays(10),   "--faixas-nf",
                "1,2",         "--faixas-pedido", "5,6", "--log",      logDir.path()};
    }
    // Reads column 0 of each row as text in a transaction of its own; a query with no rows gives
    // an empty vector.
    std::vector<std::string> central(const std::string& sql) {
        db::Connection c = demo.connectCentral();
        db::Transaction tx(c);
        db::Statement q(tx, sql);
        q.open();
        std::vector<std::string> r;
        while (q.fetch())
            r.push_back(q.field(0).asText());
        return r;
    }

    testsupport::DemoEnv demo;
    testsupport::FtpServer ftp;
    testsupport::TempDir logDir;
    std::ostringstream out, err;
};

// The plate and UF of seller 10 are read before the run, and the trip's record must carry the same
// pair.
TEST_F(PrepareKit, RecordsTheTripWithTheSellersStoredVehicle) {
    const std::vector<std::string> plate =
        central("select ds_placa_veiculo || '|' || ds_uf_placa from cad_pessoa "
                "where id_pessoa = 10");
    ASSERT_EQ(run(prepareKit("1", "10")), 0) << err.str();
    EXPECT_NE(out.str().find("Clientes OK\nCidades OK\n"), std::string::npos) << out.str();
    // The kit is given as "02" and reported as 2.
    EXPECT_NE(out.str().find("\nviagem=1\nkit=2\n"), std::string::npos) << out.str();
    EXPECT_EQ(err.str(), "mensagem: Atualização Inicial concluída com sucesso!\n");
    EXPECT_TRUE(fs::exists(ftp.path("Vendedores/Kit2/RemessaCentral/DATATRANSFER.Zip")));
    EXPECT_EQ(central("select ds_placa_veiculo || '|' || ds_uf_placa from mov_atualiza_kit"), plate);
}

TEST_F(PrepareKit, ExitStatusOfEachStop) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* err; // part of stderr
        std::string out; // part of stdout
    };
    std::vector<std::string> wrongRange = prepareKit("1", "10");
    // The NF ranges become 1 and 9, and 9 is not among the free ranges.
    wrongRange[12] = "1,9";
    std::vector<std::string> badDate = prepareKit("1", "10");
    badDate[10] = "31/02/2030";
    std::vector<std::string> noKit = prepareKit("1", "10");
    // Removes "--kit" and its value "02".
    noKit.erase(noKit.begin() + 7, noKit.begin() + 9);
    // Status 1 for the pre-flight failure and the missing kit, 2 for the bad range, date, value
    // and option; an empty out always matches, since find("") returns 0.
    const Case cases[] = {
        {"pre-flight problems", prepareKit("2", "11"), 1,
         "mensagem: Remessa inicial não gerada. Verifique a seguir os erros encontrados.",
         "logerros=" + logDir.file("LogErros.txt") + "\n"},
        {"a range that is not free", wrongRange, 2, "a faixa 9 não está entre as faixas de NF livres", ""},
        {"an impossible date", badDate, 2, "data inválida: 31/02/2030", ""},
        {"no kit number", noKit, 1, "Informe o número do kit", ""},
        {"an option without its value", {"prepare-kit", "--kit"}, 2, "falta o valor de --kit", ""},
        {"an unknown option", {"prepare-kit", "--kits", "2"}, 2, "opção desconhecida: --kits", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.args), c.status);
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
        EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
    }
    // None of the six stops may leave a trip recorded.
    EXPECT_EQ(central("select count(*) from mov_atualiza_kit"), std::vector<std::string>{"0"});
}

TEST_F(PrepareKit, IncompleteGeneralSettingsNameTheMissingValue) {
    // With one general setting null, the run must stop before any command reaches the FTP server.
    demo.exec("update tab_parametro set id_nat_operacao_bonificacao = null;");
    EXPECT_EQ(run(prepareKit("1", "10")), 1);
    EXPECT_NE(err.str().find("mensagem: Configurações Gerais Incompleta\n"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("ID_NAT_OPERACAO_BONIFICACAO"), std::string::npos) << err.str();
    EXPECT_TRUE(ftp.commands().empty());
}

// A run cut off between the commit of its trip and the publication of its package leaves the package
// under its temporary name; "publish-kit" completes it when the kit's trip is recorded and undoes it
// (removes the waiting package) when no trip recorded it.
TEST_F(PrepareKit, PublishKitCompletesOrUndoesAPackageLeftUnpublished) {
    ASSERT_EQ(run(prepareKit("1", "10")), 0) << err.str();
    const std::string folder = ftp.path("Vendedores/Kit2/RemessaCentral/");
    // The rename recreates what a run cut off before publication leaves.
    fs::rename(folder + "DATATRANSFER.Zip", folder + ".DATATRANSFER.Zip.part");
    ASSERT_EQ(run({"publish-kit", "--kit", "02"}), 0) << err.str();
    EXPECT_EQ(out.str(), "Remessa inicial da viagem 1 publicada para o Kit2.\n");
    EXPECT_TRUE(fs::exists(folder + "DATATRANSFER.Zip"));
    EXPECT_FALSE(fs::exists(folder + ".DATATRANSFER.Zip.part"));
    // "2" names the same kit as "02"; a second publish only reports that the package is already
    // there.
    ASSERT_EQ(run({"publish-kit", "--kit", "2"}), 0) << err.str();
    EXPECT_EQ(out.str(), "A remessa inicial do Kit2 já está publicada.\n");

    // Kit 3 has no trip: a waiting package there is what a killed run left.
    fs::create_directories(ftp.path("Vendedores/Kit3/RemessaCentral"));
    testsupport::writeFile(ftp.path("Vendedores/Kit3/RemessaCentral/.DATATRANSFER.Zip.part"), "parte");
    ASSERT_EQ(run({"publish-kit", "--kit", "3"}), 0) << err.str();
    EXPECT_EQ(out.str(), "Removida a remessa inicial não publicada do Kit3, que nenhuma viagem gravou.\n");
    EXPECT_FALSE(fs::exists(ftp.path("Vendedores/Kit3/RemessaCentral/.DATATRANSFER.Zip.part")));
    EXPECT_FALSE(fs::exists(ftp.path("Vendedores/Kit3/RemessaCentral/DATATRANSFER.Zip")));
    ASSERT_EQ(run({"publish-kit", "--kit", "4"}), 0) << err.str();
    EXPECT_EQ(out.str(), "Não há remessa inicial do Kit4 aguardando publicação.\n");
    // A kit number that is not a number is an argument error.
    EXPECT_EQ(run({"publish-kit", "--kit", "x"}), 2);
}

// The plate as the command line takes it: the two forms of plates, nothing else reaches the database.
TEST_F(PrepareKit, APlateOutsideTheTwoFormsIsRefused) {
    std::vector<std::string> args = prepareKit("1", "10");
    // Appended after the other options, so the indexes of prepareKit are not moved.
    args.insert(args.end(), {"--placa", "A'B;--1", "--uf", "SP"});
    EXPECT_EQ(run(args), 1);
    EXPECT_NE(err.str().find("Placa do veículo inválida"), std::string::npos) << err.str();
    EXPECT_EQ(central("select count(*) from mov_atualiza_kit"), std::vector<std::string>{"0"});
    // The doubled quote makes the SQL literal equal the refused plate, so the seller's record must
    // not hold it either.
    EXPECT_EQ(central("select count(*) from cad_pessoa where ds_placa_veiculo = 'A''B;--1'"),
              std::vector<std::string>{"0"});
}

TEST_F(PrepareKit, FreeRangesListsWhatCanBeTicked) {
    // Kit 7 is given numbering row 4 with its initial update stamped, so the list below must leave
    // out id 4; within each type the ids run from high to low.
    demo.exec("update mov_numera_kit set no_kit = 7, dh_atualiza_inicial = current_timestamp where "
              "id_numera_kit = 4;");
    ASSERT_EQ(run({"free-ranges", "--empresa", "1"}), 0) << err.str();
    EXPECT_EQ(out.str(), "tipo\tid\tserie\tinicial\tfinal\tqtde\n"
                         "NF\t3\t1\t1001\t1500\t500\n"
                         "NF\t2\t1\t501\t1000\t500\n"
                         "NF\t1\t1\t1\t500\t500\n"
                         "Pedido\t8\tPV\t1501\t2000\t500\n"
                         "Pedido\t7\tPV\t1001\t1500\t500\n"
                         "Pedido\t6\tPV\t501\t1000\t500\n"
                         "Pedido\t5\tPV\t1\t500\t500\n");
}

} // namespace
#endif
