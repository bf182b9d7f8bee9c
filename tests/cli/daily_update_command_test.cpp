// The daily update from the command line: wrong input, a real run of the program on packages the kit
// simulator sends, and two runs for one kit started together through the database server.

#include "../kitsim/fixture.h"

#include "app/ini_file.h"
#include "cli/cli.h"
#include "support/process.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace kitsim_test;
using ::testing::HasSubstr;

namespace {

class DailyUpdateCommand : public KitFixture {
protected:
    void SetUp() override {
        const std::string package = prepareKit();
        startFtp();
        uploadInitial(package);
        ASSERT_EQ(kitsim({"receive", "--start", inDays(-2) + " 07:00:00"}), 0) << err;
        ftp->configure(demo.settingsFile());
    }
    testsupport::ProcessResult corvana(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {CORVANA_EXE, "--ini", demo.settingsFile(), "--usuario", "admin"};
        argv.insert(argv.end(), args.begin(), args.end());
        return testsupport::runProcess(argv, {"CORVANA_SENHA=corvana"});
    }
    std::string received() const {
        return demo.erpDir() + "Transfer/Kit" + std::to_string(kKit) + "/AtualizacaoVendedor/";
    }
    // The demo installation copied into the server's folder, its settings pointing at the server, owned by
    // the server's user; returns its root.
    std::string installOnServer(const std::string& name) {
        const std::string root = testsupport::serverFolder() + "/" + name + "-" + std::to_string(::getpid());
        fs::remove_all(root);
        fs::copy(demo.root(), root, fs::copy_options::recursive);
        testsupport::pointAtLocalServer(root);
        EXPECT_EQ(testsupport::runProcess({"/bin/chown", "-R", "firebird:firebird", root}).status, 0);
        return root;
    }
    // Runs the program as the server's user on that installation, after the barrier file.
    testsupport::ProcessResult asServerUser(const std::string& root, const std::vector<std::string>& args,
                                            const std::string& barrier) {
        std::vector<std::string> argv = {
            "/usr/sbin/runuser",          "-u",        "firebird", "--", CORVANA_EXE, "--ini",
            root + "/CorvanaCentral.INI", "--usuario", "admin"};
        argv.insert(argv.end(), args.begin(), args.end());
        return testsupport::runProcess(argv, {"CORVANA_SENHA=corvana", "CORVANA_TEST_BARRIER=" + barrier});
    }
    // Makes the barrier file once `n` runs have announced themselves.
    static void release(const std::string& root, const std::string& barrier, int n = 2) {
        for (int waited = 0; waited < 6000; ++waited) {
            int ready = 0;
            for (const auto& f : fs::directory_iterator(root))
                if (f.path().filename().string().rfind(fs::path(barrier).filename().string() + ".", 0) == 0)
                    ++ready;
            if (ready >= n) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        testsupport::writeFile(barrier, "");
    }
    std::vector<std::string> lidos() const {
        std::vector<std::string> out;
        if (fs::exists(received() + "lidos"))
            for (const auto& f : fs::directory_iterator(received() + "lidos"))
                out.push_back(f.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(DailyUpdateCommand, WrongInput) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {"no kit", {"daily-update", "--tipo", "1"}, 2, "informe o número do kit (--kit)"},
        {"a kit that is not a number",
         {"daily-update", "--kit", "7;rm", "--tipo", "1"},
         2,
         "informe o número do kit"},
        {"no type", {"daily-update", "--kit", "7"}, 2, "informe o tipo de processamento"},
        {"an unknown type",
         {"daily-update", "--kit", "7", "--tipo", "3"},
         2,
         "informe o tipo de processamento"},
        {"an unknown option",
         {"daily-update", "--kit", "7", "--tipos", "1"},
         2,
         "opção desconhecida: --tipos"},
        {"a kit without an open trip",
         {"daily-update", "--kit", "8", "--tipo", "1"},
         1,
         "o kit 8 não tem viagem aberta"},
        {"a due date outside 7 to 28 days",
         {"daily-update", "--kit", "7", "--tipo", "0", "--vencto", inDays(30)},
         1,
         "O prazo deve ser entre 7 e 28 dias"},
        {"type 0 without a due date",
         {"daily-update", "--kit", "7", "--tipo", "0"},
         1,
         "Informe a data de vencto dos boletos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = corvana(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_THAT(r.output, HasSubstr(c.message));
    }
}

TEST_F(DailyUpdateCommand, ARunPrintsTheLinesItWroteIntoTheClosingNotes) {
    ASSERT_EQ(kitsim({"sell", "--days", "1", "--seed", "1"}), 0) << err;
    ASSERT_EQ(kitsim({"send-daily", "--name", "D1.Zip"}), 0) << err;
    const auto r = corvana({"daily-update", "--kit", "7", "--tipo", "1"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("notas: Atualização Diária iniciado em "));
    EXPECT_THAT(r.output, HasSubstr("notas: Início do Processamento: "));
    EXPECT_THAT(r.output, HasSubstr(" Arquivo: " + std::to_string(trip) + "_D1.FDB\n"));
    EXPECT_THAT(r.output, HasSubstr("Dados do Vendedor recebido com sucesso."));
    EXPECT_EQ(lidos(), std::vector<std::string>{std::to_string(trip) + "_D1.FDB"});
}

// A run that goes on but does not take in everything, or whose daily package is not generated, is a
// failure: exit status 1, naming why, and the error log's path printed.
TEST_F(DailyUpdateCommand, ARunThatLeftSomethingOutFails) {
    ASSERT_EQ(kitsim({"sell", "--days", "1", "--seed", "3"}), 0) << err;
    ASSERT_EQ(kitsim({"send-daily", "--name", "D1.Zip"}), 0) << err;
    demo.exec("alter table MOV_NF_COMERCIO_ITEM add constraint CK_TESTE_QT check (NO_ITEM < 2);\n");
    auto r = corvana({"daily-update", "--kit", "7", "--tipo", "1"});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_THAT(r.output, HasSubstr("Dados do Vendedor recebidos com "));
    EXPECT_THAT(r.output, HasSubstr("notas: Erro: Documento não importado (modelo "));
    EXPECT_THAT(r.output, HasSubstr("tabela MOV_NF_COMERCIO_ITEM: "));
    EXPECT_THAT(r.output, testing::Not(HasSubstr("recebido com sucesso")));

    // The package for the seller refused by its pre-flight checks, for every kit.
    demo.exec("alter table MOV_NF_COMERCIO_ITEM drop constraint CK_TESTE_QT;\n"
              "update CAD_PESSOA set ID_EMPRESA = null where ID_PESSOA = 1000;\n");
    r = corvana({"daily-update", "--todos", "--tipo", "0", "--vencto", "+10"});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_THAT(r.output, HasSubstr("): FALHOU - Remessa diária não gerada."));
    const auto at = r.output.find("LogErros: ");
    ASSERT_NE(at, std::string::npos) << r.output;
    const std::string log = r.output.substr(at + 10, r.output.find('\n', at) - at - 10);
    EXPECT_TRUE(fs::exists(log)) << log;
    EXPECT_THAT(testsupport::readFile(log), HasSubstr("Pessoa"));
}

// Two workstations: the central and transfer databases through the local server, each run a program of
// its own, working as the server's user on an installation that user owns.
TEST_F(DailyUpdateCommand, TwoRunsForOneKitStartedTogetherImportEachPackageOnce) {
    if (!testsupport::serverAvailable()) GTEST_SKIP() << "no local Firebird server";
    const std::string root = installOnServer("daily");
    // Both runs wait for the round's barrier file, made once both have announced themselves.
    std::string barrier;
    const auto run = [&] {
        return asServerUser(root, {"daily-update", "--kit", "7", "--tipo", "1"}, barrier);
    };
    const std::string lidos = root + "/ERP/Transfer/Kit7/AtualizacaoVendedor/lidos";
    const int rounds = 4;
    int refused = 0;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(kitsim({"sell", "--days", "1", "--seed", std::to_string(round)}), 0) << err;
        ASSERT_EQ(kitsim({"send-daily", "--name", "R" + std::to_string(round) + ".Zip"}), 0) << err;
        barrier = root + "/barrier-" + std::to_string(round);
        auto a = std::async(std::launch::async, run);
        auto b = std::async(std::launch::async, run);
        release(root, barrier);
        const auto ra = a.get();
        const auto rb = b.get();
        int imported = 0;
        for (const auto* r : {&ra, &rb}) {
            if (r->output.find("Dados do Vendedor recebido com sucesso.") != std::string::npos) {
                EXPECT_EQ(r->status, 0) << r->output;
                ++imported;
            } else if (r->output.find("Já existe uma Atualização Diária em andamento para o Kit7") !=
                       std::string::npos) {
                EXPECT_EQ(r->status, 1) << r->output;
                ++refused;
            } else {
                // Started after the other one had finished: nothing left to receive.
                EXPECT_THAT(r->output, HasSubstr("Não foi encontrada nenhuma atualização do Vendedor"));
            }
        }
        EXPECT_EQ(imported, 1) << ra.output << "\n---\n" << rb.output;
        std::size_t archived = 0;
        for ([[maybe_unused]] const auto& f : fs::directory_iterator(lidos))
            ++archived;
        EXPECT_EQ(archived, static_cast<std::size_t>(round));
    }
    EXPECT_GT(refused, 0); // the runs did overlap
    fs::remove_all(root);
}

// Reprocessing a file of the kit while the kit's daily update runs, both started together on two
// workstations through the server: they never import the kit's files at once, and no document, item or
// movement is ever central twice.
TEST_F(DailyUpdateCommand, AReprocessingAndADailyUpdateOfTheKitStartedTogetherImportNothingTwice) {
    if (!testsupport::serverAvailable()) GTEST_SKIP() << "no local Firebird server";
    const std::string root = installOnServer("reprocess");
    const std::string reproc = root + "/reprocessar/";
    fs::create_directories(reproc);
    db::ConnectParams p = testsupport::localParams("localhost:" + root + "/ERP/DADOS/CORVANA.FDB");
    const auto twice = [&](const std::string& sql) {
        db::Connection c = db::Connection::attach(p);
        db::Transaction tx(c);
        return rows(tx, sql);
    };
    const int rounds = 20;
    int refused = 0;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(kitsim({"sell", "--days", "1", "--seed", std::to_string(100 + round)}), 0) << err;
        ASSERT_EQ(kitsim({"send-daily", "--name", "R" + std::to_string(round) + ".Zip"}), 0) << err;
        // The same sales as a file to reprocess by hand.
        const std::string file = reproc + "R" + std::to_string(round) + ".FDB";
        fs::copy_file(kitDatabase(), file);
        ASSERT_EQ(testsupport::runProcess({"/bin/chown", "firebird:firebird", file}).status, 0);
        const std::string barrier = root + "/barrier-" + std::to_string(round);
        auto a = std::async(std::launch::async, [&] {
            return asServerUser(root, {"daily-update", "--kit", "7", "--tipo", "1"}, barrier);
        });
        auto b = std::async(std::launch::async, [&] {
            return asServerUser(root, {"reprocess", file}, barrier);
        });
        release(root, barrier);
        const auto ra = a.get();
        const auto rb = b.get();
        for (const auto* r : {&ra, &rb})
            if (r->output.find("Já existe uma Atualização Diária em andamento para o Kit7") !=
                std::string::npos) {
                EXPECT_EQ(r->status, 1) << r->output;
                ++refused;
            } else {
                EXPECT_EQ(r->status, 0) << r->output;
            }
        EXPECT_EQ(
            twice("select nr_nota_fiscal, ds_serie_nf, count(*) from mov_nf_comercio group by 1, 2 having "
                  "count(*) > 1"),
            std::vector<std::string>{})
            << ra.output << "\n---\n"
            << rb.output;
        EXPECT_EQ(
            twice("select i.id_nf_comercio, i.no_item, count(*) from mov_nf_comercio_item i group by 1, 2 "
                  "having count(*) > 1"),
            std::vector<std::string>{});
        EXPECT_EQ(twice("select f.id_nf_comercio, f.no_documento, count(*) from mov_financeiro f where "
                        "f.id_nf_comercio is not null group by 1, 2 having count(*) > 1"),
                  std::vector<std::string>{});
    }
    EXPECT_GT(refused, 0); // the runs did overlap
    fs::remove_all(root);
}

} // namespace
