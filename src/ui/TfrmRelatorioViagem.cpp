/*
 * Builds the trip report document for one trip and period, and shows a report preview modally. It
 * goes through the main window's modal runner when one is set, and otherwise through the preview's
 * own exec loop.
 */
#include "ui/TfrmRelatorioViagem.h"

#include "reports/trip_report.h"
#include "ui/TfrmClassePrincipal.h"

namespace ui {

TfrmRelatorioViagem::TfrmRelatorioViagem(reports::Documento d, QWidget* parent)
    : ReportPreview(std::move(d), parent) {
    setObjectName("frmRelatorioViagem");
}

std::optional<reports::Documento> TfrmRelatorioViagem::monta(db::Transaction& tx, int viagem,
                                                             const db::Date& de, const db::Date& ate) {
    const auto r = reports::carregaRelatorioViagem(tx, viagem, de, ate);
    // When the trip cannot be loaded there is no document, so callers must check the result before
    // building a preview.
    if (!r) return std::nullopt;
    return reports::documentoViagem(*r, db::Timestamp::now());
}

void mostraRelatorio(TfrmClassePrincipal& principal, ReportPreview& relatorio) {
    if (principal.runModal)
        principal.runModal(relatorio);
    else
        relatorio.exec();
}

} // namespace ui
