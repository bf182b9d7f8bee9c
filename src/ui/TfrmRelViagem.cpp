/*
 * Implements the trip register over mov_atualiza_kit, shown in five tabs. Only the vehicle
 * readings can be edited, and only after "Alterar Informações do Veículo". A quick search replaces
 * the dataset's statement with one filtered by trip or kit number. The dataset callbacks keep the
 * vehicle editors' read-only state, the unbound plate box and the print period in step with the
 * current row. The toolbar's record commands are hidden while this window is active.
 * registerRelatorios puts this window and the commission report in the reports menu.
 */
#include "ui/TfrmRelViagem.h"

#include "app/paths.h"
#include "app/settings.h"
#include "reports/formats.h"
#include "reports/trip_report.h"
#include "ui/TfrmClassePrincipal.h"
#include "ui/TfrmMenuPrincipal.h"
#include "ui/TfrmRelParComissaoVend.h"
#include "ui/TfrmRelatorioViagem.h"
#include "ui/support/gui_interaction.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace ui {

namespace {

// The situation names as a SQL case expression, left open: each statement that uses it appends "
// end situacao_nome". Example: id_situacao 3 reads "3-Finalizado com Erro".
constexpr const char* kSituacoes =
    "case a.id_situacao when 1 then '1-Aberto' when 2 then '2-Finalizado'"
    " when 3 then '3-Finalizado com Erro' when 4 then '4-Finalizado Manualmente'";

// Lists every trip ordered by kit. The left join yields a null NM_USUARIO when ID_LOG matches no
// user.
const std::string kSqlViagem = std::string("select a.*, ") + kSituacoes +
                               " end situacao_nome, u.NM_USUARIO from mov_atualiza_kit a"
                               " left join sis_usuario u on u.id_usuario = a.id_log order by no_kit";

// The quick search: the trip number wins over the kit; the kit's trips newest first.
std::string sqlPesquisaRapida(bool porViagem) {
    // " where 0=0" lets the single condition start with " and". No typed text is spliced in; only
    // the :PESQ_VIAGEM or :PESQ_KIT name appears, and Pesquisar sets it.
    return std::string(" select  a.*, ") + kSituacoes + " end situacao_nome, u.NM_USUARIO" +
           " from mov_atualiza_kit a" + " left join sis_usuario u on u.id_usuario = a.id_log" + " where 0=0" +
           (porViagem ? " and id_atualiza_kit = :PESQ_VIAGEM order by no_kit"
                      : " and no_kit = :PESQ_KIT order by dh_atualiza_inicial desc");
}

constexpr const char* kMsgInforme = "Informe o Nº Viagem ou Nº do Kit";
constexpr const char* kMsgViagemNaoEncontrada = "Viagem não encontrada";
constexpr const char* kMsgKitNaoEncontrado = "Kit não encontrado";
constexpr const char* kMsgPlacaInvalida = "Placa do veículo inválida";

// Upper-cases the text in place before matching, so "sp" typed into the UF box becomes "SP". Text
// the expression rejects is Invalid rather than Intermediate, so that keystroke is refused.
class Maiusculas : public QValidator {
public:
    Maiusculas(const QRegularExpression& re, QObject* parent) : QValidator(parent), re_(re) {}
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return re_.match(input).hasMatch() ? Acceptable : Invalid;
    }

private:
    QRegularExpression re_;
};

QLineEdit* caixa(QWidget* parent, const char* name, bool somenteLeitura) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(somenteLeitura);
    return e;
}

// A digits-only editor of at most maximo characters. The validator is parented to the editor.
QLineEdit* digitos(QWidget* parent, const char* name, int maximo) {
    auto* e = caixa(parent, name, false);
    e->setMaxLength(maximo);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    return e;
}

// Accepts 1 to 9 decimal digits only, so stoll can neither overflow nor throw. Empty or other text
// yields nullopt. Example: "000123" gives 123 and "12a" gives nullopt.
std::optional<long long> inteiroDigitado(const std::string& texto) {
    if (texto.empty() || texto.size() > 9 || texto.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(texto);
}

QDate paraQDate(const db::Date& d) {
    return QDate(d.year, d.month, d.day);
}

} // namespace

// Builds the trip dataset with display labels, formats for the kilometre, weight and nitrogen
// columns, lookups that turn IDs into names, the update statement and the key.
std::shared_ptr<forms::Dataset> criaQrViagem(db::Transaction& tx) {
    auto ds = std::make_shared<forms::Dataset>(tx, kSqlViagem);
    const std::pair<const char*, const char*> labels[] = {
        {"NO_KIT", "Nº do Kit"},
        {"DS_UF_PLACA", "UF Veículo"},
        {"DS_PLACA_VEICULO", "Placa Veículo"},
        {"DH_ATUALIZA_INICIAL", "Atualização Inicial"},
        {"DH_ATUALIZA_DIARIA", "Atualização Diária"},
        {"DH_ATUALIZA_FINAL", "Atualização Final"},
        {"VL_KM_INICIAL", "km Inicial"},
        {"VL_KM_FINAL", "km Final"},
        {"QT_SAIDA_NITRO", "Saída de Nitrogênio"},
        {"QT_CARGA_NITRO", "Carga de Nitrogênio"},
        {"QT_RETORNO_NITRO", "Retorno de Nitrogênio"},
        {"VL_PESO_SAIDA", "Peso Saída (kg)"},
        {"VL_PESO_PRESSAO", "Peso Pressão (kg)"},
        {"VL_PESO_CARREGAMENTO", "Peso Carregamento (kg)"},
        {"VL_PESO_RETORNO", "Peso Retorno (kg)"},
        {"DS_LIBERACAO_PRESSAO", "Liberação de Pressão"},
        {"ID_SITUACAO", "Situação"},
        {"SITUACAO_NOME", "Situação"},
        {"ID_ATUALIZA_KIT", "Nº Viagem"},
        {"DH_LOG", "Data / Hora"},
    };
    for (const auto& [field, label] : labels)
        ds->setDisplayLabel(field, label);
    for (const char* f : {"VL_KM_INICIAL", "VL_KM_FINAL"})
        ds->setDisplayFormat(f, reports::kFmKm);
    for (const char* f : {"VL_PESO_SAIDA", "VL_PESO_PRESSAO", "VL_PESO_CARREGAMENTO", "VL_PESO_RETORNO"})
        ds->setDisplayFormat(f, reports::kFmPeso);
    for (const char* f : {"QT_SAIDA_NITRO", "QT_CARGA_NITRO", "QT_RETORNO_NITRO"})
        ds->setDisplayFormat(f, reports::kFmNitrogenio);
    const char* pessoas = "select nm_pesquisa, id_pessoa from cad_pessoa";
    // The three people lookups share one statement over cad_pessoa, each keyed by a different trip
    // column (ID_EMPRESA, ID_VENDEDOR, ID_AJUDANTE) and each showing NM_PESQUISA.
    ds->addLookup({"lkNomeEmpresa", "Nossa Empresa", "ID_EMPRESA", pessoas, "ID_PESSOA", "NM_PESQUISA", 40});
    ds->addLookup({"lkNomevendendor", "Vendedor", "ID_VENDEDOR", pessoas, "ID_PESSOA", "NM_PESQUISA", 40});
    ds->addLookup({"lkNomeAjudante", "Ajudante", "ID_AJUDANTE", pessoas, "ID_PESSOA", "NM_PESQUISA", 40});
    ds->addLookup({"lkNomeRegiao", "Região", "ID_REGIAO_VENDA",
                   "select id_regiao_venda,NM_REGIAO_VENDA from tab_regiao_venda", "ID_REGIAO_VENDA",
                   "NM_REGIAO_VENDA", 30});
    ds->addLookup({"lkNomeUsuario", "Usuário", "ID_LOG",
                   "select a.nm_usuario,a.nm_acesso, a.ID_USUARIO from sis_usuario a", "ID_USUARIO",
                   "NM_USUARIO", 40});
    forms::UpdateSql u;
    // Only the columns listed here are written back. The row is matched on :OLD_ID_ATUALIZA_KIT,
    // and the key column itself is never updated. ID_LOG and DH_LOG receive the stamps that
    // PreparaSalvar sets.
    u.modifySql =
        "update mov_atualiza_kit set DS_UF_PLACA = :DS_UF_PLACA, DS_PLACA_VEICULO = :DS_PLACA_VEICULO,"
        " VL_KM_INICIAL = :VL_KM_INICIAL, VL_KM_FINAL = :VL_KM_FINAL, VL_PESO_SAIDA = :VL_PESO_SAIDA,"
        " VL_PESO_PRESSAO = :VL_PESO_PRESSAO, VL_PESO_CARREGAMENTO = :VL_PESO_CARREGAMENTO,"
        " VL_PESO_RETORNO = :VL_PESO_RETORNO, DS_LIBERACAO_PRESSAO = :DS_LIBERACAO_PRESSAO,"
        " QT_SAIDA_NITRO = :QT_SAIDA_NITRO, QT_CARGA_NITRO = :QT_CARGA_NITRO,"
        " QT_RETORNO_NITRO = :QT_RETORNO_NITRO, ID_LOG = :ID_LOG, DH_LOG = :DH_LOG"
        " where ID_ATUALIZA_KIT = :OLD_ID_ATUALIZA_KIT";
    ds->setUpdateSql(u);
    ds->setKeyFields({"ID_ATUALIZA_KIT"});
    return ds;
}

TfrmRelViagem::TfrmRelViagem(TfrmClassePrincipal& principal, QWidget* parent)
    : TfrmCadastroPadrao(principal, parent) {
    setObjectName("frmRelViagem");
    setWindowTitle("Relatórios de Viagem");
    // The dataset runs on the central transaction, the same one Imprimir passes to the report.
    setDataset(criaQrViagem(principal.central().centralTx()));
    // Fields change only after "Alterar Informações do Veículo".
    mapper()->autoEdit = false;

    // ---- 1. Dados Gerais (the record page)
    PageControl->setTabText(0, "1. Dados Gerais");
    auto* pagina = new QVBoxLayout(tsFicha);
    auto* dados = new QGridLayout;
    pagina->addLayout(dados);
    // Puts a label in a grid cell. Each field's box goes in the row below its label.
    auto rotulo = [](QGridLayout* g, QWidget* pai, const char* texto, int linha, int col, int span = 1) {
        g->addWidget(new QLabel(texto, pai), linha, col, 1, span);
    };
    // Every general field is a read-only box bound to its column or lookup. Example: "Situação"
    // sits at row 4, column 2, spanning two columns, with its box at row 5.
    const std::tuple<const char*, const char*, const char*, int, int, int> gerais[] = {
        {"Nossa Empresa", "edEmpresa", "lkNomeEmpresa", 0, 0, 2},
        {"Vendedor", "edVendedor", "lkNomevendendor", 0, 2, 2},
        {"Ajudante", "edAjudante", "lkNomeAjudante", 2, 0, 2},
        {"Região", "edRegiao", "lkNomeRegiao", 2, 2, 2},
        {"Nº do Kit", "edKit", "NO_KIT", 4, 0, 1},
        {"Nº Viagem", "edViagem", "ID_ATUALIZA_KIT", 4, 1, 1},
        {"Situação", "edSituacao", "SITUACAO_NOME", 4, 2, 2},
        {"Atualização Inicial", "edAtualizacaoInicial", "DH_ATUALIZA_INICIAL", 6, 0, 1},
        {"Atualização Diária", "edAtualizacaoDiaria", "DH_ATUALIZA_DIARIA", 6, 1, 1},
        {"Atualização Final", "edAtualizacaoFinal", "DH_ATUALIZA_FINAL", 6, 2, 1},
    };
    for (const auto& [texto, nome, campo, linha, col, span] : gerais) {
        rotulo(dados, tsFicha, texto, linha, col, span);
        QLineEdit* e = caixa(tsFicha, nome, true);
        dados->addWidget(e, linha + 1, col, 1, span);
        mapper()->bind(e, campo);
    }
    auto* gbPesquisa = new QGroupBox("Pesquisa Rápida", tsFicha);
    gbPesquisa->setObjectName("gbPesquisaRapida");
    {
        auto* l = new QGridLayout(gbPesquisa);
        l->addWidget(new QLabel("Nº Viagem", gbPesquisa), 0, 0);
        l->addWidget(new QLabel("Nº do Kit", gbPesquisa), 0, 1);
        // Digits only: at most 6 for the trip and 3 for the kit.
        edPesqViagem = digitos(gbPesquisa, "edPesqViagem", 6);
        edPesqKit = digitos(gbPesquisa, "edPesqKit", 3);
        l->addWidget(edPesqViagem, 1, 0);
        l->addWidget(edPesqKit, 1, 1);
        btnPesquisar = new QPushButton("Pesquisar", gbPesquisa);
        btnPesquisar->setObjectName("btnPesquisar");
        l->addWidget(btnPesquisar, 1, 2);
    }
    pagina->addWidget(gbPesquisa);
    pagina->addStretch();

    // ---- 2. Informações do Veículo
    tsVeiculo = new QWidget;
    tsVeiculo->setObjectName("tsVeiculo");
    // The page is created without a parent; addTab reparents it into PageControl, as with the
    // later pages.
    PageControl->addTab(tsVeiculo, "2. Informações do Veículo");
    {
        auto* g = new QGridLayout(tsVeiculo);
        rotulo(g, tsVeiculo, "UF Veículo", 0, 0);
        edUfVeiculo = caixa(tsVeiculo, "edUfVeiculo", false);
        edUfVeiculo->setMaxLength(2);
        // The UF box accepts up to two letters, upper-cased as they are typed.
        edUfVeiculo->setValidator(new Maiusculas(QRegularExpression("^[A-Z]{0,2}$"), edUfVeiculo));
        g->addWidget(edUfVeiculo, 1, 0);
        rotulo(g, tsVeiculo, "Placa Veículo", 0, 1);
        edPlaca = caixa(tsVeiculo, "edPlaca", false);
        edPlaca->setMaxLength(8);
        edPlaca->setPlaceholderText("LLL-0000");
        // The plate box is not bound: viagemAtual fills it through placaImpressa, and
        // PreparaSalvar converts it back with placaDigitada. The expression accepts partial input
        // while typing. Example: "abc-1d23" becomes "ABC-1D23", which matches as ABC, '-', 1, D
        // and 23.
        edPlaca->setValidator(
            new Maiusculas(QRegularExpression("^[A-Z]{0,3}(-?[0-9]?[A-Z0-9]?[0-9]{0,2})?$"), edPlaca));
        g->addWidget(edPlaca, 1, 1);
        // Each entry gives the label, the object name, the member that receives the box, the
        // column and the label's grid cell.
        const std::tuple<const char*, const char*, QLineEdit**, const char*, int, int> leituras[] = {
            {"km Inicial", "edKmInicial", &edKmInicial, "VL_KM_INICIAL", 2, 0},
            {"km Final", "edKmFinal", &edKmFinal, "VL_KM_FINAL", 2, 1},
            {"Peso de Saída", "edPesoSaida", &edPesoSaida, "VL_PESO_SAIDA", 4, 0},
            {"Peso de Pressão", "edPesoPressao", &edPesoPressao, "VL_PESO_PRESSAO", 4, 1},
            {"Peso de Carregamento", "edPesoCarregamento", &edPesoCarregamento, "VL_PESO_CARREGAMENTO", 4, 2},
            {"Peso de Retorno", "edPesoRetorno", &edPesoRetorno, "VL_PESO_RETORNO", 4, 3},
            {"Saída de Nitrogênio", "edSaidaNitro", &edSaidaNitro, "QT_SAIDA_NITRO", 6, 0},
            {"Carga de Nitrogênio", "edCargaNitro", &edCargaNitro, "QT_CARGA_NITRO", 6, 1},
            {"Retorno de Nitrogênio", "edRetornoNitro", &edRetornoNitro, "QT_RETORNO_NITRO", 6, 2},
        };
        for (const auto& [texto, nome, box, campo, linha, col] : leituras) {
            rotulo(g, tsVeiculo, texto, linha, col);
            *box = caixa(tsVeiculo, nome, false);
            g->addWidget(*box, linha + 1, col);
            mapper()->bind(*box, campo);
        }
        // Unit labels go in column 4 on the rows of the boxes: 3 for km, 5 for the weights and 7
        // for nitrogen.
        for (auto [linha, unidade] : {std::pair{3, "km"}, std::pair{5, "kg"}, std::pair{7, "litros"}})
            g->addWidget(new QLabel(unidade, tsVeiculo), linha, 4);
        mapper()->bind(edUfVeiculo, "DS_UF_PLACA");
        rotulo(g, tsVeiculo, "Liberação de Pressão", 8, 0, 4);
        mmLiberacao = new QPlainTextEdit(tsVeiculo);
        mmLiberacao->setObjectName("mmLiberacao");
        g->addWidget(mmLiberacao, 9, 0, 1, 5);
        mapper()->bind(mmLiberacao, "DS_LIBERACAO_PRESSAO");
        auto* botoes = new QHBoxLayout;
        btnAlterarVeiculo = new QPushButton("Alterar Informações do Veículo", tsVeiculo);
        btnAlterarVeiculo->setObjectName("btnAlterarVeiculo");
        btnSalvarVeiculo = new QPushButton("Salvar Informações do Veículo", tsVeiculo);
        btnSalvarVeiculo->setObjectName("btnSalvarVeiculo");
        botoes->addWidget(btnAlterarVeiculo);
        botoes->addWidget(btnSalvarVeiculo);
        botoes->addStretch();
        g->addLayout(botoes, 10, 0, 1, 5);
    }

    // ---- 3. Log de Processamento
    tsLog = new QWidget;
    tsLog->setObjectName("tsLog");
    PageControl->addTab(tsLog, "3. Log de Processamento");
    {
        auto* l = new QVBoxLayout(tsLog);
        l->addWidget(new QLabel("Log de Processamento", tsLog));
        mmLog = new QPlainTextEdit(tsLog);
        mmLog->setObjectName("mmLog");
        mmLog->setReadOnly(true);
        mmLog->setLineWrapMode(QPlainTextEdit::NoWrap);
        mmLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        mmLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        l->addWidget(mmLog);
        // The log has no wrapping and keeps both scroll bars on, so long lines stay whole.
        mapper()->bind(mmLog, "TX_FECHAMENTO");
    }

    // ---- 4. Imprimir
    tsImprimir = new QWidget;
    tsImprimir->setObjectName("tsImprimir");
    PageControl->addTab(tsImprimir, "4. Imprimir");
    {
        auto* l = new QHBoxLayout(tsImprimir);
        l->addWidget(new QLabel("Período de ", tsImprimir));
        dtInicial = new QDateEdit(tsImprimir);
        dtInicial->setObjectName("dtInicial");
        dtFinal = new QDateEdit(tsImprimir);
        dtFinal->setObjectName("dtFinal");
        for (QDateEdit* d : {dtInicial, dtFinal}) {
            d->setDisplayFormat("dd/MM/yyyy");
            d->setCalendarPopup(true);
            // Both dates start at today; viagemAtual then replaces them with the current trip's
            // period.
            d->setDate(QDate::currentDate());
        }
        l->addWidget(dtInicial);
        l->addWidget(new QLabel("a", tsImprimir));
        l->addWidget(dtFinal);
        btnImprimir = new QPushButton("Imprimir", tsImprimir);
        btnImprimir->setObjectName("btnImprimir");
        btnImprimir->setToolTip("Imprimir este documento (Alt + I)");
        btnImprimir->setShortcut(QKeySequence("Alt+I"));
        l->addWidget(btnImprimir);
        l->addStretch();
    }

    // ---- 5. Controle
    tsControle = new QWidget;
    tsControle->setObjectName("tsControle");
    PageControl->addTab(tsControle, "5. Controle");
    {
        auto* l = new QVBoxLayout(tsControle);
        auto* gb = new QGroupBox("Última Alteração", tsControle);
        auto* g = new QGridLayout(gb);
        g->addWidget(new QLabel("Data / Hora", gb), 0, 0);
        g->addWidget(new QLabel("Usuário", gb), 0, 1);
        QLineEdit* dh = caixa(gb, "edDhLog", true);
        QLineEdit* usuario = caixa(gb, "edUsuarioLog", true);
        g->addWidget(dh, 1, 0);
        g->addWidget(usuario, 1, 1);
        mapper()->bind(dh, "DH_LOG");
        // The user's name comes through the lkNomeUsuario lookup on ID_LOG.
        mapper()->bind(usuario, "lkNomeUsuario");
        l->addWidget(gb);
        l->addStretch();
    }

    // The grid leaves out the trip number, the situation name, the log stamp and TX_FECHAMENTO.
    setGridColumns({{"lkNomeEmpresa", "Nossa Empresa"},
                    {"lkNomevendendor", "Vendedor"},
                    {"lkNomeAjudante", "Ajudante"},
                    {"lkNomeRegiao", "Região"},
                    {"NO_KIT", "Nº do Kit"},
                    {"DS_UF_PLACA", "UF Veículo"},
                    {"DS_PLACA_VEICULO", "Placa Veículo"},
                    {"DH_ATUALIZA_INICIAL", "Atualização Inicial"},
                    {"DH_ATUALIZA_DIARIA", "Atualização Diária"},
                    {"DH_ATUALIZA_FINAL", "Atualização Final"},
                    {"VL_KM_INICIAL", "km Inicial"},
                    {"VL_KM_FINAL", "km Final"},
                    {"QT_SAIDA_NITRO", "Saída de Nitrogênio"},
                    {"QT_CARGA_NITRO", "Carga de Nitrogênio"},
                    {"QT_RETORNO_NITRO", "Retorno de Nitrogênio"},
                    {"VL_PESO_SAIDA", "Peso Saída (kg)"},
                    {"VL_PESO_PRESSAO", "Peso Pressão (kg)"},
                    {"VL_PESO_CARREGAMENTO", "Peso Carregamento (kg)"},
                    {"VL_PESO_RETORNO", "Peso Retorno (kg)"},
                    {"DS_LIBERACAO_PRESSAO", "Liberação de Pressão"},
                    {"ID_SITUACAO", "Situação"}});

    auto& p = principal;
    const std::pair<QPushButton*, void (TfrmRelViagem::*)()> operacoes[] = {
        {btnPesquisar, &TfrmRelViagem::Pesquisar},
        {btnAlterarVeiculo, &TfrmRelViagem::AlterarVeiculo},
        {btnSalvarVeiculo, &TfrmRelViagem::SalvarVeiculo},
        {btnImprimir, &TfrmRelViagem::Imprimir},
    };
    // Each button runs its method through principal().executa. op is copied by an init-capture
    // because a structured binding cannot be captured directly before C++20.
    for (const auto& [b, op] : operacoes)
        connect(b, &QPushButton::clicked, this,
                [this, &p, op = op] { p.executa([this, op] { (this->*op)(); }); });
    // Leaving the vehicle page drops what was not saved.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // paginaAnterior_ is updated first, so the next change compares with this index. Example:
        // moving from the vehicle tab to "3. Log de Processamento" during an edit cancels it.
        const int antes = paginaAnterior_;
        paginaAnterior_ = index;
        if (antes == PageControl->indexOf(tsVeiculo) && index != antes && dataset() && dataset()->editing())
            dataset()->cancel();
    });

    // Another window active: the commands hidden here come back.
    connect(principal.mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sw) {
        // A null sw (no window active) or this window's own activation changes nothing.
        if (sw && sw->widget() != this) comandosOcultos(false);
    });

    setDesignGeometry(QPoint(0, 0), QSize(820, 440));
    // Starts with the vehicle editors read-only and "Salvar" off, since nothing is being edited
    // yet.
    estadoVeiculo();
}

TfrmRelViagem::~TfrmRelViagem() = default;

void TfrmRelViagem::FormShow() {
    TfrmCadastroPadrao::FormShow();
    if (!bAcesso) return;
    // The trips and the lookups read afresh; the general page is the one shown, with its tab.
    dataset()->close();
    // Reopening re-runs the current statement, which may still be a quick-search one.
    dataset()->open();
    PageControl->setTabVisible(0, true);
    PageControl->setCurrentIndex(0);
    principal().TotalRegistros();
}

void TfrmRelViagem::FormActivate() {
    TfrmCadastroPadrao::FormActivate();
    comandosOcultos(true);
}

void TfrmRelViagem::FormClose() {
    // The commands are restored before the base class closes the window.
    comandosOcultos(false);
    TfrmCadastroPadrao::FormClose();
}

void TfrmRelViagem::comandosOcultos(bool ocultos) {
    // Trips are neither created nor deleted here. The toolbar shows its buttons through their actions.
    auto* barra = principal().findChild<QToolBar*>();
    // findChild returns the first QToolBar under the main window, or null. A widget on a toolbar
    // is shown through its QAction, found here by widgetForAction. Hiding also hides the button
    // itself; restoring only makes the action visible.
    for (const char* b : {"bttIncluir", "bttSalvar", "bttExcluir", "bttCancelar", "bttAtualiza"}) {
        QPushButton* btn = principal().recordButton(b);
        if (!btn) continue;
        if (barra)
            for (QAction* a : barra->actions())
                if (barra->widgetForAction(a) == btn) a->setVisible(!ocultos);
        if (ocultos) btn->setVisible(false);
    }
}

bool TfrmRelViagem::teclaLiberada(QKeyEvent* e) {
    // The keys of the hidden commands do nothing here.
    if ((e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) switch (e->key()) {
        // Masking out KeypadModifier counts keypad keys as unmodified. F2 to F6 return true
        // without calling the base class; keys with Shift, Ctrl or Alt go to the base class.
        case Qt::Key_F2:
        case Qt::Key_F3:
        case Qt::Key_F4:
        case Qt::Key_F5:
        case Qt::Key_F6:
            return true;
        default:
            break;
        }
    return TfrmCadastroPadrao::teclaLiberada(e);
}

void TfrmRelViagem::aviso(const std::string& texto) {
    principal().interaction().message(app::MessageKind::Warning, app::kTitleAviso, texto);
}

void TfrmRelViagem::viagemAtual() {
    const forms::Dataset* ds = dataset();
    // With no open dataset or no current row, only the plate box is cleared; the print dates keep
    // their values.
    if (!ds || !ds->active() || ds->currentRow() < 0) {
        edPlaca->clear();
        return;
    }
    // During an edit the plate box keeps what the user typed.
    if (!ds->editing()) edPlaca->setText(qs(reports::placaImpressa(ds->value("DS_PLACA_VEICULO"))));
    // The print period comes from the trip's initial and final stamps, with today's date also
    // passed to periodoDaViagem.
    const auto periodo = reports::periodoDaViagem(ds->value("DH_ATUALIZA_INICIAL"),
                                                  ds->value("DH_ATUALIZA_FINAL"), db::Date::today());
    dtInicial->setDate(paraQDate(periodo.de));
    dtFinal->setDate(paraQDate(periodo.ate));
}

void TfrmRelViagem::estadoVeiculo() {
    const forms::Dataset* ds = dataset();
    const bool editando = ds && ds->editing();
    btnSalvarVeiculo->setEnabled(editando);
    // "Alterar" is enabled only on an open, non-empty dataset that is not being edited, and
    // "Salvar" only during an edit. The editors, the unbound plate included, are writable only
    // while editing.
    btnAlterarVeiculo->setEnabled(!editando && ds && ds->active() && !ds->isEmpty());
    for (QLineEdit* e : {edUfVeiculo, edPlaca, edKmInicial, edKmFinal, edPesoSaida, edPesoPressao,
                         edPesoCarregamento, edPesoRetorno, edSaidaNitro, edCargaNitro, edRetornoNitro})
        e->setReadOnly(!editando);
    mmLiberacao->setReadOnly(!editando);
}

void TfrmRelViagem::datasetStateChanged(forms::Dataset& ds) {
    // When an edit ends (by save or cancel), the plate is read again from the record before the
    // base class handler runs.
    estadoVeiculo();
    if (!ds.editing()) viagemAtual();
    TfrmCadastroPadrao::datasetStateChanged(ds);
}

void TfrmRelViagem::datasetReset(forms::Dataset&) {
    // A reopened dataset refreshes both the editors' state and the plate and print period; a
    // change of row does the same below.
    estadoVeiculo();
    viagemAtual();
}

void TfrmRelViagem::datasetCurrentChanged(forms::Dataset&) {
    estadoVeiculo();
    viagemAtual();
}

void TfrmRelViagem::Pesquisar() {
    const std::string viagem = app::trimmed(ss(edPesqViagem->text()));
    const std::string kit = app::trimmed(ss(edPesqKit->text()));
    // Example: trip "123" with kit "7" searches trip 123 and empties the kit box, while an empty
    // trip with kit "7" searches kit 7. Any pending edit is cancelled before the statement is
    // replaced.
    if (viagem.empty() && kit.empty()) {
        aviso(kMsgInforme);
        return;
    }
    const bool porViagem = !viagem.empty();
    if (porViagem) edPesqKit->clear();
    forms::Dataset& ds = *dataset();
    if (ds.editing()) ds.cancel();
    ds.close();
    ds.setSql(sqlPesquisaRapida(porViagem));
    // Only digits reach the statement, as a parameter.
    const auto numero = inteiroDigitado(porViagem ? viagem : kit);
    // A value that inteiroDigitado rejects becomes a null parameter, and an equality with null
    // matches no row.
    ds.setParam(porViagem ? "PESQ_VIAGEM" : "PESQ_KIT", numero ? db::Value(*numero) : db::Value());
    ds.open();
    principal().TotalRegistros();
    // When nothing matches, a warning names the search used and the focus returns to its box; the
    // dataset stays open with the empty result.
    if (!ds.isEmpty()) return;
    if (porViagem) {
        aviso(kMsgViagemNaoEncontrada);
        edPesqViagem->setFocus();
    } else {
        aviso(kMsgKitNaoEncontrado);
        edPesqKit->setFocus();
    }
}

void TfrmRelViagem::AlterarVeiculo() {
    forms::Dataset* ds = dataset();
    // Does nothing without a record or during an edit; otherwise it starts the edit and moves the
    // focus to the first vehicle box.
    if (!ds || !ds->active() || ds->isEmpty() || ds->editing()) return;
    ds->edit();
    edUfVeiculo->setFocus();
}

void TfrmRelViagem::PreparaSalvar() {
    forms::Dataset* ds = dataset();
    if (!ds || !ds->editing()) return;
    // store() copies the bound editors into the record before the plate, which is unbound, is
    // checked and written. An empty plate is stored as null.
    mapper()->store();
    const auto placa = reports::placaDigitada(ss(edPlaca->text()));
    if (!placa) {
        aviso(kMsgPlacaInvalida);
        edPlaca->setFocus();
        // forms::Abort stops this method before any log stamp is written.
        throw forms::Abort();
    }
    ds->setValue("DS_PLACA_VEICULO", placa->empty() ? db::Value() : db::Value(*placa));
    // Each save stamps the current user and time, which the "5. Controle" page shows.
    ds->setValue("ID_LOG", principal().codusuario);
    ds->setValue("DH_LOG", db::Timestamp::now());
}

void TfrmRelViagem::SalvarVeiculo() {
    forms::Dataset* ds = dataset();
    if (!ds || !ds->editing()) return;
    principal().salvar(*ds, this);
}

void TfrmRelViagem::Imprimir() {
    const forms::Dataset* ds = dataset();
    if (!ds || !ds->active() || ds->currentRow() < 0) return;
    const int viagem = static_cast<int>(ds->value("ID_ATUALIZA_KIT").asInt());
    // A trip id of 0 prints nothing.
    if (viagem == 0) return;
    // The period is the one on the "4. Imprimir" page, which defaults to the trip's own period set
    // in viagemAtual.
    const QDate de = dtInicial->date(), ate = dtFinal->date();
    auto doc = TfrmRelatorioViagem::monta(principal().central().centralTx(), viagem,
                                          db::Date{de.year(), de.month(), de.day()},
                                          db::Date{ate.year(), ate.month(), ate.day()});
    if (!doc) return;
    // The preview is a local object, destroyed when Imprimir returns.
    TfrmRelatorioViagem relatorio(std::move(*doc), this);
    mostraRelatorio(principal(), relatorio);
}

// ---------------- the menu commands ----------------

void registerRelatorios(TfrmMenuPrincipal& main) {
    QMenu* menu = main.menuRelatorios();
    QAction* viagens = menu->addAction("Relatórios de Viagem");
    viagens->setObjectName("actRelatoriosViagem");
    QObject::connect(viagens, &QAction::triggered, &main, [&main] {
        main.executa([&main] {
            // When VerificaFormAtivo returns true, no new window is created.
            if (main.VerificaFormAtivo("TfrmRelViagem", "frmRelViagem")) return;
            main.openChild(new TfrmRelViagem(main));
        });
    });
    QAction* comissao = menu->addAction("Comissão dos Vendedores");
    comissao->setObjectName("actComissaoVendedores");
    QObject::connect(comissao, &QAction::triggered, &main,
                     [&main] { main.executa([&main] { abreComissaoVendedores(main); }); });
}

} // namespace ui
