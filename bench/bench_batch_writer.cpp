// The rows per execute of db::BatchWriter, measured:
//
//   bench_batch_writer DATABASE ROWS [CHARSET] [SIZES]
//       Creates DATABASE (a bare path: the embedded engine; "localhost:/path" or "127.0.0.1/port:/path":
//       through a server) and writes ROWS rows of 20 columns (keys, texts with accents, exact decimals,
//       dates, a timestamp, a short text blob) into a fresh table, one transaction each: once with one
//       prepared insert per row, then in EXECUTE BLOCKs of each size in SIZES (default
//       "16 32 48 64 100 128 200"). CHARSET is the connection character set (default UTF8). Prints
//       "mode rows/s" lines; the best run of three for each.

#include "db/batch_writer.h"
#include "db/db.h"

#include "app/settings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> kColumns{
    "ID",    "NOME",     "RUA",  "BAIRRO",  "CIDADE", "FONE",    "EMAIL",     "OBS",      "SIGLA", "CEP",
    "VALOR", "DESCONTO", "PESO", "EMISSAO", "VENCTO", "MOMENTO", "ID_PESSOA", "ID_CONTA", "ST",    "TEXTO"};

constexpr const char* kTable = "create table BENCH_LINHA (ID integer not null primary key, NOME varchar(60),"
                               " RUA varchar(60), BAIRRO varchar(40), CIDADE varchar(40), FONE varchar(20),"
                               " EMAIL varchar(60), OBS varchar(100), SIGLA char(2), CEP varchar(9),"
                               " VALOR numeric(18,2), DESCONTO numeric(18,2), PESO numeric(18,4),"
                               " EMISSAO date, VENCTO date, MOMENTO timestamp, ID_PESSOA integer,"
                               " ID_CONTA integer, ST char(1), TEXTO blob sub_type text)";

std::vector<db::Value> row(int i) {
    const std::string n = std::to_string(i);
    return {i,
            "Distribuidora São João D'Ávila " + n,
            "Rua Conceição, " + n,
            "Centro Histórico",
            "São José dos Pinhais",
            "(41) 3333-" + n,
            "contato" + n + "@exemplo.com.br",
            i % 3 ? db::Value() : db::Value("Cliente com observação número " + n),
            "PR",
            "83005-000",
            db::Decimal{123456 + i, 2},
            db::Decimal{i % 100, 2},
            db::Decimal{15000 + i, 4},
            db::Date{2024, 1 + i % 12, 1 + i % 28},
            db::Date{2024, 1 + (i + 1) % 12, 1 + i % 28},
            db::Timestamp{db::Date{2024, 5, 17}, db::Time{10, i % 60, i % 60, 0}},
            i * 7,
            i % 5 ? db::Value(i % 5) : db::Value(),
            "S",
            i % 4 ? db::Value()
                  : db::Value("Observação em texto longo do cliente " + n + ", pagamento à vista.")};
}

double run(db::Connection& c, int rows, db::BatchWriter::Mode mode, std::size_t size) {
    c.executeImmediate("delete from BENCH_LINHA");
    db::Transaction tx(c);
    const auto t0 = Clock::now();
    const bool semTexto = std::getenv("BENCH_SEM_TEXTO") != nullptr;
    std::vector<std::string> cols = kColumns;
    if (semTexto) cols.pop_back();
    db::BatchWriter w(tx, "BENCH_LINHA", cols, mode, size);
    for (int i = 1; i <= rows; ++i) {
        auto r = row(i);
        if (semTexto) r.pop_back();
        w.add(std::move(r));
    }
    w.flush();
    tx.commit();
    return rows / std::chrono::duration<double>(Clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "uso: bench_batch_writer BANCO LINHAS [CHARSET] [TAMANHOS]\n");
        return 2;
    }
    try {
        db::ConnectParams p;
        p.database = argv[1];
        const char* pw = std::getenv("CORVANA_BENCH_DB_PASSWORD");
        p.password = pw ? pw : app::kDefaultDbPassword;
        if (argc > 3) p.charset = argv[3];
        std::vector<std::size_t> sizes{16, 32, 48, 64, 100, 128, 200};
        if (argc > 4) {
            sizes.clear();
            std::istringstream in(argv[4]);
            for (std::size_t s; in >> s;)
                sizes.push_back(s);
        }
        const int rows = std::atoi(argv[2]);
        db::Connection c = db::Connection::create(p);
        c.executeImmediate(kTable);
        const auto best = [&](db::BatchWriter::Mode mode, std::size_t size) {
            double b = 0;
            for (int k = 0; k < 3; ++k)
                b = std::max(b, run(c, rows, mode, size));
            return b;
        };
        std::printf("por_linha %.0f\n", best(db::BatchWriter::Mode::PerRow, 1));
        for (std::size_t s : sizes)
            std::printf("bloco_%zu %.0f\n", s, best(db::BatchWriter::Mode::Blocks, s));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "erro: %s\n", e.what());
        return 1;
    }
    return 0;
}
