// A stand-in for the program in the update cycle test: it starts as the program does (settings file
// beside the executable, start connection) and runs the start window's update check, writing what it saw
// into "probe.log" beside itself. Without windows, so that the test can run it as a process.
#include "app/central.h"
#include "maint/update_check.h"
#include "platform/platform.h"

#include <fstream>

namespace {

class LogInteraction : public app::Interaction {
public:
    explicit LogInteraction(std::ofstream& log) : log_(log) {}
    void message(app::MessageKind, const std::string& title, const std::string& text) override {
        log_ << "mensagem: " << title << ": " << text << '\n' << std::flush;
    }
    bool askYesNo(const std::string&, const std::string&, bool d) override { return d; }
    app::Answer askYesNoCancel(const std::string&, const std::string&, app::Answer d) override { return d; }
    void progressText(const std::string&) override {}
    void progressPosition(int, int) override {}
    void status(const std::string&) override {}
    void busy(bool) override {}
    void pause(int) override {}
    void openTextFile(const std::string&) override {}
    void openFolder(const std::string&) override {}

private:
    std::ofstream& log_;
};

} // namespace

int main() {
    std::ofstream log(platform::executableFolder() + "probe.log", std::ios::app);
    log << "início: " << platform::fileModified(platform::executablePath()) << '\n' << std::flush;
    LogInteraction ui(log);
    app::Central central(ui, platform::settingsFileFor(platform::executablePath()), platform::separator());
    if (!central.conectaInicio(central.settings().nomearquivo)) {
        log << "sem conexão\n";
        return 1;
    }
    try {
        const bool go = maint::VerificaUpdate(central) == maint::UpdateOutcome::Continue;
        log << (go ? "continua" : "encerra") << '\n';
    } catch (const std::exception& e) {
        log << "erro: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
