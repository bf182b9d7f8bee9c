#include "ui/support/corvana_application.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QTranslator>

#include <clocale>
#include <exception>
#include <iostream>

namespace ui {

namespace {
std::function<void(const std::string&)>& hook() {
    static std::function<void(const std::string&)> h;
    return h;
}
} // namespace

CorvanaApplication::CorvanaApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("CorvanaCentral");
    // No display name: the window system would add it to every window's title, which already names the
    // program where it should.
    setWindowIcon(iconePrograma());
    usaPortuguesDoBrasil();
}

bool CorvanaApplication::usaPortuguesDoBrasil() {
    // The program is Brazilian whatever the workstation is set to: its forms show and read numbers and
    // dates as the reports print them, and Qt's own dialogs (buttons, calendar, file dialog) speak
    // Portuguese. The C library keeps its neutral numbers, which the core's texts rely on.
    const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(ptBR);
    std::setlocale(LC_NUMERIC, "C");
    static QTranslator* traducao = nullptr;
    if (traducao) return true;
    auto* t = new QTranslator(qApp);
    if (!t->load(ptBR, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    installTranslator(t);
    traducao = t;
    return true;
}

QIcon CorvanaApplication::iconePrograma() {
    // The program's mark: a white "C" on the company's blue, drawn in the sizes the desktop asks for.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pix(size, size);
        pix.fill(Qt::transparent);
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1f, 0x4e, 0x9a));
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        QFont f("Sans");
        f.setBold(true);
        f.setPixelSize(size * 3 / 4);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, "C");
        p.end();
        icon.addPixmap(pix);
    }
    return icon;
}

bool CorvanaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportError(e.what());
    } catch (...) {
        reportError("Erro desconhecido");
    }
    return false;
}

void CorvanaApplication::setErrorHook(std::function<void(const std::string&)> h) {
    hook() = std::move(h);
}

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
    std::cerr << "erro: " << message << '\n';
}

} // namespace ui
