/*
 * Modal dialog that asks for the database file and turns it into the path of the database settings
 * file that goes with it. The browse button fills the read-only box, Confirmar checks that the
 * derived settings file exists before accepting, and Cancelar clears the result.
 * localizaArquivoBanco runs the dialog only when no database file was found, and hands a confirmed
 * choice to the central object.
 */
#include "ui/TfrmLocalIni.h"

#include "app/settings.h"
#include "app/startup.h"
#include "platform/platform.h"
#include "ui/support/gui_interaction.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

TfrmLocalIni::TfrmLocalIni(app::Interaction& ui, const std::string& startFolder, QWidget* parent)
    : QDialog(parent), ui_(ui), startFolder_(startFolder) {
    setObjectName("frmLocalIni");
    setWindowTitle("Conexão com o Banco de Dados");
    // Its close box cancels; with a title alone the window manager would offer every button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* lay = new QVBoxLayout(this);
    auto* aviso = new QLabel("AVISO:", this);
    QFont f = aviso->font();
    f.setBold(true);
    aviso->setFont(f);
    lay->addWidget(aviso);
    lay->addWidget(new QLabel("O Sistema não encontrou uma conexão \r\nválida para o Banco de Dados.", this));
    lay->addWidget(new QLabel("Indique o arquivo do Banco de Dados que será utilizado no aplicativo:", this));
    auto* row = new QHBoxLayout;
    file_ = new QLineEdit(this);
    file_->setObjectName("edtArquivo");
    file_->setReadOnly(true); // chosen through the browse dialog only
    auto* browseBtn = new QToolButton(this);
    browseBtn->setText("...");
    row->addWidget(file_, 1);
    row->addWidget(browseBtn);
    lay->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("Confirmar", this);
    ok->setObjectName("bttConfirmar");
    auto* cancel = new QPushButton("Cancelar", this);
    cancel->setObjectName("bttCancelar");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    connect(browseBtn, &QToolButton::clicked, this, &TfrmLocalIni::browse);
    connect(ok, &QPushButton::clicked, this, &TfrmLocalIni::confirmar);
    connect(cancel, &QPushButton::clicked, this, &TfrmLocalIni::cancelar);
}

void TfrmLocalIni::setChosenFile(const std::string& file) {
    file_->setText(qs(file));
}

void TfrmLocalIni::browse() {
    const QString f =
        QFileDialog::getOpenFileName(this, windowTitle(), qs(startFolder_),
                                     "Banco de Dados ( *.fdb ) (*.fdb *.FDB);;Todos os Arquivos (*)");
    if (!f.isEmpty()) file_->setText(f);
}

void TfrmLocalIni::confirmar() {
    const std::string chosen = ss(file_->text());
    // An empty box means nothing was browsed or set, so the dialog stays open.
    if (chosen.empty()) {
        ui_.message(app::MessageKind::Warning, app::kTitleAviso, "Banco de Dados não informado !");
        return;
    }
    // The settings file is derived from the database file and must already exist on disk;
    // otherwise the warning names it and the dialog stays open with no result.
    const std::string ini = app::iniForDatabaseFile(chosen);
    if (!platform::fileExists(ini)) {
        ui_.message(app::MessageKind::Warning, app::kTitleAviso, app::iniNotFoundMessage(ini));
        return;
    }
    // The result is stored before accept() so that the caller can read it once exec() returns.
    result_ = ini;
    accept();
}

void TfrmLocalIni::cancelar() {
    result_.reset();
    reject();
}

bool localizaArquivoBanco(app::Central& central, app::Interaction& ui, const std::string& startFolder,
                          const std::function<void(QDialog&)>& runModal) {
    // There is nothing to ask when the central object already knows a database file.
    if (central.arquivoBancoEncontrado()) return true;
    TfrmLocalIni locator(ui, startFolder);
    if (runModal)
        runModal(locator);
    else
        locator.exec();
    // Cancel, the close box or any other rejection leaves result() empty; erroconexao then becomes
    // 10 and false tells the caller to stop.
    if (!locator.result()) {
        central.session().erroconexao = 10;
        return false;
    }
    central.escolheArquivoBanco(*locator.result());
    return true;
}

} // namespace ui
