/*
 * Builds the "Configurações gerais" window, which edits one parameter row through a DatasetMapper.
 * linha and lista create line edits and combo boxes, bind each one to a column and record it in
 * controles_ under the column name. The dataset either comes from the caller or is created here
 * with its own new-record and before-post hooks. FormShow reopens the dataset, sets the value
 * masks, fills each combo box from its lookup query and only then loads the row into the controls.
 * FormCloseQuery posts and commits pending edits as the window closes. controle and focaCampo let
 * other code reach a column's control and bring its tab forward.
 */
#include "ui/TfConfigGerais.h"

#include "app/paths.h"
#include "app/permissions.h"
#include "forms/config_gerais.h"
#include "ui/TfrmClassePrincipal.h"
#include "ui/support/gui_interaction.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ui {

namespace {
const char* kNenhum = "<NENHUM>";
const char* kContaPadrao = "Usar a conta corrente padrão da nossa empresa.";
} // namespace

TfConfigGerais::TfConfigGerais(TfrmClassePrincipal& principal, std::shared_ptr<forms::Dataset> parametro,
                               QWidget* parent)
    : TfrmFormPadrao(principal, parent), ds_(std::move(parametro)) {
    setObjectName("fConfigGerais");
    setWindowTitle("Configurações gerais");
    setDesignGeometry(QPoint(0, 0), QSize(720, 520));
    if (!ds_) {
        // The window's own dataset reads the parameter query on the central transaction and is
        // keyed on ID_PARAMETRO, so posts and applyUpdates can address the row.
        ds_ = std::make_shared<forms::Dataset>(principal.central().centralTx(), forms::kSqlParametro);
        ds_->setKeyFields({"ID_PARAMETRO"});
        // Without a parameter row the first typed value starts one.
        ds_->onNewRecord = [](forms::Dataset& d) {
            d.setValue("ID_PARAMETRO", app::AdicionaID(d.transaction(), "TAB_PARAMETRO", "ID_PARAMETRO"));
        };
        // When the TX_BLOQUEIO column exists and holds a value, the value is replaced by its
        // Windows-1252 round trip. It is replaced only when the round trip changes it, so the
        // posted text is what that code page can hold.
        ds_->beforePost = [](forms::Dataset& d) {
            if (d.fieldIndex("TX_BLOQUEIO") < 0) return;
            const db::Value v = d.value("TX_BLOQUEIO");
            if (!v.isNull()) {
                const std::string kept = forms::win1252RoundTrip(v.asText());
                if (kept != v.asText()) d.setValue("TX_BLOQUEIO", kept);
            }
        };
    }
    const QLocale loc;
    // Decimal and group separators follow the system locale, so numeric columns are read and shown
    // the way the user types them.
    ds_->setSeparators({ss(loc.decimalPoint()), ss(loc.groupSeparator())});
    // Both working-hour columns show as hours and minutes only.
    ds_->setDisplayFormat("HR_INICIAL_TRABALHO", "hh:mm");
    ds_->setDisplayFormat("HR_FINAL_TRABALHO", "hh:mm");
    // The mapper is attached before any control is built, because linha and lista bind through it
    // as they create the controls.
    mapper_ = new DatasetMapper(this);
    mapper_->setDataset(ds_.get());

    auto* lay = new QVBoxLayout(this);
    paginas_ = new QTabWidget(this);
    paginas_->setObjectName("PageControl1");
    lay->addWidget(paginas_);

    // 1. Diversos
    auto* diversos = new QWidget;
    diversos->setObjectName("tsDiversos");
    auto* g = new QGridLayout(diversos);
    int r = 0;
    // Each call puts the label in column 0 and the control across columns 1–2, then advances r.
    // This keeps the rows of this tab in call order.
    auto row = [&](const char* label, QWidget* w) {
        g->addWidget(new QLabel(QString::fromUtf8(label), diversos), r, 0);
        g->addWidget(w, r++, 1, 1, 2);
    };
    row("Legenda Alternativa para Especificações Técnicas", linha("NM_ESPECIFICACAO_TECNICA", diversos));
    // With false the list offers no empty entry. The two card payment plans below pass true and
    // get the "<NENHUM>" entry.
    row("Usuário que receberá o correio interno", lista("ID_USUARIO_CENTRAL", diversos, false));
    row("Nome da pasta raiz para transferencia de arquivos", linha("NM_PASTA_FTP_VENDEDOR", diversos));
    row("Natureza de operação para venda dentro do estado",
        lista("ID_NAT_OPERACAO_NF_VENDEDOR", diversos, false));
    row("Natureza de operação para venda fora do estado", lista("ID_NAT_OPERACAO_FORA", diversos, false));
    row("Natureza de Operação para Pedido de Venda",
        lista("ID_NAT_OPERACAO_PEDIDO_VENDEDOR", diversos, false));
    row("Natureza de Operação para Pedido NF-e", lista("ID_NAT_OPERACAO_PEDIDO_NFE", diversos, false));
    row("Natureza de operação para Pedido de Bonificação",
        lista("ID_NAT_OPERACAO_BONIFICACAO", diversos, false));
    {
        auto* horas = new QWidget(diversos);
        auto* hl = new QHBoxLayout(horas);
        hl->setContentsMargins(0, 0, 0, 0);
        QWidget* de = linha("HR_INICIAL_TRABALHO", horas);
        QWidget* ate = linha("HR_FINAL_TRABALHO", horas);
        de->setMaximumWidth(70);
        ate->setMaximumWidth(70);
        hl->addWidget(de);
        hl->addWidget(new QLabel(" h as", horas));
        hl->addWidget(ate);
        hl->addWidget(new QLabel("h", horas));
        hl->addStretch();
        row("Horário de Trabalho das", horas);
    }
    row("Plano de Pagto do Cartão de Débito", lista("ID_PLANO_PAGTO_CAR_DEBITO", diversos, true));
    // A fixed label, not bound to any column: the debit and credit accounts are not edited here.
    row("Conta Corrente do Cartão de Débito", new QLabel(kContaPadrao, diversos));
    row("Plano de Pagto do Cartão de Crédito", lista("ID_PLANO_PAGTO_CAR_CREDITO", diversos, true));
    row("Conta Corrente do Cartão de Crédito", new QLabel(kContaPadrao, diversos));
    // The stretch goes to the row after the last one, so the rows stay packed at the top of the
    // tab.
    g->setRowStretch(r, 1);
    paginas_->addTab(diversos, "1. Diversos");

    // 2. Preço
    auto* preco = new QWidget;
    preco->setObjectName("tsPreco");
    auto* pl = new QVBoxLayout(preco);
    auto* tabelas = new QGroupBox("Tabelas de Preço", preco);
    auto* tg = new QGridLayout(tabelas);
    tg->addWidget(new QLabel(QString::fromUtf8("Tablela de Preço Padrão"), tabelas), 0, 0);
    tg->addWidget(lista("ID_TABELA_PRECO", tabelas, false), 0, 1);
    tg->addWidget(new QLabel(QString::fromUtf8("Tabela de Preço para Clientes Novos"), tabelas), 1, 0);
    tg->addWidget(lista("ID_TABELA_PRECO_CLIENTE_NOVO", tabelas, false), 1, 1);
    pl->addWidget(tabelas);
    auto* produto = new QGroupBox("Produto Principal para Venda", preco);
    auto* pg = new QGridLayout(produto);
    pg->addWidget(new QLabel("Produto principal", produto), 0, 0);
    pg->addWidget(lista("ID_PRODUTO_PRINCIPAL", produto, true), 0, 1);
    pg->addWidget(new QLabel("Preço promocional 1", produto), 1, 0);
    pg->addWidget(linha("VL_PRODUTO_PROMO1", produto), 1, 1);
    pg->addWidget(new QLabel("Preço promocional 2", produto), 2, 0);
    pg->addWidget(linha("VL_PRODUTO_PROMO2", produto), 2, 1);
    pl->addWidget(produto);
    pl->addStretch();
    paginas_->addTab(preco, QString::fromUtf8("2. Preço"));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* btnFechar = new QPushButton("&Fechar", this);
    btnFechar->setObjectName("btnFechar");
    connect(btnFechar, &QPushButton::clicked, this, &TfConfigGerais::fechar);
    bottom->addWidget(btnFechar);
    lay->addLayout(bottom);
}

TfConfigGerais::~TfConfigGerais() {
    // ds_ is released before the base-class destructor deletes child objects such as the mapper.
    // Detaching first means the mapper never points at a dataset that may already be gone.
    mapper_->setDataset(nullptr);
}

QWidget* TfConfigGerais::linha(const std::string& column, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(qs("ed" + column));
    // Columns starting with "VL_" (the promotional prices) are right-aligned. rfind with position
    // 0 only tests the prefix.
    if (column.rfind("VL_", 0) == 0) e->setAlignment(Qt::AlignRight);
    mapper_->bind(e, column);
    // The map keeps the column name exactly as passed (upper case here), and controle looks it up
    // upper-cased.
    controles_[column] = e;
    return e;
}

QWidget* TfConfigGerais::lista(const std::string& column, QWidget* parent, bool nenhum) {
    auto* c = new QComboBox(parent);
    c->setObjectName(qs("cb" + column));
    c->setMinimumWidth(320);
    // The choices start empty. FormShow fills them each time the window is shown, because the
    // lookup tables can change between openings.
    mapper_->bindChoice(c, column, {}, nenhum ? QString(kNenhum) : QString());
    controles_[column] = c;
    return c;
}

QWidget* TfConfigGerais::controle(const std::string& column) const {
    // The name is upper-cased before lookup, so "id_tabela_preco" finds the same control as
    // "ID_TABELA_PRECO". Unknown columns give nullptr.
    auto it = controles_.find(app::toUpper(column));
    return it == controles_.end() ? nullptr : it->second;
}

void TfConfigGerais::focaCampo(const std::string& column) {
    QWidget* w = controle(column);
    if (!w) return;
    // The loop selects the page that contains the control. For example, ID_TABELA_PRECO sits in
    // the "2. Preço" tab, so index 1 becomes current before the focus moves.
    for (int i = 0; i < paginas_->count(); ++i)
        if (paginas_->widget(i)->isAncestorOf(w)) paginas_->setCurrentIndex(i);
    w->setFocus();
}

// Runs the lookup query on the dataset's own transaction. Each row becomes a choice: the key
// field's value is stored and its text column is shown.
ChoiceList TfConfigGerais::carregaLista(const char* sql, const char* key, const char* text) const {
    ChoiceList items;
    db::Statement q(ds_->transaction(), sql);
    q.open();
    while (q.fetch())
        items.emplace_back(q.field(key), q.field(text).asText());
    return items;
}

void TfConfigGerais::FormShow() {
    TfrmFormPadrao::FormShow();
    // Without access the base class has already handled the window, and nothing is read.
    if (!bAcesso) return;
    paginas_->setCurrentIndex(0);
    // Closing before opening rereads the parameter row, so values changed elsewhere since the last
    // showing appear.
    ds_->close();
    ds_->open();
    // The value mask comes from FM_MASCARA_VALOR, trimmed. With no parameter row the mask is
    // empty.
    const std::string mask =
        ds_->isEmpty() ? std::string() : app::trimmed(ds_->value("FM_MASCARA_VALOR").asText());
    ds_->setDisplayFormat("VL_PRODUTO_PROMO1", mask);
    ds_->setDisplayFormat("VL_PRODUTO_PROMO2", mask);

    const ChoiceList nf = carregaLista(forms::kSqlNaturezasNf, "ID_NAT_OPERACAO", "DESCRICAO");
    const ChoiceList pedido = carregaLista(forms::kSqlNaturezasPedido, "ID_NAT_OPERACAO", "DESCRICAO");
    const ChoiceList tabelas = carregaLista(forms::kSqlTabelasPreco, "ID_TABELA_PRECO", "DS_TABELA_PRECO");
    const ChoiceList planos = carregaLista(forms::kSqlPlanosCartao, "ID_PLANO_PAGTO", "NM_PLANO_PAGTO");
    // Several columns share one loaded list: the NF natures feed two columns, the order natures
    // three, the price tables two and the card plans two. Each query runs once.
    const std::pair<const char*, const ChoiceList*> listas[] = {
        {"ID_NAT_OPERACAO_NF_VENDEDOR", &nf},         {"ID_NAT_OPERACAO_FORA", &nf},
        {"ID_NAT_OPERACAO_PEDIDO_VENDEDOR", &pedido}, {"ID_NAT_OPERACAO_PEDIDO_NFE", &pedido},
        {"ID_NAT_OPERACAO_BONIFICACAO", &pedido},     {"ID_TABELA_PRECO", &tabelas},
        {"ID_TABELA_PRECO_CLIENTE_NOVO", &tabelas},   {"ID_PLANO_PAGTO_CAR_DEBITO", &planos},
        {"ID_PLANO_PAGTO_CAR_CREDITO", &planos},
    };
    // Every column here was built by lista, so its control is a QComboBox.
    for (const auto& [column, items] : listas)
        mapper_->setChoices(static_cast<QComboBox*>(controle(column)), *items);
    mapper_->setChoices(static_cast<QComboBox*>(controle("ID_USUARIO_CENTRAL")),
                        carregaLista(forms::kSqlUsuarios, "ID_USUARIO", "NM_USUARIO"));
    mapper_->setChoices(static_cast<QComboBox*>(controle("ID_PRODUTO_PRINCIPAL")),
                        carregaLista(forms::kSqlProdutos, "ID_PRODUTO", "NM_PRODUTO"));
    // Values are loaded only after every list has its choices, so each stored key can find its
    // entry.
    mapper_->load();
}

bool TfConfigGerais::FormCloseQuery() {
    // Nothing to save when the row is not being edited or access was refused, and the window may
    // close.
    if (!bAcesso || !ds_->editing()) return true;
    ds_->post();
    try {
        ds_->applyUpdates();
        ds_->transaction().commitRetaining();
    } catch (...) {
        // On a failed apply or commit the dataset goes back into edit mode with the typed values.
        // The exception then leaves FormCloseQuery.
        ds_->resumeEdit();
        throw;
    }
    return true;
}

void TfConfigGerais::FormClose() {
    // Closing hands the main window back to its control panel.
    principal().PainelControle();
}

void TfConfigGerais::fechar() {
    // Closes the frame that hosts this form, which runs the close query and close handlers above.
    frame()->close();
}

} // namespace ui
