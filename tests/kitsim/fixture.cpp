/*
 * Holds the shared helpers and the fixture's methods for the kit simulator tests. rows renders
 * query results as text lines, and dumpDatabase uses it to snapshot every user table of a
 * database; unpack extracts a package with the program's reader. prepareKit works inside one
 * central transaction: it adds the number blocks, takes the next trip number, fills and commits a
 * transfer database with the kit preparation routines, then records the trip and the lent blocks
 * in the central and zips the database. startFtp must run before uploadInitial and remote, which
 * use the server it creates, and kitsim keeps the last run's output in out and err.
 */
#include "fixture.h"

#include "app/interaction.h"
#include "data/transfer_db.h"
#include "erp/demo_data.h"
#include "kitprep/number_ranges.h"
#include "kitprep/parameters.h"
#include "kitprep/person_copy.h"
#include "kitprep/price_table.h"
#include "kitprep/reference_copy.h"
#include "kitsim/command_line.h"
#include "transport/ftp_exchange.h"
#include "transport/package.h"

#include <filesystem>
#include <initializer_list>
#include <sstream>

namespace fs = std::filesystem;
namespace demo = erp::demo;

namespace kitsim_test {

// Joins the fields of each row with "|" and writes null as "<null>", so a row (1, null) becomes
// "1|<null>"; rows keep the order the query gives them.
std::vector<std::string> rows(db::Transaction& tx, const std::string& sql) {
    db::Statement q(tx, sql);
    q.open();
    std::vector<std::string> r;
    while (q.fetch()) {
        std::string line;
        for (int i = 0; i < q.fieldCount(); ++i) {
            const db::Value v = q.field(i);
            line += (i ? "|" : "") + (v.isNull() ? std::string("<null>") : v.asText());
        }
        r.push_back(line);
    }
    return r;
}

// Lists the tables whose rdb$system_flag is 0 or null, sorted by name, and writes each as a
// "[NAME]" line followed by its rows ordered by the first column, so two equal dumps mean the same
// user tables with the same rows; the order of rows that share a first-column value is left to the
// database.
std::vector<std::string> dumpDatabase(const std::string& file) {
    db::Connection c = db::Connection::attach(testsupport::localParams(file));
    db::Transaction tx(c);
    std::vector<std::string> out;
    for (const std::string& table : rows(tx, "select trim(rdb$relation_name) from rdb$relations"
                                             " where coalesce(rdb$system_flag, 0) = 0 order by 1")) {
        out.push_back("[" + table + "]");
        for (std::string& row : rows(tx, "select * from " + table + " order by 1"))
            out.push_back(std::move(row));
    }
    return out;
}

// The database is always named DATATRANSFER.FDB inside the folder, so each package that must stay
// apart from another needs a folder of its own.
std::string unpack(const std::string& package, const std::string& folder) {
    fs::create_directories(folder);
    const std::string target = folder + "/DATATRANSFER.FDB";
    transport::extractPackage(package, target);
    return target;
}

namespace {

// The key is max(ID_NUMERA_KIT)+1, or 1 on an empty table; QT_NUMEROS counts both ends, so
// 9001..9003 gives 3. The invoice model gets the invoice series and nature, and any other model
// gets the order ones.
int addBlock(db::Transaction& central, int model, int first, int last) {
    const int key = static_cast<int>(
        db::scalar(central, "select coalesce(max(ID_NUMERA_KIT), 0) + 1 from MOV_NUMERA_KIT").asInt());
    db::Statement ins(central,
                      "insert into MOV_NUMERA_KIT (ID_NUMERA_KIT, ID_EMPRESA, ID_MODELO_DOC, DS_SERIE_NF,"
                      " NO_PRIMEIRO_NUM, NO_ULTIMO_NUM, QT_NUMEROS, ID_NAT_OPERACAO)"
                      " values (:k, :e, :m, :s, :f, :l, :q, :n)");
    ins.set("k", key);
    ins.set("e", demo::kCompany);
    ins.set("m", model);
    ins.set("s", model == demo::kModelNf ? demo::kSeriesNf : demo::kSeriesPedido);
    ins.set("f", first);
    ins.set("l", last);
    ins.set("q", last - first + 1);
    ins.set("n", model == demo::kModelNf ? demo::kNatNf : demo::kNatPedido);
    ins.execute();
    return key;
}

// Marks as selected the rows whose id is either key; every other row keeps its selection as it is.
void tick(kitprep::FaixaList& list, int a, int b) {
    for (int i = 0; i < list.rowCount(); ++i)
        if (list.row(i).id == a || list.row(i).id == b) list.setSelecionado(i, true);
}

} // namespace

// The blocks and the trip number are taken in the still-open central transaction, so the ranges
// loaded below see these uncommitted blocks, and nothing reaches the central until the commit at
// the end.
std::string KitFixture::prepareKit() {
    db::Connection central = demo.connectCentral();
    db::Transaction ctx(central);
    blocks.nf1 = addBlock(ctx, demo::kModelNf, kNfFirst, kNfFirstLast);
    blocks.nf2 = addBlock(ctx, demo::kModelNf, kNfReserve, kNfReserveLast);
    blocks.ped1 = addBlock(ctx, demo::kModelPedido, kPedFirst, kPedFirstLast);
    blocks.ped2 = addBlock(ctx, demo::kModelPedido, kPedReserve, kPedReserveLast);
    // The number is max+1 over the trips already recorded, and the insert below writes this trip's
    // own row with it.
    trip = static_cast<int>(
        db::scalar(ctx, "select coalesce(max(ID_ATUALIZA_KIT), 0) + 1 from MOV_ATUALIZA_KIT").asInt());

    const std::string folder = work.file("central");
    fs::create_directories(folder);
    const std::string database = folder + "/DATATRANSFER.FDB";
    db::Connection tdb =
        data::makeTransferDatabase(demo.templateDatabase(), database, testsupport::localParams(database));
    {
        db::Transaction ttx(tdb);
        testsupport::RecordingInteraction ui;
        const kitprep::Parametros par = kitprep::PcIdConfGerais(ctx);
        using kitprep::Tabela;
        const auto tables = [&](std::initializer_list<Tabela> list) {
            for (Tabela t : list)
                kitprep::copyTable(ctx, ttx, t, par, ui);
        };
        // The copies in the order of the initial update.
        kitprep::PcInsertTabeladePrecoBancoVendedor(ctx, demo::kTablePadrao, ttx);
        kitprep::SelecaoPessoas customers;
        customers.modo = kitprep::kModoClientes;
        customers.idRegiao = demo::kCleanRegion;
        customers.cnpjEmpresa = demo::kCompanyCnpj;
        customers.idEmpresa = demo::kCompany;
        kitprep::PcCopiaPessoas(ctx, ttx, par, customers);
        kitprep::SelecaoPessoas seller;
        seller.modo = kitprep::kModoVendedor;
        seller.idVendedor = demo::kSeller1;
        seller.idEmpresa = demo::kCompany;
        seller.idEmpresaClienteNovo = demo::kCompanyOrders;
        kitprep::PcCopiaPessoas(ctx, ttx, par, seller);
        kitprep::copyCities(ctx, ttx, ui);
        kitprep::PcCopiaFinanceiroPendente(ctx, demo::kCleanRegion, ttx);
        tables({Tabela::Impressora, Tabela::TpDocumento, Tabela::ModeloDoc, Tabela::TpPagto});
        kitprep::copyNatures(ctx, ttx, ui);
        // The boleto due date is 14 days from today; the parameter row gets the company, this trip
        // and seller 1.
        kitprep::PcAtualizaParametroKit(ctx, ttx, demo::kCompany,
                                        db::Date::fromDays(db::Date::today().toDays() + 14), trip,
                                        demo::kSeller1, demo::kSeller1User);
        tables({Tabela::Pais, Tabela::StEstado, Tabela::Estado, Tabela::TipoProduto, Tabela::OpcaoTabela,
                Tabela::OrigemMerc, Tabela::GrupoIcms, Tabela::TributIcms, Tabela::MotivoFinanc,
                Tabela::EdiInstrucoesCobranca, Tabela::Conta, Tabela::ModeloCobBanco, Tabela::RegiaoVenda,
                Tabela::PlanoPagto});
        kitprep::PcInsertTabeladePrecoBancoVendedor(ctx, demo::kTableClienteNovo, ttx);
        kitprep::copyIcmsRules(ctx, ttx, ui);
        kitprep::copyProducts(ctx, ttx, ui);
        kitprep::copyGroupRules(ctx, ttx, ui);
        kitprep::copySellerMail(ctx, ttx, demo::kSeller1User, trip, ui);

        // Loads the central's ranges for the company, then selects only the four blocks just
        // added, so only those are lent to the kit.
        kitprep::FaixaList nfs(demo::kModelNf), pedidos(demo::kModelPedido);
        kitprep::PcCarregaFaixasNF(ctx, demo::kCompany, nfs);
        kitprep::PcCarregaFaixasPedido(ctx, demo::kCompany, pedidos);
        tick(nfs, blocks.nf1, blocks.nf2);
        tick(pedidos, blocks.ped1, blocks.ped2);
        kitprep::FaixasEmprestadas lent;
        // The insertion statement is prepared once on the transfer transaction and serves both
        // lists, 1 for invoices and 2 for orders; lent collects what was written so that it can be
        // marked in the central afterwards.
        db::Statement insert = kitprep::Pc_InsercaoNumDoc(ttx);
        kitprep::Pc_InsercaoFaixaNumeracao(insert, ttx, 1, nfs, demo::kCompany, lent);
        kitprep::Pc_InsercaoFaixaNumeracao(insert, ttx, 2, pedidos, demo::kCompany, lent);
        kitprep::copyUserGroupsAndSellerUser(ctx, ttx, demo::kSeller1, ui);
        kitprep::PcCopiaUsuarioCentral(ctx, ttx, par.usuarioCentral);
        // The transfer database is committed first; the central gets the trip row and the lending
        // marks, and is committed only after both are written.
        ttx.commit();

        // One timestamp serves as both the trip's start and the moment the blocks are marked lent.
        const db::Timestamp now = db::Timestamp::now();
        db::Statement tripRow(
            ctx, "insert into MOV_ATUALIZA_KIT (ID_ATUALIZA_KIT, NO_KIT, ID_VENDEDOR, ID_REGIAO_VENDA,"
                 " ID_EMPRESA, DS_PLACA_VEICULO, DS_UF_PLACA, DH_ATUALIZA_INICIAL, ID_SITUACAO)"
                 " values (:t, :k, :v, :r, :e, 'HMG4521', 'MG', :d, 1)");
        tripRow.set("t", trip);
        tripRow.set("k", kKit);
        tripRow.set("v", demo::kSeller1);
        tripRow.set("r", demo::kCleanRegion);
        tripRow.set("e", demo::kCompany);
        tripRow.set("d", now);
        tripRow.execute();
        kitprep::PcMarcaFaixasEmprestadas(ctx, lent, kKit, now, trip);
        ctx.commit();
    }
    // Closed before compressing, so the package carries the finished database file.
    tdb.close();
    const std::string package = folder + "/DATATRANSFER.Zip";
    transport::Comprimir(package, {database});
    return package;
}

// Creates the Vendedores folder that every FtpSettings here names as its root, and points
// settingsFile at the file the server configures.
void KitFixture::startFtp() {
    ftp = std::make_unique<testsupport::FtpServer>();
    fs::create_directories(ftp->path("Vendedores"));
    settingsFile = work.file("CorvanaCentral.INI");
    ftp->configure(settingsFile);
}

void KitFixture::uploadInitial(const std::string& package) {
    transport::FtpClient client;
    const transport::FtpSettings s{ftp->host(), ftp->user(), ftp->password(), "Vendedores"};
    ASSERT_TRUE(transport::uploadInitialPackage(client, s, std::to_string(kKit), package).ok);
    client.disconnect();
}

// For example "RemessaVendedor/DATATRANSFER.Zip" maps to
// Vendedores/Kit7/RemessaVendedor/DATATRANSFER.Zip in the server's folder.
std::string KitFixture::remote(const std::string& relative) const {
    return ftp->path("Vendedores/Kit" + std::to_string(kKit) + "/" + relative);
}

int KitFixture::kitsim(const std::vector<std::string>& args, const std::string& dir) {
    if (settingsFile.empty()) {
        // Without a server the settings only give the database password's default.
        settingsFile = work.file("CorvanaCentral.INI");
        // An existing file is kept, so settings a test has edited survive later calls.
        if (!fs::exists(settingsFile)) testsupport::writeFile(settingsFile, "[Database]\r\n");
    }
    // The global options come first and the test's command after them; out and err are replaced on
    // every call, so they hold only the last run.
    std::vector<std::string> all{"--settings", settingsFile, "--kit", std::to_string(kKit), "--dir", dir};
    all.insert(all.end(), args.begin(), args.end());
    std::ostringstream o, e;
    const int status = kitsim::run(all, o, e);
    out = o.str();
    err = e.str();
    return status;
}

} // namespace kitsim_test
