/*
 * The startup and login window. When it first shows, a deferred sequence shows the backup
 * reminder, resolves the database settings, connects, prepares the login and runs the optional
 * update check; a failure at any of these steps ends the program. Login checks and password
 * changes use a transaction on a separate connection to the update database. startTx opens that
 * transaction lazily, and it is committed only when entering succeeds. Callers learn the result
 * from loggedIn_ and terminated_, and the window refuses to close until entering or ending the
 * program sets allowClose_.
 */
#include "ui/TfrmSplash.h"

#include "app/ini_file.h"
#include "app/login.h"
#include "app/startup.h"
#include "platform/platform.h"
#include "ui/support/corvana_application.h"
#include "ui/support/gui_interaction.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {
// These are the window heights for plain login and for login with the password-change rows shown.
// setChangeMode switches between them.
constexpr int kHeight = 405;
constexpr int kHeightChange = 470;
} // namespace

TfrmSplash::TfrmSplash(app::Central& central, app::Interaction& ui, QWidget* parent)
    : QDialog(parent), central_(central), ui_(ui) {
    setObjectName("frmSplash");
    setWindowTitle("Corvana Central");
    // A close box of its own: a title alone leaves the window manager every button, maximise included,
    // on this window of fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The utility settings file sits next to the executable and is the one the backup reminder
    // reads.
    utilIniFile = platform::executableFolder() + "CorvanaUtil.INI";

    auto* lay = new QVBoxLayout(this);
    auto* product = new QLabel("Corvana Central", this);
    QFont pf = product->font();
    pf.setPointSize(pf.pointSize() + 10);
    pf.setBold(true);
    product->setFont(pf);
    product->setAlignment(Qt::AlignCenter);
    lay->addWidget(product);
    date_ = new QLabel(this);
    date_->setObjectName("lblAtualizacao");
    date_->setAlignment(Qt::AlignCenter);
    lay->addWidget(date_);
    lay->addStretch();

    auto* grid = new QGridLayout;
    lblUsuario_ = new QLabel("Usuário:", this);
    usuario_ = new QLineEdit(this);
    usuario_->setObjectName("edtUsuario");
    lblSenha_ = new QLabel("Senha:", this);
    senha_ = new QLineEdit(this);
    senha_->setObjectName("edtSenha");
    senha_->setEchoMode(QLineEdit::Password);
    bevel_ = new QFrame(this);
    bevel_->setFrameShape(QFrame::HLine);
    lblNova_ = new QLabel("Nova Senha:", this);
    novaSenha_ = new QLineEdit(this);
    novaSenha_->setObjectName("edtNovaSenha");
    novaSenha_->setEchoMode(QLineEdit::Password);
    lblRepetir_ = new QLabel("Repetir Senha:", this);
    repetirSenha_ = new QLineEdit(this);
    repetirSenha_->setObjectName("edtRepetirSenha");
    repetirSenha_->setEchoMode(QLineEdit::Password);
    repetirSenha_->installEventFilter(this);
    grid->addWidget(lblUsuario_, 0, 0);
    grid->addWidget(usuario_, 0, 1);
    grid->addWidget(lblSenha_, 1, 0);
    grid->addWidget(senha_, 1, 1);
    grid->addWidget(bevel_, 2, 0, 1, 2);
    grid->addWidget(lblNova_, 3, 0);
    grid->addWidget(novaSenha_, 3, 1);
    grid->addWidget(lblRepetir_, 4, 0);
    grid->addWidget(repetirSenha_, 4, 1);
    lay->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    entrar_ = new QPushButton("Entrar", this);
    entrar_->setObjectName("bttEntrar");
    sair_ = new QPushButton("Sair", this);
    sair_->setObjectName("bttSair");
    alterar_ = new QPushButton("Alterar Senha", this);
    alterar_->setObjectName("bttAlterarSenha");
    cancelar_ = new QPushButton("Cancelar", this);
    cancelar_->setObjectName("bttCancelar");
    // All four buttons start disabled, so nothing can be pressed before showSequence finishes.
    // Auto-default is off, so Enter reaches keyPressEvent instead of clicking whichever button has
    // focus.
    for (auto* b : {entrar_, sair_, alterar_, cancelar_}) {
        b->setAutoDefault(false);
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    lay->addLayout(buttons);
    status_ = new QLabel(this);
    status_->setObjectName("StatusBar1_Panel0");
    status_->setFrameShape(QFrame::StyledPanel);
    lay->addWidget(status_);
    // Status text goes to this label only when the interaction is the GUI one.
    if (auto* g = dynamic_cast<GuiInteraction*>(&ui_)) g->setStatusLabel(status_);

    connect(entrar_, &QPushButton::clicked, this, &TfrmSplash::entrar);
    connect(sair_, &QPushButton::clicked, this, &TfrmSplash::sair);
    connect(alterar_, &QPushButton::clicked, this, &TfrmSplash::alterarSenha);
    connect(cancelar_, &QPushButton::clicked, this, &TfrmSplash::cancelar);

    // The user and password rows stay hidden unless prepareLogin finds no built-in user. The
    // change rows and Cancelar stay hidden until setChangeMode(true).
    for (QWidget* w : std::initializer_list<QWidget*>{lblUsuario_, usuario_, lblSenha_, senha_})
        w->hide();
    for (QWidget* w :
         std::initializer_list<QWidget*>{bevel_, lblNova_, novaSenha_, lblRepetir_, repetirSenha_, cancelar_})
        w->hide();
    setFixedSize(420, kHeight);
}

TfrmSplash::~TfrmSplash() {
    // The transaction is built on start_, so it is released before that connection is closed.
    startTx_.reset();
    start_.close();
}

void TfrmSplash::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Showing the window again after a hide must not rerun the startup sequence.
    if (shownOnce_) return;
    shownOnce_ = true;
    // The sequence runs once the window has painted.
    QTimer::singleShot(0, this, [this] {
        // A failed sequence ends the program through reject, so exec returns with terminated_ set.
        if (!showSequence()) endProgram();
    });
}

bool TfrmSplash::showSequence() {
    QApplication::processEvents();
    tentativa_ = 0;
    alterarSenha_ = false;
    // Each sequence starts with no failed attempts, change mode off and the session's
    // connection-error count at zero.
    central_.session().erroconexao = 0;

    if (auto msg = app::backupReminder(utilIniFile, db::Date::today()))
        ui_.message(app::MessageKind::Information, app::kTitleAviso, *msg);

    std::string dbIni = central_.settings().nomearquivo;
    // An empty configured name means no database is set. The locate hook, when present, supplies a
    // path. Without the hook, or when it returns nothing, the sequence fails.
    if (dbIni.empty()) {
        std::optional<std::string> chosen = locate ? locate() : std::nullopt;
        if (!chosen) return false;
        dbIni = *chosen;
    }
    // Pending events are handled before the blocking connect so that the window and any reminder
    // are painted first.
    QApplication::processEvents();
    if (!central_.conectaInicio(dbIni)) return false;
    ui_.status("Identificação do Usuário para Entrar no Sistema");
    prepareLogin();
    date_->setText(qs(app::executableDateLabel(platform::executablePath())));
    // The update hook is optional. A false result ends the program, while an exception is only
    // reported and startup carries on as though the check had passed.
    if (updateCheck) {
        try {
            if (!updateCheck(central_)) return false;
        } catch (const std::exception& e) {
            CorvanaApplication::reportError(e.what());
        }
    }
    for (auto* b : {entrar_, sair_, alterar_, cancelar_})
        b->setEnabled(true);
    return true;
}

// Reopens the connection when it is closed, first dropping the old transaction because it belongs
// to the old connection. It then creates the transaction once, or restarts it after a commit, so
// every caller gets an active transaction.
db::Transaction& TfrmSplash::startTx() {
    if (!start_.isOpen()) {
        startTx_.reset();
        start_.open(central_.paramsFor(central_.session().updateDatabaseName));
    }
    if (!startTx_)
        startTx_ = std::make_unique<db::Transaction>(start_);
    else if (!startTx_->isActive())
        startTx_->start();
    return *startTx_;
}

void TfrmSplash::prepareLogin() {
    // With a built-in user, the hidden boxes are filled with its login and password and the
    // session gets its group, id and login, so Entrar works without typing. Without one, the user
    // and password rows are shown for typing.
    auto builtIn = app::builtInUser(startTx());
    if (!builtIn) {
        for (QWidget* w : std::initializer_list<QWidget*>{lblUsuario_, usuario_, lblSenha_, senha_})
            w->show();
        usuario_->setFocus();
        return;
    }
    auto& s = central_.session();
    s.grupousuario = builtIn->group;
    s.codusuario = builtIn->id;
    s.loginusuario = builtIn->login;
    usuario_->setText(qs(builtIn->login));
    senha_->setText(qs(builtIn->password));
    ui_.status("Selecione a opção desejada");
    entrar_->setFocus();
}

// Each failed check counts one attempt for the life of the window. Failures one to three only warn
// and move focus. The fourth also shows the limit message and ends the program. Only the entering
// path clears a wrong password; the change path keeps it.
bool TfrmSplash::checkUser(bool clearPasswordOnFailure) {
    const app::LoginCheck c =
        app::checkLogin(startTx(), ss(usuario_->text()), ss(senha_->text()), central_.session());
    if (c == app::LoginCheck::Ok) return true;
    ++tentativa_;
    ui_.message(app::MessageKind::Warning, app::kTitleAviso, app::loginMessage(c));
    if (tentativa_ > 3) {
        ui_.message(app::MessageKind::Warning, app::kTitleAviso,
                    "Número máximo de tentativas excedido. O sistema será encerrado.");
        endProgram();
        return false;
    }
    if (c == app::LoginCheck::WrongPassword) {
        if (clearPasswordOnFailure) senha_->clear();
        senha_->setFocus();
    } else if (c == app::LoginCheck::EmptyPassword) {
        senha_->setFocus();
    } else {
        usuario_->setFocus();
    }
    return false;
}

void TfrmSplash::entrar() {
    auto& s = central_.session();
    // The restriction lists start empty for every attempt, so a failed or different login keeps
    // none from an earlier one.
    s.RestricaoCadPessoa.clear();
    s.RestricaoOperacaoComercial2.clear();
    s.RestricaoFinanceiro.clear();
    if (!checkUser(true)) return;
    // The login is completed before the new passwords are checked. When that check rejects them,
    // the method returns without committing and the transaction stays open for the next try.
    app::completeLogin(startTx(), ss(usuario_->text()), s);
    if (alterarSenha_) {
        const auto pc = app::checkNewPassword(ss(novaSenha_->text()), ss(repetirSenha_->text()));
        if (pc != app::PasswordChange::Ok) {
            ui_.message(app::MessageKind::Warning, app::kTitleAviso, app::passwordChangeMessage(pc));
            (pc == app::PasswordChange::EmptyNew ? novaSenha_ : repetirSenha_)->setFocus();
            return;
        }
        app::changePassword(startTx(), s.codusuario, ss(novaSenha_->text()));
    }
    // The commit makes the login's work and any password change durable. allowClose_ must be set
    // before accept, or closeEvent would refuse the close.
    loggedIn_ = true;
    startTx_->commit();
    allowClose_ = true;
    accept();
}

// In change mode it shows the change rows and Cancelar, hides Alterar Senha, renames Entrar to
// Confirmar and raises the fixed height from 405 to 470. Turning it off reverses each of these.
void TfrmSplash::setChangeMode(bool on) {
    alterarSenha_ = on;
    for (QWidget* w :
         std::initializer_list<QWidget*>{bevel_, lblNova_, novaSenha_, lblRepetir_, repetirSenha_, cancelar_})
        w->setVisible(on);
    alterar_->setVisible(!on);
    entrar_->setText(on ? "Confirmar" : "Entrar");
    setFixedSize(width(), on ? kHeightChange : kHeight);
}

void TfrmSplash::alterarSenha() {
    // Change mode opens only for a user and password that pass the check.
    if (!checkUser(false)) return;
    setChangeMode(true);
    novaSenha_->setFocus();
}

void TfrmSplash::cancelar() {
    // The new-password boxes are emptied so that reopening change mode starts blank.
    novaSenha_->clear();
    repetirSenha_->clear();
    setChangeMode(false);
    alterar_->setFocus();
}

void TfrmSplash::sair() {
    endProgram();
}

void TfrmSplash::endProgram() {
    // terminated_ marks the outcome for the caller, and allowClose_ lets the window go.
    terminated_ = true;
    allowClose_ = true;
    reject();
}

void TfrmSplash::keyPressEvent(QKeyEvent* e) {
    // Enter and Esc act only while their buttons are enabled, so they do nothing during the
    // startup sequence. In change mode, Enter means Confirmar.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (entrar_->isEnabled()) entrar();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        if (sair_->isEnabled()) sair();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmSplash::eventFilter(QObject* o, QEvent* e) {
    // Leaving "Repetir Senha:" moves on to "Confirmar".
    if (o == repetirSenha_ && e->type() == QEvent::FocusOut && alterarSenha_ && isVisible())
        entrar_->setFocus();
    return QDialog::eventFilter(o, e);
}

void TfrmSplash::closeEvent(QCloseEvent* e) {
    // Alt+F4 and the close box do what "Sair" does, when it may be pressed; otherwise nothing.
    if (!allowClose_) {
        // The close itself is always refused here. When Sair is enabled, sair then ends the
        // program through reject.
        e->ignore();
        if (sair_->isEnabled()) sair();
        return;
    }
    QDialog::closeEvent(e);
}

} // namespace ui
