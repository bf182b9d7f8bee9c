/*
 * Checks numbering::findInconsistencies against perBlockLines, which asks the same questions with
 * one query per block, on a database built fresh in a temporary folder for each test. The
 * fixture's block and trip helpers insert rows into MOV_NUMERA_KIT and MOV_ATUALIZA_KIT through
 * the shared transaction. check then demands that both methods give the same lines in the same
 * order. It also runs checkNear, which compares the neighbour search over nearby blocks with the
 * same search over every block. Tests either give expected lines or, for edge shapes and random
 * tables, only require the two methods to agree.
 */
#include "numbering/consistency.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <random>

using namespace testsupport;
using numbering::Finding;

namespace {

// The check as the register window always ran it: two queries per block.
std::vector<std::string> perBlockLines(db::Transaction& tx) {
    // The inner joins drop any block whose company or model is not registered, so such a block
    // yields no lines of its own.
    db::Statement all(tx, "select a.*, p.nm_pesquisa,doc.cd_modelo_doc from mov_numera_kit a"
                          " inner join cad_pessoa p on p.id_pessoa = a.id_empresa"
                          " inner join fix_modelo_doc doc on doc.id_modelo_doc =a.id_modelo_doc"
                          " order by a.id_numera_kit");
    // A block's trip is the one of its kit that started at exactly the block's start time; a start
    // one second later finds nothing.
    db::Statement trip(tx, "select * from mov_atualiza_kit a where a.no_kit =:kit and a.dh_atualiza_inicial =:data"
                           " order by a.id_atualiza_kit");
    // Selects other blocks of the same company, model and series whose first number lies in this
    // range, whose last number does, or which enclose it. For block 50–150 against 1–100, the last
    // number 100 lies in 50..150, so they match. A null series never equals anything, so blocks
    // without a series never conflict.
    db::Statement over(tx, "select * from mov_numera_kit a where"
                           " (((a.NO_PRIMEIRO_NUM >= :PrimeiraFaixa) and (a.NO_PRIMEIRO_NUM <= :UltimaFaixa))"
                           " or  ((a.NO_ULTIMO_NUM >= :PrimeiraFaixa) and (a.NO_ULTIMO_NUM <= :UltimaFaixa))"
                           " or  ((a.NO_PRIMEIRO_NUM < :PrimeiraFaixa) and (a.NO_ULTIMO_NUM > :UltimaFaixa)))"
                           " and a.id_empresa = :empresa and a.id_modelo_doc =:modelo and a.ds_serie_nf =:serie"
                           " and a.id_numera_kit <> :idNumerakit order by a.id_numera_kit");
    std::vector<std::string> lines;
    all.open();
    while (all.fetch()) {
        std::string cd = all.field("CD_MODELO_DOC").asText();
        // Pads the model code with blanks to five characters, so "55" prints as "55   ", as in P.
        cd.resize(5, ' ');
        const std::string prefix = "Encontrada inconsistência de numeração da empresa " + all.asText("NM_PESQUISA") +
                                   ", Modelo " + cd + ", Série " + all.asText("DS_SERIE_NF") + ", faixa de numeração " +
                                   all.asText("NO_PRIMEIRO_NUM") + " a " + all.asText("NO_ULTIMO_NUM");
        trip.set("kit", all.field("NO_KIT")).set("data", all.field("DH_ATUALIZA_INICIAL")).open();
        const bool found = trip.fetch();
        // A trip counts as closed only when it was found and has a final time.
        const bool tripClosed = found && !trip.isNull("DH_ATUALIZA_FINAL");
        trip.close();
        // A block with a start time but no trip at that exact moment is reported; a free block
        // with no start time is not.
        if (!all.isNull("DH_ATUALIZA_INICIAL") && !found) lines.push_back(prefix + " .Não encontrada a viagem correspondente.");
        if (!all.isNull("DH_ATUALIZA_FINAL") && !tripClosed) lines.push_back(prefix + " .Kit não finalizado com numeração finalizada.");
        if (all.isNull("DH_ATUALIZA_FINAL") && tripClosed) lines.push_back(prefix + " .Kit finalizado com numeração não finalizada");
        over.set("PrimeiraFaixa", all.field("NO_PRIMEIRO_NUM")).set("UltimaFaixa", all.field("NO_ULTIMO_NUM"))
            .set("empresa", all.field("ID_EMPRESA")).set("modelo", all.field("ID_MODELO_DOC"))
            .set("serie", all.field("DS_SERIE_NF")).set("idNumerakit", all.field("ID_NUMERA_KIT"));
        over.open();
        // Only the first overlapping row is read, and rows come in key order, so it is the lowest
        // key. A line is written only when that key is below this block's key, so each overlapping
        // pair gives one line, on the higher key. For blocks 5 and 9, block 5 sees 9 and writes
        // nothing; block 9 sees 5 and writes "50 a 150 conflitando com 1 a 100.".
        if (over.fetch() && over.asInt("ID_NUMERA_KIT") < all.asInt("ID_NUMERA_KIT"))
            lines.push_back(prefix + " conflitando com " + over.asText("NO_PRIMEIRO_NUM") + " a " +
                            over.asText("NO_ULTIMO_NUM") + ".");
        over.close();
    }
    return lines;
}

std::vector<std::string> linesOf(const std::vector<Finding>& f) {
    std::vector<std::string> out;
    for (const auto& x : f) out.push_back(x.line);
    return out;
}

struct Consistency : ::testing::Test {
    TempDir dir;
    // Companies 1 and 2 and models 83 (code '55') and 87 ('PED') are registered; blocks naming
    // others are dropped by the joins.
    db::Connection conn = createDatabase(dir.file("n.fdb"), R"(
        create table CAD_PESSOA (ID_PESSOA integer not null primary key, NM_PESQUISA varchar(40));
        create table FIX_MODELO_DOC (ID_MODELO_DOC integer not null primary key, CD_MODELO_DOC char(5));
        create table MOV_ATUALIZA_KIT (ID_ATUALIZA_KIT integer not null primary key, NO_KIT integer not null,
          DH_ATUALIZA_INICIAL timestamp, DH_ATUALIZA_FINAL timestamp);
        create table MOV_NUMERA_KIT (ID_NUMERA_KIT integer not null primary key, ID_EMPRESA integer,
          ID_MODELO_DOC integer, DS_SERIE_NF varchar(3), NO_PRIMEIRO_NUM integer not null,
          NO_ULTIMO_NUM integer not null, QT_NUMEROS integer, NO_KIT integer, ID_ATUALIZA_KIT integer,
          DH_ATUALIZA_INICIAL timestamp, DH_ATUALIZA_FINAL timestamp, ID_NAT_OPERACAO integer);
        insert into CAD_PESSOA values (1, 'ÁGUIA D''OESTE');
        insert into CAD_PESSOA values (2, 'OUTRA');
        insert into FIX_MODELO_DOC values (83, '55');
        insert into FIX_MODELO_DOC values (87, 'PED');
    )");
    // Declared after conn, so the connection exists before the transaction opens on it; every
    // helper and check works inside this one transaction.
    db::Transaction tx{conn};

    // Null pointer arguments become null column values, so a block with no kit or times is free.
    void block(int id, int empresa, int modelo, const char* serie, int first, int last, const char* kit = nullptr,
               const char* ini = nullptr, const char* fim = nullptr) {
        db::Statement ins(tx, "insert into MOV_NUMERA_KIT (ID_NUMERA_KIT, ID_EMPRESA, ID_MODELO_DOC, DS_SERIE_NF, "
                              "NO_PRIMEIRO_NUM, NO_ULTIMO_NUM, NO_KIT, DH_ATUALIZA_INICIAL, DH_ATUALIZA_FINAL) "
                              "values (:id, :e, :m, :s, :f, :l, :k, :i, :x)");
        ins.set("id", id).set("e", empresa).set("m", modelo).set("s", serie ? db::Value(serie) : db::Value())
            .set("f", first).set("l", last).set("k", kit ? db::Value(kit) : db::Value())
            .set("i", ini ? db::Value(ini) : db::Value()).set("x", fim ? db::Value(fim) : db::Value());
        ins.execute();
    }
    void trip(int id, int kit, const char* ini, const char* fim = nullptr) {
        db::Statement ins(tx, "insert into MOV_ATUALIZA_KIT values (:id, :k, :i, :f)");
        ins.set("id", id).set("k", kit).set("i", ini).set("f", fim ? db::Value(fim) : db::Value()).execute();
    }
    // Returns the fast method's lines only after requiring that they equal the per-block lines,
    // order included.
    std::vector<std::string> check() {
        auto fast = linesOf(numbering::findInconsistencies(tx));
        EXPECT_EQ(fast, perBlockLines(tx));
        checkNear();
        return fast;
    }
    // A block's neighbours read alone (prepare-kit's and "Alterar Número Final"'s question) answer as
    // every block read: the same other block, or none, for each block as it is and lengthened.
    void checkNear() {
        const std::vector<numbering::Block> all = numbering::readBlocks(tx);
        const auto id = [](const std::optional<numbering::Block>& b) { return b ? b->idNumeraKit : 0; };
        for (const auto& b : all)
            for (const auto& numbers : {std::optional<std::pair<std::int64_t, std::int64_t>>{},
                                        std::optional<std::pair<std::int64_t, std::int64_t>>{
                                            {b.primeiro, std::max(b.primeiro, b.ultimo) + 150}}})
                EXPECT_EQ(id(numbering::overlappingBlock(numbering::readBlocksNear(tx, b.idNumeraKit, numbers),
                                                         b.idNumeraKit, numbers)),
                          id(numbering::overlappingBlock(all, b.idNumeraKit, numbers)))
                    << "block " << b.idNumeraKit << " (" << b.primeiro << " a " << b.ultimo << ")"
                    << (numbers ? " lengthened" : "");
    }
};

// The prefix expected for company 1, model 55 and series 1, with the model code blank-padded to
// five characters.
const std::string P = "Encontrada inconsistência de numeração da empresa ÁGUIA D'OESTE, Modelo 55   , Série 1, faixa de numeração ";

} // namespace

TEST_F(Consistency, EmptyTableFindsNothing) { EXPECT_TRUE(check().empty()); }

TEST_F(Consistency, OneLinePerOverlappingPairOnTheHigherKey) {
    block(5, 1, 83, "1", 1, 100);
    block(9, 1, 83, "1", 50, 150);
    // Same numbers under another series, model or company: no line.
    block(10, 1, 83, "2", 1, 100);
    block(11, 1, 87, "1", 1, 100);
    block(12, 2, 83, "1", 1, 100);
    block(13, 1, 83, nullptr, 1, 100);
    // Only blocks 5 and 9 share company, model and series; block 13's null series matches nothing.
    EXPECT_EQ(check(), std::vector<std::string>{P + "50 a 150 conflitando com 1 a 100."});
}

TEST_F(Consistency, LendingAndReturnAgainstTrips) {
    // Trip 1 uses kit 2 and is still open; trip 2 uses kit 3 and is closed.
    trip(1, 2, "01/12/2026 08:00:00");                         // open
    trip(2, 3, "01/11/2026 08:00:00", "20/11/2026 18:00:00"); // closed
    block(1, 1, 83, "1", 1, 10);                                              // free
    block(2, 1, 83, "1", 11, 20, "2", "01/12/2026 08:00:00");                 // lent, trip open
    block(3, 1, 83, "1", 21, 30, "2", "01/12/2026 08:00:01");                 // A: no trip at that moment
    block(4, 1, 83, "1", 31, 40, "4", "01/12/2026 08:00:00", "02/12/2026 08:00:00"); // A and B
    block(5, 1, 83, "1", 41, 50, "3", "01/11/2026 08:00:00");                 // C
    block(6, 1, 83, "1", 51, 60, "2", "01/12/2026 08:00:00", "02/12/2026 08:00:00"); // B
    block(7, 1, 83, "1", 61, 70, "3", "01/11/2026 08:00:00", "20/11/2026 18:00:00"); // used, trip closed
    EXPECT_EQ(check(), (std::vector<std::string>{
                           P + "21 a 30 .Não encontrada a viagem correspondente.",
                           P + "31 a 40 .Não encontrada a viagem correspondente.",
                           P + "31 a 40 .Kit não finalizado com numeração finalizada.",
                           P + "41 a 50 .Kit finalizado com numeração não finalizada",
                           P + "51 a 60 .Kit não finalizado com numeração finalizada.",
                       }));
    // With true as its second argument the call returns nothing here, even though trip findings
    // exist and no numbers overlap.
    auto overlaps = numbering::findInconsistencies(tx, true);
    EXPECT_TRUE(overlaps.empty());
}

TEST_F(Consistency, EdgeShapesMatchThePerBlockMethod) {
    struct {
        int first, last;
    } shapes[] = {{100, 200}, {200, 300}, {150, 160}, {50, 400}, {300, 300}, {500, 400}, {450, 450},
                  {401, 499}, {1000, 2000}, {2000, 1000}, {999, 999}};
    int id = 1;
    for (const auto& s : shapes) block(id++, 1, 83, "1", s.first, s.last);
    block(id++, 9, 83, "1", 100, 200); // company not registered: not checked, but still conflicts
    block(id++, 1, 99, "1", 100, 200); // model not registered
    check();
}

TEST_F(Consistency, RandomTablesMatchThePerBlockMethod) {
    // A fixed seed keeps the random tables the same on every run.
    std::mt19937 rng(20261212);
    for (int round = 0; round < 5; ++round) {
        db::Statement(tx, "delete from MOV_NUMERA_KIT").execute();
        db::Statement(tx, "delete from MOV_ATUALIZA_KIT").execute();
        // Six trips with kits 2, 3, 1, 2, 3, 1, starting on the first to the sixth; the
        // odd-numbered ones are closed.
        for (int t = 1; t <= 6; ++t)
            trip(t, t % 3 + 1, ("0" + std::to_string(t) + "/12/2026 08:00:00").c_str(),
                 t % 2 ? "20/12/2026 08:00:00" : nullptr);
        // Days run from 1 to 7, so blocks started on the seventh have no trip.
        std::uniform_int_distribution<int> start(1, 3000), len(1, 300), pick(0, 9), day(1, 7), kit(1, 3);
        for (int id = 1; id <= 120; ++id) {
            const int f = start(rng);
            const char* serie = pick(rng) < 7 ? "1" : "PV";
            const int p = pick(rng);
            const std::string ini = "0" + std::to_string(day(rng)) + "/12/2026 08:00:00";
            const std::string k = std::to_string(kit(rng));
            // Of pick's ten values, 0 gives a backwards block, 1–3 a free block, 4–6 a lent block
            // without a final time, and 7–9 a finished block. Among the finished ones, 7 and 9
            // move to company 2 and 9 also moves to model 87.
            if (p == 0) block(id, 1, 83, serie, f + len(rng), f); // numbers backwards
            else if (p < 4) block(id, 1, 83, serie, f, f + len(rng));
            else if (p < 7) block(id, 1, 83, serie, f, f + len(rng), k.c_str(), ini.c_str());
            else block(id, 1 + p % 2, p == 9 ? 87 : 83, serie, f, f + len(rng), k.c_str(), ini.c_str(), "21/12/2026 08:00:00");
        }
        check();
    }
}
