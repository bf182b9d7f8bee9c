// Corvana Central: the database is located when the settings do not name one, the main window is created
// (connections), then the start window logs the user in, then the frame runs.
#include "maint/update_check.h"
#include "platform/platform.h"
#include "platform/signals.h"
#include "ui/TfrmAtualizacaoDiaria.h"
#include "ui/TfrmAtualizacaoInicial.h"
#include "ui/TfrmInclusaoFaixaNf.h"
#include "ui/TfrmLocalIni.h"
#include "ui/TfrmMenuPrincipal.h"
#include "ui/TfrmPainelKits.h"
#include "ui/TfrmRelViagem.h"
#include "ui/TfrmReprocessar.h"
#include "ui/TfrmSplash.h"
#include "ui/corvana_application.h"
#include "ui/gui_interaction.h"

#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Ends at once on SIGTERM and SIGINT: unsaved edits are dropped, open transactions roll back.
    platform::endOnTerminationSignals("CorvanaCentral");
    ui::CorvanaApplication app(argc, argv);
    std::string settings = platform::settingsFileFor(platform::executablePath());
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "--ini") settings = args[i + 1].toStdString();

    ui::GuiInteraction gui;
    app::Central central(gui, settings, platform::separator());

    // A database settings file that is not named, or not found, is asked for before anything connects.
    if (!ui::localizaArquivoBanco(central, gui, platform::executableFolder())) return 0;

    ui::TfrmMenuPrincipal main(central, gui);
    gui.setParent(&main);
    if (!main.FormCreate()) return 1;
    ui::registerFaixasNumeracao(main);
    ui::registerAtualizacaoInicial(main);
    ui::registerAtualizacaoDiaria(main);
    ui::registerReprocessar(main);
    ui::registerRelatorios(main);
    ui::registerPainelKits(main);

    ui::TfrmSplash splash(central, gui);
    gui.setParent(&splash);
    splash.locate = [&]() -> std::optional<std::string> {
        ui::TfrmLocalIni locator(gui, platform::executableFolder(), &splash);
        locator.exec();
        if (!locator.result()) central.session().erroconexao = 10;
        return locator.result();
    };
    // The new version starts as this one was started (its settings file, for one).
    std::vector<std::string> argumentos;
    for (int i = 1; i < args.size(); ++i)
        argumentos.push_back(args[i - 1] == "--ini"
                                 ? std::filesystem::absolute(args[i].toStdString()).string()
                                 : args[i].toStdString());
    splash.updateCheck = [argumentos](app::Central& c) {
        return maint::VerificaUpdate(c, 1, argumentos) == maint::UpdateOutcome::Continue;
    };
    splash.exec();
    if (splash.terminated() || !splash.loggedIn()) return 0;
    splash.hide();

    gui.setParent(&main);
    main.abrirMaximizada();
    return app.exec();
}
