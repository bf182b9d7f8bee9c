#pragma once
// "Relatório", the report parameter dialog: the derived window puts its parameters above the bottom
// panel and prints from "&Imprimir".

#include "ui/support/child_window.h"

class QPushButton;

namespace ui {

class TfrmParametroRelatorio : public ChildWindow {
    Q_OBJECT
public:
    explicit TfrmParametroRelatorio(TfrmClassePrincipal& principal, QWidget* parent = nullptr);

    QWidget* pnParametros = nullptr; // where the derived window puts its parameters
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnFechar = nullptr;

    virtual void Imprimir() {}

protected:
    void FormShow() override;
    void FormActivate() override;
    void FormClose() override;
};

} // namespace ui
