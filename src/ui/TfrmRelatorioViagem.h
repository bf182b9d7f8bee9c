#pragma once
// "Relatório de Viagem": the trip report of one trip and period, shown in its preview.

#include "db/db.h"
#include "ui/support/report_renderer.h"

#include <optional>

namespace ui {

class TfrmClassePrincipal;

class TfrmRelatorioViagem : public ReportPreview {
    Q_OBJECT
public:
    explicit TfrmRelatorioViagem(reports::Documento d, QWidget* parent = nullptr);

    // The report of trip `viagem` for the period, printed now; nullopt when there is no such trip.
    static std::optional<reports::Documento> monta(db::Transaction& tx, int viagem, const db::Date& de,
                                                   const db::Date& ate);
};

// Shows a report's preview modally (through the main window's modal runner when one is set); the report
// is discarded when the preview closes.
void mostraRelatorio(TfrmClassePrincipal& principal, ReportPreview& relatorio);

} // namespace ui
