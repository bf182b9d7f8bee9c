/*
 * Builds the modal daily-update dialog. It has a kit combo filled from the open trips, a masked
 * due-date box and three radio options whose ids become the run's type. The constructor fills
 * ambiente_ from the settings and the command line and wires callbacks (wait, panel text, reload
 * trips) through which the driver acts on the window. processar validates the input, builds an
 * EntradaAtualizacaoDiaria, runs intake::AtualizacaoDiaria and then applies the result's focus,
 * clearing and closing requests. executando_ blocks a second run, Escape and closing while a run
 * goes on. registerAtualizacaoDiaria installs the opener on the main window.
 */
#include "ui/TfrmAtualizacaoDiaria.h"

#include "app/paths.h"
#include "app/settings.h"
#include "kitprep/preflight.h"
#include "platform/platform.h"
#include "ui/TfrmMenuPrincipal.h"
#include "ui/support/gui_interaction.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace ui {

TfrmAtualizacaoDiaria::TfrmAtualizacaoDiaria(TfrmMenuPrincipal& main, QWidget* parent)
    : QDialog(parent), main_(main) {
    setObjectName("frmAtualizacaoDiaria");
    setWindowTitle("Atualização Diária");
    // A fixed dialog with only its title and close box: neither moved by the menu nor maximised.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    // The dialog is created on the stack in registerAtualizacaoDiaria, so it must not delete
    // itself on close.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* raiz = new QVBoxLayout(this);
    auto* parametros = new QGroupBox("Parâmetros", this);
    parametros->setObjectName("gbParametros");
    auto* grade = new QGridLayout(parametros);
    grade->addWidget(new QLabel("Kit", parametros), 0, 0);
    cbKit_ = new QComboBox(parametros);
    cbKit_->setObjectName("cbKit");
    cbKit_->setMaxVisibleItems(30);
    cbKit_->setMinimumWidth(320);
    grade->addWidget(cbKit_, 0, 1, 1, 2);
    grade->addWidget(new QLabel("Vencto dos Boleto", parametros), 1, 0);
    edVencto_ = new QLineEdit(parametros);
    edVencto_->setObjectName("edVencto");
    // Digits are required and blanks show as spaces. An untouched box displays "  /  /    ", which
    // is why processar looks for digits.
    edVencto_->setInputMask("00/00/0000; ");
    edVencto_->setMaximumWidth(110);
    grade->addWidget(edVencto_, 1, 1);
    auto* gbTipo = new QGroupBox("Tipo", parametros);
    gbTipo->setObjectName("rgTipo");
    auto* lt = new QVBoxLayout(gbTipo);
    grupoTipo_ = new QButtonGroup(this);
    const char* titulos[] = {"Recebe e envia dados para o vendedor", "Apenas recebe dados do vendedor",
                             "Apenas envia dados para o vendedor"};
    // Button ids are the indices 0–2. checkedId becomes e.tipo and is compared with
    // intake::ApenasRecebe, so the titles must follow the order of those values.
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(titulos[i], gbTipo);
        r->setObjectName(QString("rbTipo%1").arg(i));
        grupoTipo_->addButton(r, i);
        lt->addWidget(r);
        tipos_.push_back(r);
    }
    // The group is exclusive, so once the first option is checked checkedId is never -1.
    tipos_[0]->setChecked(true);
    grade->addWidget(gbTipo, 2, 0, 1, 3);
    raiz->addWidget(parametros);

    painel_ = new QFrame(this);
    painel_->setObjectName("pnlInformacao");
    painel_->setFrameShape(QFrame::StyledPanel);
    auto* lp = new QVBoxLayout(painel_);
    lblPainel_ = new QLabel(painel_);
    lblPainel_->setObjectName("lblPainel");
    lblPainel_->setAlignment(Qt::AlignCenter);
    QFont negrito = lblPainel_->font();
    negrito.setBold(true);
    lblPainel_->setFont(negrito);
    lp->addWidget(lblPainel_);
    // The panel and the status keep their room while empty: the window has a fixed size, and a panel
    // appearing during a run would squeeze the "Tipo" options over each other.
    lblPainel_->setMinimumHeight(lblPainel_->fontMetrics().height());
    QSizePolicy guarda = painel_->sizePolicy();
    guarda.setRetainSizeWhenHidden(true);
    painel_->setSizePolicy(guarda);
    painel_->hide();
    raiz->addWidget(painel_);

    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName("lblStatus");
    lblStatus_->setMinimumHeight(lblStatus_->fontMetrics().height());
    raiz->addWidget(lblStatus_);

    auto* botoes = new QHBoxLayout();
    botoes->addStretch();
    bttProcessar_ = new QPushButton("Processar", this);
    bttProcessar_->setObjectName("bttProcessar");
    bttProcessar_->setDefault(true);
    bttSair_ = new QPushButton("ESC - Sair", this);
    bttSair_->setObjectName("bttSair");
    botoes->addWidget(bttProcessar_);
    botoes->addWidget(bttSair_);
    raiz->addLayout(botoes);
    connect(bttProcessar_, &QPushButton::clicked, this, &TfrmAtualizacaoDiaria::processar);
    connect(bttSair_, &QPushButton::clicked, this, &QWidget::close);

    // The status label receives the run's texts, and no progress bar is passed.
    interacao_ = std::make_unique<InteracaoJanela>(main.interaction(), lblStatus_, nullptr);
    const app::Settings s = main.central().settings();
    ambiente_.pastaPrograma = platform::executableFolder();
    ambiente_.pastaUpdate = app::pastaUpdate(s.nomearquivo, main.central().separator());
    ambiente_.pastaLog = kitprep::pastaLogErros(platform::executableFolder());
    // The setting is in minutes. For example, esperarecepcao 5 gives 5 × 60 × 1000 = 300000 ms.
    ambiente_.esperaMaximaMs = s.esperarecepcao * 60 * 1000;
    ambiente_.pausaMs = s.pausams;
    const QStringList args = QApplication::arguments();
    // Running the program with "teste" as its first argument sets test mode for the driver.
    ambiente_.teste = args.size() > 1 && args.at(1) == "teste";
    ambiente_.esperar = [this](int ms) { interacao_->pause(ms); };
    // Empty text hides the panel. processEvents draws the change during a long run while leaving
    // out user input, so no clicks or keys are taken mid-run.
    ambiente_.painel = [this](const std::string& texto) {
        lblPainel_->setText(qs(texto));
        painel_->setVisible(!texto.empty());
        painel_->repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Lets the driver refresh the kit list when a run changes which trips are open.
    ambiente_.recarregarViagens = [this] { carregaViagens(); };

    carregaViagens();
    // The size is fixed after the combo is filled, so the hint already covers the longest names.
    setFixedSize(sizeHint());
}

TfrmAtualizacaoDiaria::~TfrmAtualizacaoDiaria() = default;

// The combo's row i is viagens_[i]; processar relies on this to pick the trip. Each item also
// stores the kit number as data.
void TfrmAtualizacaoDiaria::carregaViagens() {
    viagens_ = intake::viagensAbertas(main_.central().centralTx());
    cbKit_->clear();
    for (const auto& v : viagens_)
        cbKit_->addItem(qs(v.nmPessoa), v.noKit);
    // No trip is preselected, so a run without a choice reaches the driver with an empty viagem.
    cbKit_->setCurrentIndex(-1);
}

void TfrmAtualizacaoDiaria::processar() {
    // Ignores a second "Processar" while a run is still going.
    if (executando_) return;
    intake::EntradaAtualizacaoDiaria e;
    const int i = cbKit_->currentIndex();
    // Index -1 (no choice) or out of range leaves e.viagem empty.
    if (i >= 0 && i < static_cast<int>(viagens_.size())) e.viagem = viagens_[i];
    // A date box with no digit typed is empty.
    const QString data = edVencto_->displayText();
    e.vencimento = data.contains(QRegularExpression("[0-9]")) ? ss(data) : std::string();
    e.tipo = grupoTipo_->checkedId();
    // A date that does not exist (31/02) is said as such, not taken for a date not typed.
    if (!e.vencimento.empty() && e.tipo != intake::ApenasRecebe &&
        !QDate::fromString(data.trimmed(), "dd/MM/yyyy").isValid()) {
        main_.interaction().message(app::MessageKind::Warning, app::kTitleAviso,
                                    "'" + ss(data.trimmed()) + "' não é uma data válida");
        edVencto_->setFocus();
        return;
    }
    // The trip's id is kept now, because carregaViagens below replaces viagens_. 0 stands for "no
    // trip chosen".
    const int viagemEscolhida = e.viagem ? e.viagem->idAtualizaKit : 0;

    executando_ = true;
    bttProcessar_->setEnabled(false);
    intake::ResultadoAtualizacaoDiaria r;
    try {
        intake::AtualizacaoDiaria driver(main_.central(), *interacao_, ambiente_);
        r = driver.processar(e);
    } catch (...) {
        executando_ = false;
        bttProcessar_->setEnabled(true);
        cbKit_->setCurrentIndex(-1);
        throw;
    }
    executando_ = false;
    bttProcessar_->setEnabled(true);
    if (r.foco == intake::FocoAtualizacaoDiaria::Vencimento) edVencto_->setFocus();
    if (r.foco == intake::FocoAtualizacaoDiaria::Kit) cbKit_->setFocus();
    if (r.limparEscolha) cbKit_->setCurrentIndex(-1);
    // A refused run leaves the trips as they were, so no reload or close is needed.
    if (r.desfecho == intake::DesfechoAtualizacaoDiaria::Recusada) return;
    // A trip the run closed (its final remittance came in) leaves nothing to do here.
    bool aindaAberta = false;
    carregaViagens();
    // Example: the chosen trip has idAtualizaKit 12, and after the reload no open trip has 12.
    // aindaAberta stays false and the window closes.
    for (const auto& v : viagens_)
        aindaAberta = aindaAberta || v.idAtualizaKit == viagemEscolhida;
    if (r.fecharJanela || (viagemEscolhida && !aindaAberta)) close();
}

void TfrmAtualizacaoDiaria::keyPressEvent(QKeyEvent* e) {
    // Escape is always consumed here, so QDialog's own Escape handling never closes the dialog
    // mid-run.
    if (e->key() == Qt::Key_Escape) {
        if (!executando_) close();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmAtualizacaoDiaria::closeEvent(QCloseEvent* e) {
    // Also blocks the title-bar close box while a run is going.
    if (executando_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void registerAtualizacaoDiaria(TfrmMenuPrincipal& main) {
    // Each opening builds a fresh dialog owned by this lambda's scope. The main window's runModal
    // hook is used when set, and exec otherwise.
    main.abreAtualizacaoDiaria = [](TfrmMenuPrincipal& m) {
        TfrmAtualizacaoDiaria janela(m, &m);
        if (m.runModal)
            m.runModal(janela);
        else
            janela.exec();
    };
    main.refreshCommands();
}

} // namespace ui
