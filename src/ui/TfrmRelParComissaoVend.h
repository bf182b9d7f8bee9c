#pragma once
// "Comissão dos Vendedores": the parameters of the seller commission report (period and seller), the
// checks that the period's data is complete, and the report's preview.

#include "ui/TfrmParametroRelatorio.h"

class QComboBox;
class QDateTimeEdit;

namespace ui {

class TfrmMenuPrincipal;

class TfrmRelParComissaoVend : public TfrmParametroRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelParComissaoVend(TfrmClassePrincipal& principal, QWidget* parent = nullptr);

    QDateTimeEdit* dtInicial = nullptr; // "Período"
    QDateTimeEdit* dtFinal = nullptr;   // "a"
    QComboBox* cbVendedor = nullptr;    // "Vendedor"

    void Imprimir() override;

protected:
    void FormShow() override;
};

// Opens the window modally over the main window; it is freed when it closes.
TfrmRelParComissaoVend* abreComissaoVendedores(TfrmMenuPrincipal& main);

} // namespace ui
