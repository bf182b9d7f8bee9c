/*
 * Main frame window: it adds a logo strip, the update and report menus, and a floating panel of
 * large buttons to the base window, and it opens child windows in its MDI area. The commands that
 * open the exchange windows go through function slots that other modules fill, so refreshCommands
 * must run again once those slots are set. The panel is hidden through hideControlPanel and comes
 * back, centred, once no child window is visible. The update commands emit kitsAlterados when they
 * finish.
 */
#include "ui/TfrmMenuPrincipal.h"

#include "forms/config_gerais.h"
#include "ui/TfConfigGerais.h"
#include "ui/TfrmSobre.h"
#include "ui/support/gui_interaction.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

TfrmMenuPrincipal::TfrmMenuPrincipal(app::Central& central, app::Interaction& ui, QWidget* parent)
    : TfrmClassePrincipal(central, ui, parent) {
    setObjectName("frmMenuPrincipal");
    setWindowTitle("Corvana Central");
    // No "Move" and no "Maximize": the frame stays where it opens.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint |
                    Qt::WindowCloseButtonHint | Qt::WindowTitleHint) &
                   ~Qt::WindowMaximizeButtonHint);

    // A white top panel with the company's logo above the frame.
    auto* top = new QWidget(centralArea_);
    top->setObjectName("pnlTopo");
    top->setAutoFillBackground(true);
    QPalette pal = top->palette();
    pal.setColor(QPalette::Window, Qt::white);
    top->setPalette(pal);
    auto* topLay = new QHBoxLayout(top);
    logo_ = new QLabel(top);
    logo_->setObjectName("imgLogo");
    logo_->setMinimumHeight(80);
    topLay->addWidget(logo_);
    topLay->addStretch();
    static_cast<QVBoxLayout*>(centralArea_->layout())->insertWidget(0, top);

    actConfig_ = new QAction("Configurações Gerais", this);
    actConfig_->setObjectName("mnuConfiguracoesGerais");
    // Configurações Gerais sits just above Sair in the Arquivo menu, and like the initial update
    // it runs through executa.
    menuArquivo_->insertAction(actSair_, actConfig_);
    connect(actConfig_, &QAction::triggered, this, [this] { executa([this] { abreConfigGerais(); }); });
    menuAtualizacao_ = new QMenu("Atualização", this);
    // Both new menus are inserted before Ajuda, so Atualização and then Relatórios come just
    // before it.
    menuBar()->insertMenu(menuAjuda_->menuAction(), menuAtualizacao_);
    menuRelatorios_ = new QMenu("Relatórios", this);
    menuBar()->insertMenu(menuAjuda_->menuAction(), menuRelatorios_);
    actInicial_ = menuAtualizacao_->addAction("Atualização Inicial");
    actInicial_->setObjectName("mnuAtualizacaoInicial");
    actDiaria_ = menuAtualizacao_->addAction("Atualização Diária");
    actDiaria_->setObjectName("mnuAtualizacaoDiaria");
    connect(actInicial_, &QAction::triggered, this, &TfrmMenuPrincipal::comandoAtualizacaoInicial);
    connect(actDiaria_, &QAction::triggered, this, &TfrmMenuPrincipal::comandoAtualizacaoDiaria);
    connect(actSobre_, &QAction::triggered, this, &TfrmMenuPrincipal::abreSobre);
    // The reprocessing command is registered by its own window; its end also changes the kits.
    connect(menuAtualizacao_, &QMenu::triggered, this, [this](QAction* a) {
        if (a && a->objectName() == "mnuReprocessarArquivo") emit kitsAlterados();
    });
    actFaixas_ = menuTabelas_->addAction("Faixas de Numeração de Documentos");
    actFaixas_->setObjectName("mnuFaixasNumeracao");
    connect(actFaixas_, &QAction::triggered, this, &TfrmMenuPrincipal::comandoFaixasNumeracao);

    // The panel floats on the frame's viewport outside any layout; its position is set only by
    // centerPanel.
    panel_ = new QGroupBox("Atualização", mdiArea()->viewport());
    panel_->setObjectName("gbAtualizacao");
    auto* pl = new QVBoxLayout(panel_);
    bttInicial_ = new QPushButton(" Atualização Inicial", panel_);
    bttInicial_->setObjectName("bttAtualizacaoInicial");
    bttDiaria_ = new QPushButton("Atualização Diária", panel_);
    bttDiaria_->setObjectName("bttAtualizacaoDiaria");
    auto* sair = new QPushButton("Sair", panel_);
    sair->setObjectName("bttSair");
    for (auto* b : {bttInicial_, bttDiaria_, sair}) {
        b->setMinimumSize(260, 56);
        QFont f = b->font();
        f.setPointSize(f.pointSize() + 3);
        f.setBold(true);
        b->setFont(f);
        pl->addWidget(b);
    }
    // Its size is fixed here from the three buttons, each at least 260x56, so that centerPanel can
    // use width() and height().
    panel_->adjustSize();
    connect(bttInicial_, &QPushButton::clicked, this, &TfrmMenuPrincipal::comandoAtualizacaoInicial);
    connect(bttDiaria_, &QPushButton::clicked, this, &TfrmMenuPrincipal::comandoAtualizacaoDiaria);
    connect(sair, &QPushButton::clicked, this, &QWidget::close);
    // At construction none of the open functions is set yet, so every command starts disabled;
    // refreshCommands must be called again after they are registered.
    refreshCommands();
}

bool TfrmMenuPrincipal::FormCreate() {
    // Short-circuit: the second connection is tried only after the first succeeds, and either
    // failure ends creation before the caption query runs.
    if (!central().ConectaBanco() || !central().Pc_ConectaBanco()) return false;
    PcNomeCaption();
    return true;
}

void TfrmMenuPrincipal::PcNomeCaption() {
    db::Statement q(central().centralTx(), "select * from tab_parametro");
    q.open();
    // Without a parameter row, the title ends in a bare dash.
    const std::string empresa = q.fetch() ? q.asText("NM_EMPRESA") : std::string();
    setWindowTitle(qs("Corvana Central - " + empresa));
}

QAction* TfrmMenuPrincipal::action(const QString& objectName) const {
    return findChild<QAction*>(objectName);
}

void TfrmMenuPrincipal::refreshCommands() {
    // A command whose window is not part of this build stays visible but cannot be chosen.
    actInicial_->setEnabled(static_cast<bool>(abreAtualizacaoInicial));
    bttInicial_->setEnabled(static_cast<bool>(abreAtualizacaoInicial));
    actDiaria_->setEnabled(static_cast<bool>(abreAtualizacaoDiaria));
    actFaixas_->setEnabled(static_cast<bool>(abreFaixasNumeracao));
    bttDiaria_->setEnabled(static_cast<bool>(abreAtualizacaoDiaria));
}

void TfrmMenuPrincipal::showEvent(QShowEvent* e) {
    TfrmClassePrincipal::showEvent(e);
    // This runs at every show, before the panel is placed and before the logo is read again from
    // the parameter row.
    central().defineCaminhoKit();
    centerPanel();
    loadLogo();
}

void TfrmMenuPrincipal::centerPanel() {
    // While the panel is hidden for a child window, resizes and shows leave it alone.
    if (panelHidden_) return;
    // Centred in the frame's visible area (the whole screen less the menu, the logo and the status bar).
    const QSize area = mdiArea()->viewport()->size();
    // For example, a 1000x700 viewport and a 280x220 panel put the panel's corner at (360, 240).
    panel_->move(area.width() / 2 - panel_->width() / 2, area.height() / 2 - panel_->height() / 2);
    panel_->raise();
    panel_->show();
}

void TfrmMenuPrincipal::resizeEvent(QResizeEvent* e) {
    TfrmClassePrincipal::resizeEvent(e);
    centerPanel();
}

void TfrmMenuPrincipal::abrirMaximizada() {
    // Without a window manager a maximise request is ignored: take the screen's free area first.
    if (QScreen* s = QGuiApplication::primaryScreen()) setGeometry(s->availableGeometry());
    showMaximized();
}

void TfrmMenuPrincipal::loadLogo() {
    QPixmap pix;
    // The logo column is read as JPEG; any std::exception from the query or the field read leaves
    // an empty picture.
    try {
        db::Statement q(central().centralTx(), "select * from tab_parametro");
        q.open();
        if (q.fetch()) {
            const db::Bytes bytes = q.field("LOGO_EMPRESA").asBytes();
            pix.loadFromData(bytes.data(), static_cast<uint>(bytes.size()), "JPEG");
        }
    } catch (const std::exception&) {
        pix = QPixmap(); // a logo that cannot be read leaves the picture empty
    }
    // A null picture, whether from no row, no bytes or unreadable data, clears the label;
    // otherwise the picture is scaled to the label's 80-pixel minimum height.
    if (pix.isNull())
        logo_->clear();
    else
        logo_->setPixmap(pix.scaledToHeight(80, Qt::SmoothTransformation));
}

void TfrmMenuPrincipal::hideControlPanel() {
    panelHidden_ = true;
    panel_->hide();
}

bool TfrmMenuPrincipal::VerificaFormAtivo(const QString&, const QString& name) {
    QMdiSubWindow* found = nullptr;
    // Names are compared case-insensitively and className is not used; when several windows match,
    // the last one in the list wins.
    for (QMdiSubWindow* sw : mdiArea()->subWindowList())
        if (sw->widget() && sw->widget()->objectName().toUpper() == name.toUpper()) found = sw;
    if (!found) return false;
    // A minimised match is restored before it is made active and raised.
    found->showNormal();
    mdiArea()->setActiveSubWindow(found);
    found->raise();
    return true;
}

QWidget* TfrmMenuPrincipal::openChild(QWidget* w) {
    // Both the widget and its subwindow are deleted on close, so the returned pointer must not be
    // kept beyond the window's life.
    w->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sw = mdiArea()->addSubWindow(w);
    sw->setAttribute(Qt::WA_DeleteOnClose);
    // The program's icon, and the window's own title without the program's name added.
    sw->setWindowIcon(windowIcon());
    // The check is posted to the event loop so that it runs after the destruction has finished
    // rather than inside it.
    connect(sw, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, &TfrmMenuPrincipal::PainelControle); });
    sw->show();
    mdiArea()->setActiveSubWindow(sw);
    return w;
}

void TfrmMenuPrincipal::Pc_LogdeErro(int idPessoa, const std::string& message) {
    // No space follows Código: id 42 with message x gives Código42 Erro: x.
    memolog << qs("Código" + std::to_string(idPessoa) + " Erro: " + message);
}

void TfrmMenuPrincipal::carregaParametrosAtualizacaoDiaria() {
    parametros = app::loadExchangeParameters(central().centralTx());
}

void TfrmMenuPrincipal::comandoAtualizacaoInicial() {
    // Runs inside executa; when the general settings are incomplete, the lambda returns before
    // opening any window or emitting the signal. kitsAlterados is still emitted when no
    // initial-update window is registered.
    executa([this] {
        if (!FcValidarConfGerais()) return;
        if (abreAtualizacaoInicial) abreAtualizacaoInicial(*this);
        emit kitsAlterados();
    });
}

TfConfigGerais* TfrmMenuPrincipal::abreConfigGerais() {
    if (VerificaFormAtivo("TfConfigGerais", "fConfigGerais")) {
        // When the matching window is not a TfConfigGerais, this loop finds nothing and a new
        // window is opened below.
        for (QMdiSubWindow* sw : mdiArea()->subWindowList())
            if (auto* w = qobject_cast<TfConfigGerais*>(sw->widget())) return w;
    }
    hideControlPanel();
    auto* w = new TfConfigGerais(*this);
    openChild(w);
    return w;
}

bool TfrmMenuPrincipal::FcValidarConfGerais() {
    const auto missing = forms::missingGeneralSetting(central().centralTx());
    if (!missing) return true;
    interaction().message(app::MessageKind::Plain, app::kTitleAviso, "Configurações Gerais Incompleta");
    TfConfigGerais* w = abreConfigGerais();
    // The missing field is focused only when the window grants access through bAcesso.
    if (w && w->bAcesso) w->focaCampo(*missing);
    return false;
}

void TfrmMenuPrincipal::comandoFaixasNumeracao() {
    if (abreFaixasNumeracao) abreFaixasNumeracao(*this);
}

void TfrmMenuPrincipal::comandoAtualizacaoDiaria() {
    // Unlike the initial update, there is no settings check and no executa: the parameters are
    // reloaded on every run, and the signal fires even when no window is registered.
    carregaParametrosAtualizacaoDiaria();
    if (abreAtualizacaoDiaria) abreAtualizacaoDiaria(*this);
    emit kitsAlterados();
}

void TfrmMenuPrincipal::abreSobre() {
    TfrmSobre dlg(central(), this);
    if (runModal)
        runModal(dlg);
    else
        dlg.exec();
}

void TfrmMenuPrincipal::PainelControle() {
    // The panel comes back whenever no child window is left.
    for (QMdiSubWindow* sw : mdiArea()->subWindowList())
        if (!sw->isHidden()) return;
    // The flag must be cleared first, because centerPanel does nothing while it is set.
    panelHidden_ = false;
    centerPanel();
}

} // namespace ui
