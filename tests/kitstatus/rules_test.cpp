// The state rules of the board's rows, on rows as the reading builds them, at and around each limit.

#include "kitstatus/kit_status.h"
#include "kitstatus/output.h"

#include <gmock/gmock.h>

namespace {

using kitstatus::Estado;

// Checks kitstatus's rules for a board row. avalia sets a LinhaKit's estado and reason from its
// fields against the default Limites. falhasDaUltimaAtualizacao picks out the failures of the
// latest daily update in a log, codigoSaida turns the worst row into an exit code, and jsonTexto
// escapes strings. hoursBefore steps a timestamp back by whole hours through a count of seconds;
// for example, 12:00 on 10 March minus 50 hours gives 10:00 on 8 March.
db::Timestamp hoursBefore(const db::Timestamp& now, int hours) {
    const long secs = static_cast<long>(now.date.toDays()) * 86400 + now.time.hour * 3600 +
                      now.time.minute * 60 + now.time.second - hours * 3600L;
    db::Timestamp t;
    t.date = db::Date::fromDays(secs / 86400);
    const long r = secs % 86400;
    t.time = db::Time{static_cast<int>(r / 3600), static_cast<int>(r / 60 % 60), static_cast<int>(r % 60), 0};
    return t;
}

TEST(StatusRules, EachLimitAndItsReason) {
    // now is fixed, so every derived time is stable. The boundaries 24 and 72 hours stay in the
    // lower state, while 25 shows "1 dia" and 73 shows "3 dias", so the shown day count is rounded
    // down.
    const db::Timestamp now{db::Date{2026, 3, 10}, db::Time{12, 0, 0, 0}};
    // Each case names a change to the baseline row, the state it expects, and the text motivo()
    // must return.
    struct Case {
        const char* name;
        std::function<void(kitstatus::LinhaKit&)> setup;
        Estado estado;
        std::string motivo;
    } cases[] = {
        {"an import 24 hours ago is not more than one day", [&](auto& l) { l.horasDesdeDiaria = 24; },
         Estado::OK, "OK"},
        {"25 hours", [&](auto& l) { l.horasDesdeDiaria = 25; }, Estado::Atencao,
         "sem importação diária há 1 dia"},
        {"72 hours is not more than three days", [&](auto& l) { l.horasDesdeDiaria = 72; }, Estado::Atencao,
         "sem importação diária há 3 dias"},
        {"73 hours", [&](auto& l) { l.horasDesdeDiaria = 73; }, Estado::Problema,
         "sem importação diária há 3 dias"},
        {"no import yet, 30 hours into the trip",
         [&](auto& l) {
             // With no daily import at all, the trip's own age counts instead: 30 hours into the
             // trip gives "1 dia de viagem".
             l.ultimaDiaria.reset();
             l.horasDesdeDiaria.reset();
             l.horasDesdeInicio = 30;
         },
         Estado::Atencao, "nenhuma importação diária em 1 dia de viagem"},
        {"a closed trip never waits for imports",
         [&](auto& l) {
             // A closed trip stays OK even 500 hours after its last import.
             l.aberta = false;
             l.horasDesdeDiaria = 500;
         },
         Estado::OK, "OK"},
        {"exactly 10 % of the numbers left", [&](auto& l) { l.numeracoes[0].restantes = 20; }, Estado::OK,
         "OK"},
        {"fewer than 10 %", [&](auto& l) { l.numeracoes[0].restantes = 19; }, Estado::Atencao,
         "restam 19 de 200 números de NF"},
        {"a numbering with nothing lent", [&](auto& l) { l.numeracoes[0] = {83, "NF", "1", 0, 0, {}}; },
         Estado::OK, "OK"},
        {"a file in erros", [&](auto& l) { l.erros = 2; }, Estado::Problema, "2 arquivos em \"erros\""},
        {"the worst reason first",
         [&](auto& l) {
             // With two reasons at once, the numbering inconsistency comes before the waiting
             // final shipment in motivo, and the state is Problema.
             l.remessaFinalLocal = true;
             l.achados = {"Encontrada inconsistência ..."};
         },
         Estado::Problema, "1 inconsistência de numeração; remessa final aguardando"},
        {"the server down", [&](auto& l) { l.servidor.consultado = true; }, Estado::Atencao,
         "FTP indisponível"},
        {"the server up with packages waiting",
         [&](auto& l) {
             // A queried, available server with 3 daily packages waiting stays OK; only consultado
             // without disponivel gives "FTP indisponível".
             l.servidor.consultado = l.servidor.disponivel = true;
             l.servidor.diarios = 3;
         },
         Estado::OK, "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kitstatus::LinhaKit l;
        // The baseline is a trip 50 hours old whose last daily import was 2 hours ago, set
        // consistently as both timestamps and hour counts.
        l.inicio = hoursBefore(now, 50);
        l.ultimaDiaria = hoursBefore(now, 2);
        l.horasDesdeDiaria = 2;
        l.horasDesdeInicio = 50;
        // With 200 invoice numbers, 20 left is exactly 10 % and stays OK, while 19 falls below
        // that and gives Atencao.
        l.numeracoes = {{83, "NF", "1", 200, 150, 9050}, {87, "Pedido", "PV", 100, 100, {}}};
        c.setup(l);
        kitstatus::avalia(l, kitstatus::Limites{});
        EXPECT_EQ(l.estado, c.estado);
        EXPECT_EQ(l.motivo(), c.motivo);
    }
}

// What the last daily update did not take in makes the kit a "Problema" until a later update takes it in.
TEST(StatusRules, FailuresOfTheLastDailyUpdate) {
    // Log lines are separated by \r, and only the run that starts at the last "Atualização Diária
    // iniciado" line counts.
    const std::string antes =
        "Atualização Diária iniciado em 09/03/2026 10:00:00\rErro: Documento não importado "
        "(modelo 1, série 1, número 5) - tabela MOV_NF_COMERCIO_ITEM: recusado\r"
        "Fim do Processamento: 09/03/2026 10:00:05";
    EXPECT_EQ(kitstatus::falhasDaUltimaAtualizacao(antes).size(), 1u);
    // In the later run, the corrupt-file line and the occurrence error are returned, while the
    // "Qtd Documento" count line is not.
    const std::string depois = antes + "\rAtualização Diária iniciado em 10/03/2026 10:00:00\r"
                                       "O arquivo Diaria_2.FDB está corrompido e não será processado\r"
                                       "Erro: Ocorrência 4 do kit não importado - tabela MOV_OCORRENCIA: x\r"
                                       "Erro: Qtd Documento.  Qtd Vendedor:3 Qtd Central:2 Arquivo: 1_D.FDB";
    EXPECT_THAT(kitstatus::falhasDaUltimaAtualizacao(depois),
                testing::ElementsAre("O arquivo Diaria_2.FDB está corrompido e não será processado",
                                     "Erro: Ocorrência 4 do kit não importado - tabela MOV_OCORRENCIA: x"));
    // A latest run with no failure lines gives an empty list, even though an earlier run failed.
    EXPECT_TRUE(kitstatus::falhasDaUltimaAtualizacao(antes +
                                                     "\rAtualização Diária iniciado em 10/03/2026 "
                                                     "10:00:00\rFim do Processamento: 10/03/2026 10:00:01")
                    .empty());
    kitstatus::LinhaKit l;
    l.falhas = kitstatus::falhasDaUltimaAtualizacao(depois);
    // Two failures give Problema, and the reason shows their count followed by the first failure's
    // text.
    kitstatus::avalia(l, kitstatus::Limites{});
    EXPECT_EQ(l.estado, Estado::Problema);
    EXPECT_EQ(l.motivo(),
              "2 falha(s) na última atualização: O arquivo Diaria_2.FDB está corrompido e não será "
              "processado");
}

TEST(StatusRules, ExitStatusOfTheWorstRow) {
    // Builds rows that differ only in estado.
    const auto rows = [](std::initializer_list<Estado> estados) {
        std::vector<kitstatus::LinhaKit> out;
        for (Estado e : estados)
            out.emplace_back().estado = e;
        return out;
    };
    // No rows or all-OK rows give 0; otherwise the worst state decides, Atencao giving 3 and
    // Problema 4.
    EXPECT_EQ(kitstatus::codigoSaida(rows({})), 0);
    EXPECT_EQ(kitstatus::codigoSaida(rows({Estado::OK, Estado::OK})), 0);
    EXPECT_EQ(kitstatus::codigoSaida(rows({Estado::OK, Estado::Atencao})), 3);
    EXPECT_EQ(kitstatus::codigoSaida(rows({Estado::Problema, Estado::Atencao, Estado::OK})), 4);
}

TEST(StatusRules, JsonStringsAreEscaped) {
    EXPECT_EQ(kitstatus::jsonTexto("Zé \"Bala\" D'Ávila\\\r\n\t\x01"),
              "\"Zé \\\"Bala\\\" D'Ávila\\\\\\r\\n\\t\\u0001\"");
}

} // namespace
