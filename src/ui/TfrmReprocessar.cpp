/*
 * A modal dialog that takes the path of a received database file, typed in or picked, and hands it
 * to the intake reprocessing together with the main window's central and interaction objects. The
 * picker replaces the box's text, and only a successful outcome clears it. registerReprocessar
 * adds the menu action. Each trigger builds a fresh dialog on the stack inside the main window's
 * executa wrapper and destroys it when the modal run returns.
 */
#include "ui/TfrmReprocessar.h"

#include "intake/reprocess.h"
#include "ui/TfrmMenuPrincipal.h"
#include "ui/support/gui_interaction.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

TfrmReprocessar::TfrmReprocessar(TfrmMenuPrincipal& main, QWidget* parent) : QDialog(parent), main_(main) {
    setObjectName("frmReprocessar");
    setWindowTitle("Reprocessar Arquivo");
    // Only a title and a close box are shown. The fixed-size hint keeps the frame from offering
    // resizing on Windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto* raiz = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout();
    linha->addWidget(new QLabel("Arquivo:", this));
    edArquivo_ = new QLineEdit(this);
    edArquivo_->setObjectName("edArquivo");
    edArquivo_->setMinimumWidth(420);
    linha->addWidget(edArquivo_);
    bttSelecionar_ = new QToolButton(this);
    bttSelecionar_->setObjectName("bttSelecionar");
    bttSelecionar_->setText("...");
    bttSelecionar_->setToolTip("Selecionar o arquivo");
    linha->addWidget(bttSelecionar_);
    raiz->addLayout(linha);

    auto* botoes = new QHBoxLayout();
    botoes->addStretch();
    bttReprocessar_ = new QPushButton("Reprocessar", this);
    bttReprocessar_->setObjectName("bttReprocessar");
    bttReprocessar_->setDefault(true);
    auto* sair = new QPushButton("ESC - Sair", this);
    sair->setObjectName("bttSair");
    botoes->addWidget(bttReprocessar_);
    botoes->addWidget(sair);
    raiz->addLayout(botoes);

    connect(bttSelecionar_, &QToolButton::clicked, this, &TfrmReprocessar::seleciona);
    connect(bttReprocessar_, &QPushButton::clicked, this, &TfrmReprocessar::reprocessar);
    connect(sair, &QPushButton::clicked, this, &QWidget::close);
    // Fixed at the layout's preferred size, so it must come after every widget has been added.
    setFixedSize(sizeHint());
}

void TfrmReprocessar::seleciona() {
    // The chosen path, or nothing when the dialog is cancelled, replaces the box's content.
    edArquivo_->setText(QFileDialog::getOpenFileName(this, "Selecionar o arquivo", QString(),
                                                     "Banco de dados (*.fdb *.FDB)"));
}

void TfrmReprocessar::reprocessar() {
    // The text goes through exactly as typed, empty included. Any outcome other than Sucesso
    // leaves the dialog and its path untouched, so the user can try again.
    const intake::ResultadoReprocessamento r =
        intake::reprocessaArquivo(main_.central(), main_.interaction(), ss(edArquivo_->text()));
    // The file was filed away under its trip: its old path names nothing any more.
    if (r.desfecho == intake::DesfechoReprocessamento::Sucesso) edArquivo_->clear();
}

// Esc closes through close(). Every other key gets the default handling, which lets Enter press
// Reprocessar, the default button.
void TfrmReprocessar::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

void registerReprocessar(TfrmMenuPrincipal& main) {
    QAction* acao = main.menuAtualizacao()->addAction("Reprocessar Arquivo");
    acao->setObjectName("mnuReprocessarArquivo");
    QObject::connect(acao, &QAction::triggered, &main, [&main] {
        // The dialog is parented to the main window but lives only for this call. The lambdas
        // capture main by reference, so the main window must outlive the action.
        main.executa([&main] {
            TfrmReprocessar janela(main, &main);
            if (main.runModal)
                main.runModal(janela);
            else
                janela.exec();
        });
    });
}

} // namespace ui
