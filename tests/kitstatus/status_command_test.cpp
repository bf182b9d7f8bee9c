// `corvana status` as a monitoring program runs it: the real program on the demo's settings, its exit
// status on each state, and its JSON read by a JSON parser.

#include "status_fixture.h"

#include "erp/demo_data.h"
#include "support/process.h"

#include <gmock/gmock.h>

using namespace kitstatus_test;
using ::testing::HasSubstr;

namespace {

// Runs the built program as a separate process on the fixture's demo settings, so each test sees
// its exit status and printed output as a monitoring script would.
class StatusCommand : public StatusFixture {
protected:
    // The program attaches to the central database itself: this process lets go of it meanwhile.
    testsupport::ProcessResult corvana(const std::vector<std::string>& args) {
        // The fixture's connection is dropped before the child runs. It is rebuilt from the same
        // settings file right after, so fixture helpers such as linha() and run() keep working
        // between calls.
        central.reset();
        const auto r = corvanaAlone(args);
        central = std::make_unique<app::Central>(ui, demo.settingsFile(), '/');
        // EXPECT rather than ASSERT: a failed reconnect is recorded, but the child's result still
        // reaches the test.
        EXPECT_TRUE(central->ConectaBanco() && central->Pc_ConectaBanco());
        // The kit path is set again on the new object, because the replaced one held it.
        central->defineCaminhoKit();
        return r;
    }
    // Starts the program without releasing the fixture's connection. Every call logs in as admin
    // with the password passed in the environment, and the caller's arguments follow the fixed
    // ones.
    testsupport::ProcessResult corvanaAlone(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {CORVANA_EXE, "--ini", demo.settingsFile(), "--usuario", "admin"};
        argv.insert(argv.end(), args.begin(), args.end());
        return testsupport::runProcess(argv, {"CORVANA_SENHA=corvana"});
    }
};

// The exit status follows the state in order. It is 0 after a fresh import, 3 (Atenção) once the
// last daily import is 48 hours old, and 4 (Problema) once a damaged package is filed in "erros".
TEST_F(StatusCommand, ExitStatusFollowsTheWorstKit) {
    sellAndSend(1, 21, "D1.Zip");
    run(intake::ApenasRecebe);

    auto r = corvana({"status"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("Kit  Viagem Estado"));

    dailyImportHoursAgo(48);
    r = corvana({"status"});
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_THAT(r.output, HasSubstr("Atenção: sem importação diária há 2 dias"));

    // Moving the import back to now means the next status comes only from the damaged package and
    // not from a stale import.
    dailyImportHoursAgo(0);
    ASSERT_EQ(kitsim({"corrupt", "truncated", "--name", "Quebrado.Zip"}), 0) << err;
    run(intake::ApenasRecebe);
    r = corvana({"status"});
    EXPECT_EQ(r.status, 4) << r.output;
    EXPECT_THAT(r.output, HasSubstr("Problema: 1 arquivo em \"erros\""));

    // CSV rows end in CRLF and split fields on semicolons. A reason holding quotes is wrapped in
    // quotes with each inner quote doubled, as the expected row shows.
    r = corvana({"status", "--formato", "csv"});
    EXPECT_EQ(r.status, 4);
    EXPECT_THAT(r.output, HasSubstr("kit;viagem;estado;motivo;"));
    EXPECT_THAT(r.output,
                HasSubstr("\r\n7;" + std::to_string(trip) + ";Problema;\"1 arquivo em \"\"erros\"\"\";"));
}

TEST_F(StatusCommand, JsonReadsBackWithAJsonParser) {
    sellAndSend(1, 22);
    run(intake::ApenasRecebe);
    const int docs = documentsOfTheTrip();
    // A seller's name with every character JSON must escape that a name can hold.
    demo.exec("update cad_pessoa set nm_pessoa = 'Zé \"Bala\" D''Ávila \\ Filho' where id_pessoa = " +
              std::to_string(erp::demo::kSeller1) + ";");
    // 30 hours is past one day but under two. So the reason reads "há 1 dia", the exit status is
    // 3, and horas_desde_diaria keeps the full 30.
    dailyImportHoursAgo(30);

    const auto r = corvana({"status", "--formato", "json"});
    EXPECT_EQ(r.status, 3);
    // The JSON goes through a file so the Python script reads the program's bytes itself, as
    // UTF-8.
    const std::string file = work.file("status.json");
    testsupport::writeFile(file, r.output);
    const auto py = testsupport::runPython(
        "import json, sys\n"
        "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "l = d['linhas'][0]\n"
        "print(d['estado'], d['codigo'], len(d['linhas']))\n"
        "print(l['kit'], l['viagem'], l['estado'], l['motivo'])\n"
        "print(l['vendedor'])\n"
        "print(l['documentos'], l['valor_total'], l['horas_desde_diaria'], l['ultima_diaria'] is not None)\n"
        "print([(n['nome'], n['restantes'] <= n['emprestados']) for n in l['numeracoes']])\n",
        {file});
    ASSERT_EQ(py.status, 0) << py.output << "\n" << r.output;
    // The expected total is the database's own text for the sum, so the JSON valor_total must
    // print the same way.
    const std::string total = central_(
        "select sum(vl_total_nf) from mov_nf_comercio where id_atualiza_kit = " + std::to_string(trip))[0];
    // The parsed seller name must equal the stored name with its quote, apostrophe and backslash
    // intact, which holds only if each was escaped correctly.
    EXPECT_EQ(py.output, "Atenção 3 1\n"
                         "7 " +
                             std::to_string(trip) +
                             " Atenção sem importação diária há 1 dia\n"
                             "Zé \"Bala\" D'Ávila \\ Filho\n" +
                             std::to_string(docs) + " " + total +
                             " 30 True\n"
                             "[('NF', True), ('Pedido', True)]\n");
}

TEST_F(StatusCommand, TheServerAskedAndDownAndWrongInput) {
    sellAndSend(1, 23, "Esperando.Zip");
    auto r = corvana({"status", "--ftp"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("Servidor"));

    // With the fixture's FTP server stopped, --ftp reports the failure as a warning with exit
    // status 3, and the JSON carries the server's error text.
    ftp.reset();
    r = corvana({"status", "--ftp", "--formato", "json"});
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_THAT(r.output, HasSubstr("\"motivo\": \"FTP indisponível\""));
    EXPECT_THAT(r.output, HasSubstr("\"servidor\": {\"disponivel\": false, \"erro\": \""));
    r = corvana({"status"});
    EXPECT_EQ(r.status, 0) << r.output; // without --ftp the server is not asked

    // Each bad command line exits with 2 and its own message. The last one gives --formato no
    // value and gets the usage text.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } wrong[] = {
        {{"status", "--formato", "xml"}, "formato desconhecido: xml"},
        {{"status", "--todos"}, "opção desconhecida: --todos"},
        {{"status", "--formato"}, "uso: corvana status"},
    };
    for (const Case& c : wrong) {
        // Labelled by the last argument, so a failure names its case.
        SCOPED_TRACE(c.args.back());
        r = corvana(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_THAT(r.output, HasSubstr(c.message));
    }
}

} // namespace
