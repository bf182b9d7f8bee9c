/*
 * Routes every exception that escapes an event handler to one process-wide error hook, so a
 * throwing slot or event does not end the program. setErrorHook stores the callback, notify
 * catches around the normal delivery, and reportError hands the text to the hook or, failing that,
 * to standard error.
 */
#include "ui/corvana_application.h"

#include <exception>
#include <iostream>

namespace ui {

namespace {
// A function-local static holds the hook, so it exists before any application object is built and
// one value serves every caller.
std::function<void(const std::string&)>& hook() {
    static std::function<void(const std::string&)> h;
    return h;
}
} // namespace

CorvanaApplication::CorvanaApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("CorvanaCentral");
    setApplicationDisplayName("Corvana Central");
}

bool CorvanaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportError(e.what());
    } catch (...) {
        reportError("Erro desconhecido");
    }
    // After a caught exception the event counts as not handled.
    return false;
}

void CorvanaApplication::setErrorHook(std::function<void(const std::string&)> h) { hook() = std::move(h); }

void CorvanaApplication::reportError(const std::string& message) {
    if (hook()) {
        // An error raised while the error window runs reaches the same hook.
        try {
            hook()(message);
            return;
        } catch (const std::exception& e) {
            std::cerr << "erro: " << e.what() << '\n';
        } catch (...) {
        }
    }
    // Reached when no hook is set or the hook itself threw. For a hook that threw a
    // std::exception, both its text and the original message are printed.
    std::cerr << "erro: " << message << '\n';
}

} // namespace ui
