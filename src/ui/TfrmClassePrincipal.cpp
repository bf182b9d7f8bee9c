#include "ui/TfrmClassePrincipal.h"

#include "app/ini_file.h"
#include "app/permissions.h"
#include "app/startup.h"
#include "platform/platform.h"
#include "ui/corvana_application.h"
#include "ui/gui_interaction.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

struct ButtonSpec {
    const char *name, *caption, *hint;
};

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
    CorvanaApplication::setErrorHook([this](const std::string& m) { ErroSistema(m); });
    mailer = platform::composeMail;

    centralArea_ = new QWidget(this);
    auto* lay = new QVBoxLayout(centralArea_);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    mdi_ = new QMdiArea(centralArea_);
    mdi_->setObjectName("mdiArea");
    lay->addWidget(mdi_, 1);
    setCentralWidget(centralArea_);

    const int widths[] = {400, 200, 200};
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QString("StatusBar1_Panel%1").arg(i));
        panels_[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(panels_[i], i == 2 ? 1 : 0);
    }
    if (auto* g = dynamic_cast<GuiInteraction*>(&ui_)) g->setStatusLabel(panels_[0]);

    toolbar_ = addToolBar("Registros");
    toolbar_->setObjectName("ToolBar1");
    for (const auto& b : kRecordButtons) {
        auto* btn = new QPushButton(b.caption, toolbar_);
        btn->setObjectName(b.name);
        btn->setToolTip(b.hint);
        btn->setFocusPolicy(Qt::NoFocus);
        toolbar_->addWidget(btn);
        buttons_[b.name] = btn;
    }

    menuArquivo_ = menuBar()->addMenu("&Arquivo");
    actSair_ = menuArquivo_->addAction("&Sair");
    actSair_->setObjectName("mnuSair");
    connect(actSair_, &QAction::triggered, this, &QWidget::close);
    menuTabelas_ = menuBar()->addMenu("Tabelas");
    menuAjuda_ = menuBar()->addMenu("A&juda");
    actSobre_ = menuAjuda_->addAction("&Sobre");
    actSobre_->setObjectName("mnuSobre");
}

TfrmClassePrincipal::~TfrmClassePrincipal() { CorvanaApplication::setErrorHook(nullptr); }

QPushButton* TfrmClassePrincipal::recordButton(const std::string& name) const {
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

bool TfrmClassePrincipal::ConectaBanco() { return central_.ConectaBanco(); }

int TfrmClassePrincipal::AdicionaID(const std::string& table, const std::string& field) {
    return app::AdicionaID(central_.centralTx(), table, field);
}

std::string TfrmClassePrincipal::RetiraCaracteresEspeciais(const std::string& text) {
    return app::RetiraCaracteresEspeciais(text);
}

bool TfrmClassePrincipal::VerificaPermissoes(const std::string& windowName, const std::string& windowTitle) {
    return app::VerificaPermissoes(central_.centralTx(), ui_, grupousuario, windowName, windowTitle);
}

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

std::string TfrmClassePrincipal::CapturaTela() {
    const QString name = QString::fromStdString(platform::executableFolder()) + "CorvanaEmpresa" +
                         QDateTime::currentDateTime().toString("ddMMyyyyhhmmss") + ".jpg";
    QPixmap shot;
    if (QScreen* s = QGuiApplication::primaryScreen()) shot = s->grabWindow(0);
    if (shot.isNull()) shot = grab(); // platforms without a readable screen: the main window itself
    shot.save(name, "JPG", 100);
    return ss(name);
}

void TfrmClassePrincipal::ErroSistema(const std::string& message) {
    if (message == "Dataset open") return;
    jpggerado = CapturaTela();
    TfrmErroSistema::Context ctx;
    ctx.picturePath = jpggerado;
    ctx.segments = [this](const std::string& index) -> std::optional<std::vector<std::string>> {
        try {
            return forms::indexSegmentsFrom(central_.centralTx())(index);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    ctx.fillReport = [this](forms::SupportReport& r) {
        try {
            forms::loadCompany(central_.centralTx(), r);
        } catch (const std::exception&) {
        }
        r.executableDate = app::executableDate(platform::executablePath());
        r.moment = db::Timestamp::now();
        r.login = loginusuario;
    };
    ctx.supportAddress =
        app::IniFile(central_.settingsFile()).read("Suporte", "emailsuporte", "suporte@corvana.com.br");
    ctx.mailer = mailer;
    ctx.runModal = runModal;
    ctx.showAll = [this] {
        if (auto* b = recordButton("bttMostrarTodos")) b->click();
    };
    TfrmErroSistema dlg(this, ui_, message, ctx);
    if (runModal) runModal(dlg);
    else dlg.exec();
}

void TfrmClassePrincipal::showEvent(QShowEvent* e) {
    const auto& s = central_.session();
    grupousuario = s.grupousuario;
    codusuario = s.codusuario;
    erroconexao = s.erroconexao;
    loginusuario = s.loginusuario;
    panels_[1]->setText(qs("Usuário: " + s.Nm_usuario));
    panels_[2]->setText(qs("Grupo: " + s.Nm_GrupoUsusario));
    ConectaBanco();
    // The record operations stay reachable through the register windows' keys.
    for (auto& [name, b] : buttons_) b->setVisible(false);
    toolbar_->setVisible(false);
    QMainWindow::showEvent(e);
}

void TfrmClassePrincipal::closeEvent(QCloseEvent* e) {
    if (!closing_ && !ui_.askYesNo(app::kTitleAviso, "Sair do Sistema", true)) {
        e->ignore();
        return;
    }
    closing_ = true;
    mdi_->closeAllSubWindows();
    e->accept();
}

} // namespace ui
