/*
 * Implements the standard register window: a tab control whose page 0 is the record ("Ficha") and
 * page 1 the grid ("Tabela"), with one dataset bound to a field mapper and to the grid's model. On
 * first show the dataset's designed statement is split once into opening, where and order parts,
 * the dataset is opened, and column widths saved in the settings file are read back. On activation
 * the user's include, alter and delete rights are read and the dataset and its filter parts are
 * published to the main window, whose toolbar buttons `AplicaRegrasEstado` then enables by dataset
 * state. As the dataset's observer the window gets state changes and checks rights on them. On
 * close, changed column widths are written back and the statements of this and the other datasets
 * are restored.
 */
#include "ui/TfrmCadastroPadrao.h"

#include "app/ini_file.h"
#include "app/settings.h"
#include "forms/rights.h"
#include "forms/screen_settings.h"
#include "forms/statement_text.h"
#include "ui/TfrmClassePrincipal.h"
#include "ui/support/gui_interaction.h"

#include <algorithm>

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace ui {

// The tab order matters: `paginaAtiva() == 1` means the grid page everywhere below, and
// `mostraPaginasDetalhe` treats any page from index 2 on as a detail page.
TfrmCadastroPadrao::TfrmCadastroPadrao(TfrmClassePrincipal& principal, QWidget* parent)
    : ChildWindow(principal, Kind::Register, parent) {
    setObjectName("frmCadastroPadrao");
    setWindowTitle("Cadastro Padrão");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    tsFicha = new QWidget;
    tsFicha->setObjectName("tsFicha");
    tsTabela = new QWidget;
    tsTabela->setObjectName("tsTabela");
    PageControl->addTab(tsFicha, "Ficha");
    PageControl->addTab(tsTabela, "Tabela");
    auto* gl = new QVBoxLayout(tsTabela);
    gl->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new QTableView(tsTabela);
    DBGrid1->setObjectName("DBGrid1");
    gl->addWidget(DBGrid1);
    lay->addWidget(PageControl);

    mapper_ = new DatasetMapper(this);
    model_ = new DatasetModel(this);
    model_->attach(DBGrid1);
    // Columns fitted each time the rows change.
    connect(model_, &QAbstractItemModel::modelReset, this, &TfrmCadastroPadrao::dimensionaColunas);
    // `sectionResized` fires for the program's own resizes as well as the user's;
    // `colunaRedimensionada` tells them apart.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { colunaRedimensionada(column, newSize); });
}

// Gives an empty name when there is no dataset or the model's field index is negative or past the
// dataset's fields; callers take empty as "nothing to remember".
std::string TfrmCadastroPadrao::campoDaColuna(int column) const {
    const int f = model_->fieldOfColumn(column);
    return ds_ && f >= 0 && f < ds_->fieldCount() ? ds_->field(f).name : std::string();
}

void TfrmCadastroPadrao::dimensionaColunas() {
    // The flag makes `colunaRedimensionada` ignore the `sectionResized` signals raised by the
    // resizes below.
    dimensionando_ = true;
    // As wide as their header and values (up to a third of the screen), or as the user left them.
    DBGrid1->resizeColumnsToContents();
    // The cap is a third of the available screen width, never below 200 px, and 400 px when there
    // is no screen. For example, a 1920 px screen gives 640, so a 900 px wide column is cut to 640
    // unless a width was remembered for its field; a remembered width is used even above the cap.
    const int maximo = std::max(200, screen() ? screen()->availableGeometry().width() / 3 : 400);
    for (int c = 0; c < model_->columnCount(); ++c) {
        const auto lembrada = largurasColunas_.find(campoDaColuna(c));
        if (lembrada != largurasColunas_.end())
            DBGrid1->setColumnWidth(c, lembrada->second);
        else if (DBGrid1->columnWidth(c) > maximo)
            DBGrid1->setColumnWidth(c, maximo);
    }
    dimensionando_ = false;
}

bool TfrmCadastroPadrao::eventFilter(QObject* watched, QEvent* event) {
    // Only the widths the user drags (or double-clicks) on the header are remembered.
    if (DBGrid1 && watched == DBGrid1->horizontalHeader()->viewport()) {
        const QEvent::Type t = event->type();
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick)
            maoNoCabecalho_ = true;
        else if (t == QEvent::MouseButtonRelease)
            maoNoCabecalho_ = false;
    }
    return ChildWindow::eventFilter(watched, event);
}

void TfrmCadastroPadrao::colunaRedimensionada(int column, int newSize) {
    // Widths are kept only for user resizes outside `dimensionaColunas`; zero or negative widths
    // are dropped.
    if (dimensionando_ || !maoNoCabecalho_ || newSize <= 0) return;
    const std::string campo = campoDaColuna(column);
    if (campo.empty()) return;
    // Keyed by field name, not column index; `largurasAlteradas_` tells `FormClose` to write the
    // settings.
    largurasColunas_[campo] = newSize;
    largurasAlteradas_ = true;
}

TfrmCadastroPadrao::~TfrmCadastroPadrao() {
    // The controls outlive this body; they must stop watching a dataset that may go with the window.
    mapper_->setDataset(nullptr);
    model_->setDataset(nullptr);
    // Unregisters so the dataset stops calling `datasetStateChanged` on this window.
    if (ds_) ds_->removeObserver(this);
    // Clears the main window's current data only while it still points at this window, so another
    // window's publication is left alone.
    if (principal().cadastroAtual == this) principal().limpaDadosAtuais();
}

void TfrmCadastroPadrao::setDataset(std::shared_ptr<forms::Dataset> ds) {
    // Unregisters from the previous dataset before replacing it; a null dataset leaves the mapper
    // and model detached.
    if (ds_) ds_->removeObserver(this);
    ds_ = std::move(ds);
    if (ds_) {
        ds_->addObserver(this);
        const QLocale loc;
        // Decimal and group separators come from the default `QLocale`.
        ds_->setSeparators({ss(loc.decimalPoint()), ss(loc.groupSeparator())});
    }
    mapper_->setDataset(ds_.get());
    model_->setDataset(ds_.get());
}

void TfrmCadastroPadrao::adicionaFonteDados(std::shared_ptr<forms::Dataset> ds) {
    // The statement is left empty here; `FormShow` records it after opening, and `FormClose`
    // restores only non-empty ones.
    outras_.emplace_back(std::move(ds), std::string());
}

int TfrmCadastroPadrao::paginaAtiva() const {
    return PageControl->currentIndex();
}

void TfrmCadastroPadrao::setPaginaAtiva(int page) {
    if (page >= 0 && page < PageControl->count()) PageControl->setCurrentIndex(page);
}

void TfrmCadastroPadrao::mostraPaginasDetalhe(bool visible) {
    for (int i = 2; i < PageControl->count(); ++i)
        PageControl->setTabVisible(i, visible);
}

// Walks the record page's children in `findChildren` order and returns the first one that takes
// tab focus, is enabled and is visible within the page. Tab bars and tab widgets are skipped, and
// check boxes too when asked; returns null when nothing qualifies.
QWidget* TfrmCadastroPadrao::primeiroComponente(bool semCheckBox) const {
    for (QWidget* w : tsFicha->findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(tsFicha)) continue;
        if (qobject_cast<QTabBar*>(w) || qobject_cast<QTabWidget*>(w)) continue;
        if (semCheckBox && qobject_cast<QCheckBox*>(w)) continue;
        return w;
    }
    return nullptr;
}

bool TfrmCadastroPadrao::publicada() const {
    // True only when both the main window's current register and its current dataset are this
    // window's.
    return principal().cadastroAtual == this && principal().dsAtual == ds_.get();
}

void TfrmCadastroPadrao::FormShow() {
    ChildWindow::FormShow();
    // Without access the window does nothing beyond the base show.
    if (!bAcesso) return;
    principal().sFichaTabela = "F";
    if (!ds_) throw std::runtime_error("DataSet não pode ser aberto !");
    // The record and grid pages are reached by the toolbar, not by tabs.
    PageControl->setTabVisible(0, false);
    PageControl->setTabVisible(1, false);
    try {
        LerConfigTela(0);
        largurasColunas_ = forms::parseColumnWidths(
            app::IniFile(principal().central().settingsFile()).read(ss(objectName()), forms::kColunas));
        // Split only on the first show: `SQLOriginal` keeps the designed statement for
        // `FormClose`, `sWhere` and `sOrderBy` are published on activation, and the dataset opens
        // with the opening part. Later shows reuse these.
        if (primeiraVez) {
            const auto split = forms::splitDesignedStatement(ds_->sql(), sMostrarTodos == "S");
            SQLOriginal = split.designed;
            sWhere = split.wherePart;
            sOrderBy = split.orderPart;
            ds_->setSql(split.opening);
            primeiraVez = false;
        }
        ds_->open();
        // Records each other dataset's statement as it stands now, so `FormClose` can put it back.
        for (auto& [other, sql] : outras_)
            sql = other->sql();
        DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
        DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
        DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
        DBGrid1->setShowGrid(true);
        DBGrid1->setTabKeyNavigation(true);
        DBGrid1->horizontalHeader()->setVisible(true);
        DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        DBGrid1->verticalHeader()->setVisible(true);
        DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
        ds_->cancel();
    } catch (const std::exception&) {
        throw std::runtime_error("DataSet não pode ser aberto !");
    }
    // Seeds the state that the first `datasetStateChanged` compares against.
    ultimoEstado_ = ds_->state();
    setBordaRedimensionavel(false);
    principal().recordButton("bttFicha")->setEnabled(true);
    aplicaDireitosBotoes();
}

void TfrmCadastroPadrao::FormActivate() {
    auto& p = principal();
    // With `codusuario` -2 the window's objects are registered with the default rights; otherwise
    // the control panel is hidden.
    if (p.codusuario == -2)
        p.IncluiObjetos(this, registraDireitosPadrao);
    else
        p.hideControlPanel();
    // Rights start out granted; group 1 keeps all three, and any other group asks the central
    // transaction for each one.
    bIncluir = bAlterar = bExcluir = true;
    if (p.grupousuario != 1) {
        auto& tx = p.central().centralTx();
        const std::string form = ss(objectName());
        bIncluir = forms::componenteAutorizado(tx, p.grupousuario, form, "cpfIncluir");
        bAlterar = forms::componenteAutorizado(tx, p.grupousuario, form, "cpfAlterar");
        bExcluir = forms::componenteAutorizado(tx, p.grupousuario, form, "cpfExcluir");
    }
    p.publicaDadosAtuais(this, ds_.get(), sWhere, sOrderBy, PageControl);
    // "T" when the grid page is active, "F" otherwise.
    p.sFichaTabela = paginaAtiva() == 1 ? "T" : "F";
    p.mostraComandos(true);
    AplicaRegrasEstado();
    p.TotalRegistros();
    p.ProcGen.clear();
}

void TfrmCadastroPadrao::AplicaRegrasEstado() {
    // Buttons are touched only while this window's dataset is the published one.
    if (!ds_ || !publicada()) return;
    auto enable = [&](std::initializer_list<const char*> names, bool on) {
        for (const char* n : names)
            if (QPushButton* b = principal().recordButton(n)) b->setEnabled(on);
    };
    const auto nav = {"bttPrimeiro", "bttAnterior", "bttSeguinte", "bttUltimo"};
    switch (ds_->state()) {
    case forms::DataState::Insert:
        enable({"bttIncluir", "bttSalvar", "bttCancelar"}, true);
        enable({"bttExcluir"}, false);
        enable(nav, false);
        break;
    case forms::DataState::Edit:
        enable({"bttIncluir", "bttSalvar", "bttCancelar", "bttExcluir"}, true);
        enable(nav, false);
        break;
    default:
        enable({"bttSalvar", "bttCancelar"}, false);
        enable(nav, true);
        break;
    }
    // These lines override the switch: navigation and ordering follow only whether rows exist. On
    // the grid page include is off even in Edit, and delete needs the right plus a record or a
    // pending insert.
    const bool rows = !ds_->isEmpty();
    enable(nav, rows);
    enable({"bttOrdena"}, rows);
    // Include and delete as far as the user's rights go; delete needs a record; neither on the grid page.
    const bool grade = paginaAtiva() == 1;
    enable({"bttIncluir"}, bIncluir && !grade);
    enable({"bttExcluir"}, bExcluir && !grade && (rows || ds_->state() == forms::DataState::Insert));
}

void TfrmCadastroPadrao::datasetStateChanged(forms::Dataset& ds) {
    const forms::DataState before = ultimoEstado_;
    ultimoEstado_ = ds.state();
    AplicaRegrasEstado();
    // Rights are checked only when leaving Browse, so Edit to Insert is not checked again.
    if (before != forms::DataState::Browse) return;
    if (ds.state() == forms::DataState::Edit && !bAlterar) {
        // The change is undone, the user is warned, and `forms::Abort` stops the operation that
        // started it.
        ds.cancel();
        principal().interaction().message(app::MessageKind::Warning, app::kTitleAviso,
                                          "Usuário sem permissão para alterar !");
        throw forms::Abort();
    }
    if (ds.state() == forms::DataState::Insert && !bIncluir) {
        ds.cancel();
        principal().interaction().message(app::MessageKind::Warning, app::kTitleAviso,
                                          "Usuário sem permissão para Inserir !");
        throw forms::Abort();
    }
}

bool TfrmCadastroPadrao::FormCloseQuery() {
    // Closes freely without access, without a dataset, or with no pending edit.
    if (!bAcesso || !ds_ || !ds_->editing()) return true;
    // When the main window does not ask for confirmation, the pending edit is saved straight away.
    if (principal().confirmaSair()) {
        switch (principal().interaction().askYesNoCancel(app::kTitleAviso, "Salvar alterações ?",
                                                         app::Answer::Yes)) {
        case app::Answer::Cancel:
            return false;
        case app::Answer::No:
            ds_->cancel();
            return true;
        case app::Answer::Yes:
            break;
        }
    }
    // A failing save keeps the window open (the error reaches the error window).
    principal().salvar(*ds_, this);
    // The window closes only if the save left edit mode.
    return !ds_->editing();
}

void TfrmCadastroPadrao::FormClose() {
    auto& p = principal();
    if (!bAcesso) {
        p.PainelControle();
        return;
    }
    // Screen settings are saved with the page that was active, 1 for the grid and 0 otherwise.
    GravarConfigTela(paginaAtiva() == 1 ? 1 : 0);
    if (largurasAlteradas_) {
        app::IniFile ini(p.central().settingsFile());
        ini.write(ss(objectName()), forms::kColunas, forms::columnWidthsEntry(largurasColunas_));
        p.central().gravaConfiguracoes(ini);
        largurasAlteradas_ = false;
    }
    // Commands and control panel are reset only when no other window is left open.
    if (!outraJanelaAberta(false)) {
        p.mostraComandos(false);
        p.PainelControle();
    }
    p.statusPanel(0)->clear();
    if (publicada()) p.limpaDadosAtuais();
    if (ds_) {
        ds_->close();
        // The designed statement is put back only if `FormShow` split it, and only once:
        // `restaurada_` makes later closes skip this and the loop below.
        if (!restaurada_ && !primeiraVez) ds_->setSql(SQLOriginal);
    }
    if (!restaurada_)
        for (auto& [other, sql] : outras_) {
            other->close();
            if (!sql.empty()) other->setSql(sql);
        }
    restaurada_ = true;
}

bool TfrmCadastroPadrao::teclaLiberada(QKeyEvent* e) {
    auto& p = principal();
    // The keypad modifier is dropped so keypad keys count as unmodified.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    // The key is consumed even when the button is disabled, so a disabled command's key does
    // nothing else either.
    auto ifEnabled = [&](const char* button, void (TfrmClassePrincipal::*command)()) {
        if (p.recordButton(button)->isEnabled()) (p.*command)();
        return true;
    };
    if (mods == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_F2:
            return ifEnabled("bttIncluir", &TfrmClassePrincipal::bttIncluirClick);
        case Qt::Key_F3:
            return ifEnabled("bttSalvar", &TfrmClassePrincipal::bttSalvarClick);
        case Qt::Key_F4:
            // Refresh, cancel and record/grid toggle run without any button check.
            p.bttAtualizaClick();
            return true;
        case Qt::Key_F5:
            return ifEnabled("bttExcluir", &TfrmClassePrincipal::bttExcluirClick);
        case Qt::Key_F6:
            p.bttCancelarClick();
            return true;
        case Qt::Key_F7:
            return ifEnabled("bttMostrarTodos", &TfrmClassePrincipal::bttMostrarTodosClick);
        case Qt::Key_F8:
            return ifEnabled("bttPesquisa", &TfrmClassePrincipal::bttPesquisaClick);
        case Qt::Key_F9:
            return ifEnabled("bttOrdena", &TfrmClassePrincipal::bttOrdenaClick);
        case Qt::Key_F12:
            p.bttFichaClick();
            return true;
        default:
            return false;
        }
    }
    if (mods == Qt::AltModifier) {
        switch (e->key()) {
        case Qt::Key_Home:
            p.bttPrimeiroClick();
            return true;
        case Qt::Key_Left:
            p.bttAnteriorClick();
            return true;
        case Qt::Key_Right:
            p.bttSeguinteClick();
            return true;
        case Qt::Key_End:
            p.bttUltimoClick();
            return true;
        default:
            return false;
        }
    }
    // Any other modifier combination is not handled here.
    return false;
}

} // namespace ui
