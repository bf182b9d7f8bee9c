// Times the kits' status board (the rows of `corvana status` and of "Painel dos Kits", without the FTP
// server) on the scaled demo with T open trips, each with 30 days of imported documents, four lent blocks
// and its kit folders; against the floor of one `select count(*)` per table the board reads.
//
//   bench_kitstatus [--scale S] [--docs-per-day D] [--folder F] [--keep] [T ...]
//       (default: 10, 20, the temporary folder, 50 100 200; --keep leaves the databases for a closer look)
//
// For each T a central database of its own is built (the demo at scale S plus the trips), then each
// measure is taken five times after one warm-up run and the median printed:
//   trips=T documents=N board=…s floor=…s ratio=… | the same in processor time | two parts of the board
// The processor time is shown beside the wall-clock time because the machine may be shared.
#include "erp/erp.h"
#include "kitstatus/folder_status.h"
#include "kitstatus/kit_status.h"
#include "numbering/consistency.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace demo = erp::demo;

namespace {

double seconds(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

double cpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct Tempo {
    double wall = 0,
           cpu = 0; // medians of five runs; the cpu time of this process (the embedded engine included)
};

Tempo median(const std::function<void()>& f) {
    f(); // warm-up
    std::vector<double> w, c;
    for (int i = 0; i < 5; ++i) {
        const auto a = std::chrono::steady_clock::now();
        const double c0 = cpuNow();
        f();
        w.push_back(seconds(a));
        c.push_back(cpuNow() - c0);
    }
    std::sort(w.begin(), w.end());
    std::sort(c.begin(), c.end());
    return {w[2], c[2]};
}

db::Timestamp daysAgo(int days, int hour) {
    return db::Timestamp{db::Date::fromDays(db::Date::today().toDays() - days), db::Time{hour, 0, 0, 0}};
}

// T trips on the road for 30 days, each with its blocks, documents and kit folders.
long long fill(db::Connection& c, int trips, int docsPerDay, const std::string& transfer) {
    db::Transaction tx(c);
    const int firstBlock = static_cast<int>(
        db::scalar(tx, "select coalesce(max(id_numera_kit), 0) + 1 from mov_numera_kit").asInt());
    db::Statement trip(tx,
                       "insert into mov_atualiza_kit (id_atualiza_kit, no_kit, id_vendedor, id_regiao_venda,"
                       " id_empresa, dh_atualiza_inicial, dh_atualiza_diaria, id_situacao)"
                       " values (:t, :k, :v, :r, :e, :i, :d, 1)");
    db::Statement block(tx,
                        "insert into mov_numera_kit (id_numera_kit, id_empresa, id_modelo_doc, ds_serie_nf,"
                        " no_primeiro_num, no_ultimo_num, qt_numeros, no_kit, id_atualiza_kit,"
                        " dh_atualiza_inicial) values (:id, :e, :m, :s, :f, :l, :q, :k, :t, :i)");
    db::Statement doc(tx,
                      "insert into mov_nf_comercio (id_nf_comercio, id_empresa, nr_nota_fiscal, ds_serie_nf,"
                      " id_modelo_doc, vl_total_nf, dt_emissao, id_vendedor, id_atualiza_kit)"
                      " values (:id, :e, :n, :s, :m, :v, :d, :vend, :t)");
    long long docId = db::scalar(tx, "select coalesce(max(id_nf_comercio), 0) from mov_nf_comercio").asInt();
    long long docs = 0;
    int blockId = firstBlock;
    for (int t = 1; t <= trips; ++t) {
        const int id = 100000 + t;
        const db::Timestamp start = daysAgo(30, 7);
        const int seller = t % 2 ? demo::kSeller1 : demo::kSeller2;
        trip.set("t", id).set("k", t).set("v", seller).set("r", demo::kCleanRegion).set("e", demo::kCompany);
        trip.set("i", start).set("d", daysAgo(t % 5, 20)); // some kits a few days behind
        trip.execute();
        // Numbers of this trip: 10,000 per trip, far from the demo's free blocks.
        const int base = 10000000 + t * 10000;
        const int ranges[4][3] = {{demo::kModelNf, base + 1, base + 500},
                                  {demo::kModelNf, base + 1001, base + 1500},
                                  {demo::kModelPedido, base + 5001, base + 5500},
                                  {demo::kModelPedido, base + 6001, base + 6500}};
        for (const auto& r : ranges) {
            const bool nf = r[0] == demo::kModelNf;
            block.set("id", blockId++).set("e", demo::kCompany).set("m", r[0]);
            block.set("s", nf ? demo::kSeriesNf : demo::kSeriesPedido).set("f", r[1]).set("l", r[2]);
            block.set("q", r[2] - r[1] + 1).set("k", t).set("t", id).set("i", start);
            block.execute();
        }
        int nf = base + 1, ped = base + 5001;
        for (int day = 0; day < 30; ++day)
            for (int k = 0; k < docsPerDay; ++k) {
                const bool isNf = k % 2 == 0;
                doc.set("id", ++docId).set("e", demo::kCompany).set("n", isNf ? nf++ : ped++);
                doc.set("s", isNf ? demo::kSeriesNf : demo::kSeriesPedido);
                doc.set("m", isNf ? demo::kModelNf : demo::kModelPedido);
                doc.set("v", db::Decimal{12345 + k * 100 + day, 2});
                doc.set("d", db::Date::fromDays(db::Date::today().toDays() - 30 + day))
                    .set("vend", seller)
                    .set("t", id);
                doc.execute();
                ++docs;
            }
        // The kit's folders: thirty archived daily databases in lidos (never counted) and an empty erros.
        const std::string kit = transfer + "Transfer/Kit" + std::to_string(t) + "/";
        for (const char* f : {"RemessaCentral", "AtualizacaoCentral", "RemessaVendedor"})
            fs::create_directories(kit + f);
        fs::create_directories(kit + "AtualizacaoVendedor/lidos");
        fs::create_directories(kit + "AtualizacaoVendedor/erros");
        for (int day = 0; day < 30; ++day) {
            std::FILE* f = std::fopen((kit + "AtualizacaoVendedor/lidos/" + std::to_string(id) + "_Diaria_" +
                                       std::to_string(day) + ".FDB")
                                          .c_str(),
                                      "wb");
            if (f) std::fclose(f);
        }
    }
    tx.commit();
    return docs;
}

} // namespace

int main(int argc, char** argv) {
    int scale = 10, docsPerDay = 20;
    bool keep = false;
    std::string folder = fs::temp_directory_path().string();
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scale" && i + 1 < argc)
            scale = std::atoi(argv[++i]);
        else if (a == "--docs-per-day" && i + 1 < argc)
            docsPerDay = std::atoi(argv[++i]);
        else if (a == "--folder" && i + 1 < argc)
            folder = argv[++i];
        else if (a == "--keep")
            keep = true;
        else
            sizes.push_back(std::atoi(a.c_str()));
    }
    if (sizes.empty()) sizes = {50, 100, 200};

    for (int trips : sizes) {
        const std::string root = folder + "/bench_kitstatus_" + std::to_string(trips) + "/";
        fs::remove_all(root);
        fs::create_directories(root);
        db::ConnectParams p;
        p.database = root + "CORVANA.FDB";
        p.password = "plumbtide";
        erp::createCentral(p, true, scale);
        db::Connection c = db::Connection::attach(p);
        const long long docs = fill(c, trips, docsPerDay, root);

        db::Transaction tx(c);
        kitstatus::EntradaStatus e{transport::KitFolders(root, '/'), kitstatus::Limites{},
                                   db::Timestamp::now(), std::nullopt};
        std::size_t rows = 0;
        const Tempo board = median([&] { rows = kitstatus::statusDosKits(tx, e).size(); });
        const Tempo floor = median([&] {
            for (const char* table : {"MOV_ATUALIZA_KIT", "CAD_PESSOA", "TAB_REGIAO_VENDA", "MOV_NF_COMERCIO",
                                      "MOV_NUMERA_KIT", "FIX_MODELO_DOC"})
                db::scalar(tx, std::string("select count(*) from ") + table);
        });
        // A second reference: the same counts, but the documents read for the values the board needs of
        // each (one pass summing the amounts and taking the highest numbers), without grouping by trip.
        const Tempo valores = median([&] {
            for (const char* table :
                 {"MOV_ATUALIZA_KIT", "CAD_PESSOA", "TAB_REGIAO_VENDA", "MOV_NUMERA_KIT", "FIX_MODELO_DOC"})
                db::scalar(tx, std::string("select count(*) from ") + table);
            db::Statement q(tx,
                            "select count(*), sum(vl_total_nf), max(case when id_modelo_doc = 83 then"
                            " nr_nota_fiscal end), max(case when id_modelo_doc = 87 then nr_nota_fiscal end)"
                            " from mov_nf_comercio");
            q.open();
            q.fetch();
        });
        // Where the board's time goes: the numbering check and the kit folders.
        const Tempo check = median([&] { numbering::findInconsistencies(tx); });
        const Tempo folders = median([&] {
            for (int t = 1; t <= trips; ++t)
                kitstatus::pastasDoKit(e.pastas, std::to_string(t));
        });
        std::printf("trips=%d rows=%zu documents=%lld board=%.3fs floor=%.3fs ratio=%.2f | cpu: board=%.3fs"
                    " floor=%.3fs ratio=%.2f | reading the values: %.3fs cpu %.3fs | numbering check %.3fs,"
                    " folders %.3fs\n",
                    trips, rows, docs, board.wall, floor.wall, board.wall / floor.wall, board.cpu, floor.cpu,
                    board.cpu / floor.cpu, valores.wall, valores.cpu, check.wall, folders.wall);
        std::fflush(stdout);
        tx.commit();
        c.close();
        if (!keep) fs::remove_all(root);
    }
    return 0;
}
