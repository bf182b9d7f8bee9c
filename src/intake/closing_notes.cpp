/*
 * Checks, after a file is imported, that the central database holds at least as many of a trip's
 * rows as the seller's transfer database for each of four row kinds. A note is added to the trip's
 * closing notes only where central has fewer. The counts run against both transactions with the
 * same trip id.
 */
#include "intake/closing_notes.h"

#include <string>

namespace intake {

namespace {

std::int64_t count(db::Transaction& tx, const std::string& sql, int idAtualizaKit) {
    db::Value v = db::scalar(tx, sql, {{"ID", idAtualizaKit}});
    // A null scalar counts as zero rows.
    return v.isNull() ? 0 : v.asInt();
}

} // namespace

void PcVerificaRegistro(db::Transaction& central, db::Transaction& transfer, int idAtualizaKit, char /*modo*/,
                        const std::string& arquivo) {
    struct Kind {
        const char* prefix;
        const char* kit;
        const char* central;
    };
    // The message counts differ: the kit counts only messages with no central id, while central
    // counts all of the trip's messages.
    static const Kind kinds[] = {
        {"Erro: Qtd Documento.  Qtd Vendedor:", "select count(*) from mov_nf_comercio a where a.id_atualiza_kit = :ID",
         "select count(*) from mov_nf_comercio a where a.id_atualiza_kit = :ID"},
        {"Erro: Qtd Financeiro.  Qtd Vendedor:", "select count(*) from mov_financeiro a where a.id_atualiza_kit = :ID",
         "select count(*) from mov_financeiro a where a.id_atualiza_kit = :ID"},
        {"Erro: Qtd Motivos de Ocorrência.  Qtd Vendedor:",
         "select count(*) from mov_ocorrencia_motivo b inner join mov_ocorrencia o on o.id_ocorrencia = "
         "b.id_ocorrencia where o.id_atualiza_kit = :ID",
         "select count(*) from mov_ocorrencia_motivo b inner join mov_ocorrencia o on o.id_ocorrencia = "
         "b.id_ocorrencia where o.id_atualiza_kit = :ID"},
        {"Erro: Qtd Comunicação.  Qtd Vendedor:",
         "select count(*) from sis_comunicacao a where a.id_atualiza_kit = :ID and  id_central is null",
         "select count(*) from sis_comunicacao a where a.id_atualiza_kit = :ID"},
    };
    for (const Kind& k : kinds) {
        const std::int64_t qtKit = count(transfer, k.kit, idAtualizaKit);
        const std::int64_t qtCentral = count(central, k.central, idAtualizaKit);
        // Only a shortfall writes a note; equal or higher central counts pass. For kit 5 and
        // central 3: "…Qtd Vendedor:5 Qtd Central:3 Arquivo:" followed by the file name.
        if (qtCentral < qtKit)
            PcAtualizaTxFechamento(central,
                                   std::string(k.prefix) + std::to_string(qtKit) + " Qtd Central:" +
                                       std::to_string(qtCentral) + " Arquivo:" + arquivo,
                                   idAtualizaKit);
    }
}

} // namespace intake
