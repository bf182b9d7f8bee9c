/*
 * Shows a sortable board with one row per kit trip, built by kitstatus::statusDosKits and
 * refreshed on a timer, on the menu's kitsAlterados signal and after each action, with a text pane
 * describing the selected row. Each grid row reaches its data through the linhas_ index stored on
 * its kit cell, so sorting never breaks the link between row and data. The buttons act on the
 * selected row, opening the daily update, the errors folder, reprocessing, discarding an errors
 * file or the trip report, each run through main_.executa. Modal windows use main_.runModal when
 * it is set. The discard dialog and the board's menu entry and control-panel button are set up
 * here too.
 */
#include "ui/TfrmPainelKits.h"

#include "data/trip_notes.h"
#include "kitstatus/discard.h"
#include "kitstatus/output.h"
#include "transport/kit_folders.h"
#include "ui/TfrmAtualizacaoDiaria.h"
#include "ui/TfrmMenuPrincipal.h"
#include "ui/TfrmRelatorioViagem.h"
#include "ui/TfrmReprocessar.h"
#include "ui/support/gui_interaction.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace ui {

namespace {

constexpr int kChave = Qt::UserRole;     // the value a column sorts by
// Only the kit column's cell carries this index; linhaSelecionada and selecionaKit read it from
// there.
constexpr int kLinha = Qt::UserRole + 1; // the row's index in linhas_ (on the kit's cell)

// A cell that sorts by its key (numbers as numbers, the state by its severity) instead of its text.
class Celula : public QTableWidgetItem {
public:
    Celula(const QString& texto, const QVariant& chave) : QTableWidgetItem(texto) {
        setData(kChave, chave);
        // No Qt::ItemIsEditable flag, so the cell can be selected but never edited.
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    // If either key is a string, both compare as locale-aware strings; otherwise as 64-bit
    // integers, so kit 10 sorts after kit 9, and the -1 keys given to missing values sort before
    // every real value.
    bool operator<(const QTableWidgetItem& outra) const override {
        const QVariant a = data(kChave), b = outra.data(kChave);
        if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
            return a.toString().localeAwareCompare(b.toString()) < 0;
        return a.toLongLong() < b.toLongLong();
    }
};

// The state's cell keeps its colour on the selected row: the selection is drawn as a frame around it.
class CelulaEstado : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The cell is painted as unselected so its background keeps the state colour, then a 3-pixel
    // frame in the highlight colour is drawn inset by 1.5 px so the pen stays inside the cell.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        const bool selecionada = opt.state & QStyle::State_Selected;
        opt.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(p, opt, index);
        if (!selecionada) return;
        p->save();
        p->setPen(QPen(option.palette.color(QPalette::Active, QPalette::Highlight), 3));
        p->drawRect(QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5));
        p->restore();
    }
};

// Text columns wider than this are cut (with their whole text in the tooltip), so that the grid fits a
// 1366-pixel screen.
constexpr int kLarguraTexto = 170;

// Any value outside the three cases gets a default-constructed QColor.
QColor corDo(kitstatus::Estado e) {
    switch (e) {
    case kitstatus::Estado::OK:
        return QColor(0xC8, 0xE6, 0xC9);
    case kitstatus::Estado::Atencao:
        return QColor(0xFF, 0xE9, 0x8F);
    case kitstatus::Estado::Problema:
        return QColor(0xF4, 0xA6, 0xA6);
    }
    return QColor();
}

// "1234.50" as the users read it: "1.234,50".
std::string valorBr(const db::Decimal& d) {
    // Example: -1234567.5 becomes "-1234567.50"; the sign is set aside, the integer part "1234567"
    // gets dots at 4 then 1, giving "1.234.567", and the result is "-1.234.567,50". Dots go in
    // from the right so earlier insert positions do not shift; with no '.', the fraction is "00".
    std::string s = d.rescaled(2).toString();
    const bool negativo = !s.empty() && s.front() == '-';
    if (negativo) s.erase(0, 1);
    const std::size_t ponto = s.find('.');
    std::string inteiro = s.substr(0, ponto),
                fracao = ponto == std::string::npos ? "00" : s.substr(ponto + 1);
    for (int i = static_cast<int>(inteiro.size()) - 3; i > 0; i -= 3)
        inteiro.insert(static_cast<std::size_t>(i), ".");
    return (negativo ? "-" : "") + inteiro + "," + fracao;
}

// Shows remaining over lent for the numbering called nome, e.g. "12 / 50", or "-" when the kit has
// none.
std::string restantes(const kitstatus::LinhaKit& l, const char* nome) {
    for (const auto& n : l.numeracoes)
        if (n.nome == nome) return std::to_string(n.restantes) + " / " + std::to_string(n.emprestados);
    return "-";
}

// -1 when the numbering is absent, so such rows sort below any real count, including 0.
std::int64_t restantesChave(const kitstatus::LinhaKit& l, const char* nome) {
    for (const auto& n : l.numeracoes)
        if (n.nome == nome) return n.restantes;
    return -1;
}

// Blank when the server was not consulted; e.g. 1 package shows "1 pacote", 3 with a final batch
// show "3 pacotes + remessa final".
std::string servidor(const kitstatus::LinhaKit& l) {
    if (!l.servidor.consultado) return "";
    if (!l.servidor.disponivel) return "FTP indisponível";
    std::string s = std::to_string(l.servidor.diarios) + (l.servidor.diarios == 1 ? " pacote" : " pacotes");
    if (l.servidor.remessaFinal) s += " + remessa final";
    return s;
}

// Seconds from a default db::Timestamp give a sortable number; an absent moment gets -1 and sorts
// first in ascending order.
std::int64_t momentoChave(const std::optional<db::Timestamp>& t) {
    if (!t) return -1;
    return kitstatus::segundosEntre(db::Timestamp{}, *t);
}

} // namespace

TfrmPainelKits::TfrmPainelKits(TfrmMenuPrincipal& main, QWidget* parent) : QWidget(parent), main_(main) {
    setObjectName("frmPainelKits");
    setWindowTitle("Painel dos Kits");

    auto* lay = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    bttAtualizar_ = new QPushButton("Atualizar", this);
    bttAtualizar_->setObjectName("bttAtualizar");
    ckFtp_ = new QCheckBox("Consultar o FTP", this);
    ckFtp_->setObjectName("ckFtp");
    ckFtp_->setToolTip("Conta também os pacotes que aguardam no servidor FTP");
    lblAtualizado_ = new QLabel(this);
    lblAtualizado_->setObjectName("lblAtualizado");
    topo->addWidget(bttAtualizar_);
    topo->addWidget(ckFtp_);
    topo->addWidget(lblAtualizado_, 1);
    lay->addLayout(topo);

    auto* divisor = new QSplitter(Qt::Vertical, this);
    grid_ = new QTableWidget(0, cColunas, divisor);
    grid_->setObjectName("gridKits");
    // The labels are placed by position, so their order has to match the column constants used
    // below.
    grid_->setHorizontalHeaderLabels({"Kit", "Estado", "Vendedor", "Região", "Viagem", "Situação", "Início",
                                      "Dias", "Última diária", "Horas", "Docs", "Valor", "NF rest.",
                                      "Ped. rest.", "Aguard.", "Erros", "FTP"});
    grid_->horizontalHeaderItem(cNf)->setToolTip("Números de NF restantes / emprestados");
    grid_->horizontalHeaderItem(cPedido)->setToolTip("Números de Pedido restantes / emprestados");
    // The delegate is owned by grid_ and replaces the painting of the state column only.
    grid_->setItemDelegateForColumn(cEstado, new CelulaEstado(grid_));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setVisible(false);
    grid_->setSortingEnabled(true);
    grid_->sortByColumn(cKit, Qt::AscendingOrder);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    mmDetalhe_ = new QPlainTextEdit(divisor);
    mmDetalhe_->setObjectName("mmDetalhe");
    mmDetalhe_->setReadOnly(true);
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 1);
    lay->addWidget(divisor, 1);

    auto* acoes = new QHBoxLayout;
    bttDiaria_ = new QPushButton("Atualização Diária do Kit", this);
    bttDiaria_->setObjectName("bttAtualizacaoDiaria");
    bttErros_ = new QPushButton("Abrir a Pasta erros", this);
    bttErros_->setObjectName("bttPastaErros");
    bttReprocessar_ = new QPushButton("Reprocessar Arquivo de erros", this);
    bttReprocessar_->setObjectName("bttReprocessar");
    bttDescartar_ = new QPushButton("Descartar Arquivo de erros", this);
    bttDescartar_->setObjectName("bttDescartar");
    bttDescartar_->setToolTip(
        "Põe de lado, com o motivo, um arquivo rejeitado já tratado (pasta erros/descartados)");
    bttRelatorio_ = new QPushButton("Relatório da Viagem", this);
    bttRelatorio_->setObjectName("bttRelatorio");
    for (QPushButton* b : {bttDiaria_, bttErros_, bttReprocessar_, bttDescartar_, bttRelatorio_})
        acoes->addWidget(b);
    acoes->addStretch();
    lay->addLayout(acoes);

    // Turns a member function into a slot that runs it through main_.executa; every button, the
    // kitsAlterados signal and the timer use it.
    const auto comando = [this](void (TfrmPainelKits::*f)()) {
        return [this, f] { main_.executa([this, f] { (this->*f)(); }); };
    };
    connect(bttAtualizar_, &QPushButton::clicked, this, comando(&TfrmPainelKits::atualizar));
    connect(bttDiaria_, &QPushButton::clicked, this, comando(&TfrmPainelKits::abreAtualizacaoDiaria));
    connect(bttErros_, &QPushButton::clicked, this, comando(&TfrmPainelKits::abrePastaErros));
    connect(bttReprocessar_, &QPushButton::clicked, this, comando(&TfrmPainelKits::reprocessaErro));
    connect(bttRelatorio_, &QPushButton::clicked, this, comando(&TfrmPainelKits::abreRelatorioViagem));
    connect(bttDescartar_, &QPushButton::clicked, this, comando(&TfrmPainelKits::descartaErro));
    // A daily update, initial update or reprocessing started from the menu changes what the board shows.
    connect(&main_, &TfrmMenuPrincipal::kitsAlterados, this, comando(&TfrmPainelKits::atualizar));
    // The board does not work on the record toolbar: while it is the active window the toolbar of a
    // register window opened over it goes away, and its buttons no longer hang over the board.
    connect(main_.mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sw) {
        // Only the activation of this board's own subwindow clears the main window's record state.
        if (!sw || sw->widget() != this) return;
        main_.limpaDadosAtuais();
        main_.mostraComandos(false);
        main_.statusPanel(0)->clear(); // the record count of the register window
    });
    // Any change of selection redraws the detail pane and re-enables the buttons for the new row.
    connect(grid_, &QTableWidget::itemSelectionChanged, this, [this] {
        mostraDetalhe();
        habilitaAcoes();
    });

    timer_ = new QTimer(this);
    timer_->setObjectName("tmAtualizar");
    // The timer is not started here; each atualizar starts it again with the configured interval.
    connect(timer_, &QTimer::timeout, this, comando(&TfrmPainelKits::atualizar));

    resize(1100, 560);
    // Resizes of the MDI viewport reach eventFilter, which keeps the board's frame inside it.
    main_.mdiArea()->viewport()->installEventFilter(this);
    // The first refresh fills the grid and starts the timer.
    atualizar();
}

bool TfrmPainelKits::eventFilter(QObject* watched, QEvent* event) {
    if (watched == main_.mdiArea()->viewport() && event->type() == QEvent::Resize) cabeNaMoldura();
    // The event is never consumed; it always goes on to the base class.
    return QWidget::eventFilter(watched, event);
}

// Example: in a 1000x600 viewport a 900x700 frame at (300,100) becomes 900x600, its left is
// clamped to 0..100 giving 100 and its top to 0..0 giving 0. Maximized or minimized frames, or a
// board outside a subwindow, are left alone.
void TfrmPainelKits::cabeNaMoldura() {
    auto* moldura = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!moldura || moldura->isMaximized() || moldura->isMinimized()) return;
    const QSize area = main_.mdiArea()->viewport()->size();
    if (area.isEmpty()) return;
    QRect r = moldura->geometry();
    r.setWidth(std::min(r.width(), area.width()));
    r.setHeight(std::min(r.height(), area.height()));
    r.moveLeft(std::clamp(r.left(), 0, area.width() - r.width()));
    r.moveTop(std::clamp(r.top(), 0, area.height() - r.height()));
    // The geometry is set only when it actually changes.
    if (r != moldura->geometry()) moldura->setGeometry(r);
}

void TfrmPainelKits::atualizar() {
    // The kit number is kept rather than the row, because the rows are rebuilt and may come back
    // in another order.
    const int kitAntes = linhaSelecionada() ? linhaSelecionada()->noKit : -1;
    // A refresh leaves the grid scrolled where the user left it.
    const int rolagemH = grid_->horizontalScrollBar()->value();
    const int rolagemV = grid_->verticalScrollBar()->value();
    kitstatus::EntradaStatus e = kitstatus::entradaDe(main_.central(), ckFtp_->isChecked());
    // Every few minutes, as the settings say; the next one counts from this refresh.
    timer_->start(e.limites.minutosAtualizacao * 60 * 1000);
    linhas_ = kitstatus::statusDosKits(main_.central().centralTx(), e);
    preencheGrid();
    lblAtualizado_->setText(qs("Atualizado em " + e.agora.toDmyHms() + " - próxima atualização em " +
                               std::to_string(e.limites.minutosAtualizacao) + " min"));
    // When nothing was selected before, the first row is selected, if there is one.
    if (kitAntes >= 0)
        selecionaKit(kitAntes);
    else if (grid_->rowCount() > 0)
        grid_->selectRow(0);
    // Called directly so the pane and buttons follow the new linhas_ even when the selection
    // signal did not fire.
    mostraDetalhe();
    habilitaAcoes();
    // Scrolling is restored last, after selecting a row may have scrolled the grid.
    grid_->horizontalScrollBar()->setValue(rolagemH);
    grid_->verticalScrollBar()->setValue(rolagemV);
}

void TfrmPainelKits::preencheGrid() {
    // With sorting on, each setItem could re-sort the table and move rows while they are being
    // filled, so it stays off until all cells are placed.
    grid_->setSortingEnabled(false);
    grid_->clearContents();
    grid_->setRowCount(static_cast<int>(linhas_.size()));
    for (int i = 0; i < static_cast<int>(linhas_.size()); ++i) {
        const kitstatus::LinhaKit& l = linhas_[static_cast<std::size_t>(i)];
        // Every cell of the row gets the state and its reason as its tooltip.
        const QString motivo = qs(nomeEstado(l.estado) + std::string(": ") + l.motivo());
        const auto poe = [&](int col, const std::string& texto, const QVariant& chave) {
            auto* c = new Celula(qs(texto), chave);
            c->setToolTip(motivo);
            // i is the row's index in linhas_, which stays right however the grid is later sorted.
            if (col == cKit) c->setData(kLinha, i);
            if (col == cEstado) {
                c->setBackground(corDo(l.estado));
                c->setForeground(QColor(Qt::black));
                QFont f = c->font();
                f.setBold(l.estado != kitstatus::Estado::OK);
                c->setFont(f);
            }
            // The text columns keep the default alignment; numbers, dates and counts are
            // right-aligned.
            if (col != cVendedor && col != cRegiao && col != cSituacao && col != cEstado && col != cServidor)
                c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(i, col, c);
        };
        poe(cKit, std::to_string(l.noKit), l.noKit);
        // The state sorts by its enum's integer value, not by its name.
        poe(cEstado, kitstatus::nomeEstado(l.estado), static_cast<int>(l.estado));
        poe(cVendedor, l.vendedor, qs(l.vendedor));
        poe(cRegiao, l.regiao, qs(l.regiao));
        poe(cViagem, std::to_string(l.idAtualizaKit), l.idAtualizaKit);
        poe(cSituacao, l.situacaoNome, qs(l.situacaoNome));
        poe(cInicio, kitstatus::momentoCurto(l.inicio), qlonglong(momentoChave(l.inicio)));
        poe(cDias, std::to_string(l.diasNaEstrada), l.diasNaEstrada);
        poe(cUltimaDiaria, l.ultimaDiaria ? kitstatus::momentoCurto(l.ultimaDiaria) : "-",
            qlonglong(momentoChave(l.ultimaDiaria)));
        poe(cHoras, l.horasDesdeDiaria ? std::to_string(*l.horasDesdeDiaria) : "-",
            qlonglong(l.horasDesdeDiaria.value_or(-1)));
        poe(cDocumentos, std::to_string(l.documentos), qlonglong(l.documentos));
        // The value sorts by its integer units at two decimal places, so 1234.50 and 99.90 compare
        // as numbers.
        poe(cValor, valorBr(l.valorTotal), qlonglong(l.valorTotal.rescaled(2).units));
        poe(cNf, restantes(l, "NF"), qlonglong(restantesChave(l, "NF")));
        poe(cPedido, restantes(l, "Pedido"), qlonglong(restantesChave(l, "Pedido")));
        poe(cAguardando, std::to_string(l.aguardando), l.aguardando);
        poe(cErros, std::to_string(l.erros), l.erros);
        poe(cServidor, servidor(l), qs(servidor(l)));
    }
    // Turning sorting back on re-sorts the rows by the column and order the header currently
    // shows.
    grid_->setSortingEnabled(true);
    // Columns as wide as their texts, the sort arrow's room only on the sorted column: the 17 columns
    // fit a 1366-pixel screen.
    QHeaderView* cabecalho = grid_->horizontalHeader();
    // The sort indicator is hidden while sizing so no column reserves arrow room; only the sorted
    // column then gets the mark's width plus 8 pixels.
    cabecalho->setSortIndicatorShown(false);
    grid_->resizeColumnsToContents();
    cabecalho->setSortIndicatorShown(true);
    const int ordenada = cabecalho->sortIndicatorSection();
    if (ordenada >= 0 && ordenada < cColunas)
        grid_->setColumnWidth(ordenada, grid_->columnWidth(ordenada) +
                                            style()->pixelMetric(QStyle::PM_HeaderMarkSize) + 8);
    // Vendor, region and situation are capped at kLarguraTexto pixels; the other columns keep
    // their content width.
    for (int c : {cVendedor, cRegiao, cSituacao})
        if (grid_->columnWidth(c) > kLarguraTexto) grid_->setColumnWidth(c, kLarguraTexto);
}

const kitstatus::LinhaKit* TfrmPainelKits::linhaSelecionada() const {
    // Selection is single-row, so only the first selected row is read.
    const auto sel = grid_->selectionModel()->selectedRows();
    if (sel.isEmpty()) return nullptr;
    const QTableWidgetItem* kit = grid_->item(sel.front().row(), cKit);
    if (!kit) return nullptr;
    const int i = kit->data(kLinha).toInt();
    // The pointer is valid only until the next atualizar replaces linhas_.
    return i >= 0 && i < static_cast<int>(linhas_.size()) ? &linhas_[static_cast<std::size_t>(i)] : nullptr;
}

// Of several rows of the same kit, the first found is kept unless a later row is open; e.g.
// closed, open, closed selects the open one, and with two open rows the later wins.
void TfrmPainelKits::selecionaKit(int noKit) {
    // The kit's current row: its open trip when it has one.
    int escolhida = -1;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const QTableWidgetItem* kit = grid_->item(r, cKit);
        if (!kit) continue;
        const auto& l = linhas_[static_cast<std::size_t>(kit->data(kLinha).toInt())];
        if (l.noKit == noKit && (escolhida < 0 || l.aberta)) escolhida = r;
    }
    if (escolhida >= 0) grid_->selectRow(escolhida);
}

void TfrmPainelKits::mostraDetalhe() {
    const kitstatus::LinhaKit* l = linhaSelecionada();
    // With no row selected, the pane explains an empty board, or else stays blank.
    if (!l) {
        mmDetalhe_->setPlainText(
            linhas_.empty() ? "Nenhum kit com viagem aberta ou encerrada nos últimos dias." : "");
        return;
    }
    std::string t = "Kit " + std::to_string(l->noKit) + " - viagem " + std::to_string(l->idAtualizaKit) +
                    " - " + kitstatus::nomeEstado(l->estado) + "\n";
    for (const auto& m : l->motivos)
        t += "  " + std::string(kitstatus::nomeEstado(m.estado)) + ": " + m.texto + "\n";
    t += "Vendedor: " + l->vendedor + "   Região: " + l->regiao + "   Situação: " + l->situacaoNome + "\n";
    t += "Início: " + kitstatus::momentoCurto(l->inicio) + " (" + std::to_string(l->diasNaEstrada) +
         " dias na estrada)";
    if (l->fim) t += "   Fim: " + kitstatus::momentoCurto(l->fim);
    // The hour count is singular only for exactly 1, e.g. "(há 1 hora)" but "(há 3 horas)".
    t += "\nÚltima importação diária: " +
         (l->ultimaDiaria
              ? kitstatus::momentoCurto(l->ultimaDiaria) + " (há " + std::to_string(*l->horasDesdeDiaria) +
                    (*l->horasDesdeDiaria == 1 ? " hora)" : " horas)")
              : std::string("nenhuma")) +
         "\n";
    t += "Documentos importados: " + std::to_string(l->documentos) + ", total R$ " + valorBr(l->valorTotal) +
         "\n";
    for (const auto& n : l->numeracoes)
        t += "Números restantes de " + n.nome + " (série " + n.serie + "): " + std::to_string(n.restantes) +
             " de " + std::to_string(n.emprestados) +
             (n.maiorImportado ? ", maior importado " + std::to_string(*n.maiorImportado) : std::string()) +
             "\n";
    t += "Arquivos aguardando em AtualizacaoVendedor: " + std::to_string(l->aguardando) +
         "   na pasta erros: " + std::to_string(l->erros) +
         (l->remessaFinalLocal ? "   remessa final na pasta" : "") + "\n";
    if (!l->erroPasta.empty()) t += l->erroPasta + "\n";
    if (l->servidor.consultado)
        t += "Servidor FTP: " + servidor(*l) +
             (l->servidor.erro.empty() ? "" : " (" + l->servidor.erro + ")") + "\n";
    for (const auto& a : l->achados)
        t += a + "\n";
    mmDetalhe_->setPlainText(qs(t));
}

void TfrmPainelKits::habilitaAcoes() {
    const kitstatus::LinhaKit* l = linhaSelecionada();
    // The daily update needs an open trip and discarding needs at least one file in erros; the
    // other actions need only a selected row.
    bttDiaria_->setEnabled(l && l->aberta);
    bttErros_->setEnabled(l != nullptr);
    bttReprocessar_->setEnabled(l != nullptr);
    bttRelatorio_->setEnabled(l != nullptr);
    bttDescartar_->setEnabled(l != nullptr && l->erros > 0);
}

// Only the AtualizacaoVendedor erros folder, used for opening and reprocessing; pastasErros adds
// RemessaVendedor's for discarding.
std::string TfrmPainelKits::pastaErros(const kitstatus::LinhaKit& l) const {
    const transport::KitFolders pastas = transport::KitFolders::of(main_.central());
    return pastas.join(pastas.exchangeFolder(std::to_string(l.noKit), transport::kAtualizacaoVendedor),
                       transport::kErros);
}

std::vector<std::string> TfrmPainelKits::pastasErros(const kitstatus::LinhaKit& l) const {
    const transport::KitFolders pastas = transport::KitFolders::of(main_.central());
    const std::string kit = std::to_string(l.noKit);
    return {pastas.join(pastas.exchangeFolder(kit, transport::kAtualizacaoVendedor), transport::kErros),
            pastas.join(pastas.exchangeFolder(kit, transport::kRemessaVendedor), transport::kErros)};
}

void TfrmPainelKits::abreAtualizacaoDiaria() {
    const kitstatus::LinhaKit* l = linhaSelecionada();
    if (!l || !l->aberta) return;
    // The kit number is copied before the modal window, since l points into linhas_, which a timer
    // refresh during it can replace.
    const int kit = l->noKit;
    {
        // The block scope destroys the window before atualizar rebuilds the board.
        TfrmAtualizacaoDiaria janela(main_, &main_);
        // findData gives -1 for a kit not in the list, leaving the combo with no selection.
        janela.cbKit()->setCurrentIndex(janela.cbKit()->findData(kit));
        if (main_.runModal)
            main_.runModal(janela);
        else
            janela.exec();
    }
    atualizar();
}

void TfrmPainelKits::abrePastaErros() {
    const kitstatus::LinhaKit* l = linhaSelecionada();
    if (!l) return;
    const std::string pasta = pastaErros(*l);
    std::error_code ec;
    // The error_code overload returns false for a missing or unreadable path instead of throwing.
    if (!fs::is_directory(pasta, ec)) {
        main_.interaction().message(app::MessageKind::Information, app::kTitleAviso,
                                    "O Kit " + std::to_string(l->noKit) + " não tem a pasta " + pasta);
        return;
    }
    // Where no file manager takes the folder, the user is told so with its path.
    main_.interaction().openFolder(pasta);
}

void TfrmPainelKits::descartaErro() {
    const kitstatus::LinhaKit* l = linhaSelecionada();
    if (!l) return;
    // Kit and trip are copied before the modal dialog, since l points into linhas_, which a
    // refresh during it can replace.
    const int kit = l->noKit, viagem = l->idAtualizaKit;
    const std::vector<std::string> arquivos = kitstatus::arquivosEmErros(pastasErros(*l));
    if (arquivos.empty()) {
        main_.interaction().message(app::MessageKind::Information, app::kTitleAviso,
                                    "O Kit " + std::to_string(kit) + " não tem arquivos na pasta erros");
        return;
    }
    std::string arquivo, motivo;
    {
        TfrmDescartarErro janela(arquivos, &main_);
        if (main_.runModal)
            main_.runModal(janela);
        else
            janela.exec();
        // Cancelling or closing the dialog leaves every file and record unchanged.
        if (janela.result() != QDialog::Accepted) return;
        arquivo = janela.arquivo();
        motivo = janela.motivo();
    }
    const app::Session& s = main_.central().session();
    // The login name is used when set, otherwise Nm_usuario.
    const std::string usuario = s.loginusuario.empty() ? s.Nm_usuario : s.loginusuario;
    const db::Timestamp agora = db::Timestamp::now();
    kitstatus::Descarte d;
    // A failed discard is shown as a warning and nothing is written against the trip.
    try {
        d = kitstatus::descartaArquivoErro(arquivo, motivo, usuario, agora.toDmyHms());
    } catch (const std::runtime_error& e) {
        main_.interaction().message(app::MessageKind::Warning, app::kTitleAviso, e.what());
        return;
    }
    // The trip viagem gets a line with the file name, time, user and reason, using the same
    // timestamp as the discard.
    data::PcAtualizaTxFechamento(main_.central().centralTx(),
                                 "Arquivo " + fs::path(arquivo).filename().string() + " descartado em " +
                                     agora.toDmyHms() + " por " + usuario + ". Motivo: " + motivo,
                                 viagem);
    main_.interaction().message(app::MessageKind::Information, app::kTitleAviso,
                                "Arquivo descartado:\n" + arquivo + "\nfoi movido para\n" + d.destino);
    atualizar();
}

TfrmDescartarErro::TfrmDescartarErro(const std::vector<std::string>& arquivos, QWidget* parent)
    : QDialog(parent), arquivos_(arquivos) {
    setObjectName("frmDescartarErro");
    setWindowTitle("Descartar Arquivo de erros");
    // The window has only a title and a close button, with no minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel("Arquivo a descartar (vai para a pasta erros/descartados):", this));
    lista_ = new QListWidget(this);
    lista_->setObjectName("lstArquivos");
    for (const auto& a : arquivos_) {
        const fs::path p(a);
        // Each entry shows the last two folders and the name, e.g. "/a/b/c/d.fdb" as "b/c/d.fdb";
        // list rows keep the indexes of arquivos_.
        lista_->addItem(qs(p.parent_path().parent_path().filename().string() + "/" +
                           p.parent_path().filename().string() + "/" + p.filename().string()));
    }
    lista_->setCurrentRow(0);
    lay->addWidget(lista_, 1);
    lay->addWidget(new QLabel("Motivo:", this));
    motivo_ = new QLineEdit(this);
    motivo_->setObjectName("edMotivo");
    motivo_->setMaxLength(200);
    lay->addWidget(motivo_);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    descartar_ = new QPushButton("Descartar", this);
    descartar_->setObjectName("bttDescartar");
    descartar_->setDefault(true);
    auto* cancelar = new QPushButton("Cancelar", this);
    cancelar->setObjectName("bttCancelar");
    botoes->addWidget(descartar_);
    botoes->addWidget(cancelar);
    lay->addLayout(botoes);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Discarding needs a selected file and a non-blank reason; otherwise the dialog stays open
    // with the focus on the reason.
    connect(descartar_, &QPushButton::clicked, this, [this] {
        if (lista_->currentRow() < 0) return;
        if (motivo_->text().trimmed().isEmpty()) {
            motivo_->setFocus();
            motivo_->setPlaceholderText("Informe o motivo do descarte");
            return;
        }
        accept();
    });
    motivo_->setFocus();
    resize(560, 320);
}

std::string TfrmDescartarErro::arquivo() const {
    const int i = lista_->currentRow();
    // Empty when no row is selected.
    return i >= 0 && i < static_cast<int>(arquivos_.size()) ? arquivos_[static_cast<std::size_t>(i)]
                                                            : std::string();
}

std::string TfrmDescartarErro::motivo() const {
    return ss(motivo_->text().trimmed());
}

void TfrmPainelKits::reprocessaErro() {
    const kitstatus::LinhaKit* l = linhaSelecionada();
    if (!l) return;
    // The newest database of the kit's "erros" folder is offered; the user may pick another.
    const std::string pasta = pastaErros(*l);
    std::string arquivo;
    fs::file_time_type maisNovo{};
    std::error_code ec;
    // The error_code overloads make a missing folder yield no files, so the dialog then opens with
    // an empty path.
    for (fs::directory_iterator it(pasta, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // The extension is upper-cased so ".fdb" and ".FDB" both match.
        std::string ext = it->path().extension().string();
        for (char& c : ext)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::error_code e2;
        if (ext != ".FDB" || !it->is_regular_file(e2)) continue;
        const auto quando = it->last_write_time(e2);
        // The first matching file is always taken, then replaced by any file modified later.
        if (arquivo.empty() || quando > maisNovo) {
            arquivo = it->path().string();
            maisNovo = quando;
        }
    }
    {
        TfrmReprocessar janela(main_, &main_);
        janela.edArquivo()->setText(qs(arquivo));
        if (main_.runModal)
            main_.runModal(janela);
        else
            janela.exec();
    }
    atualizar();
}

void TfrmPainelKits::abreRelatorioViagem() {
    const kitstatus::LinhaKit* l = linhaSelecionada();
    if (!l) return;
    // A missing start or end date falls back to today.
    const db::Date de = l->inicio ? l->inicio->date : db::Date::today();
    const db::Date ate = l->fim ? l->fim->date : db::Date::today();
    auto doc = TfrmRelatorioViagem::monta(main_.central().centralTx(), l->idAtualizaKit, de, ate);
    // When monta returns nothing, no report is shown.
    if (!doc) return;
    TfrmRelatorioViagem relatorio(std::move(*doc), this);
    mostraRelatorio(main_, relatorio);
}

void registerPainelKits(TfrmMenuPrincipal& main) {
    const auto abre = [&main] {
        main.executa([&main] {
            // When VerificaFormAtivo returns true, no new board is created.
            if (main.VerificaFormAtivo("TfrmPainelKits", "frmPainelKits")) return;
            main.hideControlPanel();
            auto* janela = new TfrmPainelKits(main);
            main.openChild(janela);
            // Wide enough for the grid's columns, within the frame.
            if (QWidget* moldura = janela->parentWidget()) {
                const QSize area = main.mdiArea()->viewport()->size();
                // The frame is sized to 1600x640, capped by the viewport, then cabeNaMoldura keeps
                // it inside.
                moldura->resize(std::min(1600, area.width()), std::min(640, area.height()));
                janela->cabeNaMoldura();
            }
        });
    };
    QAction* acao = main.menuAtualizacao()->addAction("Painel dos Kits");
    acao->setObjectName("mnuPainelKits");
    QObject::connect(acao, &QAction::triggered, &main, abre);

    // The control panel's button, above "Sair", dressed as the panel's other buttons.
    QGroupBox* painel = main.painelControle();
    // The button is added only when the control panel exists and has a vertical box layout.
    auto* lay = painel ? qobject_cast<QVBoxLayout*>(painel->layout()) : nullptr;
    if (!lay) return;
    auto* botao = new QPushButton("Painel dos Kits", painel);
    botao->setObjectName("bttPainelKits");
    botao->setMinimumSize(260, 56);
    QFont f = botao->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    botao->setFont(f);
    // Inserted before the layout's last item, or at position 0 when the layout is empty.
    lay->insertWidget(lay->count() > 0 ? lay->count() - 1 : 0, botao);
    painel->adjustSize();
    QObject::connect(botao, &QPushButton::clicked, &main, abre);
}

} // namespace ui
