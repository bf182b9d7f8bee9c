// The parts of the aging benchmark (bench_aging.sh runs them) that are not the programs themselves:
//
//   bench_aging grow DATABASE F
//       F units of history of 30 kits added to the central database: each unit is one closed trip per kit
//       (30 trips, four returned blocks each) with 1,000 documents, 4 items and 2 settled movements per
//       document, 50 occurrences with 1.5 reasons each and 75 read messages per trip. Written as one
//       EXECUTE BLOCK per ten trips (a commit after each); document, item and movement keys from the
//       generators, the others counted up from their maximum as the program does; then the statistics of
//       every index of the grown tables recomputed. Prints the rows of the grown tables.
//   bench_aging pages DATABASE
//       Stays attached to DATABASE and, for each line on its input, prints the pages every attachment
//       to it has fetched and read from the disk so far ("fetched read"): the pages of a job are the
//       difference around it. No transaction stays open between lines.
//   bench_aging board SETTINGS [UP_TO]
//       The kits' status board (the rows of `corvana status` without the FTP server) through the
//       program's settings file, against its floor: plain statements reading what the board reads (the
//       trips on the board and each one's documents through the trip's index, the blocks still lent and
//       those of its trips, the blocks of each numbering that share numbers with them, the models, the
//       open trips' closing notes), without the board's work on them. Medians of seven runs after one
//       warm-up; prints board_s, piso_s, the database pages one board fetched (paginas, do_disco: from the
//       disk) and docs (the highest document key). With UP_TO, the documents of a higher key in the trips
//       on the board (imported by the later sizes' own measurements) are set aside for the timing, their
//       old versions collected, and put back after it, so that every size times the board over the same
//       trips and documents.

#include "app/central.h"
#include "app/interaction.h"
#include "app/settings.h"
#include "bench_silent.h"
#include "db/db.h"
#include "erp/erp.h"
#include "kitstatus/kit_status.h"
#include "numbering/consistency.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace demo = erp::demo;

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

db::ConnectParams params(const std::string& database) {
    db::ConnectParams p;
    p.database = database;
    p.password = app::kDefaultDbPassword;
    return p;
}

constexpr int kKits = 30;
constexpr int kTripsPerBlock = 10;

// Ten historical trips: `h0` is the first one's index in the history (its numbers and its age). Inside
// the block ": name" is the block's variable (the blank keeps it apart from the statement's parameters).
const char* const kGrowBlock =
    "execute block (h0 integer = :h0, n integer = :n, cust_lo integer = :cust_lo,"
    " cust_n integer = :cust_n, prod_n integer = :prod_n)"
    " as"
    " declare h integer; declare trip integer; declare blk integer; declare occ integer;"
    " declare rsn integer; declare msg integer; declare i integer; declare j integer;"
    " declare doc integer; declare cust integer; declare num integer; declare nf smallint;"
    " declare start_ts timestamp; declare day_ date; declare seller integer;"
    " begin"
    "  select coalesce(max(id_atualiza_kit), 0) from mov_atualiza_kit into : trip;"
    "  select coalesce(max(id_numera_kit), 0) from mov_numera_kit into : blk;"
    "  select coalesce(max(id_ocorrencia), 0) from mov_ocorrencia into : occ;"
    "  select coalesce(max(id_ocorrencia_motivo), 0) from mov_ocorrencia_motivo into : rsn;"
    "  select coalesce(max(id_comunicacao), 0) from sis_comunicacao into : msg;"
    "  h = h0;"
    "  while (h < h0 + n) do begin"
    "   trip = trip + 1;"
    "   seller = 10 + mod(h, 2);"
    "   start_ts = dateadd(-(60 + h) day to cast(current_date as timestamp));"
    "   start_ts = dateadd(7 hour to start_ts);"
    "   insert into mov_atualiza_kit (id_atualiza_kit, no_kit, id_vendedor, id_regiao_venda, id_empresa,"
    "    dh_atualiza_inicial, dh_atualiza_diaria, dh_atualiza_final, id_situacao)"
    "    values (: trip, 2 + mod(: h, 30), : seller, 1, 1, : start_ts, dateadd(4 day to : start_ts),"
    "    dateadd(5 day to : start_ts), 3);"
    "   num = 20000000 + h * 1000;"
    "   i = 0;"
    "   while (i < 4) do begin"
    "    blk = blk + 1;"
    "    insert into mov_numera_kit (id_numera_kit, id_empresa, id_modelo_doc, ds_serie_nf, no_primeiro_num,"
    "     no_ultimo_num, qt_numeros, no_kit, id_atualiza_kit, dh_atualiza_inicial, dh_atualiza_final)"
    "     values (: blk, 1, iif(: i < 2, 83, 87), iif(: i < 2, '1', 'PV'), : num + 1 + 250 * : i,"
    "     : num + 250 * (: i + 1), 250, 2 + mod(: h, 30), : trip, : start_ts, dateadd(5 day to : start_ts));"
    "    i = i + 1;"
    "   end"
    "   i = 0;"
    "   while (i < 1000) do begin"
    "    doc = gen_id(gen_mov_nf_comercio_id, 1);"
    "    cust = cust_lo + mod(h * 7 + i, cust_n);"
    "    nf = iif(mod(i, 2) = 0, 1, 0);"
    "    day_ = cast(dateadd(mod(i, 5) day to : start_ts) as date);"
    "    insert into mov_nf_comercio (id_nf_comercio, id_empresa, nr_nota_fiscal, ds_serie_nf, id_modelo_doc,"
    "     id_st_nf, id_destinatario_remetente, dt_emissao, dt_saida_entrada, vl_produtos, vl_total_nf,"
    "     id_nat_operacao, st_financeiro, id_vendedor, id_plano_pagto, id_tp_pagto, id_atualiza_kit)"
    "     values (: doc, 1, iif(: nf = 1, : num + 1 + : i / 2, : num + 501 + : i / 2), iif(: nf = 1, '1', "
    "'PV'),"
    "     iif(: nf = 1, 83, 87), 3, : cust, : day_, : day_, 150.00, 150.00, iif(: nf = 1, 1, 3), 'S',"
    "     : seller, 1, -2, : trip);"
    "    j = 1;"
    "    while (j <= 4) do begin"
    "     insert into mov_nf_comercio_item (id_nf_comercio_item, id_nf_comercio, id_produto, qt_produto,"
    "      vl_unitario, vl_total, no_item, cd_cfop)"
    "      values (gen_id(gen_mov_nf_comercio_item_id, 1), : doc, 1 + mod(: i * 4 + : j, : prod_n), 2, 18.75,"
    "      37.50, : j, '5102');"
    "     j = j + 1;"
    "    end"
    "    j = 1;"
    "    while (j <= 2) do begin"
    "     insert into mov_financeiro (id_financeiro, dt_emissao, no_documento, id_pessoa, id_tp_mov_financ,"
    "      dt_vencto, vl_documento, ds_historico, dt_baixa, vl_baixa, id_empresa, id_tp_pagto, "
    "id_nf_comercio,"
    "      id_atualiza_kit)"
    "      values (gen_id(gen_mov_financeiro_id, 1), : day_, : doc || '/' || : j, : cust, 2,"
    "      dateadd(30 * : j day to : day_), 75.00, 'Venda', dateadd(30 * : j day to : day_), 75.00, 1, -2, : "
    "doc,"
    "      : trip);"
    "     j = j + 1;"
    "    end"
    "    i = i + 1;"
    "   end"
    "   i = 0;"
    "   while (i < 50) do begin"
    "    occ = occ + 1;"
    "    day_ = cast(dateadd(mod(i, 5) day to : start_ts) as date);"
    "    insert into mov_ocorrencia (id_ocorrencia, id_pessoa, id_usuario, ct_informativo, ct_visita,"
    "     dt_registro, tx_ocorrencia, id_situacao, id_atualiza_kit)"
    "     values (: occ, : cust_lo + mod(: h * 11 + : i, : cust_n), : seller - 8, 'S', 'S', : day_,"
    "     'Visita de rotina', 1, : trip);"
    "    rsn = rsn + 1;"
    "    insert into mov_ocorrencia_motivo (id_ocorrencia_motivo, id_ocorrencia, id_motivo)"
    "     values (: rsn, : occ, 1);"
    "    if (mod(i, 2) = 0) then begin"
    "     rsn = rsn + 1;"
    "     insert into mov_ocorrencia_motivo (id_ocorrencia_motivo, id_ocorrencia, id_motivo)"
    "      values (: rsn, : occ, 2);"
    "    end"
    "    i = i + 1;"
    "   end"
    "   i = 0;"
    "   while (i < 75) do begin"
    "    msg = msg + 1;"
    "    day_ = cast(dateadd(mod(i, 5) day to : start_ts) as date);"
    "    insert into sis_comunicacao (id_comunicacao, dt_comunicacao, ho_comunicacao, id_remetente,"
    "     id_destinatario, ds_assunto, dt_receb, ho_receb, dh_transmissao, id_atualiza_kit)"
    "     values (: msg, : day_, '08:00:00', iif(mod(: i, 2) = 0, : seller - 8, 1),"
    "     iif(mod(: i, 2) = 0, 1, : seller - 8), 'Histórico', : day_, '09:00:00', : start_ts, : trip);"
    "    i = i + 1;"
    "   end"
    "   h = h + 1;"
    "  end"
    " end";

const char* const kGrownTables[] = {"MOV_ATUALIZA_KIT",      "MOV_NUMERA_KIT", "MOV_NF_COMERCIO",
                                    "MOV_NF_COMERCIO_ITEM",  "MOV_FINANCEIRO", "MOV_OCORRENCIA",
                                    "MOV_OCORRENCIA_MOTIVO", "SIS_COMUNICACAO"};

void printRows(db::Connection& c) {
    db::Transaction tx(c);
    std::string line;
    for (const char* t : kGrownTables)
        line += std::string(line.empty() ? "" : " ") + t + "=" +
                std::to_string(db::scalar(tx, std::string("select count(*) from ") + t).asInt());
    std::printf("%s\n", line.c_str());
}

int grow(const std::string& database, int units) {
    db::Connection c = db::Connection::attach(params(database));
    int first = 0, custLo = 0, custN = 0, prodN = 0;
    {
        db::Transaction tx(c);
        // Trips already grown: their numbers lie from 20,000,000 on, 1,000 per trip, below the blocks
        // lent now (bench_aging.sh starts those at 50,000,001).
        first = static_cast<int>(db::scalar(tx, "select count(*) from mov_numera_kit"
                                                " where no_primeiro_num between 20000001 and 50000000")
                                     .asInt() /
                                 4);
        db::Statement q(tx, "select min(id_pessoa), count(*), max(id_pessoa) from cad_pessoa"
                            " where id_regiao_venda = :r and ct_cliente = 'S' and st_ativo_inativo = 'S'");
        q.set("r", demo::kCleanRegion).open();
        q.fetch();
        custLo = static_cast<int>(q.field(0).asInt());
        custN = static_cast<int>(q.field(1).asInt());
        // (not every key between is the region's active customer: the few others are customers too)
        custN = static_cast<int>(q.field(2).asInt()) - custLo + 1;
        prodN = static_cast<int>(db::scalar(tx, "select max(id_produto) from cad_produto").asInt());
    }
    const auto t0 = Clock::now();
    const int trips = units * kKits;
    for (int done = 0; done < trips; done += kTripsPerBlock) {
        db::Transaction tx(c);
        db::Statement b(tx, kGrowBlock);
        b.set("h0", first + done).set("n", std::min(kTripsPerBlock, trips - done));
        b.set("cust_lo", custLo).set("cust_n", custN).set("prod_n", prodN);
        b.execute();
        tx.commit();
    }
    const double written = seconds(t0);
    const auto t1 = Clock::now();
    std::vector<std::string> indexes;
    {
        db::Transaction tx(c);
        std::string in;
        for (const char* t : kGrownTables)
            in += std::string(in.empty() ? "'" : ", '") + t + "'";
        db::Statement q(tx, "select trim(rdb$index_name) from rdb$indices where rdb$relation_name in (" + in +
                                ")");
        q.open();
        while (q.fetch())
            indexes.push_back(q.field(0).asText());
    }
    for (const auto& n : indexes)
        c.executeImmediate("set statistics index " + n);
    std::printf("história +%dx (%d viagens) gravada em %.1f s, estatísticas de %zu índices em %.1f s\n",
                units, trips, written, indexes.size(), seconds(t1));
    printRows(c);
    return 0;
}

using bench::Silent;

double median(const std::function<void()>& f) {
    f(); // warm-up
    std::vector<double> w;
    for (int i = 0; i < 7; ++i) {
        const auto a = Clock::now();
        f();
        w.push_back(seconds(a));
    }
    std::sort(w.begin(), w.end());
    return w[w.size() / 2];
}

// Reads every row of the statement's result, keeping nothing.
long drain(db::Statement& q) {
    long n = 0;
    q.open();
    while (q.fetch())
        ++n;
    q.close();
    return n;
}

int board(const std::string& settings, std::optional<long long> ate) {
    Silent ui;
    app::Central central(ui, settings, '/');
    if (!central.ConectaBanco()) {
        std::fprintf(stderr, "erro: conexão (%s)\n", ui.last.c_str());
        return 1;
    }
    db::Transaction& tx = central.centralTx();
    const long long docs =
        db::scalar(tx, "select coalesce(max(id_nf_comercio), 0) from mov_nf_comercio").asInt();
    const kitstatus::EntradaStatus e = kitstatus::entradaDe(central, false);
    const db::Timestamp desde{db::Date::fromDays(e.agora.date.toDays() - e.limites.diasFechadas),
                              e.agora.time};
    tx.commit();
    // The trips on the board: the open ones and those closed within its days.
    const std::string doPainel = "select id_atualiza_kit from mov_atualiza_kit"
                                  " where dh_atualiza_final is null or dh_atualiza_final >= :desde";
    // Runs one update over the trips on the board and commits it (`ate`: set aside from that key on).
    const auto aside = [&](const std::string& sql) {
        db::Transaction w(central.central());
        db::Statement u(w, sql);
        u.set("desde", desde);
        if (ate) u.set("ate", *ate);
        u.execute();
        w.commit();
    };
    if (ate) {
        // The documents the later sizes' own measurements imported into the trips on the board (the open
        // ones and the 1,000-document file's, closed by its remittance) are set aside under the negated
        // trip key, committed, and their old versions collected (read once through the trip's index, no
        // other transaction open), so that the board's index reads no longer meet them either; put back
        // after the timing.
        aside("update mov_nf_comercio set id_atualiza_kit = -id_atualiza_kit where id_nf_comercio > :ate"
              " and id_atualiza_kit in (" + doPainel + ")");
        db::Transaction g(central.central());
        db::Statement q(g, "select count(*) from mov_nf_comercio where id_atualiza_kit in (" + doPainel + ")");
        q.set("desde", desde);
        drain(q);
        g.commit();
    }
    std::size_t rows = 0;
    const double b = median([&] { rows = kitstatus::statusDosKits(tx, e).size(); });
    // The pages one board reads: fetched (from the server's cache or the disk) and read from the disk, from
    // the attachment's counters around one more board (each look at them in a transaction of its own).
    const auto io = [&] {
        db::Transaction mon(central.central());
        db::Statement q(mon, "select i.mon$page_fetches, i.mon$page_reads from mon$io_stats i"
                             " join mon$attachments a on a.mon$stat_id = i.mon$stat_id"
                             " where a.mon$attachment_id = current_connection");
        q.open();
        q.fetch();
        const std::pair<long long, long long> r{q.field(0).asInt(), q.field(1).asInt()};
        q.close();
        mon.commit();
        return r;
    };
    const auto io0 = io();
    kitstatus::statusDosKits(tx, e);
    const auto io1 = io();
    long read = 0;
    const double f = median([&] {
        read = 0;
        db::Statement trips(
            tx, "select a.id_atualiza_kit, a.no_kit, a.id_vendedor, v.nm_pessoa, a.id_regiao_venda,"
                " r.nm_regiao_venda, a.id_situacao, a.dh_atualiza_inicial, a.dh_atualiza_diaria,"
                " a.dh_atualiza_final from mov_atualiza_kit a"
                " left join cad_pessoa v on v.id_pessoa = a.id_vendedor"
                " left join tab_regiao_venda r on r.id_regiao_venda = a.id_regiao_venda"
                " where a.dh_atualiza_final is null or a.dh_atualiza_final >= :desde");
        db::Statement docs(tx, "select count(*), sum(vl_total_nf), max(nr_nota_fiscal) from mov_nf_comercio"
                               " where id_atualiza_kit = :t");
        trips.set("desde", desde).open();
        std::vector<int> ids;
        while (trips.fetch())
            ids.push_back(static_cast<int>(trips.asInt("ID_ATUALIZA_KIT")));
        trips.close();
        for (int t : ids) {
            docs.set("t", t);
            read += drain(docs);
        }
        // The blocks the board checks (those still lent and those of its trips), then per numbering the
        // blocks that share numbers with them; the companies and models once each.
        const std::string cols = "select a.id_numera_kit, a.id_empresa, a.id_modelo_doc, a.ds_serie_nf,"
                                 " a.no_primeiro_num, a.no_ultimo_num, a.no_kit, a.id_atualiza_kit,"
                                 " a.dh_atualiza_inicial, a.dh_atualiza_final from mov_numera_kit a";
        std::map<std::tuple<long, long, std::string>, std::pair<long, long>> ranges;
        const auto blocksOf = [&](db::Statement& q) {
            q.open();
            while (q.fetch()) {
                ++read;
                if (q.isNull("ID_EMPRESA") || q.isNull("ID_MODELO_DOC") || q.isNull("DS_SERIE_NF")) continue;
                const long lo = static_cast<long>(q.asInt("NO_PRIMEIRO_NUM"));
                const long hi = static_cast<long>(q.asInt("NO_ULTIMO_NUM"));
                auto [it, fresh] =
                    ranges.try_emplace({static_cast<long>(q.asInt("ID_EMPRESA")),
                                        static_cast<long>(q.asInt("ID_MODELO_DOC")), q.asText("DS_SERIE_NF")},
                                       std::min(lo, hi), std::max(lo, hi));
                if (!fresh)
                    it->second = {std::min({it->second.first, lo, hi}),
                                  std::max({it->second.second, lo, hi})};
            }
            q.close();
        };
        db::Statement lent(tx, cols + " where a.dh_atualiza_final is null and a.no_kit is not null");
        blocksOf(lent);
        std::string keys;
        for (int t : ids)
            keys += (keys.empty() ? "" : ",") + std::to_string(t);
        if (!keys.empty()) {
            db::Statement ofTrips(tx, cols + " where a.id_atualiza_kit in (" + keys + ")");
            blocksOf(ofTrips);
        }
        db::Statement sharing(
            tx, cols + " where a.id_empresa = :e and a.id_modelo_doc = :m and a.ds_serie_nf = :s"
                       " and " + numbering::kMeetsRange);
        for (const auto& [k, r] : ranges) {
            sharing.set("e", static_cast<long long>(std::get<0>(k)))
                .set("m", static_cast<long long>(std::get<1>(k)))
                .set("s", std::get<2>(k))
                .set("lo", static_cast<long long>(r.first))
                .set("hi", static_cast<long long>(r.second));
            read += drain(sharing);
        }
        db::Statement models(tx, "select id_modelo_doc, cd_modelo_doc from fix_modelo_doc");
        db::Statement notes(tx, "select id_atualiza_kit, tx_fechamento from mov_atualiza_kit"
                                " where dh_atualiza_final is null and tx_fechamento is not null");
        read += static_cast<long>(ids.size()) + drain(models);
        notes.open();
        while (notes.fetch()) {
            (void)notes.asText("TX_FECHAMENTO");
            ++read;
        }
        notes.close();
    });
    tx.commit();
    if (ate)
        aside("update mov_nf_comercio set id_atualiza_kit = -id_atualiza_kit where id_atualiza_kit < 0"
              " and id_nf_comercio > :ate and -id_atualiza_kit in (" + doPainel + ")");
    std::printf("board_s=%.4f piso_s=%.4f linhas=%zu lidas=%ld paginas=%lld do_disco=%lld docs=%lld\n", b, f,
                rows, read, io1.first - io0.first, io1.second - io0.second, docs);
    return 0;
}

// Holds an attachment to DATABASE (keeping the database open, so that its counters run on) and, for each
// line read, prints the pages fetched and read from the disk so far by every attachment to it, looked at
// in a transaction of its own: no transaction stays open between lines.
int pages(const std::string& database) {
    db::Connection c = db::Connection::attach(params(database));
    int ch;
    while ((ch = std::getchar()) != EOF) {
        if (ch != '\n') continue;
        db::Transaction tx(c);
        db::Statement q(tx, "select mon$page_fetches, mon$page_reads from mon$io_stats where mon$stat_group = 0");
        q.open();
        q.fetch();
        std::printf("%lld %lld\n", static_cast<long long>(q.field(0).asInt()),
                    static_cast<long long>(q.field(1).asInt()));
        q.close();
        tx.commit();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<std::string> a(argv + 1, argv + argc);
    try {
        if (a.size() == 3 && a[0] == "grow") return grow(a[1], std::atoi(a[2].c_str()));
        if (a.size() == 2 && a[0] == "pages") return pages(a[1]);
        if ((a.size() == 2 || a.size() == 3) && a[0] == "board")
            return board(a[1],
                         a.size() == 3 ? std::optional<long long>(std::atoll(a[2].c_str())) : std::nullopt);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "erro: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "uso: bench_aging grow BANCO F\n"
                         "     bench_aging board CONFIGURACAO [ATE_DOCUMENTO]\n"
                         "     bench_aging pages BANCO\n");
    return 2;
}
