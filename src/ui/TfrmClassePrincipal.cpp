/*
 * Builds the main window as a multiple-document frame with three status panels, menus and a hidden
 * toolbar of fourteen record buttons, each wired to a bttXxxClick command. A register window
 * publishes its dataset, where part and order part through publicaDadosAtuais, and every record
 * command then works on dsAtual and cadastroAtual. Each command body runs inside executa, and
 * every command except Fechar then refreshes the record count with TotalRegistros in a second
 * executa. Application errors arrive through the error hook in ErroSistema, which takes a
 * screenshot and opens the error dialog; the destructor deletes those screenshots. showEvent
 * copies the session and connects to the database once, and closeEvent asks before closing every
 * child window, giving up if any child refuses.
 */
#include "ui/TfrmClassePrincipal.h"

#include "app/ini_file.h"
#include "app/permissions.h"
#include "app/startup.h"
#include "db/named_params.h"
#include "forms/statement_text.h"
#include "kitprep/preflight.h"
#include "platform/platform.h"
#include "ui/TfrmCadastroPadrao.h"
#include "ui/TfrmOrdena.h"
#include "ui/TfrmPesquisa.h"
#include "ui/support/child_window.h"
#include "ui/support/corvana_application.h"
#include "ui/support/gui_interaction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

namespace ui {

namespace {

// One toolbar button: its object name, caption and tooltip. The name is also the key in buttons_
// and in the constructor's command table, so the three must agree.
struct ButtonSpec {
    const char *name, *caption, *hint;
};

// The toolbar shows the buttons in this order.
const ButtonSpec kRecordButtons[] = {
    {"bttIncluir", "Incluir", "Inclui um Novo Registro (F2)"},
    {"bttSalvar", "Salvar", "Salva as Alterações do Registro Atual (F3)"},
    {"bttAtualiza", "Atualizar", "Mostra os Dados Atualizados (F4)"},
    {"bttExcluir", "Excluir", "Exclui o Registro Atual (F5)"},
    {"bttCancelar", "Cancelar", "Cancela as Alterações do Registro Atual (F6)"},
    {"bttMostrarTodos", "Todos", "Mostra Todos os Registros da Tabela (F7)"},
    {"bttPesquisa", "Pesquisar", "Pesquisa os Registros da Tabela (F8)"},
    {"bttOrdena", "Ordenar", "Ordena os Registros da Tabela (F9)"},
    {"bttFicha", "Tabela", "Mostra os Dados no Formato de Tabela (F12)"},
    {"bttPrimeiro", "Primeiro", "Posiciona no Primeiro Registro (Alt+Home)"},
    {"bttAnterior", "Anterior", "Posiciona no Registro Anterior (Alt + <--)"},
    {"bttSeguinte", "Seguinte", "Posiciona no Registro Seguinte (Alt + -->)"},
    {"bttUltimo", "Último", "Posiciona no Último Registro (Alt + End)"},
    {"bttFechar", "Fechar", "Fecha a Rotina e Sai (Esc)"},
};

} // namespace

TfrmClassePrincipal::TfrmClassePrincipal(app::Central& central, app::Interaction& ui, QWidget* parent)
    : QMainWindow(parent), central_(central), ui_(ui) {
    setObjectName("frmClassePrincipal");
    // The hook captures this, which is why the destructor sets it back to null before the window
    // goes away.
    CorvanaApplication::setErrorHook([this](const std::string& m) { ErroSistema(m); });
    // These are the default mail sender and shutdown action; tests replace them through the public
    // members.
    mailer = platform::composeMail;
    encerrar = [this] { encerraPrograma(); };

    centralArea_ = new QWidget(this);
    auto* lay = new QVBoxLayout(centralArea_);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    mdi_ = new QMdiArea(centralArea_);
    mdi_->setObjectName("mdiArea");
    lay->addWidget(mdi_, 1);
    setCentralWidget(centralArea_);

    // The widths are minimums. Only the third panel gets a stretch factor, so it takes up the rest
    // of the bar.
    const int widths[] = {400, 200, 200};
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QString("StatusBar1_Panel%1").arg(i));
        panels_[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(panels_[i], i == 2 ? 1 : 0);
    }
    // Only the GUI interaction gets the first panel for its status text; any other Interaction
    // implementation is left alone.
    if (auto* g = dynamic_cast<GuiInteraction*>(&ui_)) g->setStatusLabel(panels_[0]);

    toolbar_ = addToolBar("Registros");
    toolbar_->setObjectName("ToolBar1");
    for (const auto& b : kRecordButtons) {
        auto* btn = new QPushButton(b.caption, toolbar_);
        btn->setObjectName(b.name);
        btn->setToolTip(b.hint);
        // With no focus policy, a click on a button leaves the keyboard focus in the child
        // window's edit box.
        btn->setFocusPolicy(Qt::NoFocus);
        toolbar_->addWidget(btn);
        // recordButton and the command handlers find buttons here by object name.
        buttons_[b.name] = btn;
    }
    const std::pair<const char*, void (TfrmClassePrincipal::*)()> commands[] = {
        {"bttIncluir", &TfrmClassePrincipal::bttIncluirClick},
        {"bttSalvar", &TfrmClassePrincipal::bttSalvarClick},
        {"bttAtualiza", &TfrmClassePrincipal::bttAtualizaClick},
        {"bttExcluir", &TfrmClassePrincipal::bttExcluirClick},
        {"bttCancelar", &TfrmClassePrincipal::bttCancelarClick},
        {"bttMostrarTodos", &TfrmClassePrincipal::bttMostrarTodosClick},
        {"bttPesquisa", &TfrmClassePrincipal::bttPesquisaClick},
        {"bttOrdena", &TfrmClassePrincipal::bttOrdenaClick},
        {"bttFicha", &TfrmClassePrincipal::bttFichaClick},
        {"bttPrimeiro", &TfrmClassePrincipal::bttPrimeiroClick},
        {"bttAnterior", &TfrmClassePrincipal::bttAnteriorClick},
        {"bttSeguinte", &TfrmClassePrincipal::bttSeguinteClick},
        {"bttUltimo", &TfrmClassePrincipal::bttUltimoClick},
        {"bttFechar", &TfrmClassePrincipal::bttFecharClick},
    };
    // Every name in commands must be one of the names in kRecordButtons, because buttons_[name]
    // inserts a null entry for a name it does not know.
    for (const auto& [name, command] : commands)
        connect(buttons_[name], &QPushButton::clicked, this, command);
    // Each child window learns when it becomes the active one.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sw) {
        // sw is null when no child window is active, for example after the last one closes.
        if (sw)
            if (auto* c = qobject_cast<ChildWindow*>(sw->widget())) c->ativar();
    });

    menuArquivo_ = menuBar()->addMenu("&Arquivo");
    actSair_ = menuArquivo_->addAction("&Sair");
    actSair_->setObjectName("mnuSair");
    // Sair closes the main window, so it goes through the question in closeEvent.
    connect(actSair_, &QAction::triggered, this, &QWidget::close);
    menuTabelas_ = menuBar()->addMenu("Tabelas");
    menuAjuda_ = menuBar()->addMenu("A&juda");
    actSobre_ = menuAjuda_->addAction("&Sobre");
    actSobre_->setObjectName("mnuSobre");
}

TfrmClassePrincipal::~TfrmClassePrincipal() {
    // Child windows go first: they still talk to this window while they are destroyed.
    for (QMdiSubWindow* sw : mdi_->subWindowList())
        delete sw;
    // The hook's lambda captures this, so it must not survive the window.
    CorvanaApplication::setErrorHook(nullptr);
    // The error_code overload means a screenshot that is already gone, or still in use, does not
    // throw inside the destructor.
    for (const std::string& f : capturas_) {
        std::error_code ec;
        std::filesystem::remove(f, ec);
    }
}

// Returns null for an unknown name. Unlike buttons_[name], it adds no entry.
QPushButton* TfrmClassePrincipal::recordButton(const std::string& name) const {
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

bool TfrmClassePrincipal::ConectaBanco() {
    return central_.ConectaBanco();
}

int TfrmClassePrincipal::AdicionaID(const std::string& table, const std::string& field) {
    return app::AdicionaID(central_.centralTx(), table, field);
}

std::string TfrmClassePrincipal::RetiraCaracteresEspeciais(const std::string& text) {
    return app::RetiraCaracteresEspeciais(text);
}

bool TfrmClassePrincipal::VerificaPermissoes(const std::string& windowName, const std::string& windowTitle) {
    return app::VerificaPermissoes(central_.centralTx(), ui_, grupousuario, windowName, windowTitle);
}

// Check boxes and radio buttons are QAbstractButton too, but they are skipped. Only push buttons
// and tool buttons are registered, each with its object name, class name and caption.
void TfrmClassePrincipal::IncluiObjetos(QWidget* child, bool isRegisterWindow) {
    hideControlPanel();
    std::vector<app::RegisteredControl> controls;
    for (QAbstractButton* b : child->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b)) continue;
        controls.push_back({ss(b->objectName()), b->metaObject()->className(), ss(b->text())});
    }
    app::IncluiObjetos(central_.centralTx(), ss(child->objectName()), ss(child->windowTitle()), controls,
                       isRegisterWindow);
}

// The file name is the user's data folder, a fixed prefix and a fourteen-digit timestamp from day
// down to second. It is saved as a JPEG at quality 100.
std::string TfrmClassePrincipal::CapturaTela() {
    // In the user's own data folder, beside the error log: never the program's folder.
    const QString name = QString::fromStdString(kitprep::pastaDadosUsuario()) + "CorvanaEmpresa" +
                         QDateTime::currentDateTime().toString("ddMMyyyyhhmmss") + ".jpg";
    QPixmap shot;
    // grabWindow(0) captures the whole primary screen, not only this window.
    if (QScreen* s = QGuiApplication::primaryScreen()) shot = s->grabWindow(0);
    if (shot.isNull()) shot = grab(); // platforms without a readable screen: the main window itself
    shot.save(name, "JPG", 100);
    return ss(name);
}

void TfrmClassePrincipal::ErroSistema(const std::string& message) {
    // This message is dropped without any dialog or screenshot.
    if (message == "Dataset open") return;
    if (forms::isTypedValueError(message)) {
        // The field's own message says what is wrong with what was typed.
        ui_.busy(false);
        ui_.message(app::MessageKind::Warning, app::kTitleAviso, message);
        return;
    }
    // Only real errors get a screenshot. Its path is kept in capturas_ so the destructor can
    // delete it.
    jpggerado = CapturaTela();
    capturas_.push_back(jpggerado);
    TfrmErroSistema::Context ctx;
    ctx.picturePath = jpggerado;
    // A failed lookup yields nullopt instead of throwing, so the dialog still opens when the
    // database cannot answer.
    ctx.segments = [this](const std::string& index) -> std::optional<std::vector<std::string>> {
        try {
            return forms::indexSegmentsFrom(central_.centralTx())(index);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    // If the company data fails to load, the rest of the report is still filled in: executable
    // date, moment and login.
    ctx.fillReport = [this](forms::SupportReport& r) {
        try {
            forms::loadCompany(central_.centralTx(), r);
        } catch (const std::exception&) {
        }
        r.executableDate = app::executableDate(platform::executablePath());
        r.moment = db::Timestamp::now();
        r.login = loginusuario;
    };
    // The support address comes from the settings file, section Suporte, with a built-in default.
    ctx.supportAddress =
        app::IniFile(central_.settingsFile()).read("Suporte", "emailsuporte", "suporte@corvana.com.br");
    ctx.ftpHost = central_.session().sHostFtp;
    ctx.arquivoConfiguracoes = central_.settingsFile();
    ctx.mailer = mailer;
    ctx.runModal = runModal;
    ctx.chooseFolder = escolhePasta;
    ctx.showAll = [this] {
        if (auto* b = recordButton("bttMostrarTodos")) b->click();
    };
    TfrmErroSistema dlg(this, ui_, message, ctx);
    // Tests supply runModal; otherwise the dialog runs its own modal loop.
    if (runModal)
        runModal(dlg);
    else
        dlg.exec();
}

// The session fields and the two user panels are refreshed on every show. The connection and
// toolbar setup below happen only on the first show.
void TfrmClassePrincipal::showEvent(QShowEvent* e) {
    const auto& s = central_.session();
    grupousuario = s.grupousuario;
    codusuario = s.codusuario;
    erroconexao = s.erroconexao;
    loginusuario = s.loginusuario;
    panels_[1]->setText(qs("Usuário: " + s.Nm_usuario));
    panels_[2]->setText(qs("Grupo: " + s.Nm_GrupoUsusario));
    QMainWindow::showEvent(e);
    // Restoring a minimised window shows it again: the connection and the toolbar stay as they are (a
    // reconnect would roll back what the open windows are editing).
    if (mostrada_) return;
    mostrada_ = true;
    // The record operations stay reachable through the register windows' keys.
    for (auto& [name, b] : buttons_)
        b->setVisible(false);
    toolbar_->setVisible(false);
    // When the connection fails, closing_ is set so that the close that follows does not ask "Sair
    // do Sistema".
    if (!ConectaBanco()) {
        // The message was shown: the program cannot go on without its database.
        closing_ = true;
        if (encerrar) encerrar();
    }
}

// The exit is queued so it reaches the running event loop after the current event returns, and the
// program ends with code 1. Hiding the window removes it from view in the meantime.
void TfrmClassePrincipal::encerraPrograma() {
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    hide();
}

void TfrmClassePrincipal::closeEvent(QCloseEvent* e) {
    // Once closing_ is set, for example after a failed connect, the question is skipped.
    if (!closing_ && !ui_.askYesNo(app::kTitleAviso, "Sair do Sistema", true)) {
        e->ignore();
        return;
    }
    closing_ = true;
    // A window that refuses to close (the user cancelled "Salvar alterações ?", or its save failed) keeps
    // the program open with its edits.
    bool todas = true;
    for (QMdiSubWindow* sw : mdi_->subWindowList())
        if (!sw->close()) todas = false;
    if (!todas) {
        // closing_ is reset so that the next attempt to leave asks again.
        closing_ = false;
        e->ignore();
        return;
    }
    e->accept();
}

void TfrmClassePrincipal::keyPressEvent(QKeyEvent* e) {
    // Only Esc with no modifier counts here. Alt, Ctrl or Shift combinations go to the base class.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Esc closes the active child window (register windows close on their own), else the program.
        if (QMdiSubWindow* sw = mdi_->activeSubWindow(); sw && sw->isVisible())
            sw->close();
        else
            close();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

} // namespace ui

namespace ui {

// ---------------- record toolbar ----------------

void TfrmClassePrincipal::executa(const std::function<void()>& command) {
    // A forms::Abort ends the command silently. Any other std::exception first clears the busy
    // cursor and then opens the error window. Exceptions of other types are not caught here.
    try {
        command();
    } catch (const forms::Abort&) {
    } catch (const std::exception& e) {
        ui_.busy(false);
        ErroSistema(e.what());
    }
}

// cadastroAtual is a QPointer and becomes null if the window is destroyed. dsAtual is a plain
// pointer and is only cleared by limpaDadosAtuais.
void TfrmClassePrincipal::publicaDadosAtuais(TfrmCadastroPadrao* janela, forms::Dataset* ds,
                                             const std::string& where, const std::string& orderBy,
                                             QTabWidget* pages) {
    cadastroAtual = janela;
    dsAtual = ds;
    mywhere = where;
    myorderby = orderBy;
    PageControl = pages;
}

void TfrmClassePrincipal::limpaDadosAtuais() {
    cadastroAtual = nullptr;
    dsAtual = nullptr;
    PageControl = nullptr;
    mywhere.clear();
    myorderby.clear();
}

void TfrmClassePrincipal::mostraComandos(bool visible) {
    toolbar_->setVisible(visible);
    for (auto& [name, b] : buttons_)
        b->setVisible(visible);
}

bool TfrmClassePrincipal::confirmaSair() {
    // Only the first parameter row is read. With no row the result is false, so ofereceSalvar
    // saves without asking.
    db::Statement q(central_.centralTx(), "select ST_CONFIRMA_SAIR from tab_parametro");
    q.open();
    return q.fetch() && q.asText("ST_CONFIRMA_SAIR") == "S";
}

void TfrmClassePrincipal::salvar(forms::Dataset& ds, TfrmCadastroPadrao* janela) {
    // A record that is not being edited has nothing to save.
    if (!ds.editing()) return;
    // AbortarProcesso is one-shot: it skips this save only and then clears itself.
    if (AbortarProcesso) {
        AbortarProcesso = false;
        return;
    }
    db::Transaction& tx = ds.transaction();
    if (!tx.isActive()) tx.start();
    // PreparaSalvar runs before the key is set and before the post, so any exit rule it triggers
    // writes its value into the record first.
    if (janela) janela->PreparaSalvar();
    // The key is always the dataset's first field. Without a generator it takes the next number
    // from AdicionaID. With a generator and a ProcGen, the procedure's ID column supplies it. With
    // a generator and an empty ProcGen, the key is left as it is.
    if (ds.state() == forms::DataState::Insert && ds.fieldCount() > 0) {
        const std::string key = ds.field(0).name;
        if (!ds.hasGenerator()) {
            ds.setValue(key, app::AdicionaID(tx, ds.updateTable(), key));
        } else if (!ProcGen.empty()) {
            // The procedure name is pasted into the statement text, so only a plain identifier is
            // accepted.
            if (!db::isPlainIdentifier(ProcGen))
                throw std::invalid_argument("invalid procedure name " + ProcGen);
            db::Statement proc(tx, "execute procedure " + ProcGen);
            proc.execute();
            ds.setValue(key, proc.field("ID"));
        }
    }
    ui_.busy(true);
    try {
        ds.post();
        try {
            ds.applyUpdates();
            tx.commitRetaining();
        } catch (...) {
            // If apply or commit fails, resumeEdit puts the record back in edit so the user's
            // typing is kept. A failure of post itself only clears the busy cursor before
            // rethrowing.
            ds.resumeEdit();
            throw;
        }
    } catch (...) {
        ui_.busy(false);
        throw;
    }
    ui_.busy(false);
}

bool TfrmClassePrincipal::ofereceSalvar() {
    // Returning true means the caller may go on: there is no data, or nothing is being edited.
    if (!dsAtual || !dsAtual->editing()) return true;
    if (confirmaSair()) {
        switch (ui_.askYesNoCancel(app::kTitleAviso, "Salvar alterações ?", app::Answer::Yes)) {
        case app::Answer::Cancel:
            return false;
        case app::Answer::No:
            // No throws the edits away. Yes falls through to the save below.
            dsAtual->cancel();
            return true;
        case app::Answer::Yes:
            break;
        }
    }
    // This is reached on Yes, and also straight away when the parameter asks for no confirmation.
    // An error from salvar goes up to the caller's executa.
    salvar(*dsAtual, cadastroAtual);
    return true;
}

void TfrmClassePrincipal::TotalRegistros() {
    // With no active data the panel is cleared.
    if (!dsAtual || !dsAtual->active()) {
        panels_[0]->clear();
        return;
    }
    const auto c = forms::countStatements(dsAtual->sql());
    // When no count statement can be built from the dataset's statement, the panel keeps its
    // previous text.
    if (c.filtered.empty()) return;
    // Each count runs with the dataset's parameters bound and reads the column "total". No row
    // counts as 0.
    auto count = [&](const std::string& sql) -> long long {
        db::Statement q(dsAtual->transaction(), sql);
        dsAtual->bindParams(q);
        q.open();
        return q.fetch() ? q.asInt("total") : 0;
    };
    const std::string group = ss(QLocale().groupSeparator());
    panels_[0]->setText(qs(forms::recordCountText(count(c.filtered), count(c.table), group)));
    // The repaint shows the new count at once, even before control returns to the event loop.
    panels_[0]->repaint();
}

void TfrmClassePrincipal::bttIncluirClick() {
    executa([this] {
        if (!dsAtual) return;
        // A pending edit is saved first, so a failed save stops the new record from being added.
        if (dsAtual->editing()) salvar(*dsAtual, cadastroAtual);
        dsAtual->append();
        if (cadastroAtual)
            if (QWidget* w = cadastroAtual->primeiroComponente(true)) w->setFocus();
    });
    // The count runs in its own executa, so it is refreshed even when the command above failed or
    // was refused.
    executa([this] { TotalRegistros(); });
}

void TfrmClassePrincipal::bttSalvarClick() {
    executa([this] {
        if (dsAtual) salvar(*dsAtual, cadastroAtual);
    });
    executa([this] { TotalRegistros(); });
}

void TfrmClassePrincipal::bttCancelarClick() {
    executa([this] {
        if (dsAtual) dsAtual->cancel();
    });
    executa([this] { TotalRegistros(); });
}

void TfrmClassePrincipal::bttExcluirClick() {
    executa([this] {
        // Because of the enabled check, the command does nothing while the button is disabled,
        // whatever path called it.
        if (!dsAtual || !buttons_["bttExcluir"]->isEnabled()) return;
        // A record the data refuses to delete is said before the question.
        if (dsAtual->beforeDelete && dsAtual->state() == forms::DataState::Browse && !dsAtual->isEmpty())
            dsAtual->beforeDelete(*dsAtual);
        if (!ui_.askYesNo(app::kTitleAviso, "Excluir este registro ?", false)) return;
        db::Transaction& tx = dsAtual->transaction();
        if (!tx.isActive()) tx.start();
        // A refusal of the delete itself (a data rule, an empty list) has been said already, or has
        // nothing to say: the record stays.
        try {
            // With no record and no insert in progress, there is nothing to delete.
            if (dsAtual->state() != forms::DataState::Insert && dsAtual->isEmpty()) return;
            dsAtual->remove();
        } catch (const std::exception&) {
            return;
        }
        try {
            dsAtual->applyUpdates();
            tx.commitRetaining();
        } catch (...) {
            // If apply or commit fails, the pending delete is undone before the error reaches the
            // error window.
            dsAtual->cancelUpdates();
            throw;
        }
    });
    executa([this] { TotalRegistros(); });
}

void TfrmClassePrincipal::atualizaNavegacao() {
    // Everything is enabled first, then end of data disables Seguinte and Último, and start of
    // data disables Primeiro and Anterior. With a single record both flags can hold at once.
    for (const char* n : {"bttPrimeiro", "bttAnterior", "bttSeguinte", "bttUltimo"})
        buttons_[n]->setEnabled(true);
    if (dsAtual->eof()) {
        buttons_["bttUltimo"]->setEnabled(false);
        buttons_["bttSeguinte"]->setEnabled(false);
    }
    if (dsAtual->bof()) {
        buttons_["bttPrimeiro"]->setEnabled(false);
        buttons_["bttAnterior"]->setEnabled(false);
    }
}

void TfrmClassePrincipal::bttPrimeiroClick() {
    executa([this] {
        // Moving away offers to save the edited record. Cancel leaves the cursor where it is.
        if (!dsAtual || !ofereceSalvar()) return;
        dsAtual->first();
        atualizaNavegacao();
    });
    executa([this] { TotalRegistros(); });
}

void TfrmClassePrincipal::bttAnteriorClick() {
    executa([this] {
        if (!dsAtual || !ofereceSalvar()) return;
        dsAtual->prior();
        atualizaNavegacao();
    });
    executa([this] { TotalRegistros(); });
}

void TfrmClassePrincipal::bttSeguinteClick() {
    executa([this] {
        if (!dsAtual || !ofereceSalvar()) return;
        dsAtual->next();
        atualizaNavegacao();
    });
    executa([this] { TotalRegistros(); });
}

void TfrmClassePrincipal::bttUltimoClick() {
    executa([this] {
        if (!dsAtual || !ofereceSalvar()) return;
        dsAtual->last();
        atualizaNavegacao();
    });
    executa([this] { TotalRegistros(); });
}

// Toggles between the two pages. sFichaTabela "T" (grid) goes to "F" (record page), and "F" goes
// to "T". The tooltip then names the format the next press will show.
void TfrmClassePrincipal::bttFichaClick() {
    executa([this] {
        TfrmCadastroPadrao* c = cadastroAtual;
        if (!dsAtual || !c) return;
        if (sFichaTabela == "T") {
            if (!ofereceSalvar()) return;
            // Going back to the record page shows the detail pages, fixes the border, selects page
            // 0 and drops any edit. The focus goes to the first control, check boxes included.
            c->mostraPaginasDetalhe(true);
            c->Tag = -2;
            c->ConfigTela();
            c->setBordaRedimensionavel(false);
            c->setPaginaAtiva(0);
            dsAtual->cancel();
            c->Tag = 0;
            c->ConfigTela();
            if (QWidget* w = c->primeiroComponente(false)) w->setFocus();
            // Include and delete come back as far as the user's rights go.
            buttons_["bttIncluir"]->setEnabled(c->bIncluir);
            // Delete comes back only when the user has the right and there is a record.
            buttons_["bttExcluir"]->setEnabled(c->bExcluir && !dsAtual->isEmpty());
            sFichaTabela = "F";
            buttons_["bttFicha"]->setToolTip("Mostra os dados formato Tabela <F12>");
        } else {
            if (!ofereceSalvar()) return;
            // Going to the grid drops any edit, hides the detail pages, makes the border resizable
            // and selects page 1. Include and delete stay disabled while the grid is shown.
            dsAtual->cancel();
            c->mostraPaginasDetalhe(false);
            c->Tag = -1;
            c->ConfigTela();
            c->setBordaRedimensionavel(true);
            dsAtual->cancel();
            c->setPaginaAtiva(1);
            c->Tag = 1;
            c->ConfigTela();
            c->DBGrid1->setFocus();
            buttons_["bttIncluir"]->setEnabled(false);
            buttons_["bttExcluir"]->setEnabled(false);
            sFichaTabela = "T";
            buttons_["bttFicha"]->setToolTip("Mostra os dados formato Ficha <F12>");
        }
    });
    executa([this] { TotalRegistros(); });
}

void TfrmClassePrincipal::bttMostrarTodosClick() {
    executa([this] {
        if (!dsAtual || !ofereceSalvar()) return;
        // The dataset is reopened with every search parameter removed and a statement rebuilt from
        // mywhere and myorderby. The window then remembers that show-all was used.
        dsAtual->close();
        dsAtual->eraseParams(forms::isSearchParam);
        dsAtual->setSql(forms::showAllStatement(dsAtual->sql(), mywhere, myorderby));
        dsAtual->open();
        if (cadastroAtual) cadastroAtual->sMostrarTodos = "S";
    });
    executa([this] { TotalRegistros(); });
}

void TfrmClassePrincipal::bttAtualizaClick() {
    executa([this] {
        if (!dsAtual || !ofereceSalvar()) return;
        // Reloads the data once the pending edit has been saved or dropped.
        dsAtual->refresh();
    });
    executa([this] { TotalRegistros(); });
}

void TfrmClassePrincipal::bttPesquisaClick() {
    executa([this] {
        if (!dsAtual) return;
        // The search dialog gets the current data and where part. Unlike navigation, no save is
        // offered before it opens.
        TfrmPesquisa dlg(*this, *dsAtual, mywhere);
        dlg.setWindowTitle("Pesquisa - " + (cadastroAtual ? cadastroAtual->windowTitle() : QString()));
        if (runModal)
            runModal(dlg);
        else
            dlg.exec();
    });
    executa([this] { TotalRegistros(); });
}

void TfrmClassePrincipal::bttOrdenaClick() {
    executa([this] {
        if (!dsAtual) return;
        TfrmOrdena dlg(*this, *dsAtual);
        dlg.setWindowTitle("Ordena - " + (cadastroAtual ? cadastroAtual->windowTitle() : QString()));
        if (runModal)
            runModal(dlg);
        else
            dlg.exec();
    });
    executa([this] { TotalRegistros(); });
}

void TfrmClassePrincipal::bttFecharClick() {
    // Closing goes through the child window's own close handling, which may refuse. No record
    // count follows.
    if (QMdiSubWindow* sw = mdi_->currentSubWindow()) sw->close();
}

} // namespace ui
