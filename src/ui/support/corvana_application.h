#pragma once
// The application object: every error that escapes an event handler reaches one hook.

#include <QApplication>

#include <functional>
#include <string>

namespace ui {

class CorvanaApplication : public QApplication {
public:
    CorvanaApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Installed by the main window; without one the error is written to stderr.
    static void setErrorHook(std::function<void(const std::string&)> hook);
    // The program's icon, on every window.
    static QIcon iconePrograma();
    static void reportError(const std::string& message);
    // pt_BR for numbers, dates and Qt's own texts; false when Qt's Portuguese texts are not installed.
    static bool usaPortuguesDoBrasil();
};

} // namespace ui
