#pragma once
// The kit preparation databases with an import context: a trip in the central database, the kit's
// parameter row naming it, and the links the imports of one received file take.

#include "fixture.h"

#include "intake/import_context.h"

namespace occ_test {

inline constexpr int kTrip = 5;

class ImportTest : public kitprep_test::KitprepTest {
public:
    void SetUp() override {
        KitprepTest::SetUp();
        ctx.itIdAtualizaKit = ctx.itIDAtualizakitRota = kTrip;
        ctx.itKitFinalizado = true;
    }

    intake::ImportLinks links() { return {*central, *transfer, ui, ctx}; }

    // The trip in the central database and the kit's parameter row naming it and the kit's user.
    void addTrip(int id = kTrip) {
        kitprep_test::insertRow(*central, "MOV_ATUALIZA_KIT",
                                {{"ID_ATUALIZA_KIT", id},
                                 {"NO_KIT", 3},
                                 {"ID_VENDEDOR", kitprep_test::base::vendedor},
                                 {"ID_REGIAO_VENDA", kitprep_test::base::regiao},
                                 {"ID_SITUACAO", 1}});
        db::Statement u(*transfer, "update TAB_PARAMETRO set ID_ATUALIZA_KIT = :t, ID_USUARIO_WSSIM = :u");
        u.set("t", id).set("u", kitprep_test::base::usuarioVendedor);
        u.execute();
    }

    // A kit document as the document loop hands it over.
    intake::KitRow kitDocument(int id) {
        auto rows = intake::KitRow::all(*transfer, "select * from mov_nf_comercio where id_nf_comercio = :id",
                                        {{"id", id}});
        return rows.at(0);
    }

    intake::ImportContext ctx;
};

} // namespace occ_test
