// A trip from the road to the head office: the kit simulator sells for several days and sends its daily
// packages; `corvana daily-update` takes them in. Everything the kit recorded for the trip is then in the
// central database exactly once, the reconciliation notes no shortfall, and running the update again with
// the same records changes nothing.

#include "daily_fixture.h"

namespace {

using namespace intake_test;
using ::testing::HasSubstr;
using ::testing::Not;

class Trip : public DailyUpdate {
protected:
    // The programs run as processes of their own: the embedded engine lets one process at a time have the
    // central database.
    void SetUp() override {
        DailyUpdate::SetUp();
        central.reset();
    }
    testsupport::ProcessResult dailyUpdate() {
        return testsupport::runProcess({CORVANA_EXE, "--ini", demo.settingsFile(), "--usuario", "admin",
                                        "daily-update", "--kit", std::to_string(kKit), "--tipo", "1"},
                                       {"CORVANA_SENHA=corvana"});
    }
    std::vector<std::string> kit(const std::string& sql) {
        db::Connection c = db::Connection::attach(testsupport::localParams(kitDatabase()));
        db::Transaction t(c);
        return rows(t, sql);
    }
    // What the kit recorded for the trip and what the central database holds for it, kind by kind.
    std::vector<std::string> counts(bool central) {
        const std::string t = std::to_string(trip);
        struct Kind {
            const char *name, *kitSql, *centralSql;
        } kinds[] = {
            {"documents", "select count(*) from mov_nf_comercio where nr_nota_fiscal > 0",
             "select count(*) from mov_nf_comercio where id_atualiza_kit = :T"},
            {"distinct documents", "select count(distinct nr_nota_fiscal || ds_serie_nf) from mov_nf_comercio where nr_nota_fiscal > 0",
             "select count(distinct nr_nota_fiscal || ds_serie_nf) from mov_nf_comercio where id_atualiza_kit = :T"},
            {"items", "select count(*) from mov_nf_comercio_item i join mov_nf_comercio d on d.id_nf_comercio = i.id_nf_comercio where d.nr_nota_fiscal > 0",
             "select count(*) from mov_nf_comercio_item i join mov_nf_comercio d on d.id_nf_comercio = i.id_nf_comercio where d.id_atualiza_kit = :T"},
            {"movements", "select count(*) from mov_financeiro where id_atualiza_kit = :T",
             "select count(*) from mov_financeiro where id_atualiza_kit = :T"},
            {"expenses", "select count(*) from mov_financeiro where id_nf_comercio is null and id_tp_mov_financ in (1, 3, 5) and id_atualiza_kit = :T",
             "select count(*) from mov_financeiro where id_nf_comercio is null and id_tp_mov_financ in (1, 3, 5) and id_atualiza_kit = :T"},
            {"occurrences", "select count(*) from mov_ocorrencia o where o.id_atualiza_kit = :T and exists (select 1 from mov_ocorrencia_motivo m where m.id_ocorrencia = o.id_ocorrencia)",
             "select count(*) from mov_ocorrencia where id_atualiza_kit = :T"},
            {"reasons", "select count(*) from mov_ocorrencia_motivo b join mov_ocorrencia o on o.id_ocorrencia = b.id_ocorrencia where o.id_atualiza_kit = :T",
             "select count(*) from mov_ocorrencia_motivo b join mov_ocorrencia o on o.id_ocorrencia = b.id_ocorrencia where o.id_atualiza_kit = :T"},
            {"messages written on the kit", "select count(*) from sis_comunicacao where id_atualiza_kit = :T and id_central is null",
             "select count(*) from sis_comunicacao where id_atualiza_kit = :T"},
            {"event log", "select count(*) from mov_log_controle l join mov_nf_comercio d on d.id_nf_comercio = l.id_log_registro where d.nr_nota_fiscal > 0",
             "select count(*) from mov_log_controle l join mov_nf_comercio d on d.id_nf_comercio = l.id_log_registro where d.id_atualiza_kit = :T"},
        };
        std::vector<std::string> out;
        for (const Kind& k : kinds) {
            std::string sql = central ? k.centralSql : k.kitSql;
            if (const auto at = sql.find(":T"); at != std::string::npos) sql.replace(at, 2, t);
            out.push_back(std::string(k.name) + "=" + (central ? central_(sql) : kit(sql)).at(0));
        }
        return out;
    }
    // The central rows of the trip, whole, to see that a second run changes nothing.
    std::vector<std::string> centralRows() {
        std::vector<std::string> all;
        for (const char* sql :
             {"select * from mov_nf_comercio order by 1", "select * from mov_nf_comercio_item order by 1",
              "select * from mov_financeiro order by 1", "select * from mov_ocorrencia order by 1",
              "select * from mov_ocorrencia_motivo order by 1", "select * from sis_comunicacao order by 1",
              "select * from mov_log_controle order by 1", "select count(*) from cad_pessoa",
              "select count(*) from cad_end_pessoa", "select count(*) from cad_contato_pessoa"})
            for (auto& r : central_(sql)) all.push_back(std::move(r));
        return all;
    }
};

TEST_F(Trip, EverythingTheKitRecordedArrivesOnceAndASecondRunChangesNothing) {
    sellAndSend(3, 21, "Diaria_1.Zip");
    sellAndSend(2, 22, "Diaria_2.Zip");
    auto r = dailyUpdate();
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("Dados do Vendedor recebido com sucesso."));

    const auto kitCounts = counts(false);
    EXPECT_EQ(counts(true), kitCounts);
    for (const auto& c : kitCounts) EXPECT_THAT(c, Not(HasSubstr("=0"))) << "the simulator recorded no " << c;
    EXPECT_THAT(notes(), Not(HasSubstr("Erro: Qtd")));

    // Read marks of central messages taken over: each message the kit read carries the kit's reading time.
    for (const auto& m : kit("select id_central, dt_receb from sis_comunicacao where id_central is not null"))
        EXPECT_EQ(central_("select dt_receb from sis_comunicacao where id_comunicacao = " + m.substr(0, m.find('|')))
                      .at(0),
                  m.substr(m.find('|') + 1));
    // Every customer registered on the road is a central customer once, named on its documents.
    const auto novos = kit("select nm_pessoa from cad_cliente_novo");
    EXPECT_FALSE(novos.empty());
    for (const auto& nome : novos) {
        db::Connection c = demo.connectCentral();
        db::Transaction t(c);
        EXPECT_EQ(db::scalar(t, "select count(*) from cad_pessoa where nm_pessoa = :N", {{"N", nome}}).asInt(), 1)
            << nome;
        EXPECT_GE(db::scalar(t,
                             "select count(*) from mov_nf_comercio d join cad_pessoa p on p.id_pessoa = "
                             "d.id_destinatario_remetente where p.nm_pessoa = :N",
                             {{"N", nome}})
                      .asInt(),
                  1)
            << nome;
    }

    // The kit sends the same records again (nothing sold since): nothing changes.
    const auto before = centralRows();
    ASSERT_EQ(kitsim({"send-daily", "--name", "Diaria_3.Zip"}), 0) << err;
    r = dailyUpdate();
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(centralRows(), before);
    EXPECT_EQ(counts(true), kitCounts);
}

} // namespace
