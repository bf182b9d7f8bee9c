// Times the initial update's copies for one region of the demo data at a given scale: the persons of
// the region with their contacts, addresses and price tables, the open items, and the reference
// tables, into a fresh transfer database made from the empty template, through the embedded engine.
//
//   bench_kitprep_copy [scale ...]        (default: 1 10 50)
//
// Each scale's databases live in a temporary folder removed afterwards.

#include "bench_silent.h"
#include "erp/erp.h"
#include "kitprep/parameters.h"
#include "kitprep/person_copy.h"
#include "kitprep/price_table.h"
#include "kitprep/reference_copy.h"

#include "app/interaction.h"
#include "app/settings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::Silent;

// Builds connection parameters for a local database file with the application's default password;
// both the central and the transfer database are opened this way.
db::ConnectParams local(const std::string& file) {
    db::ConnectParams p;
    p.database = file;
    p.password = app::kDefaultDbPassword;
    return p;
}

// Sums the row counts of the tables the copies fill. The count runs in the transfer transaction
// that did the copying, so its rows are counted even though this code never commits them.
long long transferRows(db::Transaction& tx) {
    long long total = 0;
    for (const char* t :
         {"CAD_PESSOA", "CAD_CONTATO_PESSOA", "CAD_END_PESSOA", "TAB_PRECO_TABELA", "MOV_FINANCEIRO",
          "TAB_CIDADE", "TAB_NAT_OPERACAO", "CAD_PRODUTO", "TAB_REGRA_ICMS", "TAB_REGRA_GRUPO",
          "SIS_COMUNICACAO", "CAD_CONTA", "TAB_MOTIVO_FINANC", "FIX_TP_PAGTO"})
        total += db::scalar(tx, std::string("select count(*) from ") + t).asInt();
    return total;
}

// Builds a central database at the given scale and a transfer database from the empty template in
// a temporary folder, times the copies, prints one result line and deletes the folder.
void run(int scale) {
    // The steady-clock tick count in the folder name keeps repeated runs of the same scale apart.
    const fs::path dir = fs::temp_directory_path() /
                         ("bench-kitprep-" + std::to_string(scale) + "-" +
                          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir);
    const std::string centralFile = (dir / "central.fdb").string(),
                      transferFile = (dir / "DATATRANSFER.FDB").string();
    erp::createCentral(local(centralFile), true, scale);
    erp::createTemplate(local(transferFile));

    {
        // Connections and transactions live in this inner block, so they are released before
        // remove_all deletes the database files.
        db::Connection c = db::Connection::attach(local(centralFile));
        db::Connection t = db::Connection::attach(local(transferFile));
        db::Transaction central(c), transfer(t);
        Silent ui;
        const int regiao = erp::demo::kCleanRegion;

        // The clock starts before the parameter reads, so both printed times include them.
        const auto start = std::chrono::steady_clock::now();
        kitprep::Parametros par = kitprep::PcIdConfGerais(central);
        kitprep::ClienteNovo novo;
        kitprep::FcParametrosClienteNovo(central, "ler", novo, ui);
        kitprep::PcInsertTabeladePrecoBancoVendedor(central, par.tabelaPrecoPadrao, transfer);

        kitprep::SelecaoPessoas s;
        s.idRegiao = regiao;
        s.cnpjEmpresa = erp::demo::kCompanyCnpj;
        s.idEmpresa = erp::demo::kCompany;
        // Persons are copied in two passes: the region's selection first, then seller mode for the
        // first demo seller with the new-client company. The persons column covers both passes
        // plus the parameter reads before them.
        kitprep::PcCopiaPessoas(central, transfer, par, s);
        s.modo = kitprep::kModoVendedor;
        s.idVendedor = erp::demo::kSeller1;
        s.idEmpresaClienteNovo = novo.idEmpresa;
        kitprep::PcCopiaPessoas(central, transfer, par, s);
        const auto persons = std::chrono::steady_clock::now();

        kitprep::copyCities(central, transfer, ui);
        kitprep::PcCopiaFinanceiroPendente(central, regiao, transfer);
        for (auto tab : {kitprep::Tabela::Impressora, kitprep::Tabela::TpDocumento,
                         kitprep::Tabela::ModeloDoc, kitprep::Tabela::TpPagto})
            kitprep::copyTable(central, transfer, tab, par, ui);
        kitprep::copyNatures(central, transfer, ui);
        // Records the kit parameters for the demo company, today's date and the first seller's
        // user, between the two groups of table copies.
        kitprep::PcAtualizaParametroKit(central, transfer, erp::demo::kCompany, db::Date::today(), 1,
                                        erp::demo::kSeller1, erp::demo::kSeller1User);
        for (auto tab :
             {kitprep::Tabela::Pais, kitprep::Tabela::StEstado, kitprep::Tabela::Estado,
              kitprep::Tabela::TipoProduto, kitprep::Tabela::OpcaoTabela, kitprep::Tabela::OrigemMerc,
              kitprep::Tabela::GrupoIcms, kitprep::Tabela::TributIcms, kitprep::Tabela::MotivoFinanc,
              kitprep::Tabela::EdiInstrucoesCobranca, kitprep::Tabela::Conta, kitprep::Tabela::ModeloCobBanco,
              kitprep::Tabela::RegiaoVenda, kitprep::Tabela::PlanoPagto})
            kitprep::copyTable(central, transfer, tab, par, ui);
        // The new-client price table is copied here, after the reference tables, using the id the
        // earlier "ler" call placed in novo.
        kitprep::PcInsertTabeladePrecoBancoVendedor(central, novo.idTabelaPreco, transfer);
        kitprep::copyIcmsRules(central, transfer, ui);
        kitprep::copyProducts(central, transfer, ui);
        kitprep::copyGroupRules(central, transfer, ui);
        kitprep::copySellerMail(central, transfer, erp::demo::kSeller1User, 1, ui);
        kitprep::copyUserGroupsAndSellerUser(central, transfer, erp::demo::kSeller1, ui);
        kitprep::PcCopiaUsuarioCentral(central, transfer, par.usuarioCentral);
        // The end timestamp is taken before counting rows, so the count queries stay out of the
        // timing.
        const auto end = std::chrono::steady_clock::now();

        const double total = std::chrono::duration<double>(end - start).count();
        const double personSeconds = std::chrono::duration<double>(persons - start).count();
        const long long rows = transferRows(transfer);
        // rows/s divides all copied rows by the whole time: 5000 rows in 2.5 s prints 2000.
        std::printf("%-6d %10.3f %10.3f %8lld %10.0f\n", scale, personSeconds, total, rows, rows / total);
    }
    fs::remove_all(dir);
}

} // namespace

// Scales are parsed with atoi, so a non-numeric argument becomes scale 0. With no arguments,
// scales 1, 10 and 50 run in that order.
int main(int argc, char** argv) {
    std::vector<int> scales;
    for (int i = 1; i < argc; ++i)
        scales.push_back(std::atoi(argv[i]));
    if (scales.empty()) scales = {1, 10, 50};
    // The header's column widths match those of the per-scale line printed by run.
    std::printf("%-6s %10s %10s %8s %10s\n", "scale", "persons s", "total s", "rows", "rows/s");
    for (int s : scales)
        run(s);
}
