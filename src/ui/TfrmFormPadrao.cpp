/*
 * Dialog-kind child window: its show restores the saved screen settings and applies button rights,
 * and its activation hides the control panel and commands. Its close saves the settings and, when
 * no other window remains, brings back the control panel.
 */
#include "ui/TfrmFormPadrao.h"

#include "ui/TfrmClassePrincipal.h"

#include <QLabel>

namespace ui {

TfrmFormPadrao::TfrmFormPadrao(TfrmClassePrincipal& principal, QWidget* parent)
    : ChildWindow(principal, Kind::Dialog, parent) {
    setObjectName("frmFormPadrao");
    setWindowTitle("Form Padrão");
}

void TfrmFormPadrao::FormShow() {
    ChildWindow::FormShow();
    // Without access nothing is restored or applied.
    if (!bAcesso) return;
    setBordaRedimensionavel(false);
    LerConfigTela(0);
    aplicaDireitosBotoes();
}

void TfrmFormPadrao::FormActivate() {
    auto& p = principal();
    p.hideControlPanel();
    if (p.codusuario == -2) p.IncluiObjetos(this, false);
    p.mostraComandos(false);
}

void TfrmFormPadrao::FormClose() {
    auto& p = principal();
    // Without access the settings are not saved; only the control panel comes back.
    if (!bAcesso) {
        p.PainelControle();
        return;
    }
    GravarConfigTela(0);
    if (!outraJanelaAberta(true)) {
        p.mostraComandos(false);
        p.PainelControle();
    }
    p.statusPanel(0)->clear();
}

} // namespace ui
