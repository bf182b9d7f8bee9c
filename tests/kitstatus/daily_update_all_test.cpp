// `corvana daily-update --todos` over three kits with open trips (two side by side by default), the second
// one sending a damaged package: the real program, the real receive program and FTP server, packages
// written by the kit simulator.

#include "../kitsim/fixture.h"

#include "app/ini_file.h"
#include "erp/demo_data.h"
#include "kitsim/command_line.h"
#include "support/process.h"
#include "transport/ftp_exchange.h"
#include "transport/package.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
namespace demo_ = erp::demo;
using namespace kitsim_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

std::string inDays(int n) {
    return db::Date::fromDays(db::Date::today().toDays() + n).toDmy();
}

// trips maps a kit number to its trip id. Kit 7's id comes from KitFixture's trip, and the other
// kits' ids come from addKit.
class DailyUpdateAll : public KitFixture {
protected:
    void SetUp() override {
        const std::string package = prepareKit();
        startFtp();
        uploadInitial(package);
        // corvana is started with --ini on this same file, so these FTP host, user, password and
        // folder values are what it uses to reach the test server. The Vendedores folder is also
        // the one addKit uploads into.
        app::IniFile ini(demo.settingsFile());
        ini.write("Database", "hostftp", ftp->host());
        ini.write("Database", "usuarioftp", ftp->user());
        ini.write("Database", "senhaftp", ftp->password());
        ini.write("Database", "pastaftp", "Vendedores");
        ini.save();
        // name(7) reads trips.at(7), so kKit must be kit 7.
        trips[kKit] = trip;
        // The trips start two days before today, so every date stays relative to the day the test
        // runs.
        ASSERT_EQ(sim(kKit, {"receive", "--start", inDays(-2) + " 07:00:00"}), 0) << err;
        addKit(8, 80000);
        addKit(9, 90000);
    }

    // Another kit on the road, made from kit 7's prepared transfer database: a trip of its own and four
    // blocks of its own, written into the copy's parameter row and next-number table.
    void addKit(int kit, int base) {
        db::Connection central = demo.connectCentral();
        db::Transaction tx(central);
        // The next trip id is one past the highest in MOV_ATUALIZA_KIT, or 1 if the table is
        // empty. It is read inside the same transaction that inserts it.
        const int t = static_cast<int>(
            db::scalar(tx, "select coalesce(max(ID_ATUALIZA_KIT), 0) + 1 from MOV_ATUALIZA_KIT").asInt());
        const db::Timestamp now = db::Timestamp::now();
        int keys[4];
        // Each row is model, first, last: an invoice first block and reserve, then an order first
        // block and reserve. With base 80000, kit 8 gets 80001-80050 and 80101-80200 for invoices
        // and 80501-80550 and 80601-80700 for orders, so the two kits never overlap.
        const int ranges[4][3] = {{demo_::kModelNf, base + 1, base + 50},
                                  {demo_::kModelNf, base + 101, base + 200},
                                  {demo_::kModelPedido, base + 501, base + 550},
                                  {demo_::kModelPedido, base + 601, base + 700}};
        for (int i = 0; i < 4; ++i) {
            // The key is read again after each insert, so the four blocks get consecutive new ids
            // within this transaction.
            keys[i] = static_cast<int>(
                db::scalar(tx, "select coalesce(max(ID_NUMERA_KIT), 0) + 1 from MOV_NUMERA_KIT").asInt());
            const bool nf = ranges[i][0] == demo_::kModelNf;
            db::Statement ins(
                tx, "insert into MOV_NUMERA_KIT (ID_NUMERA_KIT, ID_EMPRESA, ID_MODELO_DOC, DS_SERIE_NF,"
                    " NO_PRIMEIRO_NUM, NO_ULTIMO_NUM, QT_NUMEROS, ID_NAT_OPERACAO, NO_KIT,"
                    " ID_ATUALIZA_KIT, DH_ATUALIZA_INICIAL) values (:k, :e, :m, :s, :f, :l, :q, :n,"
                    " :kit, :t, :d)");
            ins.set("k", keys[i]).set("e", demo_::kCompany).set("m", ranges[i][0]);
            ins.set("s", nf ? demo_::kSeriesNf : demo_::kSeriesPedido)
                .set("f", ranges[i][1])
                .set("l", ranges[i][2]);
            // QT_NUMEROS is the block size, last minus first plus one; for example, 80001..80050
            // gives 50.
            ins.set("q", ranges[i][2] - ranges[i][1] + 1).set("n", nf ? demo_::kNatNf : demo_::kNatPedido);
            ins.set("kit", kit).set("t", t).set("d", now);
            ins.execute();
        }
        // The trip row is inserted after its blocks, and everything is committed together in one
        // transaction.
        db::Statement row(
            tx, "insert into MOV_ATUALIZA_KIT (ID_ATUALIZA_KIT, NO_KIT, ID_VENDEDOR, ID_REGIAO_VENDA,"
                " ID_EMPRESA, DS_PLACA_VEICULO, DS_UF_PLACA, DH_ATUALIZA_INICIAL, ID_SITUACAO)"
                " values (:t, :k, :v, :r, :e, 'HMG4521', 'MG', :d, 1)");
        row.set("t", t).set("k", kit).set("v", demo_::kSeller1).set("r", demo_::kCleanRegion);
        row.set("e", demo_::kCompany).set("d", now);
        row.execute();
        tx.commit();

        const std::string folder = work.file("central" + std::to_string(kit));
        fs::create_directories(folder);
        const std::string database = folder + "/DATATRANSFER.FDB";
        // The copy starts from kit 7's prepared transfer database in work's "central" folder, so
        // it carries kit 7's trip and numbering until the updates below replace them.
        fs::copy_file(work.file("central") + "/DATATRANSFER.FDB", database);
        {
            db::Connection c = db::Connection::attach(testsupport::localParams(database));
            db::Transaction ttx(c);
            // With no where clause, every TAB_PARAMETRO row gets the new trip id.
            db::Statement p(ttx, "update TAB_PARAMETRO set ID_ATUALIZA_KIT = :t");
            p.set("t", t).execute();
            db::Statement n(
                ttx, "update TAB_NUM_DOCUMENTO set NO_PROXIMO_NUM = :f1, NO_PROXIMO_NUM_MAX = :l1,"
                     " NO_PROXIMO_RESERV = :f2, NO_PROXIMO_RESERV_MAX = :l2, ID_NUMERA_KIT_FAIXA1 = :k1,"
                     " ID_NUMERA_KIT_FAIXA2 = :k2 where ID_NUM_DOCUMENTO = :id");
            // Document row 1 takes blocks 0 and 1 (invoices) and row 2 takes blocks 2 and 3
            // (orders). Each update must touch exactly one row.
            for (int doc : {1, 2}) {
                const int a = doc == 1 ? 0 : 2;
                n.set("f1", ranges[a][1]).set("l1", ranges[a][2]).set("f2", ranges[a + 1][1]);
                n.set("l2", ranges[a + 1][2]).set("k1", keys[a]).set("k2", keys[a + 1]).set("id", doc);
                ASSERT_EQ(n.execute(), 1);
            }
            ttx.commit();
        }
        const std::string package = folder + "/DATATRANSFER.Zip";
        // The copy is zipped and uploaded as this kit's initial package under its kit number, then
        // received by the simulator just like kit 7's.
        transport::Comprimir(package, {database});
        transport::FtpClient client;
        const transport::FtpSettings s{ftp->host(), ftp->user(), ftp->password(), "Vendedores"};
        ASSERT_TRUE(transport::uploadInitialPackage(client, s, std::to_string(kit), package).ok);
        client.disconnect();
        trips[kit] = t;
        ASSERT_EQ(sim(kit, {"receive", "--start", inDays(-2) + " 07:00:00"}), 0) << err;
    }

    // Runs the simulator in-process with the shared settings file and a folder per kit, work's
    // kit<N>. Only the error stream is kept, in err; standard output is thrown away.
    int sim(int kit, const std::vector<std::string>& args) {
        std::vector<std::string> all{"--settings", settingsFile,
                                     "--kit",      std::to_string(kit),
                                     "--dir",      work.file("kit" + std::to_string(kit))};
        all.insert(all.end(), args.begin(), args.end());
        std::ostringstream o, e;
        const int status = kitsim::run(all, o, e);
        err = e.str();
        return status;
    }
    // Starts the corvana executable as a separate process logged in as admin, with the password
    // passed through the CORVANA_SENHA environment variable.
    testsupport::ProcessResult corvana(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {CORVANA_EXE, "--ini", demo.settingsFile(), "--usuario", "admin"};
        argv.insert(argv.end(), args.begin(), args.end());
        return testsupport::runProcess(argv, {"CORVANA_SENHA=corvana"});
    }
    // Returns the sorted names of the regular files in one subfolder of a kit's
    // AtualizacaoVendedor folder under the demo ERP's Transfer tree. A folder that does not exist
    // gives an empty list.
    std::vector<std::string> files(int kit, const std::string& sub) const {
        std::vector<std::string> out;
        const std::string folder =
            demo.erpDir() + "Transfer/Kit" + std::to_string(kit) + "/AtualizacaoVendedor/" + sub;
        if (fs::exists(folder))
            for (const auto& f : fs::directory_iterator(folder))
                if (f.is_regular_file()) out.push_back(f.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    // A kit's trip id as text, which prefixes its processed files and appears in its headers; at
    // throws for a kit that is not in trips.
    std::string name(int kit) const { return std::to_string(trips.at(kit)); }

    std::map<int, int> trips;
};

// Kits 7 and 9 send a sound D1 package. Kit 8 sells, then the simulator's corrupt command writes a
// truncated package named Quebrado.Zip in its place.
TEST_F(DailyUpdateAll, ADamagedPackageOfTheSecondKitIsReportedAndTheThirdStillRuns) {
    for (int kit : {7, 9}) {
        ASSERT_EQ(sim(kit, {"sell", "--days", "1", "--seed", std::to_string(kit)}), 0) << err;
        ASSERT_EQ(sim(kit, {"send-daily", "--name", "D1.Zip"}), 0) << err;
    }
    ASSERT_EQ(sim(8, {"sell", "--days", "1", "--seed", "8"}), 0) << err;
    ASSERT_EQ(sim(8, {"corrupt", "truncated", "--name", "Quebrado.Zip"}), 0) << err;

    auto r = corvana({"daily-update", "--todos", "--tipo", "1"});
    // One failed kit makes the exit status 1, yet kit 9, which comes after it, is still processed.
    EXPECT_EQ(r.status, 1) << r.output;
    // One after the other, in kit order.
    const auto k7 = r.output.find("== Kit 7 (viagem " + name(7) + ") =="),
               k8 = r.output.find("== Kit 8 (viagem " + name(8) + ") =="),
               k9 = r.output.find("== Kit 9 (viagem " + name(9) + ") ==");
    // find returns npos for a missing header, and npos is the largest value, so a missing k8 or k9
    // also fails the order checks.
    ASSERT_NE(k7, std::string::npos) << r.output;
    EXPECT_LT(k7, k8);
    EXPECT_LT(k8, k9);
    EXPECT_NE(k9, std::string::npos);
    EXPECT_THAT(r.output, HasSubstr("resumo:\n"
                                    "Kit 7 (viagem " +
                                    name(7) +
                                    "): OK - dados recebidos\n"
                                    "Kit 8 (viagem " +
                                    name(8) +
                                    "): FALHOU - O arquivo Quebrado.Zip está corrompido e"
                                    " não foi processado.Solicitar uma nova atualização para o Vendedor.\n"
                                    "Kit 9 (viagem " +
                                    name(9) +
                                    "): OK - dados recebidos\n"
                                    "2 de 3 kit(s) atualizado(s)\n"));
    // A processed package is kept as <trip>_<name>.FDB. Kit 8's bad package goes to erros, and
    // nothing of kit 8 reaches lidos.
    EXPECT_THAT(files(7, "lidos"), ElementsAre(name(7) + "_D1.FDB"));
    EXPECT_THAT(files(9, "lidos"), ElementsAre(name(9) + "_D1.FDB"));
    EXPECT_THAT(files(8, "lidos"), ElementsAre());
    EXPECT_THAT(files(8, "erros"), ElementsAre("Quebrado.Zip"));

    // The next day every kit sends a sound package: all succeed (the old rejected file is no new failure).
    for (int kit : {7, 8, 9}) {
        ASSERT_EQ(sim(kit, {"sell", "--days", "1", "--seed", std::to_string(kit + 10)}), 0) << err;
        ASSERT_EQ(sim(kit, {"send-daily", "--name", "D2.Zip"}), 0) << err;
    }
    // Quebrado.Zip is still in erros, but the run succeeds for all three kits and kit 8 now gets
    // its D2 file in lidos.
    r = corvana({"daily-update", "--todos"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("3 de 3 kit(s) atualizado(s)\n"));
    EXPECT_THAT(files(8, "lidos"), ElementsAre(name(8) + "_D2.FDB"));
}

// Three kits side by side (one pista each): every kit's file taken in and its daily package sent, the
// workstation's "bancos.txt" and receive program taken in turns; each kit's lines printed whole, in kit
// order, each after its time.
TEST_F(DailyUpdateAll, KitsSideBySideEachReceiveAndGetTheirPackageAndPrintTheirLinesWhole) {
    for (int kit : {7, 8, 9}) {
        ASSERT_EQ(sim(kit, {"sell", "--days", "1", "--seed", std::to_string(kit)}), 0) << err;
        ASSERT_EQ(sim(kit, {"send-daily", "--name", "D1.Zip"}), 0) << err;
    }
    // Type 0 is given a due date 10 days out; --paralelo 3 and --horarios are the options this
    // test's output checks rely on.
    const auto r = corvana({"daily-update", "--todos", "--tipo", "0", "--vencto", "+10", "--paralelo", "3",
                            "--horarios"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("3 de 3 kit(s) atualizado(s)\n"));
    for (int kit : {7, 8, 9}) {
        SCOPED_TRACE(kit);
        EXPECT_THAT(files(kit, "lidos"), ElementsAre(name(kit) + "_D1.FDB"));
        EXPECT_TRUE(fs::exists(
            ftp->path("Vendedores/Kit" + std::to_string(kit) + "/AtualizacaoCentral/DATATRANSFER.Zip")));
    }
    // The lines before the summary, kit by kit: a kit's header, then only its own lines, each stamped.
    const std::string linhas = r.output.substr(0, r.output.find("resumo:"));
    std::istringstream in(linhas);
    std::string linha;
    std::vector<int> ordem;
    while (std::getline(in, linha)) {
        if (linha.find(" == Kit ") != std::string::npos) {
            // stoi reads the digits that follow the eight-character marker and stops at the first
            // non-digit.
            ordem.push_back(std::stoi(linha.substr(linha.find(" == Kit ") + 8)));
            continue;
        }
        if (linha.find(':') != 2 || linha.find(',') != 8) continue; // a message of stderr, unstamped
        // A stamped line that comes before any header would belong to no kit.
        ASSERT_FALSE(ordem.empty()) << linha;
        // A kit's notes name its own trip's file only.
        for (int outro : {7, 8, 9}) {
            if (outro != ordem.back()) {
                EXPECT_EQ(linha.find(name(outro) + "_D1"), std::string::npos) << linha;
            }
        }
    }
    EXPECT_THAT(ordem, ElementsAre(7, 8, 9)) << r.output;

    // Each kit takes in the package it was sent.
    for (int kit : {7, 8, 9})
        EXPECT_EQ(sim(kit, {"receive"}), 0) << err;
}

TEST_F(DailyUpdateAll, WrongInput) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"daily-update", "--todos", "--kit", "7"}, "--todos não aceita --kit"},
        {{"daily-update", "--todos", "--tipo", "2"}, "informe o tipo de processamento (--tipo 0 ou 1)"},
        {{"daily-update", "--todos", "--paralelo", "0"}, "--paralelo: de 1 a 4 kits ao mesmo tempo"},
        {{"daily-update", "--todos", "--paralelo", "5"}, "--paralelo: de 1 a 4 kits ao mesmo tempo"},
        {{"daily-update", "--todos", "--paralelo", "dois"}, "--paralelo: de 1 a 4 kits ao mesmo tempo"},
        {{"daily-update", "--kit", "7", "--tipo", "1", "--paralelo", "2"}, "--paralelo e --horarios são de --todos"},
    };
    // Argument errors exit with status 2 and print their message, while a refusal per kit exits
    // with status 1 and still prints the summary.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto r = corvana(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_THAT(r.output, HasSubstr(c.message));
    }
    // Type 0 needs the due date for every kit: each kit is refused, and reported.
    const auto r = corvana({"daily-update", "--todos", "--tipo", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.output,
                HasSubstr("Kit 9 (viagem " + name(9) + "): FALHOU - Informe a data de vencto dos boletos"));
    EXPECT_THAT(r.output, HasSubstr("0 de 3 kit(s) atualizado(s)"));
    // "+DIAS" counts from today: 40 days is outside the due dates allowed.
    const auto longe = corvana({"daily-update", "--todos", "--tipo", "0", "--vencto", "+40"});
    EXPECT_EQ(longe.status, 1);
    EXPECT_THAT(longe.output,
                HasSubstr("Kit 7 (viagem " + name(7) + "): FALHOU - O prazo deve ser entre 7 e 28 dias"));
}

} // namespace
