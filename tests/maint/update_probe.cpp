// A stand-in for the program in the update cycle test: it starts as the program does (settings file
// beside the executable, start connection) and runs the start window's update check, writing what it saw
// into "probe.log" beside itself. Without windows, so that the test can run it as a process.
#include "app/central.h"
#include "maint/update_check.h"
#include "platform/platform.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

class LogInteraction : public app::Unattended {
public:
    explicit LogInteraction(std::ofstream& log) : log_(log) {}
    void message(app::MessageKind, const std::string& title, const std::string& text) override {
        log_ << "mensagem: " << title << ": " << text << '\n' << std::flush;
    }

private:
    std::ofstream& log_;
};

} // namespace

int main(int argc, char** argv) {
    std::ofstream log(platform::executableFolder() + "probe.log", std::ios::app);
    log << "início: " << platform::fileModified(platform::executablePath()) << '\n' << std::flush;
    // The program's command line: "--ini FILE" names the settings file, as in the program itself.
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string settings = platform::settingsFileFor(platform::executablePath());
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--ini") settings = args[i + 1];
    log << "argumentos:";
    for (const auto& a : args)
        log << " [" << a << "]";
    log << '\n' << std::flush;
    LogInteraction ui(log);
    app::Central central(ui, settings, platform::separator());
    if (!central.conectaInicio(central.settings().nomearquivo)) {
        log << "sem conexão\n";
        return 1;
    }
    try {
        const bool go = maint::VerificaUpdate(central, 1, args) == maint::UpdateOutcome::Continue;
        log << (go ? "continua" : "encerra") << '\n';
    } catch (const std::exception& e) {
        log << "erro: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
