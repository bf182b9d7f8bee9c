// Time from the program's start to a login window ready for typing, on a given settings file: the
// application object, the main window's creation (central and template connections, parameter row),
// the start window's show sequence (backup reminder, start connection, login preparation).
//   bench_startup SETTINGS.INI
#include "platform/platform.h"
#include "ui/TfrmMenuPrincipal.h"
#include "ui/TfrmSplash.h"
#include "ui/support/corvana_application.h"
#include "ui/support/gui_interaction.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    const auto t0 = std::chrono::steady_clock::now();
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench_startup CONFIGURACAO.INI\n");
        return 2;
    }
    const std::string settings = argv[1];
    ui::CorvanaApplication app(argc, argv);
    ui::GuiInteraction gui;
    app::Central central(gui, settings, platform::separator());
    ui::TfrmMenuPrincipal main(central, gui);
    if (!main.FormCreate()) return 1;
    ui::TfrmSplash splash(central, gui);
    splash.show();
    if (!splash.showSequence()) return 1;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("login window ready after %.1f ms\n", ms);
    return 0;
}
