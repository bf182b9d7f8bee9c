/*
 * Builds the report parameter window: an empty parameter panel stretched above a right-aligned
 * "&Imprimir"/"&Fechar" row. Printing runs the virtual Imprimir through principal().executa, and
 * "&Fechar" closes the window's frame. FormShow centres the window before LerConfigTela(0) applies
 * saved settings, and FormClose writes them back with GravarConfigTela(0).
 */
#include "ui/TfrmParametroRelatorio.h"

#include "ui/TfrmClassePrincipal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

TfrmParametroRelatorio::TfrmParametroRelatorio(TfrmClassePrincipal& principal, QWidget* parent)
    : ChildWindow(principal, Kind::Report, parent) {
    setObjectName("frmParametroRelatorio");
    setWindowTitle("Relatório");
    auto* lay = new QVBoxLayout(this);
    pnParametros = new QWidget(this);
    pnParametros->setObjectName("pnParametros");
    lay->addWidget(pnParametros, 1);
    auto* bottom = new QWidget(this);
    bottom->setObjectName("pnBotoes");
    auto* bl = new QHBoxLayout(bottom);
    bl->addStretch();
    btnImprimir = new QPushButton("&Imprimir", bottom);
    btnImprimir->setObjectName("btnImprimir");
    btnFechar = new QPushButton("&Fechar", bottom);
    btnFechar->setObjectName("btnFechar");
    bl->addWidget(btnImprimir);
    bl->addWidget(btnFechar);
    lay->addWidget(bottom);
    connect(btnImprimir, &QPushButton::clicked, this,
            [this] { this->principal().executa([this] { Imprimir(); }); });
    connect(btnFechar, &QPushButton::clicked, this, [this] { frame()->close(); });
    restauraTamanhoFicha = true;
}

void TfrmParametroRelatorio::FormShow() {
    ChildWindow::FormShow();
    // Without access the window is neither placed nor given its saved settings.
    if (!bAcesso) return;
    // Centred in the frame until the settings say otherwise.
    const QSize area = principal().mdiArea()->viewport()->size();
    // Example: a 1000×600 viewport and a 380×190 design size give the position (310, 205).
    setDesignGeometry(
        QPoint((area.width() - designSize().width()) / 2, (area.height() - designSize().height()) / 2),
        designSize());
    frame()->move(designPosition());
    setBordaRedimensionavel(false);
    LerConfigTela(0);
    aplicaDireitosBotoes();
}

void TfrmParametroRelatorio::FormActivate() {
    auto& p = principal();
    if (p.codusuario == -2) p.IncluiObjetos(this, false);
}

void TfrmParametroRelatorio::FormClose() {
    auto& p = principal();
    if (!bAcesso) {
        p.PainelControle();
        return;
    }
    // Commands are hidden and the control panel shown only when outraJanelaAberta(false) reports
    // no other window open.
    if (!outraJanelaAberta(false)) {
        p.mostraComandos(false);
        p.PainelControle();
    }
    GravarConfigTela(0);
}

} // namespace ui
