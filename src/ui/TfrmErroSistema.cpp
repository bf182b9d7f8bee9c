/*
 * Shows an error as a translated reason and instruction, with two child dialogs: the technical
 * details, which hold the untranslated text, and a three-entry support request that is mailed to
 * support. The constructor translates the message once, and it may run ctx.showAll. enviarEmail
 * runs the request through runModal and builds a SupportReport from the translated texts, the raw
 * message, the picture's file name and the three entries. It then hands the report to ctx.mailer.
 * When no mail goes out, the entries and the body are kept, and the hidden save button appears so
 * salvarRelatorio can write them to a folder. Esc closes only on a release whose press reached
 * this window, and runModal clears that flag around every child dialog.
 */
#include "ui/TfrmErroSistema.h"

#include "app/settings.h"
#include "ui/support/gui_interaction.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace ui {

namespace {

// Builds a read-only text box with a fixed background style, used for each text the error window
// shows but the user does not edit.
QPlainTextEdit* greyText(QWidget* parent) {
    auto* t = new QPlainTextEdit(parent);
    t->setReadOnly(true);
    t->setStyleSheet("QPlainTextEdit { background: #d4d0c8; }");
    return t;
}

} // namespace

// ---- support request ----

TfrmComentarioUsuario::TfrmComentarioUsuario(QWidget* parent, app::Interaction& ui,
                                             const std::string (&kept)[3])
    : QDialog(parent), ui_(ui) {
    setObjectName("frmComentarioUsuario");
    setWindowTitle("Solicitação de Suporte Técnico");
    // Only a title hint under CustomizeWindowHint: the title bar asks for no system buttons. Esc
    // still reaches QDialog's default reject, which leaves cancelled_ false, so enviarEmail also
    // checks the dialog's result.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* lay = new QVBoxLayout(this);
    const char* labels[] = {"1 - Informe o local onde ocorreu o problema:  ",
                            "2 - Informe os dados preenchidos que ocasionaram o problema: ",
                            "3 - Informe a última ação realizada antes de ocorrer o problema:  "};
    // The three entries are prefilled from kept, so an entry typed in a failed attempt appears
    // again in the next one.
    for (int i = 0; i < 3; ++i) {
        lay->addWidget(new QLabel(labels[i], this));
        comments_[i] = new QPlainTextEdit(this);
        comments_[i]->setObjectName(QString("Memo%1").arg(i + 1));
        comments_[i]->setPlainText(qs(kept[i]));
        comments_[i]->setTabChangesFocus(true); // Tab goes on to the next entry, as in every other form
        lay->addWidget(comments_[i]);
    }
    auto* row = new QHBoxLayout;
    auto* send = new QPushButton("&Enviar Email", this);
    send->setObjectName("bttEnviar");
    auto* close = new QPushButton("&Fechar", this);
    close->setObjectName("bttFechar");
    row->addStretch();
    row->addWidget(send);
    row->addWidget(close);
    lay->addLayout(row);
    connect(send, &QPushButton::clicked, this, &TfrmComentarioUsuario::enviar);
    connect(close, &QPushButton::clicked, this, &TfrmComentarioUsuario::fechar);
    resize(560, 420);
}

// i must be 0 to 2; comments_ has three boxes and the index is not checked.
std::string TfrmComentarioUsuario::text(int i) const {
    return ss(comments_[i]->toPlainText());
}

// One empty entry is enough to show the warning and keep the dialog open; an entry of only spaces
// counts as filled.
void TfrmComentarioUsuario::enviar() {
    for (auto* c : comments_)
        if (c->toPlainText().isEmpty()) {
            ui_.message(app::MessageKind::Warning, app::kTitleAviso, "Informe todos os campos solicitados");
            return;
        }
    accept();
}

// Sets the flag before reject so the caller can tell Fechar apart from Enviar.
void TfrmComentarioUsuario::fechar() {
    cancelled_ = true;
    reject();
}

// ---- technical details ----

TfrmDetalhesTecnicos::TfrmDetalhesTecnicos(QWidget* parent, const std::string& text) : QDialog(parent) {
    setObjectName("frmDetalhesTecnicos");
    setWindowTitle("Detalhes Técnicos");
    // Keeps its own flags and adds stay-on-top, unlike the other two dialogs, so the details
    // remain above the error window.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto* lay = new QVBoxLayout(this);
    auto* t = greyText(this);
    t->setObjectName("Memo1");
    t->setPlainText(qs(text));
    lay->addWidget(t);
    auto* close = new QPushButton("Fechar", this);
    close->setObjectName("bttFechar");
    close->setShortcut(QKeySequence("Alt+F"));
    lay->addWidget(close, 0, Qt::AlignRight);
    // Fechar accepts; detalhesTecnicos does not read the result.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 300);
}

// ---- error window ----

TfrmErroSistema::TfrmErroSistema(QWidget* parent, app::Interaction& ui, const std::string& message,
                                 Context ctx)
    : QDialog(parent), ui_(ui), ctx_(std::move(ctx)), untranslated_(message) {
    setObjectName("frmErroSistema");
    setWindowTitle("Corvana Tecnologia da Informação");
    // Same title-only frame as the support request: the window is left through its buttons or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* lay = new QVBoxLayout(this);
    auto* heading = new QLabel("Aviso do Sistema", this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    heading->setFont(f);
    lay->addWidget(heading);
    lay->addWidget(new QLabel("Motivo do Aviso:", this));
    motivo_ = greyText(this);
    motivo_->setObjectName("memoMotivo");
    lay->addWidget(motivo_);
    lay->addWidget(new QLabel("Instruções ao Usuário:", this));
    instrucoes_ = greyText(this);
    instrucoes_->setObjectName("memoInstrucoes");
    lay->addWidget(instrucoes_);
    auto* row = new QHBoxLayout;
    auto* mail = new QPushButton("Enviar e-mail p/ Suporte Técnico", this);
    mail->setObjectName("bttEmail");
    auto* details = new QPushButton("&Detalhes Técnicos", this);
    details->setObjectName("bttDetalhes");
    salvar_ = new QPushButton("Salvar relatório…", this);
    salvar_->setObjectName("bttSalvarRelatorio");
    salvar_->setToolTip("Grava o texto da solicitação e a imagem da tela numa pasta");
    // enviarEmail shows it after a failed mail and never hides it again, even after a later
    // success.
    salvar_->hide(); // offered when the mail program cannot be started
    auto* close = new QPushButton("&Fechar", this);
    close->setObjectName("bttFechar");
    row->addWidget(mail);
    row->addWidget(salvar_);
    row->addStretch();
    row->addWidget(details);
    row->addWidget(close);
    lay->addLayout(row);
    connect(mail, &QPushButton::clicked, this, &TfrmErroSistema::enviarEmail);
    connect(details, &QPushButton::clicked, this, &TfrmErroSistema::detalhesTecnicos);
    connect(close, &QPushButton::clicked, this, &TfrmErroSistema::fechar);
    connect(salvar_, &QPushButton::clicked, this, &TfrmErroSistema::salvarRelatorio);
    resize(560, 380);

    // The raw message is translated with the index segments, FTP host and settings file from the
    // context; the raw text itself stays in untranslated_ for the details and the report.
    const forms::ErrorTranslation t =
        forms::translateError(message, ctx_.segments, ctx_.ftpHost, ctx_.arquivoConfiguracoes);
    motivo_->setPlainText(qs(t.message));
    instrucoes_->setPlainText(qs(t.instruction));
    // Runs only when the translation asks for it and the context supplies the callback, and it
    // runs during construction, before the window is shown.
    if (t.showAll && ctx_.showAll) ctx_.showAll();
}

std::string TfrmErroSistema::motivo() const {
    return ss(motivo_->toPlainText());
}
std::string TfrmErroSistema::instrucoes() const {
    return ss(instrucoes_->toPlainText());
}

void TfrmErroSistema::enviarEmail() {
    // A request the mail program could not take keeps its entries for the next attempt.
    if (!naoEnviado_)
        for (auto& c : comments_)
            c.clear();
    // Reset before the dialog so a previous cancel does not linger if the dialog throws.
    cancelled_ = false;
    TfrmComentarioUsuario dlg(this, ui_, comments_);
    runModal(dlg);
    // However the window closed, what was typed is kept.
    for (int i = 0; i < 3; ++i)
        comments_[i] = dlg.text(i);
    // Fechar, Esc or any other close that is not an accept counts as cancelled, and then no report
    // is built.
    cancelled_ = dlg.cancelled() || dlg.result() != QDialog::Accepted;
    if (cancelled_) return;

    forms::SupportReport r;
    // fillReport runs first; the fields set below overwrite any value it put in them.
    if (ctx_.fillReport) ctx_.fillReport(r);
    r.message = motivo();
    r.instruction = instrucoes();
    r.technical = untranslated_;
    // Only the picture's file name goes into the body; the full path is what gets attached. An
    // empty path gives an empty name and no attachment.
    r.pictureFile = ss(QFileInfo(qs(ctx_.picturePath)).fileName());
    r.comment1 = comments_[0];
    r.comment2 = comments_[1];
    r.comment3 = comments_[2];
    const std::string body = forms::supportBody(r);
    std::vector<std::string> attachments;
    if (!ctx_.picturePath.empty()) attachments.push_back(ctx_.picturePath);
    // The error window is disabled for the duration of the mailer call.
    setEnabled(false);
    // A context without a mailer counts as a failed send, so the save button is still offered.
    const bool sent =
        ctx_.mailer && ctx_.mailer(ctx_.supportAddress, forms::kSupportSubject, body, attachments);
    setEnabled(true);
    naoEnviado_ = !sent;
    // The body is kept after every attempt, so the save button writes the latest request.
    relatorio_ = body;
    if (sent) return;
    salvar_->show();
    ui_.message(
        app::MessageKind::Error, "Error",
        "Erro tentando mandar E-Mail...\nO que foi digitado continua guardado: tente de novo, ou use "
        "\"Salvar relatório…\" para gravar o texto e a imagem da tela numa pasta e enviá-los de outra "
        "forma para " +
            ctx_.supportAddress + ".");
}

void TfrmErroSistema::salvarRelatorio() {
    // Nothing to save before a request has been built, which happens only once enviarEmail passes
    // the cancel check.
    if (relatorio_.empty()) return;
    std::optional<std::string> pasta;
    // A chooseFolder from the context replaces the desktop dialog; an empty optional means the
    // user cancelled.
    if (ctx_.chooseFolder) {
        pasta = ctx_.chooseFolder();
    } else {
        const QString d = QFileDialog::getExistingDirectory(this, "Salvar relatório");
        // The folder dialog returns an empty string on cancel, which leaves pasta empty.
        if (!d.isEmpty()) pasta = ss(d);
    }
    if (!pasta) return;
    try {
        // Each file written is listed on its own line of the message; any std::exception from
        // saving is shown as a warning with its text instead.
        const auto arquivos = forms::saveSupportReport(*pasta, relatorio_, ctx_.picturePath);
        std::string lista;
        for (const auto& a : arquivos)
            lista += "\n" + a;
        ui_.message(app::MessageKind::Information, app::kTitleAviso, "Relatório salvo em:" + lista);
    } catch (const std::exception& e) {
        ui_.message(app::MessageKind::Warning, app::kTitleAviso, e.what());
    }
}

void TfrmErroSistema::runModal(QDialog& dlg) {
    // Cleared before and after the child dialog so that an Esc pressed in the child, whose release
    // arrives here, does not close this window.
    escPressionado_ = false;
    if (ctx_.runModal)
        ctx_.runModal(dlg);
    else
        dlg.exec();
    escPressionado_ = false;
}

void TfrmErroSistema::detalhesTecnicos() {
    // The error window stays disabled while the details are open and is enabled again once they
    // close.
    setEnabled(false);
    TfrmDetalhesTecnicos dlg(this, untranslated_);
    // Enabled explicitly after its parent was disabled, so the details window itself takes input.
    dlg.setEnabled(true);
    runModal(dlg);
    setEnabled(true);
}

void TfrmErroSistema::fechar() {
    // Every way out, including Esc, goes through this pause and then accept.
    ui_.pause(500);
    accept();
}

void TfrmErroSistema::keyPressEvent(QKeyEvent* e) {
    // Esc closes on its release, and only when it was pressed here: the release of the Esc that closed
    // the technical details or the support request reaches this window too.
    if (e->key() == Qt::Key_Escape) {
        // Auto-repeat presses are ignored, so holding Esc arms the close only once.
        if (!e->isAutoRepeat()) escPressionado_ = true;
        // Esc presses never reach QDialog, so its default reject on Esc does not run here.
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmErroSistema::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Closes only when the press was seen here since the last runModal; a release without its
        // press is swallowed.
        if (!e->isAutoRepeat() && escPressionado_) {
            escPressionado_ = false;
            fechar();
        }
        return;
    }
    QDialog::keyReleaseEvent(e);
}

} // namespace ui
