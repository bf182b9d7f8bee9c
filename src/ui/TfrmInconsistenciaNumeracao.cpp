/*
 * Builds a text box and a close button for the findings of the consistency check; the caller fills
 * Memo1 and shows the window, either free-standing or inside a frame subwindow.
 */
#include "ui/TfrmInconsistenciaNumeracao.h"

#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

TfrmInconsistenciaNumeracao::TfrmInconsistenciaNumeracao(QWidget* parent) : QWidget(parent) {
    setObjectName("frmInconsistenciaNumeracao");
    setWindowTitle("Inconsistências de Numeração Encontradas");
    auto* lay = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(false);
    // Long lines stay whole: both scroll bars.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lay->addWidget(Memo1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bttFechar = new QPushButton("&Fechar", this);
    bttFechar->setObjectName("bttFechar");
    botoes->addWidget(bttFechar);
    lay->addLayout(botoes);
    // Closing the enclosing subwindow, when there is one, takes its frame along with it; a
    // free-standing window closes itself.
    connect(bttFechar, &QPushButton::clicked, this, [this] {
        if (auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sw->close();
        else
            close();
    });
    // This is only the starting size; the text box takes all the spare height.
    resize(760, 380);
}

} // namespace ui
