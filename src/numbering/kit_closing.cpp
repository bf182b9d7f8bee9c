/*
 * Closes the number blocks a kit borrowed from the central database when its trip ends.
 * PcVerificaInconsistenciaNotas runs the conflict-only check and writes each line to the trip's
 * closing notes. PcInsercaoFaixaNaousada reads the kit's next numbers from the transfer database
 * and, for each of two models, closes a used block, releases an untouched one, or cuts a partly
 * used one at the next free number and registers the rest as a new block. proximoLivre keeps that
 * number above any number an imported document of the trip carries. Each write requires the block
 * to be still lent and open, so a second closing changes nothing.
 */
#include "numbering/kit_closing.h"

#include "data/keys.h"
#include "data/trip_notes.h"
#include "numbering/consistency.h"
#include "platform/signals.h"

namespace numbering {

namespace {

constexpr const char* kTitulo = "Aviso do Sistema";

// A central block lent to the kit; company and operation nature are kept as raw values, so they
// pass unchanged into the row of the rest.
struct BlocoCentral {
    int id = 0;
    std::int64_t primeiro = 0, ultimo = 0;
    std::string serie;
    db::Value idEmpresa, idNatOperacao;
};

std::string faixa(const char* acao, const std::string& serie, std::int64_t primeiro, std::int64_t ultimo) {
    return std::string(acao) + " faixa de série " + serie + " com numeração " + std::to_string(primeiro) +
           " até " + std::to_string(ultimo);
}

} // namespace

int PcVerificaInconsistenciaNotas(db::Transaction& central, app::Interaction& ui, const std::string& tipo,
                                  int idAtualizaKit, bool commit) {
    auto notas = [&](const std::string& texto) {
        data::PcAtualizaTxFechamento(central, texto, idAtualizaKit, commit);
        platform::testStopPoint("fechamento");
    };
    // Any tipo other than "I" is logged as the final check.
    notas(tipo == "I"
              ? "Iniciando a verificação inicial de inconsistência na tabela de numeração de documentos"
              : "Iniciando a verificação final de inconsistência na tabela de numeração de documentos");
    int contador = 0;
    // Only conflict lines come back here, and each is written to the notes before the single
    // warning.
    for (const Finding& f : findInconsistencies(central, true)) {
        notas(f.line);
        ++contador;
    }
    if (contador > 0)
        ui.message(app::MessageKind::Warning, kTitulo, "Existe incosistência na numeração");
    else
        notas(kNadaEncontrado);
    return contador;
}

int Fc_QtdNumeracaoAberto(db::Transaction& central, int noKit, const FaixasKit& f) {
    // Counts the kit's blocks among the four keys that are still open; a key given twice is
    // counted once, as IN matches each row once.
    return static_cast<int>(
        db::scalar(central,
                   " select count(*) from mov_numera_kit a where a.no_kit = :KIT and "
                   "a.dh_atualiza_final is null and a.ID_NUMERA_KIT in (:F1, :F2, :F3, :F4)",
                   {{"KIT", noKit}, {"F1", f.nf1}, {"F2", f.nf2}, {"F3", f.ped1}, {"F4", f.ped2}})
            .asInt());
}

bool PcMontaSelectVerificaRegistro(db::Transaction& central, int idNumeraKit, int noKit) {
    // True when a key comes back, meaning the block is still lent to this kit and not yet closed.
    return !db::scalar(
                central,
                "select id_numera_kit from mov_numera_kit where id_numera_kit = :ID and dh_atualiza_final is "
                "null and no_kit = :KIT",
                {{"ID", idNumeraKit}, {"KIT", noKit}})
                .isNull();
}

ProximoLivre proximoLivre(std::int64_t proximo, std::optional<std::int64_t> importado) {
    // Example: next number 120 with an imported document at 125 gives 126 and flags the
    // difference; an import at 110, or none, leaves 120.
    if (importado && *importado >= proximo) return {*importado + 1, true};
    return {proximo, false};
}

void PcInsercaoFaixaNaousada(db::Transaction& central, db::Transaction& transfer, int noKit,
                             const FaixasKit& faixas, int idAtualizaKit) {
    // One timestamp closes every block of this run.
    const db::Timestamp inicio = db::Timestamp::now();
    auto passo = [] { platform::testStopPoint("fechamento"); };
    auto notas = [&](const std::string& texto) {
        // Notes here are written without their own commit.
        data::PcAtualizaTxFechamento(central, texto, idAtualizaKit, false);
        passo();
    };

    // Each change also asks, in its own condition, that the block is still lent to the kit and open: of two
    // closings at once, only one changes it.
    db::Statement fecha(central,
                        "update mov_numera_kit set DH_ATUALIZA_FINAL = :T where id_modelo_doc = :MODELO and "
                        "id_empresa = :EMPRESA and ds_serie_nf = :SERIE and id_numera_kit = :ID and no_kit = "
                        ":KIT and dh_atualiza_final is null");
    db::Statement corta(
        central,
        "update mov_numera_kit set DH_ATUALIZA_FINAL = :T, no_ultimo_num = :ULTIMO, qt_numeros = :QT "
        "where id_modelo_doc = :MODELO and id_empresa = :EMPRESA and ds_serie_nf = :SERIE and "
        "id_numera_kit = :ID and no_kit = :KIT and dh_atualiza_final is null");
    db::Statement libera(central,
                         "update mov_numera_kit set no_kit = null, id_atualiza_kit = null, "
                         "dh_atualiza_inicial = null where id_numera_kit = :ID and no_kit = :KIT and "
                         "dh_atualiza_final is null");
    db::Statement resto(central,
                        "insert into MOV_NUMERA_KIT (ID_NUMERA_KIT, ID_EMPRESA, ID_MODELO_DOC, DS_SERIE_NF, "
                        "NO_PRIMEIRO_NUM, QT_NUMEROS, NO_ULTIMO_NUM, ID_NAT_OPERACAO) values (:ID, :EMPRESA, "
                        ":MODELO, :SERIE, :PRIMEIRO, :QT, :ULTIMO, :NAT)");
    // The highest number of a block's numbering that a document of the trip already carries.
    db::Statement importado(central,
                            "select max(nr_nota_fiscal) from mov_nf_comercio where id_atualiza_kit = :VIAGEM "
                            "and id_empresa = :EMPRESA and id_modelo_doc = :MODELO and ds_serie_nf = :SERIE "
                            "and nr_nota_fiscal between :PRIMEIRO and :ULTIMO");

    struct Modelo {
        int linha, modelo, chave1, chave2;
    };
    // Each model is handled from row linha of the kit's number table and the two block keys lent
    // for it.
    for (const Modelo& m : {Modelo{1, 83, faixas.nf1, faixas.nf2}, Modelo{2, 87, faixas.ped1, faixas.ped2}}) {
        db::Statement kq(transfer, "select * from tab_num_documento where id_num_documento = :ID");
        kq.set("ID", m.linha);
        kq.open();
        // A model the kit has no row for is skipped.
        if (!kq.fetch()) continue;
        const db::Value kEmpresa = kq.field("ID_EMPRESA"), kModelo = kq.field("ID_MODELO_DOC");
        const std::string kSerie = kq.isNull("DS_SERIE_NF") ? std::string() : kq.asText("DS_SERIE_NF");
        // The kit's next number; 0 when the kit left it empty.
        const std::int64_t proximo = kq.isNull("NO_PROXIMO_NUM") ? 0 : kq.asInt("NO_PROXIMO_NUM");
        // A null reserve next number is taken as the reserve having been used.
        const bool reservaUsada = kq.isNull("NO_PROXIMO_RESERV");
        kq.close();

        std::vector<BlocoCentral> blocos;
        {
            db::Statement bq(central,
                             "select * from mov_numera_kit where no_kit = :KIT and dh_atualiza_final is null "
                             "and id_modelo_doc = :MODELO and id_numera_kit in (:K1, :K2) order by "
                             "no_primeiro_num");
            // Ordered by first number: b1 is the lent block with the lower first number and b2 the
            // higher, whichever key each has.
            bq.set("KIT", noKit).set("MODELO", m.modelo).set("K1", m.chave1).set("K2", m.chave2);
            bq.open();
            while (bq.fetch())
                blocos.push_back({static_cast<int>(bq.asInt("ID_NUMERA_KIT")), bq.asInt("NO_PRIMEIRO_NUM"),
                                  bq.asInt("NO_ULTIMO_NUM"),
                                  bq.isNull("DS_SERIE_NF") ? std::string() : bq.asText("DS_SERIE_NF"),
                                  bq.field("ID_EMPRESA"), bq.field("ID_NAT_OPERACAO")});
        }
        const BlocoCentral* b1 = blocos.size() > 0 ? &blocos[0] : nullptr;
        const BlocoCentral* b2 = blocos.size() > 1 ? &blocos[1] : nullptr;
        auto emprestado = [&](const BlocoCentral* b) {
            // Asked again at each step, since an earlier step or another closing may have changed
            // the row.
            return b && PcMontaSelectVerificaRegistro(central, b->id, noKit);
        };
        auto ultimoImportado = [&](const BlocoCentral& b) -> std::optional<std::int64_t> {
            importado.set("VIAGEM", idAtualizaKit).set("EMPRESA", kEmpresa).set("MODELO", kModelo);
            importado.set("SERIE", kSerie).set("PRIMEIRO", b.primeiro).set("ULTIMO", b.ultimo);
            importado.open();
            std::optional<std::int64_t> u;
            // MAX over no documents is null, and then no import limits the give-back.
            if (importado.fetch() && !importado.field("MAX").isNull()) u = importado.field("MAX").asInt();
            importado.close();
            return u;
        };
        auto fechaBloco = [&](const BlocoCentral& b) {
            fecha.set("T", inicio).set("MODELO", kModelo).set("EMPRESA", kEmpresa).set("SERIE", kSerie);
            fecha.set("ID", b.id).set("KIT", noKit);
            // execute() above zero means this closing changed the row; only then is a note
            // written.
            const bool mudou = fecha.execute() > 0;
            passo();
            if (mudou) notas(faixa("Utilizada", b.serie, b.primeiro, b.ultimo));
        };
        auto liberaBloco = [&](const BlocoCentral& b) {
            libera.set("ID", b.id).set("KIT", noKit);
            const bool mudou = libera.execute() > 0;
            passo();
            if (mudou) notas(faixa("Liberada", b.serie, b.primeiro, b.ultimo));
        };
        // Gives back block `c` from number `p` on (the kit's next number), never below a number that an
        // imported document of the trip already carries.
        auto devolve = [&](const BlocoCentral& c, std::int64_t p) {
            const ProximoLivre livre = proximoLivre(p, ultimoImportado(c));
            if (livre.divergente)
                notas("Número seguinte informado pelo kit " + std::to_string(p) +
                      " anterior ao último número "
                      "importado " +
                      std::to_string(livre.numero - 1) + " da série " + c.serie +
                      ": a faixa é cortada após " + std::to_string(livre.numero - 1));
            const std::int64_t f = c.primeiro, l = c.ultimo, n = livre.numero;
            // Example with block 101 to 200: next 101 and no imports releases it whole; next 150
            // cuts it to 101 to 149 (49 numbers) and registers 150 to 200 (51); imports up to 160
            // move the cut to 161; next 201 or 0 closes it as it is.
            if (p != 0 && n == f) {
                liberaBloco(c);
            } else if (p > 0 && n > f && n <= l) {
                corta.set("T", inicio).set("ULTIMO", n - 1).set("QT", n - f).set("MODELO", kModelo);
                corta.set("EMPRESA", kEmpresa).set("SERIE", kSerie).set("ID", c.id).set("KIT", noKit);
                const bool mudou = corta.execute() > 0;
                passo();
                // If another closing already changed the block, no rest is inserted, so its
                // numbers are never registered twice.
                if (!mudou) return;
                notas(faixa("Utilizada", c.serie, c.primeiro, c.ultimo));
                // The insert sets no kit, trip or times for the rest.
                resto.set("ID", data::Fc_ultimoCodigo(central, "MOV_NUMERA_KIT", "ID_NUMERA_KIT"));
                resto.set("EMPRESA", c.idEmpresa).set("MODELO", m.modelo).set("SERIE", c.serie);
                resto.set("PRIMEIRO", n).set("ULTIMO", l).set("QT", l - n + 1).set("NAT", c.idNatOperacao);
                resto.execute();
                passo();
                notas(faixa("Liberada", kSerie, n, l));
            } else {
                // Nothing usable to give back: no next number, a block used up, or a next number before the
                // block's first one. Closed as it is, so that no inverted or empty range is registered.
                fechaBloco(c);
            }
        };

        const BlocoCentral* emUso = nullptr;
        if (reservaUsada) {
            // With the reserve used, the lower block is closed whole and the higher one is in use;
            // with only one lent block, b2 is null and that block is simply closed.
            if (emprestado(b1)) fechaBloco(*b1);
            emUso = b2;
        } else {
            // The reserve the kit says it never touched: given back whole, unless documents of the trip
            // already carry numbers of it.
            if (emprestado(b2)) devolve(*b2, b2->primeiro);
            emUso = b1;
        }
        // The block in use is given back from the kit's next number, after the reserve has been
        // settled.
        if (emprestado(emUso)) devolve(*emUso, proximo);
    }
}

} // namespace numbering
