// Corvana Central: the database is located when the settings do not name one, the main window is created
// (connections), then the start window logs the user in, then the frame runs.
#include "app/settings.h"
#include "maint/update_check.h"
#include "platform/command_line.h"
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
#include "ui/support/corvana_application.h"
#include "ui/support/gui_interaction.h"

#include <QStringList>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

platform::Syntax syntax() {
    platform::Syntax s;
    s.program = "CorvanaCentral";
    s.summary =
        "o programa da matriz: kits dos vendedores, atualizações, numeração de documentos e relatórios";
    s.options = {
        {"ini", "ARQUIVO", "o arquivo de configuração (em vez do procurado nas pastas de configuração)"},
        {"man-page", "", "escreve a página de manual (roff) e termina"}};
    s.description = app::settingsFilePlacesText();
    return s;
}

} // namespace

int main(int argc, char** argv) {
    // Ends at once on SIGTERM and SIGINT: unsaved edits are dropped, open transactions roll back.
    platform::endOnTerminationSignals("CorvanaCentral");
    // --help and --version answer before any window (also without a display); the rest of the line is the
    // windows' (Qt's own options included).
    const platform::ParsedLine line =
        platform::parseCommandLine(syntax(), std::vector<std::string>(argv + 1, argv + argc));
    if (line.help) {
        std::cout << platform::helpText(syntax());
        return 0;
    }
    if (line.version) {
        std::cout << "CorvanaCentral " << platform::programVersion() << '\n';
        return 0;
    }
    if (line.has("man-page")) {
        std::cout << platform::manPage(syntax(), {}, {});
        return 0;
    }
    ui::CorvanaApplication app(argc, argv);
    std::string settings = app::findSettingsFile(platform::settingsFileFor(platform::executablePath()));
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
