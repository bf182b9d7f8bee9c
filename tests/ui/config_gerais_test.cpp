/*
 * Exercises the general settings window of the main menu against the demo database. Each test
 * opens the window, types into its line edits and combo boxes, closes it, and then reads
 * `tab_parametro` back. The `ConfigGerais` fixture finds the open window among the MDI subwindows,
 * fetches a typed control by its column, reads one column of the single parameter row and replaces
 * a box's whole text. Closing is what saves or refuses, so every `fechar` is followed by
 * `processa` before anything is checked. The last test drives the initial-update command, which
 * opens these settings on the first missing value instead of running its own window.
 */
#include "erp/demo_data.h"
#include "forms_fixture.h"
#include "ui/TfConfigGerais.h"

#include <QMenu>
#include <QTabWidget>

using namespace formstest;

namespace {

struct ConfigGerais : FormsFixture {
    // Scans the MDI subwindows for one holding a `TfConfigGerais` and returns nullptr when none
    // does; tests use the nullptr to prove that a close really removed the window.
    ui::TfConfigGerais* janela() {
        for (QMdiSubWindow* sw : main->mdiArea()->subWindowList())
            if (auto* w = qobject_cast<ui::TfConfigGerais*>(sw->widget())) return w;
        return nullptr;
    }
    // Events are processed after the trigger so the new subwindow exists before `janela` searches
    // for it.
    ui::TfConfigGerais* abreConfig() {
        main->action("mnuConfiguracoesGerais")->trigger();
        processa();
        return janela();
    }
    // A missing column or a control of another type records a test failure tagged with the column
    // name, and the nullptr is still returned to the caller.
    template <class T> T* controle(ui::TfConfigGerais* w, const char* column) {
        auto* c = qobject_cast<T*>(w->controle(column));
        EXPECT_NE(c, nullptr) << column;
        return c;
    }
    // The column name is spliced into the SQL text, so callers pass only fixed column names; the
    // table holds one row, so the result is that row's value.
    db::Value parametro(const std::string& column) {
        return consulta("select " + column + " from tab_parametro");
    }
    // The text is selected first so that typing replaces it instead of appending to what the
    // window loaded.
    void substitui(QLineEdit* e, const QString& text) {
        e->selectAll();
        digita(e, text);
    }
};

// Combo-box columns whose choice the first test moves to another item; each is then expected to be
// stored as that item's key.
const char* kListas[] = {"ID_USUARIO_CENTRAL",           "ID_NAT_OPERACAO_NF_VENDEDOR",
                         "ID_NAT_OPERACAO_FORA",         "ID_NAT_OPERACAO_PEDIDO_VENDEDOR",
                         "ID_NAT_OPERACAO_PEDIDO_NFE",   "ID_NAT_OPERACAO_BONIFICACAO",
                         "ID_PLANO_PAGTO_CAR_CREDITO",   "ID_TABELA_PRECO",
                         "ID_TABELA_PRECO_CLIENTE_NOVO", "ID_PRODUTO_PRINCIPAL"};

} // namespace

TEST_F(ConfigGerais, EveryFieldEditedAndSaved) {
    EXPECT_EQ(main->menuArquivo()->actions().first()->text().toStdString(), "Configurações Gerais");
    auto* w = abreConfig();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Configurações gerais");
    EXPECT_EQ(w->paginas()->tabText(0).toStdString(), "1. Diversos");
    EXPECT_EQ(w->paginas()->tabText(1).toStdString(), "2. Preço");
    EXPECT_EQ(controle<QComboBox>(w, "ID_NAT_OPERACAO_NF_VENDEDOR")->currentData().toString().toInt(),
              erp::demo::kNatNf);
    EXPECT_EQ(controle<QComboBox>(w, "ID_PLANO_PAGTO_CAR_DEBITO")->itemText(0).toStdString(), "<NENHUM>");

    substitui(controle<QLineEdit>(w, "NM_ESPECIFICACAO_TECNICA"), "Ficha D'Água");
    substitui(controle<QLineEdit>(w, "NM_PASTA_FTP_VENDEDOR"), "Equipe Sul");
    substitui(controle<QLineEdit>(w, "HR_INICIAL_TRABALHO"), "0815");
    substitui(controle<QLineEdit>(w, "HR_FINAL_TRABALHO"), "1745");
    substitui(controle<QLineEdit>(w, "VL_PRODUTO_PROMO1"), "1.234,56");
    substitui(controle<QLineEdit>(w, "VL_PRODUTO_PROMO2"), "7");
    std::map<std::string, QString> escolhido;
    for (const char* column : kListas) {
        auto* box = controle<QComboBox>(w, column);
        ASSERT_GT(box->count(), 1) << column;
        // Picks the last item, or the one before it when the last is already current. For example,
        // with 5 items and index 4 current, `other` is 3; otherwise it is 4. The new choice always
        // differs from the loaded one, so the save is visible.
        const int other = box->currentIndex() == box->count() - 1 ? box->count() - 2 : box->count() - 1;
        escolhe(box, other);
        escolhido[column] = box->itemData(other).toString();
    }
    // The `<NENHUM>` entry is expected to store null, checked at the end of the test.
    escolhe(controle<QComboBox>(w, "ID_PLANO_PAGTO_CAR_DEBITO"), "<NENHUM>");
    // Typing and choosing have put the record into Edit, which the close must post.
    EXPECT_EQ(w->parametro().state(), forms::DataState::Edit);

    w->fechar();
    processa();
    EXPECT_EQ(janela(), nullptr);
    // gtest evaluates the streamed `erros[0]` only when the expectation fails, that is, only when
    // the list is not empty.
    EXPECT_TRUE(erros.empty()) << erros[0];
    EXPECT_EQ(parametro("NM_ESPECIFICACAO_TECNICA").asText(), "Ficha D'Água");
    EXPECT_EQ(parametro("NM_PASTA_FTP_VENDEDOR").asText(), "Equipe Sul");
    // The `0815` and `1745` typed earlier come back as full times with zero seconds.
    EXPECT_EQ(parametro("HR_INICIAL_TRABALHO").asTime().toHms(), "08:15:00");
    EXPECT_EQ(parametro("HR_FINAL_TRABALHO").asTime().toHms(), "17:45:00");
    // The typed `1.234,56` uses a dot for thousands and a comma for decimals; the stored decimal
    // is 1234.56, and the typed `7` is stored as 7.00.
    EXPECT_EQ(parametro("VL_PRODUTO_PROMO1").asDecimal().toString(), "1234.56");
    EXPECT_EQ(parametro("VL_PRODUTO_PROMO2").asDecimal().toString(), "7.00");
    for (const auto& [column, key] : escolhido)
        EXPECT_EQ(QString::fromStdString(forms::keyText(parametro(column))), key) << column;
    EXPECT_TRUE(parametro("ID_PLANO_PAGTO_CAR_DEBITO").isNull());
}

TEST_F(ConfigGerais, ClosingWithoutTypingWritesNothing) {
    // The record version is read before the window opens; the same version after closing means the
    // parameter row was not rewritten.
    const auto version = parametro("rdb$record_version").asInt();
    auto* w = abreConfig();
    ASSERT_NE(w, nullptr);
    // A second trigger brings back the same window rather than opening another one.
    EXPECT_EQ(abreConfig(), w); // one settings window at a time
    EXPECT_EQ(abertas(), 1);
    w->fechar();
    processa();
    EXPECT_EQ(janela(), nullptr);
    EXPECT_EQ(parametro("rdb$record_version").asInt(), version);
}

TEST_F(ConfigGerais, PromotionalPricesShowWithTheValueMask) {
    struct {
        const char *mask, *shown;
    } cases[] = {{"#,##0.00", "22,90"}, {" #,##0.000 ", "22,900"}, {"", "22,9"}};
    for (const auto& c : cases) {
        demo.exec(std::string("update tab_parametro set fm_mascara_valor = '") + c.mask +
                  "', vl_produto_promo1 = 22.90;");
        // Committing with retain on the central transaction makes the window's reads see the
        // update made through `demo`.
        central.centralTx().commitRetaining();
        auto* w = abreConfig();
        EXPECT_EQ(controle<QLineEdit>(w, "VL_PRODUTO_PROMO1")->text().toStdString(), c.shown) << c.mask;
        w->fechar();
        processa();
    }
}

TEST_F(ConfigGerais, RejectedTimeKeepsTheWindowAndBlockingTextIsCut) {
    {
        // A separate connection and transaction bind the blocking text as a parameter. The 14-byte
        // string keeps `Bloqueado`, a NUL byte and `lixo`, and only `Bloqueado` is expected back
        // after the save.
        db::Connection c = demo.connectCentral();
        db::Transaction t(c);
        db::Statement(t, "update tab_parametro set tx_bloqueio = :t")
            .set("t", std::string("Bloqueado\0lixo", 14))
            .execute();
        t.commit();
    }
    central.centralTx().commitRetaining();
    auto* w = abreConfig();
    // `2561` is shown as `25:61`, a time the field rejects when the window tries to post.
    substitui(controle<QLineEdit>(w, "HR_FINAL_TRABALHO"), "2561");
    w->fechar();
    processa();
    // The field's own message, as a warning without the error window.
    EXPECT_TRUE(erros.empty());
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_EQ(rec.messages.back().text, "'25:61' não é um horário válido");
    EXPECT_EQ(rec.messages.back().kind, app::MessageKind::Warning);
    // The refused close leaves both the window and its record in Edit, so the user can correct the
    // field and close again.
    EXPECT_EQ(janela(), w);
    EXPECT_EQ(w->parametro().state(), forms::DataState::Edit);

    substitui(controle<QLineEdit>(w, "HR_FINAL_TRABALHO"), "1900");
    w->fechar();
    processa();
    EXPECT_EQ(janela(), nullptr);
    EXPECT_EQ(parametro("HR_FINAL_TRABALHO").asTime().toHms(), "19:00:00");
    EXPECT_EQ(parametro("TX_BLOQUEIO").asText(), "Bloqueado");
}

TEST_F(ConfigGerais, InitialUpdateOpensTheSettingsOnTheMissingValue) {
    int abertasAtualizacao = 0;
    // The callback that would open the initial update window is replaced by a counter, so the test
    // can prove it never runs while a setting is missing.
    main->abreAtualizacaoInicial = [&](ui::TfrmMenuPrincipal&) { ++abertasAtualizacao; };
    main->refreshCommands();
    struct {
        const char *column, *empty;
        int page;
    } cases[] = {
        {"NM_ESPECIFICACAO_TECNICA", "'  '", 0},
        {"ID_USUARIO_CENTRAL", "null", 0},
        {"NM_PASTA_FTP_VENDEDOR", "null", 0},
        {"ID_NAT_OPERACAO_NF_VENDEDOR", "null", 0},
        {"ID_NAT_OPERACAO_FORA", "null", 0},
        {"ID_NAT_OPERACAO_PEDIDO_VENDEDOR", "null", 0},
        {"ID_TABELA_PRECO", "null", 1},
        {"ID_NAT_OPERACAO_PEDIDO_NFE", "null", 0},
        {"ID_NAT_OPERACAO_BONIFICACAO", "null", 0},
        {"ID_TABELA_PRECO_CLIENTE_NOVO", "null", 1},
    };
    // Backwards, so that each case leaves every earlier setting filled.
    const auto filled = consulta("select id_usuario_central from tab_parametro");
    // Iterations never refill a column. After each step, the column just emptied is the only empty
    // one earlier in the list, which is the one the command must report.
    for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) {
        // The technical specification is emptied with blanks rather than null; blank text counts
        // as missing too.
        demo.exec("update tab_parametro set " + std::string(it->column) + " = " + it->empty + ";");
        central.centralTx().commitRetaining();
        rec.messages.clear();
        main->comandoAtualizacaoInicial();
        // A single plain message is expected for each missing setting, with no other dialog.
        ASSERT_EQ(rec.messages.size(), 1u) << it->column;
        EXPECT_EQ(rec.messages[0].text, "Configurações Gerais Incompleta");
        EXPECT_EQ(rec.messages[0].kind, app::MessageKind::Plain);
        auto* w = janela();
        ASSERT_NE(w, nullptr);
        // Focus goes to the empty column's own control, on page 1 for the two price tables and on
        // page 0 for the rest.
        EXPECT_EQ(w->focusWidget(), w->controle(it->column)) << it->column;
        EXPECT_EQ(w->paginas()->currentIndex(), it->page) << it->column;
        w->fechar();
        processa();
    }
    EXPECT_EQ(abertasAtualizacao, 0);
    // Complete again: the initial update window opens.
    demo.exec("update tab_parametro set nm_especificacao_tecnica = 'x', id_usuario_central = " +
              std::to_string(filled.asInt()) +
              ", nm_pasta_ftp_vendedor = 'V', id_nat_operacao_nf_vendedor = 1,"
              " id_nat_operacao_fora = 2, id_nat_operacao_pedido_vendedor = 3, id_tabela_preco = 1,"
              " id_nat_operacao_pedido_nfe = 4, id_nat_operacao_bonificacao = 5, "
              "id_tabela_preco_cliente_novo = 2;");
    // The restored values are committed to the central transaction before the command runs again.
    central.centralTx().commitRetaining();
    main->comandoAtualizacaoInicial();
    // With every required setting filled, the command calls the replaced callback exactly once.
    EXPECT_EQ(abertasAtualizacao, 1);
    EXPECT_TRUE(erros.empty()) << erros[0];
}
