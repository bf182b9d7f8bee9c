/*
 * Edits ranges of document numbers in the central database: each row ties a company, document
 * model, series and nature to a first number, a count and a last number, plus kit and trip data.
 * The constructor loads the natures for the seller's invoices and orders, keeping each one's model
 * and series, and creates the dataset from the same list. It then lays out the record page and
 * binds its boxes. Leaving a number box recomputes the other number, and picking a model or nature
 * fills in the series. Each button runs inside principal().executa; the repairs act on the stored
 * row that faixaAtual returns and then refresh the view through bttAtualizaClick.
 */
#include "ui/TfrmInclusaoFaixaNf.h"

#include "app/paths.h"
#include "kitprep/parameters.h"
#include "numbering/consistency.h"
#include "numbering/ranges.h"
#include "numbering/repairs.h"
#include "ui/TfrmClassePrincipal.h"
#include "ui/TfrmInconsistenciaNumeracao.h"
#include "ui/TfrmMenuPrincipal.h"
#include "ui/support/dm_faixa_nf.h"
#include "ui/support/gui_interaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace ui {

namespace {

// Plain line edit with an object name; the read-only flag is used for the boxes the user only
// reads.
QLineEdit* caixa(QWidget* parent, const char* name, bool somenteLeitura = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(somenteLeitura);
    return e;
}

// The entries of the operations: at most nine digits.
QLineEdit* entradaNumerica(QWidget* parent, const char* name) {
    // Nine characters of digits only; an empty entry passes the validator and is left to the
    // operations to refuse.
    auto* e = caixa(parent, name);
    e->setMaxLength(9);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    return e;
}

QPushButton* botao(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

TfrmInclusaoFaixaNf::TfrmInclusaoFaixaNf(TfrmClassePrincipal& principal, QWidget* parent)
    : TfrmCadastroPadrao(principal, parent) {
    setObjectName("frmInclusaoFaixaNf");
    setWindowTitle("Faixas de Numeração de Documentos");
    db::Transaction& tx = principal.central().centralTx();

    // The models and natures offered are those of the seller's invoices and orders.
    const kitprep::Parametros par = kitprep::PcIdConfGerais(tx);
    // The same list filters both the natures offered and the dataset's rows.
    const std::string lista = numbering::listaNaturezas(par.natNfVendedor, par.natPedidoVendedor);
    ChoiceList naturezas;
    {
        db::Statement q(tx, numbering::sqlNaturezas(lista));
        q.open();
        while (q.fetch()) {
            const db::Value id = q.field("ID_NAT_OPERACAO");
            naturezas.emplace_back(id, q.asText("NM_NATUREZA_INTERNO"));
            // Keyed by keyText of the nature's id so naturezaEscolhida finds it from the record's
            // value in the same form.
            naturezas_[forms::keyText(id)] = {q.field("ID_MODELO_DOC"), q.field("DS_SERIE_NF")};
        }
    }
    setDataset(criaIBQ_FaixaNF(tx, principal.interaction(), lista));

    auto* pagina = new QVBoxLayout(tsFicha);
    auto* dados = new QGridLayout;
    pagina->addLayout(dados);
    int coluna = 0;
    // Each label gets one row of the grid, and the box it names goes in the row below.
    auto rotulo = [&](const char* texto, int linha, int col, int span = 1) {
        auto* l = new QLabel(texto, tsFicha);
        dados->addWidget(l, linha, col, 1, span);
        return l;
    };
    // Created in tab order: the include command puts the focus in the first of them.
    rotulo("Nossa Empresa", 0, 0, 4);
    cbEmpresa = new QComboBox(tsFicha);
    cbEmpresa->setObjectName("cbEmpresa");
    dados->addWidget(cbEmpresa, 1, 0, 1, 4);
    rotulo("Modelo do Documento", 2, 0, 3);
    cbModeloDoc = new QComboBox(tsFicha);
    cbModeloDoc->setObjectName("cbModeloDoc");
    dados->addWidget(cbModeloDoc, 3, 0, 1, 3);
    rotulo("Série do Documento", 2, 3);
    edSerie = caixa(tsFicha, "edSerie", true);
    dados->addWidget(edSerie, 3, 3);
    // First, count and last are the only editable number boxes, in columns 0 to 2 of row 5;
    // eventFilter watches these three.
    for (auto [texto, box, name] : {std::tuple{"Número Inicial", &edPrimeiroNum, "edPrimeiroNum"},
                                    std::tuple{"Qtde de Números", &edQtdeNumeros, "edQtdeNumeros"},
                                    std::tuple{"Número Final", &edUltimoNum, "edUltimoNum"}}) {
        rotulo(texto, 4, coluna);
        *box = caixa(tsFicha, name);
        dados->addWidget(*box, 5, coluna++);
    }
    coluna = 0;
    // Kit, dates and trip are read-only here; the trip is changed only through the tie operation.
    for (auto [texto, box, name] :
         {std::tuple{"Nº do Kit", &edNoKit, "edNoKit"},
          std::tuple{"Remessa Inicial", &edRemessaInicial, "edRemessaInicial"},
          std::tuple{"Atualização Final", &edAtualizacaoFinal, "edAtualizacaoFinal"},
          std::tuple{"Viagem", &edViagem, "edViagem"}}) {
        rotulo(texto, 6, coluna);
        *box = caixa(tsFicha, name, true);
        dados->addWidget(*box, 7, coluna++);
    }
    QLabel* lbNatureza = rotulo("Natureza de Operação", 8, 0, 4);
    cbNatOperacao = new QComboBox(tsFicha);
    cbNatOperacao->setObjectName("cbNatOperacao");
    dados->addWidget(cbNatOperacao, 9, 0, 1, 4);
    // The nature combo is hidden, but it is still bound and its activation handler stays
    // connected.
    lbNatureza->setVisible(false);
    cbNatOperacao->setVisible(false);

    auto* comandos = new QHBoxLayout;
    bttNovaFaixa = botao(tsFicha, "bttNovaFaixa", "Criar Nova Faixa Desta Numeração");
    bttVerificaInconsistencia =
        botao(tsFicha, "bttVerificaInconsistencia", "Verificar Inconsistências de Numeração");
    comandos->addWidget(bttNovaFaixa);
    comandos->addWidget(bttVerificaInconsistencia);
    comandos->addStretch();
    pagina->addLayout(comandos);

    auto* grupos = new QHBoxLayout;
    auto* gbBusca = new QGroupBox("Busca Rápida", tsFicha);
    gbBusca->setObjectName("gbBuscaRapida");
    {
        auto* l = new QVBoxLayout(gbBusca);
        l->addWidget(new QLabel("Nº Viagem", gbBusca));
        edBuscaViagem = entradaNumerica(gbBusca, "edBuscaViagem");
        l->addWidget(edBuscaViagem);
        bttPesquisarViagem = botao(gbBusca, "bttPesquisarViagem", "Pesquisar");
        l->addWidget(bttPesquisarViagem);
        l->addStretch();
    }
    auto* gbAlteracao = new QGroupBox("Alteração de Numeração", tsFicha);
    gbAlteracao->setObjectName("gbAlteracaoNumeracao");
    {
        auto* l = new QVBoxLayout(gbAlteracao);
        l->addWidget(new QLabel("Última numeração utilizada", gbAlteracao));
        edUltimaNumeracao = entradaNumerica(gbAlteracao, "edUltimaNumeracao");
        l->addWidget(edUltimaNumeracao);
        ckNenhumUtilizado = new QCheckBox("Não foi utilizado nenhum número desta faixa", gbAlteracao);
        ckNenhumUtilizado->setObjectName("ckNenhumUtilizado");
        l->addWidget(ckNenhumUtilizado);
        auto* b = new QHBoxLayout;
        bttLiberarNumeracao = botao(gbAlteracao, "bttLiberarNumeracao", "Liberar Numeração");
        bttAlterarNumeroFinal = botao(gbAlteracao, "bttAlterarNumeroFinal", "Alterar Número Final");
        b->addWidget(bttLiberarNumeracao);
        b->addWidget(bttAlterarNumeroFinal);
        l->addLayout(b);
    }
    auto* gbVinculo = new QGroupBox("Vínculo com Viagem", tsFicha);
    gbVinculo->setObjectName("gbVinculoViagem");
    {
        auto* l = new QVBoxLayout(gbVinculo);
        l->addWidget(new QLabel("Nº Viagem", gbVinculo));
        edViagemVinculo = entradaNumerica(gbVinculo, "edViagemVinculo");
        l->addWidget(edViagemVinculo);
        bttVincularViagem = botao(gbVinculo, "bttVincularViagem", "Vincular com a Viagem");
        l->addWidget(bttVincularViagem);
        l->addStretch();
    }
    grupos->addWidget(gbBusca, 1);
    grupos->addWidget(gbAlteracao, 2);
    grupos->addWidget(gbVinculo, 1);
    pagina->addLayout(grupos);
    pagina->addStretch();

    // Company and model go through lookup fields, which show names while the record holds the ids.
    mapper()->bindLookup(cbEmpresa, "lkNomeEmpresa");
    mapper()->bindLookup(cbModeloDoc, "lkNomeModeloDoc");
    mapper()->bind(edSerie, "DS_SERIE_NF");
    mapper()->bind(edPrimeiroNum, "NO_PRIMEIRO_NUM");
    mapper()->bind(edQtdeNumeros, "QT_NUMEROS");
    mapper()->bind(edUltimoNum, "NO_ULTIMO_NUM");
    mapper()->bind(edNoKit, "NO_KIT");
    mapper()->bind(edRemessaInicial, "DH_ATUALIZA_INICIAL");
    mapper()->bind(edAtualizacaoFinal, "DH_ATUALIZA_FINAL");
    mapper()->bind(edViagem, "ID_ATUALIZA_KIT");
    // The choice list built from the nature query above feeds the hidden combo.
    mapper()->bindChoice(cbNatOperacao, "ID_NAT_OPERACAO", naturezas);

    setGridColumns({{"lkNomeEmpresa", "Nossa Empresa"},
                    {"lkNomeModeloDoc", "Modelo do Documento"},
                    {"DS_SERIE_NF", "Série"},
                    {"NO_PRIMEIRO_NUM", "Número Inicial"},
                    {"QT_NUMEROS", "Qtde de Números"},
                    {"NO_ULTIMO_NUM", "Número Final"},
                    {"NO_KIT", "Nº do Kit"},
                    {"ID_ATUALIZA_KIT", "Viagem"},
                    {"DH_ATUALIZA_INICIAL", "Remessa Inicial"},
                    {"DH_ATUALIZA_FINAL", "Atualização Final"}});

    // The mapper heard the choice first: the model is in the record when the series follows it.
    auto& p = principal;
    connect(cbModeloDoc, &QComboBox::activated, this,
            [this, &p] { p.executa([this] { modeloEscolhido(); }); });
    connect(cbNatOperacao, &QComboBox::activated, this,
            [this, &p] { p.executa([this] { naturezaEscolhida(); }); });
    const std::pair<QPushButton*, void (TfrmInclusaoFaixaNf::*)()> operacoes[] = {
        {bttNovaFaixa, &TfrmInclusaoFaixaNf::CriarNovaFaixa},
        {bttVerificaInconsistencia, &TfrmInclusaoFaixaNf::VerificaInconsistencias},
        {bttPesquisarViagem, &TfrmInclusaoFaixaNf::PesquisarViagem},
        {bttLiberarNumeracao, &TfrmInclusaoFaixaNf::LiberarNumeracao},
        {bttAlterarNumeroFinal, &TfrmInclusaoFaixaNf::AlterarNumeroFinal},
        {bttVincularViagem, &TfrmInclusaoFaixaNf::VincularViagem},
    };
    // op = op copies the member pointer into the capture, since a structured binding cannot be
    // captured before C++20.
    for (const auto& [b, op] : operacoes)
        connect(b, &QPushButton::clicked, this,
                [this, &p, op = op] { p.executa([this, op] { (this->*op)(); }); });
    // Checking it clears and disables the last-number entry; unchecking enables it and puts the
    // focus there for typing.
    connect(ckNenhumUtilizado, &QCheckBox::toggled, this, [this](bool nenhum) {
        if (nenhum) edUltimaNumeracao->clear();
        edUltimaNumeracao->setEnabled(!nenhum);
        if (!nenhum) edUltimaNumeracao->setFocus();
    });

    setDesignGeometry(QPoint(0, 0), QSize(860, 430));
    // Sets the tie button from the dataset's current state before the window is shown.
    atualizaVinculo();
}

TfrmInclusaoFaixaNf::~TfrmInclusaoFaixaNf() = default;

// ---------------- window events ----------------

void TfrmInclusaoFaixaNf::FormShow() {
    // The grant of the tie button is read once; afterwards the button follows the dataset's state.
    mostrando_ = true;
    // Enabled first so that whatever the base leaves is the user's right, not a state left from
    // before.
    bttVincularViagem->setEnabled(true);
    try {
        TfrmCadastroPadrao::FormShow();
    } catch (...) {
        // Cleared before rethrowing so later dataset signals update the button again.
        mostrando_ = false;
        throw;
    }
    direitoVinculo_ = bttVincularViagem->isEnabled();
    mostrando_ = false;
    atualizaVinculo();
}

void TfrmInclusaoFaixaNf::FormActivate() {
    TfrmCadastroPadrao::FormActivate();
    // Fresh lists and rows each time the window comes back; a row being typed stays as it is.
    forms::Dataset* ds = dataset();
    // A closed dataset or a row being edited is left alone.
    if (ds && ds->active() && !ds->editing()) {
        ds->refresh();
        principal().TotalRegistros();
    }
}

bool TfrmInclusaoFaixaNf::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a box for another control; not the whole window losing the focus (a message box, a menu).
    if (event->type() == QEvent::FocusOut && watched &&
        (watched == edPrimeiroNum || watched == edQtdeNumeros || watched == edUltimoNum) &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Only the three watched line edits reach this cast.
        auto* box = static_cast<QWidget*>(watched);
        // Deferred through executa like the buttons; the event still goes on to the base filter
        // below.
        principal().executa([this, box] { saidaNumero(box); });
    }
    return TfrmCadastroPadrao::eventFilter(watched, event);
}

void TfrmInclusaoFaixaNf::PreparaSalvar() {
    QWidget* antes = focusWidget();
    // Moving the focus away makes the number box send its FocusOut, which runs the rule through
    // eventFilter.
    cbEmpresa->setFocus();
    // Where the window is not the active one no focus event comes: the rule runs here (it gives the same
    // numbers when it has run already).
    if (antes == edPrimeiroNum || antes == edQtdeNumeros || antes == edUltimoNum) saidaNumero(antes);
}

void TfrmInclusaoFaixaNf::saidaNumero(QWidget* box) {
    forms::Dataset* ds = dataset();
    // Outside edit or insert nothing is recomputed, so browsing rows never changes them.
    if (!ds || !ds->editing()) return;
    // Stores the boxes into the record first, so the values read below are what was typed.
    mapper()->store();
    const std::int64_t primeiro = ds->value("NO_PRIMEIRO_NUM").asInt();
    // Leaving the last number derives the count from first and last; leaving the first number or
    // the count derives the last from first and count.
    if (box == edUltimoNum)
        ds->setValue("QT_NUMEROS",
                     numbering::quantidadeNumeros(primeiro, ds->value("NO_ULTIMO_NUM").asInt()));
    else
        ds->setValue("NO_ULTIMO_NUM", numbering::numeroFinal(primeiro, ds->value("QT_NUMEROS").asInt()));
}

void TfrmInclusaoFaixaNf::modeloEscolhido() {
    forms::Dataset* ds = dataset();
    if (!ds || !ds->editing()) return;
    // A model without a known series leaves the series as it is.
    if (auto serie = numbering::serieDoModelo(static_cast<int>(ds->value("ID_MODELO_DOC").asInt())))
        ds->setValue("DS_SERIE_NF", *serie);
}

void TfrmInclusaoFaixaNf::naturezaEscolhida() {
    forms::Dataset* ds = dataset();
    if (!ds || !ds->editing()) return;
    auto it = naturezas_.find(forms::keyText(ds->value("ID_NAT_OPERACAO")));
    // An id not loaded in the constructor leaves series and model untouched.
    if (it == naturezas_.end()) return;
    ds->setValue("DS_SERIE_NF", it->second.serie);
    ds->setValue("ID_MODELO_DOC", it->second.modelo);
}

void TfrmInclusaoFaixaNf::atualizaVinculo() {
    // Skipped during FormShow and while the button does not exist yet, for dataset signals that
    // arrive during construction.
    if (mostrando_ || !bttVincularViagem) return;
    const forms::Dataset* ds = dataset();
    // Needs the right read in FormShow, a dataset in Browse and at least one row.
    bttVincularViagem->setEnabled(direitoVinculo_ && ds && ds->state() == forms::DataState::Browse &&
                                  !ds->isEmpty());
}

void TfrmInclusaoFaixaNf::datasetStateChanged(forms::Dataset& ds) {
    atualizaVinculo();
    // The button is updated before the base reacts to the state change.
    TfrmCadastroPadrao::datasetStateChanged(ds);
}

void TfrmInclusaoFaixaNf::datasetReset(forms::Dataset&) {
    atualizaVinculo();
}
void TfrmInclusaoFaixaNf::datasetRowInserted(forms::Dataset&, int) {
    atualizaVinculo();
}
void TfrmInclusaoFaixaNf::datasetRowRemoved(forms::Dataset&, int) {
    atualizaVinculo();
}

std::optional<data::NumberBlock> TfrmInclusaoFaixaNf::faixaAtual() const {
    // The repairs write to a stored block: a row still being inserted has none.
    const forms::Dataset* ds = dataset();
    // Closed, positioned on no row, or inserting: there is no stored block, so every repair does
    // nothing.
    if (!ds || !ds->active() || ds->currentRow() < 0 || ds->state() == forms::DataState::Insert)
        return std::nullopt;
    return faixaDoRegistro(*ds);
}

void TfrmInclusaoFaixaNf::aviso(const std::string& texto) {
    // All operation warnings share the operations title.
    principal().interaction().message(app::MessageKind::Warning, numbering::kTituloOperacoes, texto);
}

// ---------------- operations ----------------

void TfrmInclusaoFaixaNf::CriarNovaFaixa() {
    // Assumes the dataset set in the constructor still exists.
    forms::Dataset& ds = *dataset();
    db::Transaction& tx = principal().central().centralTx();
    // A new range copies an existing one, so an empty list in Browse has nothing to copy.
    if (ds.isEmpty() && ds.state() == forms::DataState::Browse) {
        principal().interaction().message(app::MessageKind::Warning, numbering::kTituloRegras,
                                          numbering::kMsgSemFaixaBase);
        return;
    }
    if (ds.editing()) {
        principal().salvar(ds, this);
        // A failed save leaves the row in edit, and no new row is appended.
        if (ds.editing()) return;
    }
    // Read after saving, from the current row, which becomes the base for the new range.
    const db::Value empresa = ds.value("ID_EMPRESA"), modelo = ds.value("ID_MODELO_DOC"),
                    serie = ds.value("DS_SERIE_NF"), natureza = ds.value("ID_NAT_OPERACAO");
    const std::int64_t quantidade = ds.value("QT_NUMEROS").asInt();
    ds.append();
    ds.setValue("ID_EMPRESA", empresa);
    ds.setValue("ID_MODELO_DOC", modelo);
    ds.setValue("DS_SERIE_NF", serie);
    ds.setValue("ID_NAT_OPERACAO", natureza);
    // The first number comes from the database for the company, model and series.
    const std::int64_t primeiro = numbering::proximoNumero(tx, static_cast<int>(empresa.asInt()),
                                                           static_cast<int>(modelo.asInt()), serie.asText());
    ds.setValue("NO_PRIMEIRO_NUM", primeiro);
    ds.setValue("QT_NUMEROS", quantidade);
    ds.setValue("NO_ULTIMO_NUM", numbering::numeroFinal(primeiro, quantidade));
    principal().TotalRegistros();
    // The count is selected so the user can type over it; leaving the box recomputes the last
    // number.
    edQtdeNumeros->setFocus();
    edQtdeNumeros->selectAll();
}

void TfrmInclusaoFaixaNf::VerificaInconsistencias() {
    // Built before the search; when nothing is found, the unique_ptr deletes it after the notice.
    auto janela = std::make_unique<TfrmInconsistenciaNumeracao>();
    janela->Memo1->clear();
    const auto achados = numbering::findAllInconsistencies(principal().central().centralTx());
    QStringList linhas;
    // The lines as the command line and the trip's notes write them: the model's code keeps its five
    // characters ("Modelo 01   ,").
    for (const auto& f : achados)
        linhas << qs(f.line);
    janela->Memo1->setPlainText(linhas.join('\n'));
    if (achados.empty()) {
        aviso(numbering::kNadaEncontrado);
        return;
    }
    // Deleted on close both as a widget and as a subwindow, since ownership passes to the MDI
    // area.
    janela->setAttribute(Qt::WA_DeleteOnClose);
    QMdiArea* mdi = principal().mdiArea();
    QMdiSubWindow* sw = mdi->addSubWindow(janela.release());
    sw->setAttribute(Qt::WA_DeleteOnClose);
    // Wide enough for its longest line (within the frame).
    QWidget* w = sw->widget();
    auto* memo = static_cast<TfrmInconsistenciaNumeracao*>(w)->Memo1;
    int largura = 0;
    for (const QString& l : linhas)
        largura = std::max(largura, memo->fontMetrics().horizontalAdvance(l));
    const QSize area = mdi->viewport()->size();
    // Width is the longest line plus 80, at least 480 and at most the area's width minus 20;
    // height is 360 within 200 and the area's height minus 20. Example: a 1000×300 area gives a
    // width of clamp(l+80, 480, 980) and a height of 280.
    sw->resize(std::clamp(largura + 80, 480, std::max(480, area.width() - 20)),
               std::clamp(360, 200, std::max(200, area.height() - 20)));
    sw->show();
    // Wholly inside the frame: moved left and up when its place would cut it.
    QPoint pos = sw->pos();
    // The position is clamped so the right and bottom edges stay inside the area, never going
    // below 0.
    pos.setX(std::max(0, std::min(pos.x(), area.width() - sw->width())));
    pos.setY(std::max(0, std::min(pos.y(), area.height() - sw->height())));
    sw->move(pos);
    mdi->setActiveSubWindow(sw);
}

void TfrmInclusaoFaixaNf::PesquisarViagem() {
    const std::string entrada = app::trimmed(ss(edBuscaViagem->text()));
    // An empty entry is refused before any database access.
    if (entrada.empty()) {
        aviso(numbering::kMsgInformeViagem);
        return;
    }
    db::Transaction& tx = principal().central().centralTx();
    const int viagem = numbering::inteiroOuZero(entrada);
    // The trip must exist before the dataset query is replaced.
    if (!data::readTrip(tx, viagem)) {
        aviso(numbering::kMsgViagemNaoEncontrada);
        return;
    }
    forms::Dataset& ds = *dataset();
    // The dataset's SQL is replaced, so from here the list shows the trip's ranges instead of the
    // constructor's query.
    ds.close();
    ds.setSql(numbering::sqlFaixasDaViagem());
    ds.setParam(numbering::kParamViagem, viagem);
    ds.open();
    // An empty result keeps the dataset open with no rows, after a warning.
    if (ds.isEmpty()) aviso(numbering::kMsgFaixaDaViagemNaoEncontrada);
    principal().TotalRegistros();
    repaint();
}

void TfrmInclusaoFaixaNf::LiberarNumeracao() {
    const auto faixa = faixaAtual();
    // Without a stored block nothing is done and no message is shown.
    if (!faixa) return;
    const auto r =
        numbering::liberaNumeracao(principal().central().centralTx(), *faixa, ckNenhumUtilizado->isChecked(),
                                   ss(edUltimaNumeracao->text()), db::Timestamp::now());
    // The message is shown whether or not the release succeeded.
    if (!r.mensagem.empty()) aviso(r.mensagem);
    if (!r.feito()) {
        // Refusals that point to the entry put the focus back on it for correction.
        if (r.focoNaEntrada) edUltimaNumeracao->setFocus();
        return;
    }
    principal().bttAtualizaClick();
}

void TfrmInclusaoFaixaNf::AlterarNumeroFinal() {
    const auto faixa = faixaAtual();
    if (!faixa) return;
    // An overlap question, when there is one, must be answered yes (the default is no) before the
    // change goes ahead.
    if (const auto pergunta = numbering::perguntaAlteracaoSobreposta(principal().central().centralTx(),
                                                                     *faixa, ss(edUltimaNumeracao->text()));
        pergunta && !principal().interaction().askYesNo(numbering::kTituloOperacoes, *pergunta, false))
        return;
    const auto r = numbering::alteraNumeroFinal(principal().central().centralTx(), *faixa,
                                                ss(edUltimaNumeracao->text()), db::Timestamp::now());
    // The result's message is always shown; only a success refreshes the list.
    aviso(r.mensagem);
    if (r.feito()) principal().bttAtualizaClick();
}

void TfrmInclusaoFaixaNf::VincularViagem() {
    const auto faixa = faixaAtual();
    if (!faixa) return;
    // A range already tied to a trip asks first, with yes as the default.
    if (faixa->dhAtualizaInicial &&
        !principal().interaction().askYesNo(numbering::kTituloOperacoes, numbering::kPerguntaVinculoExistente,
                                            true))
        return;
    const auto r = numbering::vinculaViagem(principal().central().centralTx(), *faixa,
                                            ss(edViagemVinculo->text()), db::Timestamp::now());
    aviso(r.mensagem);
    if (!r.feito()) {
        if (r.focoNaEntrada) edViagemVinculo->setFocus();
        return;
    }
    // The list is refreshed only after a successful tie.
    principal().bttAtualizaClick();
    repaint();
}

// ---------------- the menu command ----------------

void registerFaixasNumeracao(TfrmMenuPrincipal& main) {
    // Installs the menu command, which runs inside executa like the window's own operations.
    main.abreFaixasNumeracao = [](TfrmMenuPrincipal& m) {
        m.executa([&m] {
            // When VerificaFormAtivo returns true, no second window is created.
            if (m.VerificaFormAtivo("TfrmInclusaoFaixaNf", "frmInclusaoFaixaNf")) return;
            m.openChild(new TfrmInclusaoFaixaNf(m));
        });
    };
    // Called after the command is set so the menu picks up the new handler.
    main.refreshCommands();
}

} // namespace ui
