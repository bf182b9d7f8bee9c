/*
 * Wraps the seller commission report in a ReportPreview. monta loads the data for one seller and
 * day range and, when data comes back, builds a document stamped with the current time.
 */
#include "ui/TfrmRelComissaoVend.h"

#include "reports/commission_report.h"

namespace ui {

TfrmRelComissaoVend::TfrmRelComissaoVend(reports::Documento d, QWidget* parent)
    : ReportPreview(std::move(d), parent) {
    setObjectName("frmRelComissaoVend");
}

std::optional<reports::Documento> TfrmRelComissaoVend::monta(db::Transaction& tx, int vendedor,
                                                             const db::Date& de, const db::Date& ate) {
    const auto r = reports::carregaRelatorioComissao(tx, vendedor, de, ate);
    if (!r) return std::nullopt;
    return reports::documentoComissao(*r, db::Timestamp::now());
}

} // namespace ui
