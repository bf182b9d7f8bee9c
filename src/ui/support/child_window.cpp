/*
 * Base behaviour of the child windows that live in the main window's MDI area. On the first show
 * it applies the design geometry, runs the access check and, if activation was requested
 * meanwhile, the activation hook. Closing goes through FormCloseQuery and then, only once,
 * FormClose. Geometry for each page is read and written under the window's object name in the
 * settings file, with ConfigTela choosing by Tag. An application-wide key filter lets Esc close
 * the window and passes other key releases to teclaLiberada. Every hook runs through
 * principal_.executa.
 */
#include "ui/support/child_window.h"

#include "app/ini_file.h"
#include "forms/rights.h"
#include "forms/screen_settings.h"
#include "ui/TfrmClassePrincipal.h"
#include "ui/support/gui_interaction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace ui {

ChildWindow::ChildWindow(TfrmClassePrincipal& principal, Kind kind, QWidget* parent)
    : QWidget(parent), principal_(principal), kind_(kind) {
    // The window sees the keyboard before its controls.
    qApp->installEventFilter(this);
}

ChildWindow::~ChildWindow() = default;

QWidget* ChildWindow::frame() const {
    // Inside the MDI area the parent is a QMdiSubWindow, and geometry, flags and closing act on
    // it.
    if (auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget())) return sw;
    return const_cast<ChildWindow*>(this);
}

void ChildWindow::setDesignGeometry(const QPoint& position, const QSize& size) {
    designPos_ = position;
    designSize_ = size;
}

void ChildWindow::setBordaRedimensionavel(bool sizeable) {
    sizeable_ = sizeable;
    QWidget* f = frame();
    if (f != this) {
        Qt::WindowFlags flags =
            Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // Report windows get no minimise box, and the maximise box only comes with a sizeable
        // border.
        if (kind_ != Kind::Report) flags |= Qt::WindowMinimizeButtonHint;
        if (sizeable) flags |= Qt::WindowMaximizeButtonHint;
        // setWindowFlags hides the widget, so the flags are only reset when they differ, and a
        // frame that was visible is shown again.
        if (f->windowFlags() != flags) {
            const bool visible = f->isVisible();
            f->setWindowFlags(flags);
            if (visible) f->show();
        }
    }
    if (sizeable) {
        f->setMinimumSize(0, 0);
        f->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // A fixed border freezes the current size as both minimum and maximum.
        f->setFixedSize(f->size());
    }
}

void ChildWindow::aplicaGeometria(const QRect& r) {
    QWidget* f = frame();
    // A fixed frame is unlocked first, since resize cannot leave a fixed size, and is locked again
    // at the new size afterwards.
    if (!sizeable_) {
        f->setMinimumSize(0, 0);
        f->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    f->resize(r.size());
    f->move(r.topLeft());
    if (!sizeable_) f->setFixedSize(r.size());
}

void ChildWindow::gravaAmbas() {
    app::IniFile ini(principal_.central().settingsFile());
    const std::string section = ss(objectName());
    const QRect g = frame()->geometry();
    // The state is 2 when maximised, 1 when minimised and 0 when normal.
    forms::ScreenGeometry s{g.top(), g.left(), g.height(), g.width(),
                            frame()->isMaximized()   ? 2
                            : frame()->isMinimized() ? 1
                                                     : 0};
    // Both page entries are written from the same geometry, the grid one with its flag true. The
    // page key is "1" only when the grid page is active.
    ini.write(section, forms::kFichaTabela, paginaAtiva() == 1 ? "1" : "0");
    ini.write(section, forms::kFicha, forms::screenEntry(s, false));
    ini.write(section, forms::kTabela, forms::screenEntry(s, true));
    principal_.central().gravaConfiguracoes(ini);
}

void ChildWindow::LerConfigTela(int page) {
    const std::string file = principal_.central().settingsFile();
    const std::string section = ss(objectName());
    {
        app::IniFile ini(file);
        // A missing file, or a window it does not know yet, starts from the current geometry.
        if (!ini.exists() || ini.readInt(section, forms::kFichaTabela, -1) == -1) gravaAmbas();
    }
    // Only register windows switch page, and the page is set before the geometry is applied.
    if (kind_ == Kind::Register) setPaginaAtiva(page);
    app::IniFile ini(file);
    const auto g =
        forms::parseScreenEntry(ini.read(section, page == 1 ? forms::kTabela : forms::kFicha), page == 1);
    QWidget* f = frame();
    // The record page is brought back to normal first, so it never opens maximised or minimised.
    if (page == 0 && f != this && (f->isMaximized() || f->isMinimized())) f->showNormal();
    // Without a usable entry, the design position and size are used.
    if (!g) {
        aplicaGeometria(QRect(designPos_, designSize_));
        return;
    }
    // The record page takes only the position unless restauraTamanhoFicha is set, e.g. an entry at
    // left 100, top 50, 800x600 opens at 100,50 with the design 640x480.
    const bool withSize = page == 1 || restauraTamanhoFicha;
    aplicaGeometria(QRect(QPoint(g->left, g->top), withSize ? QSize(g->width, g->height) : designSize_));
    // Only the grid page restores a maximised or minimised state, after its geometry has been
    // applied.
    if (page == 1 && f != this) {
        if (g->state == 2)
            f->showMaximized();
        else if (g->state == 1)
            f->showMinimized();
        else if (f->isMaximized() || f->isMinimized())
            f->showNormal();
    }
}

void ChildWindow::GravarConfigTela(int page) {
    // A register window with no page yet (negative) is put on page 0 before the page number is
    // written.
    if (kind_ == Kind::Register && paginaAtiva() < 0) setPaginaAtiva(0);
    app::IniFile ini(principal_.central().settingsFile());
    const std::string section = ss(objectName());
    const QRect g = frame()->geometry();
    const int state = frame()->isMaximized() ? 2 : frame()->isMinimized() ? 1 : 0;
    // Dialogs and reports always record page 0.
    ini.write(section, forms::kFichaTabela, std::to_string(kind_ == Kind::Register ? paginaAtiva() : 0));
    if (page == 1)
        ini.write(section, forms::kTabela,
                  forms::screenEntry({g.top(), g.left(), g.height(), g.width(), state}, true));
    else
        ini.write(section, forms::kFicha,
                  forms::screenEntry({g.top(), g.left(), g.height(), g.width(), 0}, false));
    principal_.central().gravaConfiguracoes(ini);
}

void ChildWindow::ConfigTela() {
    // A negative Tag asks for a write, after which Tag holds that page, so the next call reads the
    // same page back. Values below -2 do nothing.
    if (Tag >= 0) {
        LerConfigTela(Tag);
    } else if (Tag == -1) {
        GravarConfigTela(0);
        Tag = 0;
    } else if (Tag == -2) {
        GravarConfigTela(1);
        Tag = 1;
    }
}

void ChildWindow::aplicaDireitosBotoes() {
    // Group 1 keeps every button enabled and no grant is checked.
    if (principal_.grupousuario == 1) return;
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        // Only push and tool buttons are checked, so check boxes and radio buttons stay as they
        // are.
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b)) continue;
        if (b->objectName().isEmpty() || qobject_cast<QTabBar*>(b->parentWidget()))
            continue; // Qt's own parts
        // Each button is looked up by the window's and the button's object names. Buttons are only
        // disabled here, never enabled again.
        if (!forms::componenteAutorizado(principal_.central().centralTx(), principal_.grupousuario,
                                         ss(objectName()), ss(b->objectName())))
            b->setEnabled(false);
    }
}

bool ChildWindow::outraJanelaAberta(bool contarTodas) const {
    for (QMdiSubWindow* sw : principal_.mdiArea()->subWindowList()) {
        QWidget* w = sw->widget();
        // Sub-windows that are empty, hidden or this window's own are skipped. Without
        // contarTodas, neither dialogs nor widgets that are not ChildWindows count.
        if (!w || w == this || !sw->isVisible()) continue;
        if (contarTodas) return true;
        if (auto* c = qobject_cast<ChildWindow*>(w); c && c->kind() != Kind::Dialog) return true;
    }
    return false;
}

void ChildWindow::FormShow() {
    bAcesso = principal_.VerificaPermissoes(ss(objectName()), ss(windowTitle()));
    // The close is queued with a zero timer, so it runs after the show has finished, and it goes
    // through the frame so the sub-window closes too.
    if (!bAcesso) QTimer::singleShot(0, frame(), &QWidget::close);
}

void ChildWindow::ativar() {
    // An activation before the first show is remembered and replayed by showEvent.
    if (!shown_) {
        activationPending_ = true;
        return;
    }
    // Windows refused by the access check, or already closed, never run FormActivate.
    if (!bAcesso || closed_) return;
    principal_.executa([this] { FormActivate(); });
}

bool ChildWindow::teclaLiberada(QKeyEvent*) {
    return false;
}

void ChildWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only the first show does the setup, so later shows, such as after a minimise, skip it.
    if (shown_) return;
    shown_ = true;
    aplicaGeometria(QRect(designPos_, designSize_));
    principal_.executa([this] { FormShow(); });
    // Activation runs when it was requested earlier or when this frame is already the current
    // sub-window.
    if (activationPending_ || principal_.mdiArea()->currentSubWindow() == frame()) {
        activationPending_ = false;
        ativar();
    }
}

void ChildWindow::closeEvent(QCloseEvent* e) {
    // Once FormClose has run, further close requests pass straight through, so each hook runs only
    // once.
    if (closed_) {
        e->accept();
        return;
    }
    bool ok = false;
    principal_.executa([&] { ok = FormCloseQuery(); });
    if (!ok) {
        e->ignore();
        return;
    }
    // The window is marked closed before FormClose runs, so the key filter ignores events from
    // then on.
    closed_ = true;
    principal_.executa([this] { FormClose(); });
    e->accept();
}

bool ChildWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Key events for widgets outside this window are left to them.
    if (!w || closed_ || (w != this && !isAncestorOf(w))) return false;
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Escape) {
        // The key's character is swallowed; its release closes the window, when it was pressed here too
        // (the release of an Esc that closed a dialog over this window reaches this window).
        if (event->type() == QEvent::KeyPress) {
            escPressionado_ = true;
        } else if (!k->isAutoRepeat() && escPressionado_) {
            escPressionado_ = false;
            frame()->close();
        }
        return true;
    }
    // Only releases that are not auto-repeats reach teclaLiberada. A release is swallowed only
    // when it returns true, and presses go on to their target.
    if (event->type() == QEvent::KeyRelease && !k->isAutoRepeat()) return teclaLiberada(k);
    return false;
}

} // namespace ui
