/*
 * Appends a line to a trip's closing notes by reading the current text and writing it back,
 * optionally with a retaining commit.
 */
#include "data/trip_notes.h"

namespace data {

void PcAtualizaTxFechamento(db::Transaction& central, const std::string& texto, int idAtualizaKit,
                            bool commit) {
    db::Value atual =
        db::scalar(central, " select tx_fechamento from mov_atualiza_kit where id_atualiza_kit = :ID",
                   {{"ID", idAtualizaKit}});
    const std::string notas = atual.isNull() ? std::string() : atual.asText();
    // Null notes, or notes holding only spaces, tabs or line breaks, count as blank and are
    // replaced; otherwise notes "A" plus text "B" become "A\rB".
    const bool vazias = notas.find_first_not_of(" \t\r\n") == std::string::npos;
    db::Statement up(central, " update mov_atualiza_kit set tx_fechamento = :TX where id_atualiza_kit = :ID");
    up.set("TX", vazias ? texto : notas + "\r" + texto);
    up.set("ID", idAtualizaKit);
    up.execute();
    if (commit) central.commitRetaining();
}

} // namespace data
