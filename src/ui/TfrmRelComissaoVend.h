#pragma once
// "Relatório Comissão Vendedor": the commission report of one seller and period, shown in its preview.

#include "db/db.h"
#include "ui/support/report_renderer.h"

#include <optional>

namespace ui {

class TfrmRelComissaoVend : public ReportPreview {
    Q_OBJECT
public:
    explicit TfrmRelComissaoVend(reports::Documento d, QWidget* parent = nullptr);

    // The report of seller `vendedor` for the period (days), printed now; nullopt when there is no such
    // seller.
    static std::optional<reports::Documento> monta(db::Transaction& tx, int vendedor, const db::Date& de,
                                                   const db::Date& ate);
};

} // namespace ui
