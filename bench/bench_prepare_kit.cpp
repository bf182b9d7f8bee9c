// The floor of `corvana prepare-kit`, and the measurements beside it (bench_prepare_kit.sh runs them):
//
//   bench_prepare_kit floor CENTRAL TEMPLATE TARGET PACKAGE REGION SELLER COMPANY [blocks]
//       A plain copy of what the initial update writes into the kit's transfer database: a copy of the
//       template file at TARGET, opened through the same server as CENTRAL ("localhost:..."), and for
//       each table the same source query on the central database streamed into a prepared insert of the
//       same columns, one transaction per table, no value forms, no per-row lookups; then zlib level 9 of
//       the result into PACKAGE (64 KiB buffers). Prints the seconds of the copy and of the compression.
//       With "blocks" the same rows go in EXECUTE BLOCKs of db::BatchWriter's size instead. The
//       environment variable CORVANA_BENCH_CHARSET sets the character set of both connections,
//       CORVANA_BENCH_SOURCE_CHARSET that of the central one alone.
//   bench_prepare_kit blobs CENTRAL REGION
//       The cost of the region's person text blobs read through the blob API against the same texts
//       carried inline in the query (db::inlineText). Prints both times and the number of blobs.
//   bench_prepare_kit count DATABASE
//       The rows of the copied tables, one "TABLE=n" per line, to check that both copies wrote the same.

#include "bench_floor.h"

#include "data/transfer_layout.h"
#include "db/batch_writer.h"
#include "db/db.h"

#include "app/settings.h"

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The password comes from CORVANA_BENCH_DB_PASSWORD when that variable is set, otherwise from the
// application default. The character set stays at the default unless the caller sets it.
db::ConnectParams params(const std::string& database) {
    db::ConnectParams p;
    p.database = database;
    const char* pw = std::getenv("CORVANA_BENCH_DB_PASSWORD");
    p.password = pw ? pw : app::kDefaultDbPassword;
    return p;
}

// "server:" of a connection string, or "" for a local file.
std::string serverPrefix(const std::string& connection) {
    // For example, "localhost:/data/central.fdb" gives "localhost:". "/data/central.fdb" gives "",
    // as does any string whose first character is ':' or '/', even if a colon follows later.
    const auto colon = connection.find(':');
    if (colon == std::string::npos || colon == 0 || connection[0] == '/')
        return ""; // "host/port:" is a server
    return connection.substr(0, colon + 1);
}

// The persons the initial update copies: the region's active customers (mode "S"); the seller, the
// trip's company and the company for new customers (mode "V"); the bank accounts' holders (mode "T").
std::string regionCustomers(const std::string& alias) {
    // :regiao appears twice, so the source statement binds the same value to both places.
    return alias + ".ct_cliente = 'S' and " + alias + ".st_ativo_inativo = 'S' and ((" + alias +
           ".id_regiao_venda = :regiao) or (" + alias + ".id_regiao_venda2 = :regiao))";
}
std::string otherPersons(const std::string& alias) {
    return alias + ".id_pessoa in (:vendedor, :empresa, :clienteNovo) or " + alias +
           ".id_pessoa in (select cc.id_titular from cad_conta cc)";
}
// The region predicate is wrapped in parentheses so that its "and" terms do not mix with the "or"
// of otherPersons. Callers that embed the result next to other conditions add their own outer
// parentheses.
std::string copiedPersons(const std::string& alias) {
    return "(" + regionCustomers(alias) + ") or " + otherPersons(alias);
}

// copyStep fills each target column from the first of these that names it: constants, then
// inlineTexts, then from, and otherwise the source column of the same name.
struct Step {
    std::string table;
    std::string sql;                       // on the central database; parameters from the run's values
    std::vector<std::string> columns = {}; // empty: every column the source and the target share
    std::vector<std::pair<std::string, std::string>> inlineTexts = {}; // text blob column, its inline column
    std::vector<std::pair<std::string, std::string>> constants = {};   // column, its text for every row
    std::vector<std::pair<std::string, std::string>> from = {};        // column, the source column it takes
};

// These are computed once, during static initialization, from the transfer layout's Ida column
// list.
const std::vector<std::string> kPessoa = data::layout::tabela("CAD_PESSOA").nomes(data::layout::Ida);

const std::vector<std::string> kFinanceiro = data::layout::tabela("MOV_FINANCEIRO").nomes(data::layout::Ida);

const std::vector<std::string> kProduto = data::layout::tabela("CAD_PRODUTO").nomes(data::layout::Ida);

// The tables in the order the initial update fills them; the large ones with the initial update's own
// source queries (set-wise where it goes person by person) and column lists.
std::vector<Step> steps() {
    // The prefix ends in "where ", so each person step appends its own predicate. The two blob
    // columns also come back as inline text columns, and pessoaTexts pairs them up.
    const std::string pessoas = " select cp.*, " + db::inlineText("cp.TX_OBS_PESSOA", "TX_OBS_PESSOA_TEXTO") +
                                ", " + db::inlineText("cp.TX_RESTRICAO", "TX_RESTRICAO_TEXTO") +
                                " from CAD_PESSOA cp where ";
    const std::vector<std::pair<std::string, std::string>> pessoaTexts{
        {"TX_OBS_PESSOA", "TX_OBS_PESSOA_TEXTO"}, {"TX_RESTRICAO", "TX_RESTRICAO_TEXTO"}};
    std::vector<Step> s;
    // Price rows of active, sellable products are copied for the two default tables and for any
    // table that a copied person uses.
    s.push_back({"TAB_PRECO_TABELA",
                 "select tab.* from tab_preco_tabela tab"
                 " inner join cad_produto prod on prod.id_produto = tab.id_produto"
                 " where prod.st_venda = 'S' and tab.st_ativo = 'S'"
                 " and (tab.id_tabela_preco in (:tabelaPadrao, :tabelaClienteNovo)"
                 " or tab.id_tabela_preco in (select cp.id_tabela_preco from CAD_PESSOA cp where " +
                     copiedPersons("cp") + "))",
                 {"ID_PRECO_TABELA", "ID_TABELA_PRECO", "ID_PRODUTO", "VL_PRECO"},
                 {},
                 {}});
    // Persons are split into two steps with disjoint predicates, the second excluding region
    // customers. This way no person is inserted twice. Region customers get CT_CLIENTE 'S', and
    // everyone else copied gets 'N' regardless of the central value.
    s.push_back({"CAD_PESSOA", pessoas + regionCustomers("cp"), kPessoa, pessoaTexts, {{"CT_CLIENTE", "S"}}});
    s.push_back({"CAD_PESSOA",
                 pessoas + "(" + otherPersons("cp") + ") and not (" + regionCustomers("cp") + ")",
                 kPessoa,
                 pessoaTexts,
                 {{"CT_CLIENTE", "N"}}});
    s.push_back({"CAD_CONTATO_PESSOA",
                 "select ct.* from CAD_CONTATO_PESSOA ct where ct.id_pessoa in"
                 " (select cp.id_pessoa from CAD_PESSOA cp where " +
                     copiedPersons("cp") + ")",
                 {"ID_CONTATO_PESSOA", "ID_PESSOA", "NO_FONE", "NM_CONTATO", "ST_FONE_PRINCIPAL",
                  "ST_CONTATO_COBRANCA", "ST_CONTATO_COMERCIAL", "ST_FAX_PRINCIPAL", "NM_E_MAIL"},
                 {},
                 {}});
    s.push_back({"CAD_END_PESSOA",
                 "select en.* from CAD_END_PESSOA en where en.id_pessoa in"
                 " (select cp.id_pessoa from CAD_PESSOA cp where " +
                     copiedPersons("cp") + ")",
                 {"ID_END_PESSOA", "ID_PESSOA", "ID_CIDADE", "NO_CEP", "NM_LOGRADOURO", "DS_NUMERO",
                  "DS_COMPLEMENTO", "NM_BAIRRO", "ST_FATURA", "ST_ENTREGA", "ST_COBRANCA"},
                 {},
                 {}});
    // This keeps cities referenced by any address in the central database, not only by the
    // addresses copied above.
    s.push_back({"TAB_CIDADE",
                 "select * from TAB_CIDADE c where exists"
                 " (select 1 from CAD_END_PESSOA cep where cep.id_cidade = c.id_cidade)",
                 {},
                 {},
                 {}});
    // Only open receivables of types 2, 4 and 6 from region customers with credit state 3 are
    // copied, and only those whose due date falls before today plus the parameter's days of delay.
    // ID_FINANCEIRO_CENTRAL takes the central ID_FINANCEIRO.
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
                 kFinanceiro,
                 {{"DS_EDI_INSTRUCOES_COBRANCA", "DS_EDI_TEXTO"}},
                 {},
                 {{"ID_FINANCEIRO_CENTRAL", "ID_FINANCEIRO"}}});
    for (const char* t : {"FIX_IMPRESSORA", "FIX_TP_DOCUMENTO", "FIX_MODELO_DOC", "FIX_TP_PAGTO"})
        s.push_back({t, std::string("select * from ") + t, {}, {}, {}});
    // This keeps the operation natures that any central person refers to.
    s.push_back({"TAB_NAT_OPERACAO",
                 "select * from TAB_NAT_OPERACAO n where exists"
                 " (select 1 from CAD_PESSOA cp where cp.id_nat_operacao = n.id_nat_operacao)",
                 {},
                 {},
                 {}});
    for (const char* t : {"TAB_PAIS", "FIX_ST_ESTADO", "TAB_ESTADO", "TAB_TIPO_PRODUTO"})
        s.push_back({t, std::string("select * from ") + t, {}, {}, {}});
    s.push_back({"TAB_OPCAO_TABELA", "select * from TAB_OPCAO_TABELA where ID_TABELA = 64", {}, {}, {}});
    for (const char* t : {"FIX_ORIGEM_MERC", "TAB_GRUPO_ICMS", "FIX_TRIBUT_ICMS"})
        s.push_back({t, std::string("select * from ") + t, {}, {}, {}});
    // The union adds the motives linked to the five nature parameters to those flagged for seller
    // use. Rows present in both halves appear once.
    s.push_back({"TAB_MOTIVO_FINANC",
                 " select * from TAB_MOTIVO_FINANC where ST_USO_VENDEDOR = 'S'"
                 " union"
                 " select f.* from TAB_MOTIVO_FINANC f"
                 " inner join tab_nat_operacao n on n.id_motivo_financ = f.id_motivo_financ"
                 " where n.id_nat_operacao in (:natBonif, :natPedNfe, :natFora, :natPedido, :natNf)",
                 {},
                 {},
                 {}});
    for (const char* t : {"FIX_EDI_INSTRUCOES_COBRANCA", "CAD_CONTA", "FIX_MODELO_COB_BANCO",
                          "TAB_REGIAO_VENDA", "TAB_PLANO_PAGTO", "TAB_REGRA_ICMS"})
        s.push_back({t, std::string("select * from ") + t, {}, {}, {}});
    // ALIQUOTA_NCM takes the national rate when the origin is 0, 3, 4, 5 or null, otherwise the
    // import rate, and 0 when no NCM row matches. It is written into PO_ALIQUOTA_IMPOSTOS.
    s.push_back({"CAD_PRODUTO",
                 " select p.*, coalesce(iif(p.ID_ORIGEM_MERC in (0, 3, 4, 5) or p.ID_ORIGEM_MERC is null,"
                 " n.po_aliq_nac, n.po_aliq_imp), 0) as ALIQUOTA_NCM from ("
                 " select * from CAD_PRODUTO WHERE st_venda = 'S'"
                 " union"
                 " select c.* from CAD_PRODUTO c"
                 " inner join tab_tipo_produto tp on tp.id_tp_produto = c.id_tp_produto"
                 " where tp.iD_TIPO_ITEM_EFD = 2) p"
                 " left join tab_ncm_nbs n on n.cd_ncm_nbs = p.DS_CODIGO_IPI",
                 kProduto,
                 {},
                 {},
                 {{"PO_ALIQUOTA_IMPOSTOS", "ALIQUOTA_NCM"}}});
    s.push_back({"TAB_REGRA_GRUPO", "select * from TAB_REGRA_GRUPO", {}, {}, {}});
    // These are the unreceived messages for the seller's user. ID_CENTRAL is filled from the
    // central ID_COMUNICACAO.
    s.push_back(
        {"SIS_COMUNICACAO",
         " select s.*, " + db::inlineText("s.DS_COMUNICACAO", "DS_COMUNICACAO_TEXTO") +
             " from SIS_COMUNICACAO s where s.DT_RECEB is null and s.id_destinatario = :usuarioVendedor",
         {"ID_COMUNICACAO", "DT_COMUNICACAO", "HO_COMUNICACAO", "ID_REMETENTE", "ID_DESTINATARIO",
          "DS_ASSUNTO", "DS_COMUNICACAO", "DT_RECEB", "HO_RECEB", "DH_TRANSMISSAO", "ID_ATUALIZA_KIT",
          "ID_CENTRAL"},
         {{"DS_COMUNICACAO", "DS_COMUNICACAO_TEXTO"}},
         {},
         {{"ID_CENTRAL", "ID_COMUNICACAO"}}});
    s.push_back({"SIS_GR_USUARIO", "select * from sis_gr_usuario", {}, {}, {}});
    // The source selects only five columns. With an empty column list, copyStep inserts just those
    // of the five that the target table also has.
    s.push_back({"SIS_USUARIO",
                 "select su.id_usuario, su.nm_usuario, su.id_pessoa, su.id_gr_usuario, su.nm_acesso"
                 " from SIS_USUARIO su where su.id_pessoa = :vendedor"
                 " or su.id_usuario = (select first 1 p.id_usuario_central from tab_parametro p)",
                 {},
                 {},
                 {}});
    return s;
}

// The "1 = 0" condition returns no rows, and only the statement's column description is used. The
// names come back in the table's column order.
std::vector<std::string> tableColumns(db::Transaction& tx, const std::string& table) {
    db::Statement q(tx, "select * from " + table + " where 1 = 0");
    std::vector<std::string> names;
    for (const auto& c : q.columns())
        names.push_back(c.name);
    return names;
}

struct Run {
    // floorCopy writes the keys in upper case. copyStep looks each parameter up with at(), which
    // throws std::out_of_range for a name with no entry.
    std::map<std::string, db::Value> values; // the parameters the source queries may name
};

// Only main sets this, before floorCopy runs, and copyStep reads it for every step.
bool inBlocks = false; // the batched floor

// One table: the source streamed into a prepared insert (or into blocks) inside one transaction of its
// own.
long copyStep(db::Transaction& central, db::Connection& target, const Step& step, const Run& run) {
    db::Statement source(central, step.sql);
    for (const std::string& name : source.paramNames())
        source.set(name, run.values.at(name));

    // The source reads through the central transaction that floorCopy shares across all steps. The
    // target gets a new transaction per table, committed at the end of this function.
    db::Transaction tx(target);
    std::vector<std::string> columns = step.columns;
    // Without a column list, the target's columns are kept in target order, but only those the
    // source query also returns.
    if (columns.empty()) {
        const auto cols = source.columns();
        std::set<std::string> there;
        for (const auto& c : cols)
            there.insert(c.name);
        for (const auto& c : tableColumns(tx, step.table))
            if (there.count(c)) columns.push_back(c);
    }
    std::map<std::string, std::string> inlined(step.inlineTexts.begin(), step.inlineTexts.end());
    std::map<std::string, std::string> constants(step.constants.begin(), step.constants.end());
    std::map<std::string, std::string> from(step.from.begin(), step.from.end());
    std::string names, marks;
    // For columns {A, B}, names becomes "A, B" and marks becomes ":A, :B".
    for (const auto& c : columns) {
        names += (names.empty() ? "" : ", ") + c;
        marks += (marks.empty() ? ":" : ", :") + c;
    }
    std::optional<db::Statement> insert;
    std::optional<db::BatchWriter> blocks;
    // Exactly one of insert and blocks is engaged, chosen by inBlocks. The rest of the loop tests
    // blocks to pick the path.
    if (inBlocks)
        blocks.emplace(tx, step.table, columns, db::BatchWriter::Mode::Blocks);
    else
        insert.emplace(tx, "insert into " + step.table + " (" + names + ") values (" + marks + ")");
    long rows = 0;
    source.open();
    // One row buffer, sized once, is refilled for every fetched source row.
    std::vector<db::Value> row(columns.size());
    while (source.fetch()) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::string& c = columns[i];
            if (auto k = constants.find(c); k != constants.end())
                row[i] = k->second;
            else if (auto t = inlined.find(c); t != inlined.end())
                row[i] = db::inlinedText(source, c, t->second);
            else if (auto f = from.find(c); f != from.end())
                row[i] = source.field(f->second);
            else
                row[i] = source.field(c);
        }
        if (blocks) {
            blocks->add(row);
        } else {
            for (std::size_t i = 0; i < columns.size(); ++i)
                insert->set(columns[i], row[i]);
            insert->run();
        }
        ++rows;
    }
    source.close();
    // Rows still held by the writer are sent before the commit. Without this call, the final
    // partial block would be lost.
    if (blocks) blocks->flush();
    tx.commit();
    return rows;
}

using bench::deflateFile;

// The timer starts on entry, so the copy figure also includes reading the parameters and copying
// the template file.
int floorCopy(const std::string& centralDb, const std::string& templateFile, const std::string& targetFile,
              const std::string& package, int regiao, int vendedor, int empresa) {
    const auto start = Clock::now();
    // CORVANA_BENCH_CHARSET=WIN1252: both databases reached through WIN1252 connections.
    const char* charset = std::getenv("CORVANA_BENCH_CHARSET");
    db::ConnectParams centralParams = params(centralDb);
    if (charset) centralParams.charset = charset;
    // CORVANA_BENCH_SOURCE_CHARSET: the central database's connection in another one.
    if (const char* cs = std::getenv("CORVANA_BENCH_SOURCE_CHARSET")) centralParams.charset = cs;
    db::Connection central = db::Connection::attach(centralParams);
    // This single read transaction serves the parameter queries and every step's source query.
    db::Transaction ctx(central);

    Run run;
    {
        // Only the first row of TAB_PARAMETRO is read. With no row, the run stops with a
        // runtime_error, which main reports with exit code 1.
        db::Statement p(ctx, "select * from tab_parametro");
        p.open();
        if (!p.fetch()) throw std::runtime_error("sem TAB_PARAMETRO");
        run.values["TABELAPADRAO"] = p.field("ID_TABELA_PRECO");
        run.values["TABELACLIENTENOVO"] = p.field("ID_TABELA_PRECO_CLIENTE_NOVO");
        run.values["CLIENTENOVO"] = p.field("ID_EMPRESA_CLIENTE_NOVO");
        run.values["NATBONIF"] = p.field("ID_NAT_OPERACAO_BONIFICACAO");
        run.values["NATPEDNFE"] = p.field("ID_NAT_OPERACAO_PEDIDO_NFE");
        run.values["NATFORA"] = p.field("ID_NAT_OPERACAO_FORA");
        run.values["NATPEDIDO"] = p.field("ID_NAT_OPERACAO_PEDIDO_VENDEDOR");
        run.values["NATNF"] = p.field("ID_NAT_OPERACAO_NF_VENDEDOR");
    }
    run.values["REGIAO"] = regiao;
    run.values["VENDEDOR"] = vendedor;
    run.values["EMPRESA"] = empresa;
    // This is the seller's user id, the value that the SIS_COMUNICACAO step binds to
    // :usuarioVendedor.
    run.values["USUARIOVENDEDOR"] =
        db::scalar(ctx, "select id_usuario from sis_usuario where id_pessoa = :v", {{"v", vendedor}});

    std::error_code ec;
    // The error code makes a missing target harmless. Removing it first matters because copy_file
    // without options fails when the destination already exists.
    fs::remove(targetFile, ec);
    fs::copy_file(templateFile, targetFile);
    // The target path gets the central database's server prefix, so both files are reached through
    // the same server.
    db::ConnectParams targetParams = params(serverPrefix(centralDb) + targetFile);
    if (charset) targetParams.charset = charset;
    db::Connection target = db::Connection::attach(targetParams);
    long rows = 0;
    const bool verbose = std::getenv("CORVANA_BENCH_VERBOSE") != nullptr;
    // The steps run in the order of steps(), each committing its own table, and n is that step's
    // count of fetched rows.
    for (const Step& s : steps()) {
        const auto t = Clock::now();
        const long n = copyStep(ctx, target, s, run);
        if (verbose) std::fprintf(stderr, "%-28s %7ld %8.3f s\n", s.table.c_str(), n, seconds(t));
        rows += n;
    }
    // The target connection is closed before the file is read for compression.
    target.close();
    const double copy = seconds(start);

    const auto z = Clock::now();
    // The returned byte count is printed as pacote_bytes. The file size of the uncompressed copy
    // is printed beside it.
    const long long bytes = deflateFile(targetFile, package);
    const double zs = seconds(z);
    std::printf("copia_s=%.3f zlib_s=%.3f linhas=%ld banco_bytes=%lld pacote_bytes=%lld\n", copy, zs, rows,
                static_cast<long long>(fs::file_size(targetFile)), bytes);
    return 0;
}

int blobs(const std::string& centralDb, int regiao) {
    db::Connection central = db::Connection::attach(params(centralDb));
    db::Transaction tx(central);
    // The text after "where" is shared by all three queries, so they all read the same set of
    // persons.
    const std::string where = " from CAD_PESSOA cp where " + regionCustomers("cp");
    long count = 0;
    std::size_t bytesApi = 0, bytesInline = 0;
    {
        // Both timed reads find the rows in the server's cache.
        db::Statement warm(tx, "select count(*), max(cp.NM_PESSOA)" + where);
        warm.set("regiao", regiao);
        warm.open();
        warm.fetch();
    }

    auto t0 = Clock::now();
    {
        // Each non-null blob counts once, so a person can add 0, 1 or 2 to count.
        db::Statement q(tx, "select cp.id_pessoa, cp.TX_OBS_PESSOA, cp.TX_RESTRICAO" + where);
        q.set("regiao", regiao);
        q.open();
        while (q.fetch())
            for (const char* c : {"TX_OBS_PESSOA", "TX_RESTRICAO"}) {
                const db::Value v = q.field(c);
                if (!v.isNull()) {
                    ++count;
                    bytesApi += v.asText().size();
                }
            }
    }
    const double api = seconds(t0);

    t0 = Clock::now();
    {
        // The blob columns are selected here too, so both queries fetch the same columns apart
        // from the inline texts.
        db::Statement q(tx, "select cp.id_pessoa, cp.TX_OBS_PESSOA, cp.TX_RESTRICAO, " +
                                db::inlineText("cp.TX_OBS_PESSOA", "OBS") + ", " +
                                db::inlineText("cp.TX_RESTRICAO", "RES") + where);
        q.set("regiao", regiao);
        q.open();
        while (q.fetch())
            for (auto [b, i] : {std::pair{"TX_OBS_PESSOA", "OBS"}, std::pair{"TX_RESTRICAO", "RES"}}) {
                // The value comes from the pair of blob and inline columns. Null results are
                // skipped, as in the blob API loop.
                const db::Value v = db::inlinedText(q, b, i);
                if (!v.isNull()) bytesInline += v.asText().size();
            }
    }
    const double inl = seconds(t0);
    // The two readings must yield the same total bytes, or the timings are not comparing like with
    // like and the run exits with 1.
    if (bytesApi != bytesInline) {
        std::fprintf(stderr, "erro: os textos lidos diferem (%zu e %zu bytes)\n", bytesApi, bytesInline);
        return 1;
    }
    std::printf("blobs=%ld api_s=%.3f inline_s=%.3f\n", count, api, inl);
    return 0;
}

int count(const std::string& database) {
    db::Connection c = db::Connection::attach(params(database));
    db::Transaction tx(c);
    // The table list is fixed, one count per table, printed in this order so two outputs can be
    // compared line by line.
    for (const char* t :
         {"CAD_PESSOA", "CAD_CONTATO_PESSOA", "CAD_END_PESSOA", "TAB_PRECO_TABELA", "MOV_FINANCEIRO",
          "CAD_PRODUTO", "TAB_CIDADE", "TAB_NAT_OPERACAO", "TAB_REGRA_ICMS", "TAB_REGRA_GRUPO",
          "SIS_COMUNICACAO", "CAD_CONTA", "TAB_MOTIVO_FINANC", "SIS_USUARIO"})
        std::printf("%s=%lld\n", t,
                    static_cast<long long>(db::scalar(tx, std::string("select count(*) from ") + t).asInt()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    try {
        // The batched floor needs exactly nine arguments with "blocks" last. Any other ninth
        // argument falls through to the usage text.
        if (a.size() == 9 && a[0] == "floor" && a[8] == "blocks") inBlocks = true;
        // With inBlocks set, the ninth argument is ignored and the first eight are parsed as
        // usual. atoi reads non-numeric ids as 0.
        if ((a.size() == 8 || inBlocks) && a[0] == "floor")
            return floorCopy(a[1], a[2], a[3], a[4], std::atoi(a[5].c_str()), std::atoi(a[6].c_str()),
                             std::atoi(a[7].c_str()));
        if (a.size() == 3 && a[0] == "blobs") return blobs(a[1], std::atoi(a[2].c_str()));
        if (a.size() == 2 && a[0] == "count") return count(a[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "erro: %s\n", e.what());
        return 1;
    }
    // Wrong arguments print the usage and exit with 2, apart from errors, which exit with 1.
    std::fprintf(
        stderr,
        "uso: bench_prepare_kit floor CENTRAL MODELO DESTINO PACOTE REGIAO VENDEDOR EMPRESA [blocks]\n"
        "     bench_prepare_kit blobs CENTRAL REGIAO\n"
        "     bench_prepare_kit count BANCO\n");
    return 2;
}
