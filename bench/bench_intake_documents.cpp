// Times the daily update's document loop on a received file of N sales documents, each with 5 items,
// 2 financial movements and 1 event log row, imported into a scaled demo central database, against two
// floors measured in the same run: the same central rows written with keys from the same generator
// procedures, reading the kit's rows table by table,
//   - per row: one prepared insert per row and the commit points of the step by step import (one before
//     each document's header, one after each document);
//   - in blocks: each document's rows and key draws as one EXECUTE BLOCK, one commit after each document.
// The import runs as it is (each new document one block) and statement by statement (CORVANA_BATCH=rows,
// as it was written before the blocks). Each import is followed by the rest of the file (N/4 expenses,
// N/4 occurrences with 2 reasons, N/4 messages written on the kit and N/4 read marks of central ones) and
// by the same file imported again (every document found, its movements checked), each timed apart. Runs take
// the four in turns, each on a fresh copy of the central database; medians are reported, and all must have
// written the same number of rows. Targets: the import within 1.5x of the batched floor, and all linear in N.
//
//   bench_intake_documents [--scale S] [--runs R] [--async] [--etapas] [--historia F] [--indices]
//                          [--servidor S --pasta DIR] [N ...]
//   (default: scale 25, 3 runs, 1000 2000, the embedded engine)
//
// --servidor reaches the databases through a server ("localhost", or "127.0.0.1/PORT" of a relay), in
// DIR, a folder the server can write; bench/bench_intake_documents.sh does it as in production.
// The central database keeps the engine's forced writes, as in production, so that every commit point
// waits for the disk; --async turns them off (gfix -write async) to compare the work without the disk's
// own delays, which vary a lot on a shared machine.
//
// --historia F gives the central database F times a young database's history of occurrences, reasons and
// messages (the tables whose reads grew with the history); --indices creates the indexes the program
// creates at start (as `corvana db-check --apply`). Compare the rest of the file with and without them.
//
// The work folder is removed afterwards.

#include "bench_silent.h"
#include "intake/documents.h"
#include "intake/financials.h"
#include "intake/import_records.h"
#include "intake/occurrences.h"

#include "app/interaction.h"
#include "app/settings.h"
#include "db/inserter.h"
#include "db/work_block.h"
#include "erp/erp.h"
#include "maint/central_indexes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTrip = 1;
constexpr int kCentralMessages = 500000; // keys of the central messages the kit read

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

using bench::Silent;

// "" (the embedded engine) or the server the databases are reached through ("localhost", or
// "127.0.0.1/PORT" for the delaying relay).
std::string gServer;

db::ConnectParams local(const std::string& file) {
    db::ConnectParams p;
    p.database = gServer.empty() ? file : gServer + ":" + file;
    p.password = app::kDefaultDbPassword;
    return p;
}

db::Date plusDays(db::Date d, int n) {
    return db::Date::fromDays(d.toDays() + n);
}

// The received file: documents of the region's customers, paid by boleto, debit and credit card and
// cash in turn, every tenth with a note for its customer.
void fillKit(const std::string& file, int documents, const std::vector<int>& customers, int reason,
             int expenseReason) {
    erp::createTemplate(local(file));
    db::Connection c = db::Connection::attach(local(file));
    db::Transaction tx(c);
    db::Statement(tx, "update TAB_PARAMETRO set ID_ATUALIZA_KIT = " + std::to_string(kTrip)).execute();
    db::Inserter pessoa(tx, "CAD_PESSOA", {"ID_PESSOA", "NM_PESSOA", "CD_OP_PRECO_PRODUTO"});
    for (int id : customers)
        pessoa.row({{"ID_PESSOA", id}, {"NM_PESSOA", "Cliente"}, {"CD_OP_PRECO_PRODUTO", "S"}});

    db::Inserter doc(tx, "MOV_NF_COMERCIO",
                     {"ID_NF_COMERCIO",
                      "ID_EMPRESA",
                      "NR_NOTA_FISCAL",
                      "DS_MODELO_NF",
                      "DS_SERIE_NF",
                      "ID_ST_NF",
                      "ID_DESTINATARIO_REMETENTE",
                      "DT_EMISSAO",
                      "DT_SAIDA_ENTRADA",
                      "VL_PRODUTOS",
                      "VL_DESCONTO",
                      "VL_TOTAL_NF",
                      "VL_BASE_ICMS",
                      "VL_ICMS",
                      "ID_NAT_OPERACAO",
                      "ST_FINANCEIRO",
                      "TX_OBS_NF",
                      "VL_COMISSAO",
                      "ID_VENDEDOR",
                      "ID_PLANO_PAGTO",
                      "ID_CONTA",
                      "DT_VENCTO1",
                      "ID_MODELO_DOC",
                      "ID_TP_PAGTO",
                      "HR_IMPRESSAO",
                      "SG_ESTADO",
                      "ID_ATUALIZA_KIT"});
    db::Inserter item(tx, "MOV_NF_COMERCIO_ITEM",
                      {"ID_NF_COMERCIO_ITEM", "ID_NF_COMERCIO", "ID_PRODUTO", "QT_PRODUTO", "VL_UNITARIO",
                       "VL_TOTAL", "NM_PRODUTO", "NO_ITEM", "PO_ALIQ_ICMS", "VL_ICMS", "VL_BASE_TOTAL_ICMS",
                       "CD_CFOP", "DS_OBSERVACOES", "QT_KIT", "NO_KIT", "QT_PRODUTO_KIT"});
    db::Inserter mov(tx, "MOV_FINANCEIRO",
                     {"ID_FINANCEIRO", "DT_EMISSAO", "NO_DOCUMENTO", "ID_PESSOA", "ID_TP_MOV_FINANC",
                      "DT_VENCTO", "VL_DOCUMENTO", "ID_MOTIVO_FINANC", "DS_HISTORICO", "DT_BAIXA", "VL_BAIXA",
                      "NO_DOC_COBRANCA", "ID_EMPRESA", "ID_TP_PAGTO", "ID_NF_COMERCIO", "ID_CONTA",
                      "NO_CHEQUE", "ID_ATUALIZA_KIT"});
    db::Inserter log(tx, "MOV_LOG_CONTROLE",
                     {"ID_LOG_CONTROLE", "ID_LOG_EVENTO", "DH_LOG_EVENTO", "ID_LOG_USUARIO",
                      "ID_LOG_REGISTRO", "DS_LOG_OBSERVACAO"});
    const db::Date emissao{2026, 3, 10};
    const int pagamentos[] = {-2, -9, -8, 0};
    for (int d = 1; d <= documents; ++d) {
        const int cliente = customers[static_cast<std::size_t>(d) % customers.size()];
        const int pagto = pagamentos[d % 4];
        const db::Decimal total{15000 + d, 2};
        db::Value obs, conta = 0;
        if (d % 10 == 0) obs = "Entregar na loja D'Ávila";
        if (pagto == -2) conta = erp::demo::kAccountComplete;
        doc.row({{"ID_NF_COMERCIO", d},
                 {"ID_EMPRESA", erp::demo::kCompany},
                 {"NR_NOTA_FISCAL", 100000 + d},
                 {"DS_MODELO_NF", "1"},
                 {"DS_SERIE_NF", "1"},
                 {"ID_ST_NF", 2},
                 {"ID_DESTINATARIO_REMETENTE", cliente},
                 {"DT_EMISSAO", emissao},
                 {"DT_SAIDA_ENTRADA", emissao},
                 {"VL_PRODUTOS", total},
                 {"VL_DESCONTO", db::Decimal{0, 2}},
                 {"VL_TOTAL_NF", total},
                 {"VL_BASE_ICMS", total},
                 {"VL_ICMS", db::Decimal{1800, 2}},
                 {"ID_NAT_OPERACAO", erp::demo::kNatNf},
                 {"ST_FINANCEIRO", "S"},
                 {"TX_OBS_NF", obs},
                 {"VL_COMISSAO", db::Decimal{750, 2}},
                 {"ID_VENDEDOR", erp::demo::kSeller1},
                 {"ID_PLANO_PAGTO", 1},
                 {"ID_CONTA", conta},
                 {"DT_VENCTO1", plusDays(emissao, 30)},
                 {"ID_MODELO_DOC", erp::demo::kModelNf},
                 {"ID_TP_PAGTO", pagto},
                 {"HR_IMPRESSAO", db::Timestamp{emissao, {10, 0, 0, 0}}},
                 {"SG_ESTADO", "GO"},
                 {"ID_ATUALIZA_KIT", kTrip}});
        for (int i = 1; i <= 5; ++i) {
            db::Value nota;
            if (i == 5 && d % 10 == 0) nota = "ver nota";
            item.row({{"ID_NF_COMERCIO_ITEM", d * 10 + i},
                      {"ID_NF_COMERCIO", d},
                      {"ID_PRODUTO", i},
                      {"QT_PRODUTO", db::Decimal{20000, 4}},
                      {"VL_UNITARIO", db::Decimal{150012, 4}},
                      {"VL_TOTAL", db::Decimal{300024, 4}},
                      {"NM_PRODUTO", "Pneu aro 1" + std::to_string(i)},
                      {"NO_ITEM", i},
                      {"PO_ALIQ_ICMS", db::Decimal{120000, 4}},
                      {"VL_ICMS", db::Decimal{36003, 4}},
                      {"VL_BASE_TOTAL_ICMS", db::Decimal{300024, 4}},
                      {"CD_CFOP", "5102"},
                      {"DS_OBSERVACOES", nota},
                      {"QT_KIT", db::Decimal{10000, 4}},
                      {"NO_KIT", 1},
                      {"QT_PRODUTO_KIT", db::Decimal{20000, 4}}});
        }
        for (int p = 1; p <= 2; ++p) {
            const bool cartao = pagto == -8 || pagto == -9;
            db::Value baixa, vlBaixa, cheque;
            if (cartao || pagto == 0) baixa = emissao, vlBaixa = db::Decimal{7500, 2};
            if (cartao) cheque = "AUT" + std::to_string(d);
            mov.row({{"ID_FINANCEIRO", d * 10 + p},
                     {"DT_EMISSAO", emissao},
                     {"NO_DOCUMENTO", std::to_string(100000 + d) + "/" + std::to_string(p)},
                     {"ID_PESSOA", cliente},
                     {"ID_TP_MOV_FINANC", 2},
                     {"DT_VENCTO", plusDays(emissao, 30 * p)},
                     {"VL_DOCUMENTO", db::Decimal{7500, 2}},
                     {"ID_MOTIVO_FINANC", reason},
                     {"DS_HISTORICO", "Venda"},
                     {"DT_BAIXA", baixa},
                     {"VL_BAIXA", vlBaixa},
                     {"NO_DOC_COBRANCA", "B" + std::to_string(d * 10 + p)},
                     {"ID_EMPRESA", erp::demo::kCompany},
                     {"ID_TP_PAGTO", pagto},
                     {"ID_NF_COMERCIO", d},
                     {"ID_CONTA", conta},
                     {"NO_CHEQUE", cheque},
                     {"ID_ATUALIZA_KIT", kTrip}});
        }
        log.row({{"ID_LOG_CONTROLE", d},
                 {"ID_LOG_EVENTO", 1},
                 {"DH_LOG_EVENTO", db::Timestamp{emissao, {10, 0, 0, 0}}},
                 {"ID_LOG_USUARIO", erp::demo::kSeller1User},
                 {"ID_LOG_REGISTRO", d},
                 {"DS_LOG_OBSERVACAO", "Emissão"}});
    }
    // The rest of the file: expenses, occurrences with their reasons, messages written on the kit and
    // the kit's copies of central messages with their read marks.
    for (int e = 1; e <= documents / 4; ++e)
        mov.row({{"ID_FINANCEIRO", 10 * documents + 10 + e},
                 {"DT_EMISSAO", emissao},
                 {"NO_DOCUMENTO", "D" + std::to_string(e)},
                 {"ID_PESSOA", erp::demo::kSeller1},
                 {"ID_TP_MOV_FINANC", 1},
                 {"VL_DOCUMENTO", db::Decimal{4000 + e, 2}},
                 {"ID_MOTIVO_FINANC", expenseReason},
                 {"DS_HISTORICO", "Posto D'Ávila"},
                 {"ID_EMPRESA", erp::demo::kCompany},
                 {"ID_TP_PAGTO", 0},
                 {"ID_ATUALIZA_KIT", kTrip}});
    db::Inserter occ(tx, "MOV_OCORRENCIA",
                     {"ID_OCORRENCIA", "ID_PESSOA", "ID_USUARIO", "CT_INFORMATIVO", "CT_VISITA",
                      "DT_REGISTRO", "HO_REGISTRO", "TX_OCORRENCIA", "ID_SITUACAO", "ID_ATUALIZA_KIT"});
    db::Inserter occReason(tx, "MOV_OCORRENCIA_MOTIVO",
                           {"ID_OCORRENCIA_MOTIVO", "ID_OCORRENCIA", "ID_MOTIVO"});
    db::Inserter msg(tx, "SIS_COMUNICACAO",
                     {"ID_COMUNICACAO", "DT_COMUNICACAO", "HO_COMUNICACAO", "ID_REMETENTE", "ID_DESTINATARIO",
                      "DS_ASSUNTO", "DS_COMUNICACAO", "DT_RECEB", "HO_RECEB", "ID_CENTRAL",
                      "ID_ATUALIZA_KIT"});
    for (int o = 1; o <= documents / 4; ++o) {
        occ.row({{"ID_OCORRENCIA", o},
                 {"ID_PESSOA", customers[static_cast<std::size_t>(o) % customers.size()]},
                 {"ID_USUARIO", erp::demo::kSeller1User},
                 {"CT_INFORMATIVO", "S"},
                 {"CT_VISITA", o % 2 ? "S" : "N"},
                 {"DT_REGISTRO", emissao},
                 {"HO_REGISTRO", db::Time{8 + o / 3600 % 12, o / 60 % 60, o % 60, 0}},
                 {"TX_OCORRENCIA", "Visita ao cliente: pediu o catálogo d'Ávila " + std::to_string(o)},
                 {"ID_SITUACAO", 1},
                 {"ID_ATUALIZA_KIT", kTrip}});
        for (int r = 1; r <= 2; ++r)
            occReason.row({{"ID_OCORRENCIA_MOTIVO", o * 2 + r}, {"ID_OCORRENCIA", o}, {"ID_MOTIVO", r}});
        const db::Time hora{8 + o / 3600 % 12, o / 60 % 60, o % 60, 0};
        msg.row({{"ID_COMUNICACAO", 2 * o},
                 {"DT_COMUNICACAO", emissao},
                 {"HO_COMUNICACAO", hora},
                 {"ID_REMETENTE", erp::demo::kSeller1User},
                 {"ID_DESTINATARIO", erp::demo::kAdminUser},
                 {"DS_ASSUNTO", "Pedido " + std::to_string(o)},
                 {"DS_COMUNICACAO", "Corpo d'água"},
                 {"ID_ATUALIZA_KIT", kTrip}});
        msg.row({{"ID_COMUNICACAO", 2 * o + 1},
                 {"DT_COMUNICACAO", emissao},
                 {"HO_COMUNICACAO", hora},
                 {"ID_REMETENTE", erp::demo::kAdminUser},
                 {"ID_DESTINATARIO", erp::demo::kSeller1User},
                 {"DS_ASSUNTO", "Aviso " + std::to_string(o)},
                 {"DS_COMUNICACAO", "Texto"},
                 {"DT_RECEB", plusDays(emissao, 1)},
                 {"HO_RECEB", db::Time{9, 0, 0, 0}},
                 {"ID_CENTRAL", kCentralMessages + o},
                 {"ID_ATUALIZA_KIT", kTrip}});
    }
    tx.commit();
}

// The central messages the kit's copies name (their read marks), added to the pristine central database.
void recomputeStatistics(db::Connection& c) {
    std::vector<std::string> names;
    {
        db::Transaction tx(c);
        db::Statement q(tx,
                        "select trim(rdb$index_name) from rdb$indices where rdb$relation_name in "
                        "('MOV_OCORRENCIA', 'MOV_OCORRENCIA_MOTIVO', 'SIS_COMUNICACAO', 'MOV_FINANCEIRO')");
        q.open();
        while (q.fetch())
            names.push_back(q.field(0).asText());
    }
    for (const auto& n : names)
        c.executeImmediate("set statistics index " + n);
}

void addCentralMessages(const std::string& file, int n) {
    db::Connection c = db::Connection::attach(local(file));
    db::Transaction tx(c);
    db::Inserter msg(tx, "SIS_COMUNICACAO",
                     {"ID_COMUNICACAO", "DT_COMUNICACAO", "HO_COMUNICACAO", "ID_REMETENTE", "ID_DESTINATARIO",
                      "DS_ASSUNTO", "DS_COMUNICACAO", "ID_ATUALIZA_KIT"});
    for (int o = 1; o <= n; ++o)
        msg.row({{"ID_COMUNICACAO", kCentralMessages + o},
                 {"DT_COMUNICACAO", db::Date{2026, 3, 10}},
                 {"HO_COMUNICACAO", db::Time{7, 0, 0, 0}},
                 {"ID_REMETENTE", erp::demo::kAdminUser},
                 {"ID_DESTINATARIO", erp::demo::kSeller1User},
                 {"DS_ASSUNTO", "Aviso " + std::to_string(o)},
                 {"DS_COMUNICACAO", "Texto"},
                 {"ID_ATUALIZA_KIT", kTrip}});
    tx.commit();
}

// The history of an aged head office: `factor` times a young database's occurrences (1,500), their reasons
// (1.5 each) and messages (2,250), spread over 1,500 earlier trips, written as one EXECUTE BLOCK; then the
// index statistics of those tables recomputed, as a maintained database has them.
void growHistory(const std::string& file, int factor) {
    db::Connection c = db::Connection::attach(local(file));
    const int n = 1500 * factor;
    c.executeScript(
        "set term ^;"
        "execute block as"
        " declare i integer = 0; declare o integer; declare m integer; declare k integer;"
        " begin"
        "  select coalesce(max(id_ocorrencia), 0) from mov_ocorrencia into :o;"
        "  select coalesce(max(id_ocorrencia_motivo), 0) from mov_ocorrencia_motivo into :m;"
        "  select coalesce(max(id_comunicacao), 0) from sis_comunicacao into :k;"
        "  while (i < " +
        std::to_string(n) +
        ") do begin"
        "   o = o + 1;"
        "   insert into mov_ocorrencia (id_ocorrencia, id_atualiza_kit, ct_visita, dt_registro,"
        "    tx_ocorrencia) values (:o, 1000 + mod(:i, 1500), 'S', dateadd(-mod(:i, 1400) day to"
        "    current_date), 'Visita de rotina');"
        "   m = m + 1;"
        "   insert into mov_ocorrencia_motivo (id_ocorrencia_motivo, id_ocorrencia) values (:m, :o);"
        "   if (mod(i, 2) = 0) then begin m = m + 1;"
        "    insert into mov_ocorrencia_motivo (id_ocorrencia_motivo, id_ocorrencia) values (:m, :o);"
        "   end"
        "   k = k + 1;"
        "   insert into sis_comunicacao (id_comunicacao, id_atualiza_kit, ds_assunto) values (:k,"
        "    1000 + mod(:i, 1500), 'Histórico');"
        "   if (mod(i, 2) = 0) then begin k = k + 1;"
        "    insert into sis_comunicacao (id_comunicacao, id_atualiza_kit, ds_assunto) values (:k,"
        "     1000 + mod(:i, 1500), 'Histórico');"
        "   end"
        "   i = i + 1;"
        "  end"
        " end^"
        "set term ;^");
    recomputeStatistics(c);
}

// Rows of the tables the import writes.
struct Counts {
    long long docs = 0, items = 0, movs = 0, logs = 0;
    bool operator==(const Counts&) const = default;
};

Counts counts(const std::string& file) {
    db::Connection c = db::Connection::attach(local(file));
    db::Transaction tx(c);
    Counts r;
    r.docs = db::scalar(tx, "select count(*) from MOV_NF_COMERCIO").asInt();
    r.items = db::scalar(tx, "select count(*) from MOV_NF_COMERCIO_ITEM").asInt();
    r.movs = db::scalar(tx, "select count(*) from MOV_FINANCEIRO where ID_NF_COMERCIO is not null").asInt();
    r.logs = db::scalar(tx, "select count(*) from MOV_LOG_CONTROLE").asInt();
    return r;
}

// The times of one import: its documents, the rest of the file, and the same file imported again.
struct ImportTimes {
    double documents = 0, rest = 0, again = 0;
    std::string restRows; // what the rest of the file wrote, once imported and once again
};

// The rows the rest of the file writes: expenses, occurrences, their reasons, messages and read marks.
std::string restRows(db::Transaction& tx) {
    std::string r;
    for (const char* q : {"select count(*) from MOV_FINANCEIRO where ID_NF_COMERCIO is null",
                          "select count(*) from MOV_OCORRENCIA", "select count(*) from MOV_OCORRENCIA_MOTIVO",
                          "select count(*) from SIS_COMUNICACAO",
                          "select count(*) from SIS_COMUNICACAO where DT_RECEB is not null"})
        r += (r.empty() ? "" : "/") + std::to_string(db::scalar(tx, q).asInt());
    return r;
}

ImportTimes runImport(const std::string& central, const std::string& kit, int& shown, bool inBlocks) {
    if (inBlocks)
        unsetenv("CORVANA_BATCH");
    else
        setenv("CORVANA_BATCH", "rows", 1);
    db::Connection c = db::Connection::attach(local(central));
    db::Connection k = db::Connection::attach(local(kit));
    db::Transaction ct(c), kt(k);
    Silent ui;
    intake::ImportContext ctx;
    ctx.modo = intake::kModoDiario;
    ctx.itIdAtualizaKit = ctx.itIDAtualizakitRota = kTrip;
    ctx.inicioArquivo();
    ImportTimes r;
    auto t0 = Clock::now();
    intake::importaDocumentos({ct, kt, ui, ctx});
    ct.commitRetaining();
    r.documents = seconds(t0);
    shown = ui.shown;
    const intake::ImportLinks l{ct, kt, ui, ctx};
    t0 = Clock::now();
    intake::FinancialImport(l).Pc_InsertDepesas();
    intake::OccurrenceImport(l).Pc_InsertOcorrencia(ctx.modo);
    intake::OccurrenceImport(l).Pc_InsertComunicacao(ctx.modo);
    ct.commitRetaining();
    r.rest = seconds(t0);
    r.restRows = restRows(ct);
    intake::FinancialImport(l).Pc_InsertDepesas();
    intake::OccurrenceImport(l).Pc_InsertOcorrencia(ctx.modo);
    intake::OccurrenceImport(l).Pc_InsertComunicacao(ctx.modo);
    r.restRows += " e " + restRows(ct);
    ct.commitRetaining();
    ctx.inicioArquivo();
    t0 = Clock::now();
    intake::importaDocumentos(l);
    ct.commit();
    r.again = seconds(t0);
    return r;
}

// The document loop step by step, with the time of each step (the loop of the daily update, timed).
void runSteps(const std::string& central, const std::string& kit) {
    db::Connection c = db::Connection::attach(local(central));
    db::Connection k = db::Connection::attach(local(kit));
    db::Transaction ct(c), kt(k);
    Silent ui;
    intake::ImportContext ctx;
    ctx.itIdAtualizaKit = ctx.itIDAtualizakitRota = kTrip;
    ctx.inicioArquivo();
    intake::ImportLinks l{ct, kt, ui, ctx};
    intake::DocumentImport docs(l);
    intake::FinancialImport fin(l);
    intake::OccurrenceImport log(l);
    const char* names[] = {"leitura", "duplicidade", "cartão", "opção de preço", "cabeçalho",
                           "itens",   "financeiro",  "log",    "commit"};
    double t[9] = {};
    auto at = Clock::now();
    auto lap = [&](int i) {
        const auto now = Clock::now();
        t[i] += std::chrono::duration<double>(now - at).count();
        at = now;
    };
    const auto lista = docs.documentos();
    lap(0);
    for (const auto& d : lista) {
        const bool found = docs.documentoImportado(d).has_value();
        lap(1);
        if (found) continue;
        docs.carregaConfiguracaoCartao(static_cast<int>(d.asInt("ID_EMPRESA")));
        lap(2);
        docs.copiaOpcaoPreco(static_cast<int>(d.asInt("ID_DESTINATARIO_REMETENTE")));
        lap(3);
        docs.Pc_InsertMovNfComercio(d);
        lap(4);
        docs.Pc_InsertMovNfComercioItens(d);
        lap(5);
        fin.Pc_InsertMovFinanceiro(d);
        lap(6);
        log.Pc_InsertMovControle(d);
        lap(7);
        ct.commitRetaining();
        lap(8);
    }
    ct.commit();
    for (int i = 0; i < 9; ++i)
        std::printf("  %-15s %8.3fs\n", names[i], t[i]);
}

// Every row of a kit table, grouped by the kit document it belongs to.
std::map<std::int64_t, std::vector<intake::KitRow>> byDocument(db::Transaction& tx, const std::string& table,
                                                               const std::string& docColumn) {
    std::map<std::int64_t, std::vector<intake::KitRow>> r;
    for (auto& row :
         intake::KitRow::all(tx, "select * from " + table + " where " + docColumn + " is not null"))
        r[row.asInt(docColumn)].push_back(std::move(row));
    return r;
}

// An insert of every column of a kit row.
struct RowInsert {
    RowInsert(db::Transaction& tx, const std::string& table, const intake::KitRow& sample)
        : st(tx, db::insertSql(table, sample.names())) {}
    void row(const intake::KitRow& r, const std::vector<std::pair<std::string, db::Value>>& replace) {
        for (std::size_t i = 0; i < r.names().size(); ++i)
            st.set(r.names()[i], r.values()[i]);
        for (const auto& [n, v] : replace)
            st.set(n, v);
        st.run();
    }
    db::Statement st;
};

int key(db::Statement& proc) {
    proc.execute();
    return static_cast<int>(proc.asInt("ID"));
}

double runFloor(const std::string& central, const std::string& kit, bool logRows) {
    db::Connection c = db::Connection::attach(local(central));
    db::Connection k = db::Connection::attach(local(kit));
    db::Transaction ct(c), kt(k);
    const auto t0 = Clock::now();
    const auto docs = intake::KitRow::all(
        kt, "select * from mov_nf_comercio where NR_NOTA_FISCAL > 0 order by ID_NF_COMERCIO");
    const auto items = byDocument(kt, "mov_nf_comercio_item", "ID_NF_COMERCIO");
    const auto movs = byDocument(kt, "mov_financeiro", "ID_NF_COMERCIO");
    const auto logs = byDocument(kt, "mov_log_controle", "ID_LOG_REGISTRO");
    db::Statement kNf(ct, "execute procedure SP_GEN_MOV_NF_COMERCIO_ID"),
        kItem(ct, "execute procedure SP_GEN_MOV_NF_COMERCIO_ITEM_ID"),
        kMov(ct, "execute procedure SP_GEN_MOV_FINANCEIRO_ID_PRY"),
        kLog(ct, "execute procedure SP_GEN_MOV_LOG_CONTROLE_ID");
    std::unique_ptr<RowInsert> iDoc, iItem, iMov, iLog;
    for (const auto& d : docs) {
        const std::int64_t kitKey = d.asInt("ID_NF_COMERCIO");
        ct.commitRetaining(); // the commit before each new document's header
        if (!iDoc) iDoc = std::make_unique<RowInsert>(ct, "MOV_NF_COMERCIO", d);
        const int nf = key(kNf);
        iDoc->row(d, {{"ID_NF_COMERCIO", nf}});
        if (const auto it = items.find(kitKey); it != items.end())
            for (const auto& r : it->second) {
                if (!iItem) iItem = std::make_unique<RowInsert>(ct, "MOV_NF_COMERCIO_ITEM", r);
                iItem->row(r, {{"ID_NF_COMERCIO_ITEM", key(kItem)}, {"ID_NF_COMERCIO", nf}});
            }
        if (const auto it = movs.find(kitKey); it != movs.end())
            for (const auto& r : it->second) {
                if (!iMov) iMov = std::make_unique<RowInsert>(ct, "MOV_FINANCEIRO", r);
                iMov->row(r, {{"ID_FINANCEIRO", key(kMov)}, {"ID_NF_COMERCIO", nf}});
            }
        if (const auto it = logs.find(kitKey); logRows && it != logs.end())
            for (const auto& r : it->second) {
                if (!iLog) iLog = std::make_unique<RowInsert>(ct, "MOV_LOG_CONTROLE", r);
                iLog->row(r, {{"ID_LOG_CONTROLE", key(kLog)}, {"ID_LOG_REGISTRO", nf}});
            }
        ct.commitRetaining(); // the commit after each document
    }
    ct.commit();
    return seconds(t0);
}

// The batched floor: the same central rows, each document's in one EXECUTE BLOCK that draws its keys
// from the same generator procedures, and one commit after each document.
double runFloorBlocks(const std::string& central, const std::string& kit, bool logRows) {
    db::Connection c = db::Connection::attach(local(central));
    db::Connection k = db::Connection::attach(local(kit));
    db::Transaction ct(c), kt(k);
    const auto t0 = Clock::now();
    const auto docs = intake::KitRow::all(
        kt, "select * from mov_nf_comercio where NR_NOTA_FISCAL > 0 order by ID_NF_COMERCIO");
    const auto items = byDocument(kt, "mov_nf_comercio_item", "ID_NF_COMERCIO");
    const auto movs = byDocument(kt, "mov_financeiro", "ID_NF_COMERCIO");
    const auto logs = byDocument(kt, "mov_log_controle", "ID_LOG_REGISTRO");
    db::WorkBlockSender sender(ct);
    auto add = [](db::WorkBlock& b, const std::string& table, const intake::KitRow& r,
                  const std::vector<std::pair<std::string, db::WorkBlock::Key>>& keys) {
        std::vector<db::WorkBlock::Operand> v(r.values().begin(), r.values().end());
        for (const auto& [column, key] : keys)
            for (std::size_t i = 0; i < r.names().size(); ++i)
                if (r.names()[i] == column) v[i] = key;
        b.insert(table, r.names(), v);
    };
    for (const auto& d : docs) {
        const std::int64_t kitKey = d.asInt("ID_NF_COMERCIO");
        db::WorkBlock b;
        const auto nf = b.generate("SP_GEN_MOV_NF_COMERCIO_ID");
        add(b, "MOV_NF_COMERCIO", d, {{"ID_NF_COMERCIO", nf}});
        if (const auto it = items.find(kitKey); it != items.end())
            for (const auto& r : it->second)
                add(b, "MOV_NF_COMERCIO_ITEM", r,
                    {{"ID_NF_COMERCIO_ITEM", b.generate("SP_GEN_MOV_NF_COMERCIO_ITEM_ID")},
                     {"ID_NF_COMERCIO", nf}});
        if (const auto it = movs.find(kitKey); it != movs.end())
            for (const auto& r : it->second)
                add(b, "MOV_FINANCEIRO", r,
                    {{"ID_FINANCEIRO", b.generate("SP_GEN_MOV_FINANCEIRO_ID_PRY")}, {"ID_NF_COMERCIO", nf}});
        if (const auto it = logs.find(kitKey); logRows && it != logs.end())
            for (const auto& r : it->second)
                add(b, "MOV_LOG_CONTROLE", r,
                    {{"ID_LOG_CONTROLE", b.generate("SP_GEN_MOV_LOG_CONTROLE_ID")}, {"ID_LOG_REGISTRO", nf}});
        sender.run(b);
        ct.commitRetaining(); // the commit after each document
    }
    ct.commit();
    return seconds(t0);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int scale = 25, runs = 3;
    bool async = false, steps = false, indexes = false;
    int history = 0;
    std::string folder = fs::temp_directory_path().string();
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scale" && i + 1 < argc)
            scale = std::atoi(argv[++i]);
        else if (a == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (a == "--async")
            async = true;
        else if (a == "--etapas")
            steps = true;
        else if (a == "--servidor" && i + 1 < argc)
            gServer = argv[++i];
        else if (a == "--pasta" && i + 1 < argc)
            folder = argv[++i];
        else if (a == "--historia" && i + 1 < argc)
            history = std::atoi(argv[++i]);
        else if (a == "--indices")
            indexes = true;
        else
            sizes.push_back(std::atoi(a.c_str()));
    }
    if (sizes.empty()) sizes = {1000, 2000};

    const fs::path dir =
        fs::path(folder) / ("bench-intake-" + std::to_string(Clock::now().time_since_epoch().count()));
    fs::create_directories(dir);
    const std::string pristine = (dir / "pristine.fdb").string(), central = (dir / "central.fdb").string();
    auto t = Clock::now();
    erp::createCentral(local(pristine), true, scale);
    std::vector<int> customers;
    int reason = 0, expenseReason = 0;
    {
        db::Connection c = db::Connection::attach(local(pristine));
        db::Transaction tx(c);
        db::Statement q(tx, "select ID_PESSOA from CAD_PESSOA where ID_REGIAO_VENDA = :r and CT_CLIENTE = 'S'"
                            " and ST_ATIVO_INATIVO = 'S' order by ID_PESSOA");
        q.set("r", erp::demo::kCleanRegion).open();
        while (q.fetch())
            customers.push_back(static_cast<int>(q.asInt("ID_PESSOA")));
        reason = static_cast<int>(
            db::scalar(tx, "select min(ID_MOTIVO_FINANC) from TAB_MOTIVO_FINANC where ID_TP_MOV_FINANC = 2")
                .asInt());
        expenseReason = static_cast<int>(
            db::scalar(tx, "select min(ID_MOTIVO_FINANC) from TAB_MOTIVO_FINANC where ID_TP_MOV_FINANC = 1")
                .asInt());
        // The trip of the file, of the customers' region: a document may name only its customers.
        db::Statement(tx, "update or insert into MOV_ATUALIZA_KIT (ID_ATUALIZA_KIT, NO_KIT, ID_VENDEDOR,"
                          " ID_REGIAO_VENDA, ID_EMPRESA) values (" +
                              std::to_string(kTrip) + ", 1, " + std::to_string(erp::demo::kSeller1) + ", " +
                              std::to_string(erp::demo::kCleanRegion) + ", " +
                              std::to_string(erp::demo::kCompany) + ") matching (ID_ATUALIZA_KIT)")
            .execute();
        tx.commit();
    }
    if (async) {
        const std::string cmd = "gfix -write async -user SYSDBA -password " +
                                std::string(app::kDefaultDbPassword) + " '" + local(pristine).database + "'";
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "erro: gfix -write async falhou\n");
            return 1;
        }
    }
    if (history > 0) {
        const auto g = Clock::now();
        growHistory(pristine, history);
        std::printf(
            "histórico de ocorrências, motivos e mensagens %dx o de um banco novo, gravado em %.1f s\n",
            history, seconds(g));
    }
    if (indexes) {
        db::Connection c = db::Connection::attach(local(pristine));
        for (const auto& r : maint::criaIndicesFaltando(c))
            std::printf("índice %s%s\n", r.indice.nome.c_str(),
                        r.erro ? (": " + *r.erro).c_str() : " criado");
        recomputeStatistics(c);
    }
    addCentralMessages(pristine, *std::max_element(sizes.begin(), sizes.end()) / 4);
    const Counts before = counts(pristine);
    std::printf("banco central de demonstração, escala %d: %zu clientes da região, criado em %.1f s\n", scale,
                customers.size(), seconds(t));
    std::printf("cada documento: 5 itens, 2 movimentos, 1 linha de log; %s, gravação %s; mediana de %d\n\n",
                gServer.empty() ? "embutido" : ("servidor " + gServer).c_str(),
                async ? "assíncrona" : "forçada", runs);
    std::printf("%-11s %12s %12s %12s %12s %9s %9s\n", "documentos", "import.", "import./lin", "piso/lin",
                "piso/bloco", "imp/blc", "lin/lin");

    // Each run: the import (its documents in blocks), the import statement by statement, the per-row
    // floor and the batched floor, in turns, each on a fresh copy of the central database.
    enum { kImport, kImportRows, kFloorRows, kFloorBlocks, kSides };
    std::map<int, std::vector<double>> med;
    for (int n : sizes) {
        const std::string kit = (dir / ("DATATRANSFER" + std::to_string(n) + ".FDB")).string();
        fillKit(kit, n, customers, reason, expenseReason);
        std::vector<double> t[kSides], rest[2], again[2];
        std::string restRows[2];
        Counts c[kSides];
        int shown = 0;
        bool logRows = true;
        for (int r = 0; r < runs; ++r) {
            for (int k = 0; k < kSides; ++k) {
                const int side = (k + r) % kSides;
                fs::copy_file(pristine, central, fs::copy_options::overwrite_existing);
                switch (side) {
                case kImport:
                case kImportRows: {
                    const ImportTimes it = runImport(central, kit, shown, side == kImport);
                    t[side].push_back(it.documents);
                    rest[side].push_back(it.rest);
                    again[side].push_back(it.again);
                    restRows[side] = it.restRows;
                }
                    c[side] = counts(central);
                    // The floors write the log rows only when the import does.
                    logRows = c[side].logs > before.logs;
                    break;
                case kFloorRows:
                    t[side].push_back(runFloor(central, kit, logRows));
                    break;
                default:
                    t[side].push_back(runFloorBlocks(central, kit, logRows));
                    break;
                }
                c[side] = counts(central);
            }
        }
        for (int k = 1; k < kSides; ++k)
            if (!(c[0] == c[k])) {
                std::fprintf(
                    stderr,
                    "erro: importação e piso gravaram linhas diferentes (docs %lld/%lld, itens %lld/%lld, "
                    "movimentos %lld/%lld, log %lld/%lld)\n",
                    c[0].docs, c[k].docs, c[0].items, c[k].items, c[0].movs, c[k].movs, c[0].logs, c[k].logs);
                return 1;
            }
        if (steps) {
            fs::copy_file(pristine, central, fs::copy_options::overwrite_existing);
            std::printf("etapas, %d documentos:\n", n);
            runSteps(central, kit);
        }
        std::vector<double>& m = med[n];
        for (int k = 0; k < kSides; ++k)
            m.push_back(median(t[k]));
        std::printf("%-11d %11.3fs %11.3fs %11.3fs %11.3fs %8.2fx %8.2fx\n", n, m[kImport], m[kImportRows],
                    m[kFloorRows], m[kFloorBlocks], m[kImport] / m[kFloorBlocks],
                    m[kImportRows] / m[kFloorRows]);
        std::printf(
            "  resto do arquivo (%d despesas, ocorrências, mensagens e marcas de leitura): %.3fs em blocos,"
            " %.3fs linha a linha\n    despesas/ocorrências/motivos/mensagens/lidas: %s\n",
            n / 4, median(rest[kImport]), median(rest[kImportRows]), restRows[kImport].c_str());
        std::printf(
            "  o mesmo arquivo outra vez (documentos já importados): %.3fs em blocos, %.3fs linha a linha\n",
            median(again[kImport]), median(again[kImportRows]));
        std::printf(
            "  linhas novas: %lld documentos, %lld itens, %lld movimentos, %lld de log; mensagens: %d\n",
            c[0].docs - before.docs, c[0].items - before.items, c[0].movs - before.movs,
            c[0].logs - before.logs, shown);
        fs::remove(kit);
    }
    if (sizes.size() >= 2) {
        const int a = sizes.front(), b = sizes.back();
        std::printf(
            "\nlinearidade (%d -> %d documentos, %.2fx): importação %.2fx, import./lin %.2fx, piso/lin %.2fx,"
            " piso/bloco %.2fx\n",
            a, b, static_cast<double>(b) / a, med[b][0] / med[a][0], med[b][1] / med[a][1],
            med[b][2] / med[a][2], med[b][3] / med[a][3]);
    }
    fs::remove_all(dir);
}
