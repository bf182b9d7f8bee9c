// The daily package against its floor (bench_daily_package.sh runs both):
//
//   bench_daily_package package SETTINGS KIT DUE TRIP
//       PcGeraArquivoDiaria for the kit's open trip with the program's settings file, as the daily update
//       runs it, with no one to answer: prints the seconds and the outcome.
//   bench_daily_package floor CENTRAL TEMPLATE TARGET PACKAGE REGION SELLER [REFERENCE]
//       A plain copy of what the daily package writes: a copy of the template file at TARGET, opened
//       through the same server as CENTRAL ("localhost:..."), and for each table one source query on the
//       central database streamed into inserts sent many rows per execute (db::BatchWriter's EXECUTE
//       BLOCKs, as the package sends them), all in one transaction as the package writes, no value forms,
//       no per-row lookups; then zlib level 9 of the result into PACKAGE (64 KiB buffers). The columns are
//       those of the source that the target has; with REFERENCE (a database the package wrote, unpacked)
//       only the columns the package filled there, so that the floor never writes more than the package.
//       Prints the seconds of the copy and of the compression.
//   bench_daily_package count DATABASE
//       The rows of the copied tables, one "TABLE=n" per line, to check that both wrote the same.
//   bench_daily_package unpack PACKAGE TARGET
//       The package's database, read with the program's reader, into the file TARGET.

#include "bench_floor.h"
#include "bench_silent.h"

#include "app/central.h"
#include "app/settings.h"
#include "db/batch_writer.h"
#include "db/db.h"
#include "intake/daily_package.h"
#include "transport/package.h"

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

db::ConnectParams params(const std::string& database) {
    db::ConnectParams p;
    p.database = database;
    const char* pw = std::getenv("CORVANA_BENCH_DB_PASSWORD");
    p.password = pw ? pw : app::kDefaultDbPassword;
    return p;
}

// "server:" of a connection string, or "" for a local file.
std::string serverPrefix(const std::string& connection) {
    const auto colon = connection.find(':');
    if (colon == std::string::npos || colon == 0 || connection.find('/') < colon) return "";
    return connection.substr(0, colon + 1);
}

using bench::Silent;

int package(const std::string& settings, const std::string& kit, const std::string& due, int trip) {
    Silent ui;
    app::Central central(ui, settings, '/');
    if (!central.ConectaBanco() || !central.Pc_ConectaBanco()) {
        std::fprintf(stderr, "erro: conexão (%s)\n", ui.last.c_str());
        return 1;
    }
    central.defineCaminhoKit();
    transport::FtpClient ftp;
    intake::PacoteDiario p;
    p.kit = kit;
    p.vencimento = due;
    p.itIDAtualizakitRota = trip;
    p.pastaLog = fs::temp_directory_path().string();
    const auto start = Clock::now();
    const intake::DesfechoPacoteDiario d = intake::PcGeraArquivoDiaria(central, ui, ftp, p);
    const double s = seconds(start);
    if (d != intake::DesfechoPacoteDiario::Enviado) {
        std::fprintf(stderr, "erro: pacote não enviado: %s\n", ui.last.c_str());
        return 1;
    }
    std::printf("pacote_s=%.3f\n", s);
    return 0;
}

std::string regionCustomers(const std::string& alias) {
    return alias + ".ct_cliente = 'S' and " + alias + ".st_ativo_inativo = 'S' and ((" + alias +
           ".id_regiao_venda = :regiao) or (" + alias + ".id_regiao_venda2 = :regiao))";
}

struct Step {
    std::string table;
    std::string sql;                                                   // parameters from the run's values
    std::vector<std::pair<std::string, std::string>> inlineTexts = {}; // text blob column, its inline column
    std::vector<std::pair<std::string, std::string>> from = {};        // column, the source column it takes
    std::vector<std::pair<std::string, std::string>> constants = {};   // column, its text for every row
};

// The tables in the order the daily package fills them, with its own source queries (set-wise where it
// goes person by person).
std::vector<Step> steps() {
    std::vector<Step> s;
    s.push_back({"TAB_PRECO_TABELA",
                 "select tab.* from tab_preco_tabela tab"
                 " inner join cad_produto prod on prod.id_produto = tab.id_produto"
                 " where prod.st_venda = 'S' and tab.st_ativo = 'S'"
                 " and (tab.id_tabela_preco = :tabelaClienteNovo"
                 " or tab.id_tabela_preco in (select cp.id_tabela_preco from CAD_PESSOA cp where " +
                     regionCustomers("cp") + "))"});
    s.push_back({"MOV_FINANCEIRO",
                 " select f.*, " + db::inlineText("f.DS_EDI_INSTRUCOES_COBRANCA", "DS_EDI_TEXTO") +
                     " from mov_financeiro f"
                     " inner join cad_pessoa c on c.id_pessoa = f.id_pessoa"
                     " where f.dt_baixa is null"
                     " and f.dt_vencto < (current_date + (select coalesce(p.qt_dias_atraso_bloq_cred,0)"
                     " from tab_parametro p))"
                     " and f.id_tp_mov_financ in (2,4,6)"
                     " and c.id_st_credito = 3"
                     " and ((c.id_regiao_venda = :regiao) or (c.id_regiao_venda2 = :regiao))",
                 {{"DS_EDI_INSTRUCOES_COBRANCA", "DS_EDI_TEXTO"}},
                 {{"ID_FINANCEIRO_CENTRAL", "ID_FINANCEIRO"}}});
    s.push_back({"CAD_PESSOA",
                 " select cp.*, " + db::inlineText("cp.TX_OBS_PESSOA", "TX_OBS_PESSOA_TEXTO") + ", " +
                     db::inlineText("cp.TX_RESTRICAO", "TX_RESTRICAO_TEXTO") + " from CAD_PESSOA cp where " +
                     regionCustomers("cp"),
                 {{"TX_OBS_PESSOA", "TX_OBS_PESSOA_TEXTO"}, {"TX_RESTRICAO", "TX_RESTRICAO_TEXTO"}},
                 {},
                 {{"CT_CLIENTE", "S"}}});
    s.push_back({"CAD_CONTATO_PESSOA", "select ct.* from CAD_CONTATO_PESSOA ct where ct.id_pessoa in"
                                       " (select cp.id_pessoa from CAD_PESSOA cp where " +
                                           regionCustomers("cp") + ")"});
    s.push_back({"CAD_END_PESSOA", "select en.* from CAD_END_PESSOA en where en.id_pessoa in"
                                   " (select cp.id_pessoa from CAD_PESSOA cp where " +
                                       regionCustomers("cp") + ")"});
    s.push_back(
        {"SIS_COMUNICACAO",
         " select s.*, " + db::inlineText("s.DS_COMUNICACAO", "DS_COMUNICACAO_TEXTO") +
             " from SIS_COMUNICACAO s where s.DT_RECEB is null and s.id_destinatario = :usuarioVendedor",
         {{"DS_COMUNICACAO", "DS_COMUNICACAO_TEXTO"}},
         {{"ID_CENTRAL", "ID_COMUNICACAO"}}});
    s.push_back({"CAD_CONTA", "select * from cad_conta"});
    s.push_back({"TAB_MOTIVO_FINANC",
                 "select id_motivo_financ, DS_MOTIVO_FINANC, DS_HISTORICO, ID_TP_MOV_FINANC"
                 " from TAB_MOTIVO_FINANC where ST_USO_VENDEDOR = 'S'"});
    s.push_back({"FIX_TP_PAGTO", "select * from FIX_TP_PAGTO"});
    return s;
}

// The columns of each table that hold a value in at least one row of the database (the package's own).
std::map<std::string, std::set<std::string>> filledColumns(const std::string& database) {
    std::map<std::string, std::set<std::string>> out;
    db::Connection c = db::Connection::attach(params(database));
    db::Transaction tx(c);
    for (const Step& s : steps()) {
        std::set<std::string>& filled = out[s.table];
        db::Statement q(tx, "select * from " + s.table);
        q.open();
        while (q.fetch())
            for (std::size_t i = 0; i < q.columns().size(); ++i)
                if (!q.field(static_cast<int>(i)).isNull()) filled.insert(q.columns()[i].name);
        q.close();
    }
    return out;
}

// One table: the source streamed into batched inserts of every column the source and the target share
// (only those in `only` when it is given).
long copyStep(db::Transaction& central, db::Transaction& tx, const Step& step,
              const std::map<std::string, db::Value>& values, const std::set<std::string>* only) {
    db::Statement source(central, step.sql);
    for (const std::string& name : source.paramNames())
        source.set(name, values.at(name));
    std::set<std::string> there;
    for (const auto& c : source.columns())
        there.insert(c.name);
    const std::map<std::string, std::string> inlined(step.inlineTexts.begin(), step.inlineTexts.end());
    const std::map<std::string, std::string> from(step.from.begin(), step.from.end());
    const std::map<std::string, std::string> constants(step.constants.begin(), step.constants.end());
    std::vector<std::string> columns;
    {
        db::Statement q(tx, "select * from " + step.table + " where 1 = 0");
        for (const auto& c : q.columns())
            if ((there.count(c.name) || from.count(c.name)) && (!only || only->count(c.name)))
                columns.push_back(c.name);
    }
    db::BatchWriter insert(tx, step.table, columns, db::BatchWriter::Mode::Blocks);
    long rows = 0;
    source.open();
    while (source.fetch()) {
        for (const auto& c : columns) {
            if (auto k = constants.find(c); k != constants.end())
                insert.set(c, k->second);
            else if (auto t = inlined.find(c); t != inlined.end())
                insert.set(c, db::inlinedText(source, c, t->second));
            else if (auto f = from.find(c); f != from.end())
                insert.set(c, source.field(f->second));
            else
                insert.set(c, source.field(c));
        }
        insert.add();
        ++rows;
    }
    source.close();
    insert.flush();
    return rows;
}

using bench::deflateFile;

int floorCopy(const std::string& centralDb, const std::string& templateFile, const std::string& targetFile,
              const std::string& package, int regiao, int vendedor, const std::string& reference) {
    std::map<std::string, std::set<std::string>> filled;
    if (!reference.empty()) filled = filledColumns(reference);
    const auto start = Clock::now();
    db::Connection central = db::Connection::attach(params(centralDb));
    db::Transaction ctx(central);
    std::map<std::string, db::Value> values;
    values["TABELACLIENTENOVO"] = db::scalar(ctx, "select id_tabela_preco_cliente_novo from tab_parametro");
    values["REGIAO"] = regiao;
    values["USUARIOVENDEDOR"] =
        db::scalar(ctx, "select id_usuario from sis_usuario where id_pessoa = :v", {{"v", vendedor}});

    std::error_code ec;
    fs::remove(targetFile, ec);
    fs::copy_file(templateFile, targetFile);
    db::Connection target = db::Connection::attach(params(serverPrefix(centralDb) + targetFile));
    long rows = 0;
    const bool verbose = std::getenv("CORVANA_BENCH_VERBOSE") != nullptr;
    {
        db::Transaction tx(target);
        for (const Step& s : steps()) {
            const auto t = Clock::now();
            const long n = copyStep(ctx, tx, s, values, reference.empty() ? nullptr : &filled[s.table]);
            if (verbose) std::fprintf(stderr, "%-28s %7ld %8.3f s\n", s.table.c_str(), n, seconds(t));
            rows += n;
        }
        tx.commit();
    }
    target.close();
    const double copy = seconds(start);

    const auto z = Clock::now();
    const long long bytes = deflateFile(targetFile, package);
    const double zs = seconds(z);
    std::printf("copia_s=%.3f zlib_s=%.3f linhas=%ld banco_bytes=%lld pacote_bytes=%lld\n", copy, zs, rows,
                static_cast<long long>(fs::file_size(targetFile)), bytes);
    return 0;
}

int count(const std::string& database) {
    db::Connection c = db::Connection::attach(params(database));
    db::Transaction tx(c);
    for (const char* t :
         {"CAD_PESSOA", "CAD_CONTATO_PESSOA", "CAD_END_PESSOA", "TAB_PRECO_TABELA", "MOV_FINANCEIRO",
          "SIS_COMUNICACAO", "CAD_CONTA", "TAB_MOTIVO_FINANC", "FIX_TP_PAGTO"})
        std::printf("%s=%lld\n", t,
                    static_cast<long long>(db::scalar(tx, std::string("select count(*) from ") + t).asInt()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    try {
        if (a.size() == 5 && a[0] == "package") return package(a[1], a[2], a[3], std::atoi(a[4].c_str()));
        if ((a.size() == 7 || a.size() == 8) && a[0] == "floor")
            return floorCopy(a[1], a[2], a[3], a[4], std::atoi(a[5].c_str()), std::atoi(a[6].c_str()),
                             a.size() == 8 ? a[7] : "");
        if (a.size() == 2 && a[0] == "count") return count(a[1]);
        if (a.size() == 3 && a[0] == "unpack") {
            transport::extractPackage(a[1], a[2]);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "erro: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr,
                 "uso: bench_daily_package package CONFIGURACAO KIT VENCTO VIAGEM\n"
                 "     bench_daily_package floor CENTRAL MODELO DESTINO PACOTE REGIAO VENDEDOR [REFERENCIA]\n"
                 "     bench_daily_package count BANCO\n"
                 "     bench_daily_package unpack PACOTE DESTINO\n");
    return 2;
}
