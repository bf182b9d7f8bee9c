#pragma once
// The daily update fixture (kit 7 prepared on the demo, selling through the kit simulator, its packages on
// a real FTP server) with the status board read as the program reads it.

#include "../intake/daily_fixture.h"

#include "kitstatus/kit_status.h"

namespace kitstatus_test {

using namespace intake_test;

class StatusFixture : public DailyUpdate {
protected:
    std::vector<kitstatus::LinhaKit> linhas(bool ftp = false,
                                            std::optional<kitstatus::Limites> limites = {}) {
        kitstatus::EntradaStatus e = kitstatus::entradaDe(*central, ftp);
        if (limites) e.limites = *limites;
        return kitstatus::statusDosKits(central->centralTx(), e);
    }
    // The row of the fixture's trip.
    kitstatus::LinhaKit linha(bool ftp = false, std::optional<kitstatus::Limites> limites = {}) {
        for (auto& l : linhas(ftp, limites))
            if (l.idAtualizaKit == trip) return l;
        ADD_FAILURE() << "the trip is not on the board";
        return {};
    }
    // Sets the trip's last daily import `hours` hours back.
    void dailyImportHoursAgo(int hours) {
        demo.exec("update mov_atualiza_kit set dh_atualiza_diaria = dateadd(" + std::to_string(-hours) +
                  " hour to current_timestamp) where id_atualiza_kit = " + std::to_string(trip) + ";");
    }
    // The sales documents of the kit's working database in the central database under the trip, as the
    // daily import files them (number, series, model, company, total), unless the import has brought them
    // already. Returns how many the trip has.
    int documentsOfTheTrip() {
        db::Connection c = demo.connectCentral();
        db::Transaction tx(c);
        const std::string t = std::to_string(trip);
        const auto count = [&] {
            return static_cast<int>(
                db::scalar(tx, "select count(*) from mov_nf_comercio where id_atualiza_kit = " + t).asInt());
        };
        if (count() > 0) return count();
        db::Connection k = db::Connection::attach(testsupport::localParams(kitDatabase()));
        db::Transaction ktx(k);
        db::Statement docs(
            ktx, "select id_empresa, nr_nota_fiscal, ds_serie_nf, id_modelo_doc, vl_total_nf,"
                 " dt_emissao from mov_nf_comercio where nr_nota_fiscal > 0 order by id_nf_comercio");
        db::Statement ins(
            tx, "insert into mov_nf_comercio (id_nf_comercio, id_empresa, nr_nota_fiscal, ds_serie_nf,"
                " id_modelo_doc, vl_total_nf, dt_emissao, id_atualiza_kit) values ("
                "(select coalesce(max(id_nf_comercio), 0) + 1 from mov_nf_comercio), :e, :n, :s, :m, :v,"
                " :d, :t)");
        docs.open();
        while (docs.fetch()) {
            ins.set("e", docs.field("ID_EMPRESA")).set("n", docs.field("NR_NOTA_FISCAL"));
            ins.set("s", docs.field("DS_SERIE_NF")).set("m", docs.field("ID_MODELO_DOC"));
            ins.set("v", docs.field("VL_TOTAL_NF")).set("d", docs.field("DT_EMISSAO")).set("t", trip);
            ins.execute();
        }
        tx.commitRetaining();
        return count();
    }
    std::vector<std::string> reasons(const kitstatus::LinhaKit& l) {
        std::vector<std::string> out;
        for (const auto& m : l.motivos)
            out.push_back(std::string(kitstatus::nomeEstado(m.estado)) + ": " + m.texto);
        return out;
    }
};

} // namespace kitstatus_test
