// The error window and its support request as a keyboard user goes through them.

#include "support/support.h"
#include "ui/TfrmErroSistema.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace {

void processa() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// A key with the character the window system gives it.
void pressiona(QWidget* w, int key, const QString& texto = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods, texto);
    QApplication::sendEvent(w, &e);
}
void solta(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &e);
}

void ativa(QWidget& w) {
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    processa();
}

} // namespace

// Tab moves on from entry to entry; the three entries filled from the keyboard send the request.
TEST(Teclado, TabInTheSupportRequestMovesToTheNextEntry) {
    testsupport::RecordingInteraction rec;
    const std::string vazios[3];
    ui::TfrmComentarioUsuario w(nullptr, rec, vazios);
    ativa(w);
    w.comment(0)->setFocus(Qt::OtherFocusReason);
    processa();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(QApplication::focusWidget(), w.comment(i)) << i;
        for (QChar c : QString("tela %1").arg(i + 1))
            pressiona(QApplication::focusWidget(), 0, QString(c));
        pressiona(QApplication::focusWidget(), Qt::Key_Tab, "\t");
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w.text(i), "tela " + std::to_string(i + 1)) << i;
    w.enviar();
    EXPECT_TRUE(rec.messages.empty()) << rec.texts();
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

// The Esc that closes the technical details closes only them; an Esc of the error window's own closes it.
TEST(Teclado, OneEscInTheDetailsClosesOnlyTheDetails) {
    testsupport::RecordingInteraction rec;
    QWidget fundo;
    ui::TfrmErroSistema::Context ctx;
    bool detalhesFechados = false;
    ctx.runModal = [&](QDialog& d) {
        ativa(d);
        pressiona(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Escape);
        detalhesFechados = !d.isVisible();
    };
    ui::TfrmErroSistema w(&fundo, rec, "Unexpected end of command", ctx);
    ativa(w);
    w.detalhesTecnicos();
    EXPECT_TRUE(detalhesFechados);
    // The release reaches the error window, which has the focus again.
    solta(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Escape);
    processa();
    EXPECT_TRUE(w.isVisible());

    pressiona(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible()); // it closes when the key comes up
    solta(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Escape);
    processa();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
}
