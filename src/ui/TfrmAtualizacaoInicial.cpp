/*
 * Builds the modal "Atualização Inicial" dialog, which collects the company, seller, assistant,
 * region, kit number, vehicle and due date and runs kitprep::AtualizacaoInicial with them. The
 * driver owns two FaixaList range lists (orders and NFs). A FaixasModel shows each in a grid, and
 * a click on the box or Space/Enter toggles a row and refreshes that grid's total.
 * InteracaoAtualizacao routes the run's messages and progress into the window and refreshes the
 * grids before any message. An application-wide event filter supplies F1 (generate), Escape,
 * digit-only kit numbers and the seller's vehicle lookup on leaving the seller box. executando_
 * blocks closing, toggling and a second run while gerar goes on.
 */
#include "ui/TfrmAtualizacaoInicial.h"

#include "app/settings.h"
#include "kitprep/preflight.h"
#include "platform/platform.h"
#include "ui/TfrmMenuPrincipal.h"
#include "ui/support/gui_interaction.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QEventLoop>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <tuple>

namespace ui {

namespace {

// Added as the assistant list's first item with no data, so chave returns nullopt for it.
constexpr const char* kNenhum = "<NENHUM>";
// Used to parse the typed due date and to write the date picked in the calendar.
constexpr const char* kFormatoData = "dd/MM/yyyy";

// The plate box shows what is typed in upper case.
// The plate box: upper case, and only what can still become one of the two forms of plates (three
// letters, a digit, a letter or a digit, two digits).
class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    // Positions 0–2 must be letters, 3 a digit, 4 a letter or digit, and 5–6 digits. For example,
    // "abc1d23" becomes "ABC1D23" (Acceptable), "ABC1" is Intermediate and "AB1" is Invalid at
    // index 2.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            const bool letter = c >= QChar('A') && c <= QChar('Z');
            const bool digit = c >= QChar('0') && c <= QChar('9');
            if (!(i < 3 ? letter : i == 4 ? letter || digit : digit)) return Invalid;
        }
        return input.size() == 7 ? Acceptable : Intermediate;
    }
};

// The selection column painted as a check box in the middle of the cell.
class CaixaSelecao : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Only the selection column is drawn specially; the others paint normally.
        if (index.column() != TfrmAtualizacaoInicial::kColunaSelecao) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        // The background is drawn without text, so a selected row keeps its highlight behind the
        // box.
        opt.text.clear();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, w);
        QStyleOptionViewItem caixa = opt;
        QRect r = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, w);
        // The indicator keeps the style's size but is moved to the centre of the cell.
        r.moveCenter(option.rect.center());
        caixa.rect = r;
        caixa.state &= ~QStyle::State_HasFocus;
        // The box's state comes from the model's CheckStateRole, because the item is not
        // user-checkable.
        caixa.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &caixa, painter, w);
    }
};

std::optional<int> chave(const QComboBox* box) {
    // No current item, or an item without data such as "<NENHUM>", gives nullopt.
    const QVariant v = box->currentIndex() >= 0 ? box->currentData() : QVariant();
    return v.isValid() ? std::optional<int>(v.toInt()) : std::nullopt;
}

QLineEdit* somenteLeitura(const char* nome, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(90);
    return e;
}

// The window's side of a run: the grids and their totals are brought up to date before any message, so
// that a refusal is read beside the lists the run left; and the bar never goes back during a run, so it
// shows how far the run got (the driver sets it to 0 again before the upload).
class InteracaoAtualizacao : public InteracaoJanela {
public:
    // executando is a reference to the window's flag, so each call sees whether a run is going at
    // that moment.
    InteracaoAtualizacao(app::Interaction& base, QLabel* texto, QProgressBar* barra, const bool& executando,
                         std::function<void()> antesDaMensagem)
        : InteracaoJanela(base, texto, barra), bar_(barra), executando_(executando),
          antesDaMensagem_(std::move(antesDaMensagem)) {}

    void message(app::MessageKind kind, const std::string& title, const std::string& text) override {
        // The callback (the window's atualizaGrades) runs only during a run, before the message
        // box appears.
        if (executando_ && antesDaMensagem_) antesDaMensagem_();
        InteracaoJanela::message(kind, title, text);
    }
    void progressPosition(int position, int maximum) override {
        // Backward moves are dropped only while the maximum stays the same. For example, at 40 a
        // report of 30 is skipped, while a report with a different maximum passes.
        if (executando_ && bar_ && maximum == bar_->maximum() && position < bar_->value()) return;
        InteracaoJanela::progressPosition(position, maximum);
    }

private:
    // A QPointer becomes null if the bar is destroyed, so the check above then lets the call
    // through.
    QPointer<QProgressBar> bar_;
    const bool& executando_;
    std::function<void()> antesDaMensagem_;
};

} // namespace

// A range list as the grid shows it.
class FaixasModel : public QAbstractTableModel {
public:
    // The model holds a reference to one of the driver's lists and copies nothing. Rows and texts
    // are read from the list on each request.
    FaixasModel(kitprep::FaixaList& lista, QObject* parent) : QAbstractTableModel(parent), lista_(lista) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : lista_.rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : kitprep::FaixaList::ColumnCount;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= lista_.rowCount()) return {};
        const bool selecao = index.column() == kitprep::FaixaList::ColSelecionado;
        switch (role) {
        case Qt::DisplayRole:
            // The selection column shows no text, only its check state below. The other columns
            // take the list's cell text.
            return selecao ? QVariant() : QVariant(qs(lista_.cellText(index.row(), index.column())));
        case Qt::CheckStateRole:
            if (!selecao) return {};
            return lista_.row(index.row()).selecionado ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            // The series column is left-aligned and the numeric columns right-aligned.
            return index.column() == kitprep::FaixaList::ColSerie
                       ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                       : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal) return {};
        const bool selecao = section == kitprep::FaixaList::ColSelecionado;
        if (role == Qt::DisplayRole)
            return selecao ? QVariant("Sel.") : qs(kitprep::FaixaList::columnTitle(section));
        if (role == Qt::ToolTipRole && selecao) return "Faixa selecionada (Espaço ou Enter marca e desmarca)";
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Items are never editable or user-checkable. Toggling goes only through marcaLinha, which
        // keeps the totals in step.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // A full reset makes the view reread the row count after the driver has refilled or emptied
    // the list.
    void recarrega() {
        beginResetModel();
        endResetModel();
    }
    // Repaints one whole row after its selection flips.
    void linhaAlterada(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }

private:
    kitprep::FaixaList& lista_;
};

TfrmAtualizacaoInicial::TfrmAtualizacaoInicial(TfrmMenuPrincipal& main, const std::string& pastaLog,
                                               QWidget* parent)
    : QDialog(parent), main_(main) {
    setObjectName("frmAtualizacaoInicial");
    setWindowTitle("Atualização Inicial");
    // Neither moved nor maximised: a fixed dialog with its title and close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // The widgets must exist first: interacao_ takes the progress label and bar, and the grid loop
    // below takes the grids.
    montaTela();

    // interacao_ is built before driver_, because the driver receives it by reference.
    interacao_ = std::make_unique<InteracaoAtualizacao>(main.interaction(), lblProgresso_, pbProgresso_,
                                                        executando_, [this] { atualizaGrades(); });
    kitprep::AmbienteAtualizacaoInicial amb;
    amb.validarConfGerais = [&main] { return main.FcValidarConfGerais(); };
    amb.abrirJanelaFaixas = [&main] { main.comandoFaixasNumeracao(); };
    // An empty pastaLog falls back to the error-log folder beside the executable.
    amb.pastaLog = pastaLog.empty() ? kitprep::pastaLogErros(platform::executableFolder()) : pastaLog;
    amb.pausaMs = main.central().settings().pausams;
    // The label is repainted at once so it shows before the driver's blocking work starts.
    amb.aguardeProcessando = [this](bool on) {
        lblAguarde_->setVisible(on);
        lblAguarde_->repaint();
    };
    driver_ = std::make_unique<kitprep::AtualizacaoInicial>(main.central(), *interacao_, std::move(amb));

    mdPedido_ = new FaixasModel(driver_->pedidos(), this);
    mdNF_ = new FaixasModel(driver_->nfs(), this);
    // Both grids get the same setup. Each click handler captures its own list and model, so a
    // click toggles the matching list.
    for (auto [grade, modelo, lista] : {std::tuple{grdPedido_, mdPedido_, &driver_->pedidos()},
                                        std::tuple{grdNF_, mdNF_, &driver_->nfs()}}) {
        grade->setModel(modelo);
        grade->setItemDelegate(new CaixaSelecao(grade));
        grade->setColumnWidth(kitprep::FaixaList::ColSerie, 50);
        grade->setColumnWidth(kitprep::FaixaList::ColInicial, 80);
        grade->setColumnWidth(kitprep::FaixaList::ColFinal, 80);
        grade->setColumnWidth(kitprep::FaixaList::ColQuantidade, 80);
        grade->setColumnWidth(kColunaSelecao, 40);
        connect(grade, &QTableView::clicked, this,
                [this, lista, modelo](const QModelIndex& i) { celulaClicada(*lista, modelo, i); });
    }

    abreListas();
    lblProgresso_->hide();

    // Messages of the run appear over this window while it is open.
    if (auto* gui = dynamic_cast<GuiInteraction*>(&main.interaction())) gui->setParent(this);
    // Installed on the whole application so key presses and focus changes of every child reach
    // eventFilter. The destructor removes it.
    qApp->installEventFilter(this);
}

TfrmAtualizacaoInicial::~TfrmAtualizacaoInicial() {
    qApp->removeEventFilter(this);
    // Message boxes are parented to the main window again once this dialog goes away.
    if (auto* gui = dynamic_cast<GuiInteraction*>(&main_.interaction())) gui->setParent(&main_);
}

void TfrmAtualizacaoInicial::montaTela() {
    auto* lay = new QVBoxLayout(this);

    auto* campos = new QGridLayout;
    int linha = 0;
    // Uses the current value of linha, so labels land on the row being built.
    const auto rotulo = [&](const char* texto, int coluna) {
        campos->addWidget(new QLabel(texto, this), linha, coluna, Qt::AlignRight);
    };
    const auto lista = [this](const char* nome) {
        auto* c = new QComboBox(this);
        c->setObjectName(nome);
        c->setMinimumWidth(260);
        c->setMaxVisibleItems(20);
        return c;
    };

    cbEmpresa_ = lista("cbEmpresa");
    rotulo("Empresa", 0);
    campos->addWidget(cbEmpresa_, linha++, 1, 1, 3);

    cbVendedor_ = lista("cbVendedor");
    cbAjudante_ = lista("cbAjudante");
    rotulo("Vendedor", 0);
    campos->addWidget(cbVendedor_, linha, 1);
    rotulo("Ajudante", 2);
    campos->addWidget(cbAjudante_, linha++, 3);

    cbRegiao_ = lista("cbRegiao");
    rotulo("Região", 0);
    campos->addWidget(cbRegiao_, linha, 1);
    edNoKit_ = new QLineEdit(this);
    edNoKit_->setObjectName("edNoKit");
    edNoKit_->setMaximumWidth(80);
    // Only digits can be typed or pasted into the kit number.
    edNoKit_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edNoKit_));
    rotulo("Nº do Kit", 2);
    campos->addWidget(edNoKit_, linha++, 3, Qt::AlignLeft);

    auto* veiculo = new QHBoxLayout;
    cbUfPlaca_ = new QComboBox(this);
    cbUfPlaca_->setObjectName("cbUfPlaca");
    cbUfPlaca_->setMinimumWidth(70);
    cbUfPlaca_->setMaxVisibleItems(20);
    edPlaca_ = new QLineEdit(this);
    edPlaca_->setObjectName("edPlaca");
    edPlaca_->setMaxLength(7);
    edPlaca_->setMaximumWidth(110);
    // The maximum length and the validator together allow at most the seven plate characters.
    edPlaca_->setValidator(new Maiusculas(edPlaca_));
    veiculo->addWidget(cbUfPlaca_);
    veiculo->addWidget(edPlaca_);
    veiculo->addStretch();
    rotulo("Veículo", 0);
    campos->addLayout(veiculo, linha, 1);

    auto* vencto = new QHBoxLayout;
    edVencto_ = new QLineEdit(this);
    edVencto_->setObjectName("edVencto");
    edVencto_->setInputMask("00/00/0000; ");
    edVencto_->setMaximumWidth(110);
    bttCalendario_ = new QToolButton(this);
    bttCalendario_->setObjectName("bttCalendario");
    bttCalendario_->setText("...");
    // The calendar button never takes the focus, so clicking it leaves the focus in the date box.
    bttCalendario_->setFocusPolicy(Qt::NoFocus);
    connect(bttCalendario_, &QToolButton::clicked, this, &TfrmAtualizacaoInicial::abreCalendario);
    vencto->addWidget(edVencto_);
    vencto->addWidget(bttCalendario_);
    vencto->addStretch();
    rotulo("Vencto dos Boleto", 2);
    campos->addLayout(vencto, linha++, 3);
    campos->setColumnStretch(1, 1);
    campos->setColumnStretch(3, 1);
    lay->addLayout(campos);

    auto* clientes = new QGroupBox("Qtde de Clientes da Rota", this);
    clientes->setObjectName("gbClientes");
    auto* cl = new QHBoxLayout(clientes);
    edClientesNF_ = somenteLeitura("edClientesNF", clientes);
    edClientesPedido_ = somenteLeitura("edClientesPedido", clientes);
    edClientesTotal_ = somenteLeitura("edClientesTotal", clientes);
    for (auto [texto, caixa] : {std::pair{"Qtde de Clientes para NF:", edClientesNF_},
                                std::pair{"Qtde de Clientes para Pedido:", edClientesPedido_},
                                std::pair{"Qtde Total de Clientes:", edClientesTotal_}}) {
        cl->addWidget(new QLabel(texto, clientes));
        cl->addWidget(caixa);
        cl->addSpacing(12);
    }
    cl->addStretch();
    lay->addWidget(clientes);

    auto* grades = new QHBoxLayout;
    // The lambda writes the created grid and its total box into the members passed by reference.
    const auto grade = [&](const char* titulo, const char* nome, const char* nomeTotal, QTableView*& view,
                           QLineEdit*& total) {
        auto* gb = new QGroupBox(titulo, this);
        auto* gl = new QVBoxLayout(gb);
        view = new QTableView(gb);
        view->setObjectName(nome);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->verticalHeader()->setDefaultSectionSize(22);
        view->verticalHeader()->setFixedWidth(14);
        view->horizontalHeader()->setStretchLastSection(true);
        view->setMinimumSize(360, 180);
        gl->addWidget(view);
        auto* tl = new QHBoxLayout;
        tl->addStretch();
        tl->addWidget(new QLabel("Qtde de números das faixas selecionadas:", gb));
        total = somenteLeitura(nomeTotal, gb);
        total->setText("0");
        tl->addWidget(total);
        gl->addLayout(tl);
        grades->addWidget(gb);
    };
    grade("Numeração de Pedidos", "grdPedido", "edTotalPedido", grdPedido_, edTotalPedido_);
    grade("Numeração de NFs", "grdNF", "edTotalNF", grdNF_, edTotalNF_);
    lay->addLayout(grades, 1);

    auto* progresso = new QHBoxLayout;
    progresso->addWidget(new QLabel("Progresso", this));
    pbProgresso_ = new QProgressBar(this);
    pbProgresso_->setObjectName("pbProgresso");
    pbProgresso_->setRange(0, kitprep::AtualizacaoInicial::kProgressoMaximo);
    pbProgresso_->setValue(0);
    progresso->addWidget(pbProgresso_, 1);
    lay->addLayout(progresso);

    // The texts of the run keep their line while hidden, so that nothing moves when they appear.
    auto* textos = new QWidget(this);
    textos->setObjectName("pnlTextos");
    auto* tl = new QHBoxLayout(textos);
    tl->setContentsMargins(0, 0, 0, 0);
    lblAguarde_ = new QLabel("Aguarde...Processando", textos);
    lblAguarde_->setObjectName("lblAguarde");
    QFont negrito = lblAguarde_->font();
    negrito.setBold(true);
    lblAguarde_->setFont(negrito);
    QPalette vermelho = lblAguarde_->palette();
    vermelho.setColor(QPalette::WindowText, Qt::darkRed);
    lblAguarde_->setPalette(vermelho);
    lblAguarde_->hide();
    lblProgresso_ = new QLabel(textos);
    lblProgresso_->setObjectName("lblProgresso");
    lblProgresso_->setMinimumWidth(320);
    tl->addWidget(lblAguarde_);
    tl->addSpacing(16);
    tl->addWidget(lblProgresso_, 1);
    // The fixed height is the bold label's height plus a small margin, whether or not the labels
    // are visible.
    textos->setFixedHeight(lblAguarde_->sizeHint().height() + 6);
    lay->addWidget(textos);

    auto* botoes = new QHBoxLayout;
    bttCalcular_ = new QPushButton("Calcular Qtdes", this);
    bttCalcular_->setObjectName("bttCalcular");
    bttCalcular_->setEnabled(false);
    bttCalcular_->hide();
    bttGerar_ = new QPushButton("Gerar Banco de Dados", this);
    bttGerar_->setObjectName("bttGerar");
    // Without autoDefault, Enter in a field or grid never presses "Gerar" or "Sair". In the grids,
    // Enter ticks rows instead.
    bttGerar_->setAutoDefault(false);
    bttSair_ = new QPushButton("ESC - Sair", this);
    bttSair_->setObjectName("bttSair");
    bttSair_->setAutoDefault(false);
    for (QPushButton* b : {bttGerar_, bttSair_})
        b->setMinimumSize(170, 34);
    botoes->addStretch();
    botoes->addWidget(bttCalcular_);
    botoes->addWidget(bttGerar_);
    botoes->addWidget(bttSair_);
    lay->addLayout(botoes);

    connect(bttGerar_, &QPushButton::clicked, this, &TfrmAtualizacaoInicial::gerar);
    connect(bttSair_, &QPushButton::clicked, this, &QDialog::close);
    // The company reacts to every index change, including programmatic ones. Seller and region
    // react only to a user's choice (activated), so the resets in abreListas start no lookups.
    connect(cbEmpresa_, &QComboBox::currentIndexChanged, this, &TfrmAtualizacaoInicial::empresaAlterada);
    connect(cbVendedor_, &QComboBox::activated, this, &TfrmAtualizacaoInicial::vendedorEscolhido);
    connect(cbRegiao_, &QComboBox::activated, this, &TfrmAtualizacaoInicial::regiaoEscolhida);

    // At least 860×560, or more if the layout needs it.
    setFixedSize(sizeHint().expandedTo(QSize(860, 560)));
}

void TfrmAtualizacaoInicial::abreListas() {
    main_.executa([this] {
        db::Transaction& tx = main_.central().centralTx();
        const std::vector<kitprep::ItemEscolha> vendedores = kitprep::listaVendedores(tx);
        const std::vector<kitprep::ItemEscolha> regioes = kitprep::listaRegioes(tx);
        const std::vector<std::string> estados = kitprep::listaEstados(tx);

        cbVendedor_->clear();
        cbAjudante_->clear();
        // The assistant list is the seller list with "<NENHUM>" in front, so a seller's index
        // there is one higher.
        cbAjudante_->addItem(kNenhum);
        for (const auto& v : vendedores) {
            cbVendedor_->addItem(qs(v.nome), v.id);
            cbAjudante_->addItem(qs(v.nome), v.id);
        }
        cbRegiao_->clear();
        for (const auto& r : regioes)
            cbRegiao_->addItem(qs(r.nome), r.id);
        cbUfPlaca_->clear();
        for (const auto& uf : estados)
            cbUfPlaca_->addItem(qs(uf));
        // Seller, region and state start with no choice; the assistant starts at "<NENHUM>".
        for (QComboBox* c : {cbVendedor_, cbRegiao_, cbUfPlaca_})
            c->setCurrentIndex(-1);
        cbAjudante_->setCurrentIndex(0);
    });
}

void TfrmAtualizacaoInicial::abreEmpresas() {
    main_.executa([this] {
        // The previous company is kept by id, not index, because the refilled list can change
        // order.
        const std::optional<int> antes = chave(cbEmpresa_);
        empresas_ = kitprep::listaEmpresas(main_.central().centralTx());
        {
            // With signals blocked, clear and addItem do not fire empresaAlterada once per item.
            const QSignalBlocker quieto(cbEmpresa_);
            cbEmpresa_->clear();
            for (const auto& e : empresas_)
                cbEmpresa_->addItem(qs(e.nome), e.id);
            cbEmpresa_->setCurrentIndex(antes ? cbEmpresa_->findData(*antes) : -1);
        }
        // Ranges are reloaded only if the company actually changed. On the first load both keys
        // are nullopt, so nothing loads until a company is chosen.
        if (chave(cbEmpresa_) != antes) empresaAlterada();
    });
}

void TfrmAtualizacaoInicial::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only the first showing resets the counters and loads the companies.
    if (mostrada_) return;
    mostrada_ = true;
    driver_->nfs().zeroCounters();
    driver_->pedidos().zeroCounters();
    abreEmpresas();
}

void TfrmAtualizacaoInicial::closeEvent(QCloseEvent* e) {
    // The run ends on its own; closing meanwhile would take its lists away from it.
    if (executando_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TfrmAtualizacaoInicial::empresaAlterada() {
    // nullopt is passed when no company is chosen. The grids are refreshed afterwards, outside
    // executa.
    main_.executa([this] { driver_->carregarFaixas(chave(cbEmpresa_)); });
    atualizaGrades();
}

void TfrmAtualizacaoInicial::vendedorEscolhido() {
    // The assistant starts as the seller: generating refuses that, so the user has to choose.
    if (const auto id = chave(cbVendedor_)) cbAjudante_->setCurrentIndex(cbAjudante_->findData(*id));
}

void TfrmAtualizacaoInicial::carregaVeiculo() {
    const auto id = chave(cbVendedor_);
    if (!id) return;
    main_.executa([this, id] {
        const kitprep::Veiculo v = kitprep::lerVeiculoVendedor(main_.central().centralTx(), *id);
        edPlaca_->setText(qs(v.placa));
        // An empty state clears the choice. A state missing from the list gives findText's -1,
        // which also clears it.
        cbUfPlaca_->setCurrentIndex(v.uf.empty() ? -1 : cbUfPlaca_->findText(qs(v.uf)));
    });
}

void TfrmAtualizacaoInicial::regiaoEscolhida() {
    const auto id = chave(cbRegiao_);
    // With no region the three client counts are cleared rather than left from the last region.
    if (!id) {
        for (QLineEdit* e : {edClientesNF_, edClientesPedido_, edClientesTotal_})
            e->clear();
        return;
    }
    main_.executa([this, id] {
        const kitprep::ContagemClientes c = kitprep::contaClientesRegiao(main_.central().centralTx(), *id);
        edClientesNF_->setText(QString::number(c.nf));
        edClientesPedido_->setText(QString::number(c.pedido));
        edClientesTotal_->setText(QString::number(c.total));
    });
}

void TfrmAtualizacaoInicial::celulaClicada(kitprep::FaixaList& lista, FaixasModel* model,
                                           const QModelIndex& index) {
    // Clicks outside the selection column only move the current row.
    if (!index.isValid() || index.column() != kColunaSelecao) return;
    marcaLinha(lista, model, index.row());
}

void TfrmAtualizacaoInicial::marcaLinha(kitprep::FaixaList& lista, FaixasModel* model, int row) {
    // No toggling during a run. Also rejects row -1, which a grid with no current index reports.
    if (executando_ || row < 0 || row >= lista.rowCount()) return;
    lista.toggle(row);
    model->linhaAlterada(row);
    (&lista == &driver_->nfs() ? edTotalNF_ : edTotalPedido_)->setText(qs(lista.totalText()));
}

// Resets both models and both totals from the driver's lists. Runs after loading ranges, after
// each run and before each message of a run.
void TfrmAtualizacaoInicial::atualizaGrades() {
    mdPedido_->recarrega();
    mdNF_->recarrega();
    edTotalPedido_->setText(qs(driver_->pedidos().totalText()));
    edTotalNF_->setText(qs(driver_->nfs().totalText()));
}

kitprep::EntradaAtualizacaoInicial TfrmAtualizacaoInicial::entrada() const {
    kitprep::EntradaAtualizacaoInicial e;
    const int empresa = cbEmpresa_->currentIndex();
    // The combo's rows follow empresas_, so the index picks the company's id and CNPJ.
    if (empresa >= 0 && empresa < static_cast<int>(empresas_.size())) {
        e.idEmpresa = empresas_[static_cast<std::size_t>(empresa)].id;
        e.cnpjEmpresa = empresas_[static_cast<std::size_t>(empresa)].cnpj;
    }
    e.idVendedor = chave(cbVendedor_);
    e.idAjudante = chave(cbAjudante_);
    e.idRegiao = chave(cbRegiao_);
    e.noKit = ss(edNoKit_->text());
    e.placa = ss(edPlaca_->text());
    e.ufPlaca = cbUfPlaca_->currentIndex() >= 0 ? ss(cbUfPlaca_->currentText()) : std::string();
    const QDate vencto = QDate::fromString(edVencto_->displayText(), kFormatoData);
    // An empty or impossible date leaves vencimento unset.
    if (vencto.isValid()) e.vencimento = db::Date{vencto.year(), vencto.month(), vencto.day()};
    // An empty count reads as 0.
    e.clientes.nf = edClientesNF_->text().toInt();
    e.clientes.pedido = edClientesPedido_->text().toInt();
    e.clientes.total = edClientesTotal_->text().toInt();
    return e;
}

void TfrmAtualizacaoInicial::gerar() {
    if (executando_) return;
    // A due date that does not exist (31/02) is said as such, not taken for a date not typed.
    const QString vencto = edVencto_->displayText().trimmed();
    // An untouched box trims to "/  /", which has no digits and so passes as "no date".
    if (vencto.contains(QRegularExpression("[0-9]")) && !QDate::fromString(vencto, kFormatoData).isValid()) {
        main_.interaction().message(app::MessageKind::Warning, app::kTitleAviso,
                                    "'" + ss(vencto) + "' não é uma data válida");
        edVencto_->setFocus(Qt::OtherFocusReason);
        return;
    }
    executando_ = true;
    // The button stays disabled while the run goes on; the control that had the focus gets it back
    // unless the run names another one.
    const QPointer<QWidget> focado = focusWidget();
    bttGerar_->setEnabled(false);
    pbProgresso_->setValue(0);
    const auto fim = [this, focado] {
        executando_ = false;
        // fim runs on both the normal and the exception path, so the flag, button, focus and grids
        // are restored either way.
        pbProgresso_->setValue(0); // the message of the run was read beside where it got
        bttGerar_->setEnabled(true);
        if (focado) focado->setFocus(Qt::OtherFocusReason);
        atualizaGrades();
    };
    // The lambda uses fim and focado by reference, so they must still be alive when it runs.
    main_.executa([&] {
        kitprep::ResultadoAtualizacaoInicial r;
        try {
            r = driver_->gerar(entrada());
        } catch (...) {
            // The driver has reset the lists where the run had got far enough; the grids show them
            // before the error window explains the stop.
            fim();
            throw;
        }
        fim();
        // Only a result asking for the next kit clears the kit's fields. The result's focus
        // request is then applied.
        if (r.reinicio == kitprep::ReinicioJanela::ProximoKit) preparaProximoKit();
        focaControle(r.foco);
    });
}

void TfrmAtualizacaoInicial::preparaProximoKit() {
    // The company, due date and ranges are kept for the next kit. The seller, assistant, region
    // and state lists are reloaded with their choices reset.
    edNoKit_->clear();
    abreListas();
    edPlaca_->clear();
    lblAguarde_->hide();
    lblProgresso_->clear();
    for (QLineEdit* e : {edClientesNF_, edClientesPedido_, edClientesTotal_})
        e->clear();
}

void TfrmAtualizacaoInicial::focaControle(kitprep::FocoAtualizacaoInicial foco) {
    using F = kitprep::FocoAtualizacaoInicial;
    QWidget* w = nullptr;
    switch (foco) {
    // Nenhum leaves the focus where fim put it back.
    case F::Nenhum:
        return;
    case F::Empresa:
        w = cbEmpresa_;
        break;
    case F::Vendedor:
        w = cbVendedor_;
        break;
    case F::Ajudante:
        w = cbAjudante_;
        break;
    case F::Regiao:
        w = cbRegiao_;
        break;
    case F::NoKit:
        w = edNoKit_;
        break;
    case F::UfPlaca:
        w = cbUfPlaca_;
        break;
    case F::Placa:
        w = edPlaca_;
        break;
    case F::Vencimento:
        w = edVencto_;
        break;
    }
    w->setFocus(Qt::OtherFocusReason);
}

void TfrmAtualizacaoInicial::abreCalendario() {
    auto* calendario = new QCalendarWidget(this);
    // As a popup, the calendar closes when the user clicks elsewhere, and it is deleted on close.
    calendario->setWindowFlags(Qt::Popup);
    calendario->setAttribute(Qt::WA_DeleteOnClose);
    const QDate atual = QDate::fromString(edVencto_->displayText(), kFormatoData);
    // The calendar opens on the typed date, or on today when the box holds no valid date.
    calendario->setSelectedDate(atual.isValid() ? atual : QDate::currentDate());
    connect(calendario, &QCalendarWidget::clicked, this, [this, calendario](const QDate& d) {
        edVencto_->setText(d.toString(kFormatoData));
        calendario->close();
    });
    // Placed just below the date box, in screen coordinates.
    calendario->move(edVencto_->mapToGlobal(QPoint(0, edVencto_->height())));
    calendario->show();
}

bool TfrmAtualizacaoInicial::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type tipo = event->type();
    if (tipo != QEvent::KeyPress && tipo != QEvent::FocusOut) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Only widgets inside this window are handled. isAncestorOf is false for separate windows, so
    // message boxes over the dialog keep their own keys.
    if (!w || (w != this && !isAncestorOf(w))) return false;

    if (tipo == QEvent::FocusOut) {
        // Leaving the seller chooser for another control of the window, not for its own list.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        if (w == cbVendedor_ && motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason &&
            !executando_)
            carregaVeiculo();
        // Focus events are never consumed; the widget still loses its focus normally.
        return false;
    }

    auto* k = static_cast<QKeyEvent*>(event);
    // F1 generates from any control of the window and is consumed.
    if (k->key() == Qt::Key_F1) {
        gerar();
        return true;
    }
    // Escape is always consumed, so QDialog never rejects on its own. During a run it does
    // nothing.
    if (k->key() == Qt::Key_Escape) {
        if (!executando_) close();
        return true;
    }
    if (w == edNoKit_) {
        // Of what types a character only the digits go in; editing and moving keys (Tab, Delete, Enter,
        // Ctrl+A/C/X/V) keep their work, the box's validator refusing a paste that is not digits.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        const QString t = k->text();
        if (t.isEmpty() || !t[0].isPrint()) return false;
        // Returning true drops the key. For example, "5" passes through while "a" or "-" is
        // dropped.
        return !(t.size() == 1 && t[0] >= '0' && t[0] <= '9');
    }
    // Space or Enter ticks the grid's current row, as a click on its box does.
    const bool marca = k->key() == Qt::Key_Space || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // The keypad modifier is ignored, so the keypad Enter ticks rows like the main Enter.
    if (marca && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (w == grdNF_) {
            marcaLinha(driver_->nfs(), mdNF_, grdNF_->currentIndex().row());
            return true;
        }
        if (w == grdPedido_) {
            marcaLinha(driver_->pedidos(), mdPedido_, grdPedido_->currentIndex().row());
            return true;
        }
    }
    return false;
}

void registerAtualizacaoInicial(TfrmMenuPrincipal& main) {
    main.abreAtualizacaoInicial = [](TfrmMenuPrincipal& m) {
        // An empty log folder makes the dialog use the default one beside the executable.
        TfrmAtualizacaoInicial janela(m, {}, &m);
        if (m.runModal)
            m.runModal(janela);
        else
            janela.exec();
    };
    main.refreshCommands();
}

} // namespace ui
