// Times the numbering consistency check on a table of N blocks (default 20000): the one-pass check of the
// program against the per-block form (two queries per block), run on the first 2000 blocks only, whose
// time is then scaled.
//   bench_numbering [N] [folder]
#include "numbering/consistency.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Elapsed seconds since a, read on the steady clock so that changes to the wall clock cannot
// distort the figure.
double seconds(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::string folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    const std::string file = folder + "/bench_numbering.fdb";
    // Any database left over from an earlier run is removed so that create starts from a new file.
    // Removing a file that does not exist is not an error here.
    std::filesystem::remove(file);
    db::ConnectParams p;
    p.database = file;
    p.password = "plumbtide";
    db::Connection c = db::Connection::create(p, "WIN1252");
    // The two document models, 83 and 87, are the ones the inserted blocks alternate between. The
    // single person is the company id 1 that every block and the overlap query name.
    c.executeScript(R"(
        create table CAD_PESSOA (ID_PESSOA integer not null primary key, NM_PESQUISA varchar(40));
        create table FIX_MODELO_DOC (ID_MODELO_DOC integer not null primary key, CD_MODELO_DOC char(5));
        create table MOV_ATUALIZA_KIT (ID_ATUALIZA_KIT integer not null primary key, NO_KIT integer not null,
          DH_ATUALIZA_INICIAL timestamp, DH_ATUALIZA_FINAL timestamp);
        create table MOV_NUMERA_KIT (ID_NUMERA_KIT integer not null primary key, ID_EMPRESA integer,
          ID_MODELO_DOC integer, DS_SERIE_NF varchar(3), NO_PRIMEIRO_NUM integer not null,
          NO_ULTIMO_NUM integer not null, QT_NUMEROS integer, NO_KIT integer, ID_ATUALIZA_KIT integer,
          DH_ATUALIZA_INICIAL timestamp, DH_ATUALIZA_FINAL timestamp, ID_NAT_OPERACAO integer);
        insert into CAD_PESSOA values (1, 'EMPRESA');
        insert into FIX_MODELO_DOC values (83, '55');
        insert into FIX_MODELO_DOC values (87, 'PED');
    )");
    {
        // All n inserts share one transaction with a single commit, so the setup pays for one
        // commit rather than n.
        db::Transaction tx(c);
        db::Statement ins(tx, "insert into MOV_NUMERA_KIT (ID_NUMERA_KIT, ID_EMPRESA, ID_MODELO_DOC, DS_SERIE_NF, "
                              "NO_PRIMEIRO_NUM, NO_ULTIMO_NUM, QT_NUMEROS) values (:id, 1, :m, :s, :f, :l, 500)");
        for (int i = 1; i <= n; ++i) {
            // Consecutive blocks of 500 numbers, with one overlap in every hundred.
            const int f = (i / 2) * 500 + 1 - (i % 100 == 0 ? 250 : 0);
            // Odd i take model 83 and series "1", even i take 87 and "PV", so each model holds
            // consecutive 500-number blocks. For example, i=1 gives 1..500, i=3 gives 501..1000
            // and i=2 gives 501..1000 under 87. For i=100, f = 50*500+1-250 = 24751, so the block
            // runs 24751..25250 and overlaps i=98's 24501..25000.
            ins.set("id", i).set("m", i % 2 ? 83 : 87).set("s", i % 2 ? "1" : "PV").set("f", f).set("l", f + 499);
            ins.execute();
        }
        tx.commit();
    }
    // The check runs in a new transaction, which sees the committed blocks.
    db::Transaction tx(c);
    auto t0 = std::chrono::steady_clock::now();
    const auto findings = numbering::findInconsistencies(tx);
    // Only this single call is timed, and only its count of findings is printed.
    const double onePass = seconds(t0);

    // The per-block form on a sample.
    const int sample = n < 2000 ? n : 2000;
    // Another block of the same company, model and series matches if its first number lies in [f,
    // l], its last number lies in [f, l], or it spans the whole range. The block's own id is
    // excluded.
    db::Statement over(tx, "select * from mov_numera_kit a where"
                           " (((a.NO_PRIMEIRO_NUM >= :f) and (a.NO_PRIMEIRO_NUM <= :l))"
                           " or  ((a.NO_ULTIMO_NUM >= :f) and (a.NO_ULTIMO_NUM <= :l))"
                           " or  ((a.NO_PRIMEIRO_NUM < :f) and (a.NO_ULTIMO_NUM > :l)))"
                           " and a.id_empresa = 1 and a.id_modelo_doc = :m and a.ds_serie_nf = :s"
                           " and a.id_numera_kit <> :id");
    // The inserted blocks leave NO_KIT and DH_ATUALIZA_INICIAL null and MOV_ATUALIZA_KIT stays
    // empty, so this query costs a round trip and finds nothing.
    db::Statement trip(tx, "select * from mov_atualiza_kit a where a.no_kit = :k and a.dh_atualiza_inicial = :d");
    // Ids run from 1 to n, so this selects the first sample blocks.
    db::Statement all(tx, "select * from mov_numera_kit where id_numera_kit <= :n");
    t0 = std::chrono::steady_clock::now();
    all.set("n", sample).open();
    while (all.fetch()) {
        // Each block costs two opens, one fetch each and two closes. The fetched rows are never
        // read, because only the round trips matter.
        trip.set("k", all.field("NO_KIT")).set("d", all.field("DH_ATUALIZA_INICIAL")).open();
        trip.fetch();
        trip.close();
        over.set("f", all.field("NO_PRIMEIRO_NUM")).set("l", all.field("NO_ULTIMO_NUM"))
            .set("m", all.field("ID_MODELO_DOC")).set("s", all.field("DS_SERIE_NF"))
            .set("id", all.field("ID_NUMERA_KIT"));
        over.open();
        over.fetch();
        over.close();
    }
    // Linear scaling: with 2000 sampled blocks taking 1.5 s and n=20000, the estimate is
    // 1.5*20000/2000 = 15 s.
    const double perBlock = seconds(t0) * n / sample;
    std::printf("blocks=%d findings=%zu one-pass=%.3fs per-block(estimated from %d)=%.1fs\n", n, findings.size(),
                onePass, sample, perBlock);
    std::filesystem::remove(file);
    return 0;
}
