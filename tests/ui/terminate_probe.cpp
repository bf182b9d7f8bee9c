// The desktop program in the middle of the work, for the signal tests: the main window on an installation,
// logged in, with the number block register open in the middle of an insert. It ends on the termination
// signals exactly as CorvanaCentral does (the same call first thing in main); it prints "pronto" once the
// insert is under way.
//
//   corvana-terminate-probe SETTINGS_FILE

#include "platform/signals.h"
#include "ui/TfrmInclusaoFaixaNf.h"
#include "ui/TfrmMenuPrincipal.h"
#include "ui/support/corvana_application.h"
#include "ui/support/gui_interaction.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <iostream>

int main(int argc, char** argv) {
    platform::endOnTerminationSignals("CorvanaCentral");
    if (argc != 2) return 2;
    ui::CorvanaApplication app(argc, argv);
    ui::GuiInteraction gui;
    app::Central central(gui, argv[1], '/');
    auto& s = central.session();
    s.grupousuario = 1;
    s.codusuario = 1;
    s.Nm_usuario = "Administrador";
    ui::TfrmMenuPrincipal main(central, gui);
    gui.setParent(&main);
    if (!main.FormCreate()) return 3;
    ui::registerFaixasNumeracao(main);
    main.abrirMaximizada();
    main.action("mnuFaixasNumeracao")->trigger();
    QApplication::processEvents();
    ui::TfrmInclusaoFaixaNf* faixas = nullptr;
    for (QMdiSubWindow* sw : main.mdiArea()->subWindowList())
        if (auto* w = qobject_cast<ui::TfrmInclusaoFaixaNf*>(sw->widget())) faixas = w;
    if (!faixas) return 4;
    main.bttIncluirClick();
    QApplication::processEvents();
    std::cout << "pronto" << std::endl;
    return app.exec();
}
