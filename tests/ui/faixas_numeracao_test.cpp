// The document number block register on the demo database: the data rules of every save, the
// repairs made by hand and the numbering consistency check.
#include "data/records.h"
#include "erp/demo_data.h"
#include "forms_fixture.h"
#include "numbering/consistency.h"
#include "numbering/ranges.h"
#include "numbering/repairs.h"
#include "ui/TfrmInclusaoFaixaNf.h"
#include "ui/TfrmInconsistenciaNumeracao.h"

#include <QMenu>
#include <QTableView>

#include <algorithm>

using namespace formstest;

namespace {

// The demo's free blocks: keys 1 to 4 are invoices (model 83, series "1") 1–500, 501–1000, 1001–1500,
// 1501–2000 of company 1; keys 5 to 8 the same numbers for orders (model 87, series "PV").
constexpr int kNf1 = 1, kNf3 = 3, kNf4 = 4, kPedido1 = 5;
// The demo company's name, expected as the only company in the combo box and in the grid's first
// column.
const char* kNomeEmpresa = erp::demo::kCompanyName;

struct Faixas : FormsFixture {
    // Returns the open block register window, or nullptr when no MDI subwindow holds one.
    ui::TfrmInclusaoFaixaNf* janela() {
        for (QMdiSubWindow* sw : main->mdiArea()->subWindowList())
            if (auto* w = qobject_cast<ui::TfrmInclusaoFaixaNf*>(sw->widget())) return w;
        return nullptr;
    }
    // Returns the consistency result window, which the check opens only when it finds problems.
    ui::TfrmInconsistenciaNumeracao* resultado() {
        for (QMdiSubWindow* sw : main->mdiArea()->subWindowList())
            if (auto* w = qobject_cast<ui::TfrmInconsistenciaNumeracao*>(sw->widget())) return w;
        return nullptr;
    }
    ui::TfrmInclusaoFaixaNf* abreFaixas(bool todos = true) {
        ui::registerFaixasNumeracao(*main);
        main->action("mnuFaixasNumeracao")->trigger();
        processa();
        auto* w = janela();
        EXPECT_NE(w, nullptr);
        if (w && todos) main->bttMostrarTodosClick();
        return w;
    }
    // Dereferences the window without a check, so it is valid only while the register window is
    // open.
    forms::Dataset& ds() { return *janela()->dataset(); }
    // Moves the dataset cursor to the row with that key by a linear scan. An absent key records a
    // failure and leaves the cursor where it was.
    void vaiPara(int id) {
        const int f = ds().fieldIndex("ID_NUMERA_KIT");
        for (int r = 0; r < ds().rowCount(); ++r)
            if (ds().value(r, f).asInt() == id) {
                ds().moveTo(r);
                return;
            }
        ADD_FAILURE() << "no block " << id;
    }
    // Reads the block on a fresh connection and transaction, so only committed data is seen. A
    // missing block records a failure and returns a default-constructed block.
    data::NumberBlock bloco(int id) {
        db::Connection c = demo.connectCentral();
        db::Transaction t(c);
        auto b = data::readBlock(t, id);
        EXPECT_TRUE(b) << id;
        return b.value_or(data::NumberBlock{});
    }
    // Formats a block as first-last/quantity; for example, the demo's third block gives
    // `1001-1500/500`.
    std::string faixa(int id) {
        const auto b = bloco(id);
        return std::to_string(b.noPrimeiroNum) + "-" + std::to_string(b.noUltimoNum) + "/" +
               std::to_string(b.qtNumeros);
    }
    long long blocos() { return consulta("select count(*) from mov_numera_kit").asInt(); }
    // Inserts a trip for seller 10 and region 1. An empty end date stores null with situation 1;
    // any other end date is quoted and stored with situation 2.
    void viagem(int id, int kit, const std::string& inicio, const std::string& fim, int empresa = 1) {
        demo.exec(
            "insert into mov_atualiza_kit (id_atualiza_kit, no_kit, id_vendedor, id_regiao_venda, id_empresa,"
            " dh_atualiza_inicial, dh_atualiza_final, id_situacao) values (" +
            std::to_string(id) + ", " + std::to_string(kit) + ", 10, 1, " + std::to_string(empresa) + ", '" +
            inicio + "', " + (fim.empty() ? "null" : "'" + fim + "'") + ", " + (fim.empty() ? "1" : "2") +
            ");");
    }
    // Lends a block directly in the table by setting its kit, loan start, trip and, when given,
    // its end date; an empty end leaves the loan open.
    void empresta(int id, int kit, const std::string& inicio, int viagem, const std::string& fim = "") {
        demo.exec("update mov_numera_kit set no_kit = " + std::to_string(kit) + ", dh_atualiza_inicial = '" +
                  inicio + "', id_atualiza_kit = " + std::to_string(viagem) +
                  ", dh_atualiza_final = " + (fim.empty() ? "null" : "'" + fim + "'") +
                  " where id_numera_kit = " + std::to_string(id) + ";");
    }
    // The user leaves a box of the record page for the next one.
    void sai(QLineEdit* box) {
        // Sends the focus-out event straight to the box, so its leave rule runs without focus
        // moving to another widget.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }
    void escreve(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        // Backspace erases the selected text when the new text is empty, because typing an empty
        // string would leave the old digits in place.
        if (text.isEmpty()) tecla(box, Qt::Key_Backspace);
        digita(box, text);
    }
    // Gives an empty string when no message was recorded, so comparisons never index an empty
    // list.
    std::string ultimaMensagem() { return rec.messages.empty() ? "" : rec.messages.back().text; }
    // Returns the grid's keys as displayed text, in the dataset's row order.
    std::vector<std::string> chaves() {
        std::vector<std::string> r;
        for (int i = 0; i < ds().rowCount(); ++i)
            r.push_back(ds().text(i, ds().fieldIndex("ID_NUMERA_KIT")));
        return r;
    }
};

} // namespace

TEST_F(Faixas, OpensOnceFromTheMenuWithItsListsAndColumns) {
    // The action starts disabled and becomes enabled once `registerFaixasNumeracao` has run inside
    // `abreFaixas`.
    EXPECT_FALSE(main->action("mnuFaixasNumeracao")->isEnabled());
    auto* w = abreFaixas(false);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(main->action("mnuFaixasNumeracao")->isEnabled());
    EXPECT_EQ(w->windowTitle().toStdString(), "Faixas de Numeração de Documentos");
    EXPECT_EQ(ds().rowCount(), 0); // opens with an empty list
    // Triggering again reuses the open window instead of opening another one.
    main->action("mnuFaixasNumeracao")->trigger();
    processa();
    EXPECT_EQ(abertas(), 1);

    // Companies with a tax regime (the order twin and the other company have none); the models of the
    // seller's invoice and order natures.
    auto itens = [](QComboBox* c) {
        // The items are sorted so the comparison does not depend on the order the combo box was
        // filled in.
        std::vector<std::string> r;
        for (int i = 0; i < c->count(); ++i)
            r.push_back(c->itemText(i).toStdString());
        std::sort(r.begin(), r.end());
        return r;
    };
    EXPECT_EQ(itens(w->cbEmpresa), std::vector<std::string>{kNomeEmpresa});
    EXPECT_EQ(itens(w->cbModeloDoc),
              (std::vector<std::string>{"Nota Fiscal Modelo 1/1A", "Pedido de Venda"}));
    // The nature combo exists but is not shown on this page.
    EXPECT_FALSE(w->cbNatOperacao->isVisibleTo(w));

    main->bttMostrarTodosClick();
    EXPECT_EQ(chaves(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(status(), "Registros: 000.008 de 000.008");
    std::vector<std::string> titulos, linha;
    auto* m = w->DBGrid1->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        titulos.push_back(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
        // Rows follow key order, so row 4 holds key 5, the first order block 1–500. Its kit, trip
        // and date columns are empty because the block is free.
        linha.push_back(m->data(m->index(4, c), Qt::DisplayRole).toString().toStdString());
    }
    EXPECT_EQ(titulos,
              (std::vector<std::string>{"Nossa Empresa", "Modelo do Documento", "Série", "Número Inicial",
                                        "Qtde de Números", "Número Final", "Nº do Kit", "Viagem",
                                        "Remessa Inicial", "Atualização Final"}));
    EXPECT_EQ(linha, (std::vector<std::string>{kNomeEmpresa, "Pedido de Venda", "PV", "1", "500", "500", "",
                                               "", "", ""}));
    EXPECT_TRUE(erros.empty()) << erros[0];
}

TEST_F(Faixas, WithoutSellerNaturesNoModelCanBeChosen) {
    demo.exec("update tab_parametro set id_nat_operacao_nf_vendedor = null, id_nat_operacao_pedido_vendedor "
              "= null;");
    auto* w = abreFaixas();
    // Only the seller's natures supply models, so none are listed; the company list is unaffected.
    EXPECT_EQ(w->cbModeloDoc->count(), 0);
    EXPECT_EQ(w->cbEmpresa->count(), 1);
    EXPECT_TRUE(erros.empty()) << erros[0];
}

TEST_F(Faixas, NewBlockDefaultsArithmeticAndSeriesOfTheModel) {
    auto* w = abreFaixas();
    main->bttIncluirClick();
    ASSERT_EQ(ds().state(), forms::DataState::Insert);
    // Key 9 is the next one after the demo's eight blocks.
    EXPECT_EQ(ds().value("ID_NUMERA_KIT").asInt(), 9);
    EXPECT_EQ(ds().value("ID_EMPRESA").asInt(), erp::demo::kCompany);
    EXPECT_EQ(w->cbEmpresa->currentText().toStdString(), kNomeEmpresa);
    EXPECT_EQ(w->focusWidget(), w->cbEmpresa);

    escolhe(w->cbModeloDoc, "Pedido de Venda");
    EXPECT_EQ(w->edSerie->text().toStdString(), "PV");
    escolhe(w->cbModeloDoc, "Nota Fiscal Modelo 1/1A");
    EXPECT_EQ(w->edSerie->text().toStdString(), "1");
    // The series comes from the chosen model: `PV` for orders and `1` for invoices. The box is
    // read-only so it cannot drift from the model.
    EXPECT_TRUE(w->edSerie->isReadOnly());

    // Leaving a number box: first and quantity give the last number, the last number gives the quantity.
    struct {
        QLineEdit* box;
        const char* typed;
        const char *primeiro, *qtde, *ultimo;
    } passos[] = {
        {w->edPrimeiroNum, "5001", "5001", "", "5000"},   {w->edQtdeNumeros, "100", "5001", "100", "5100"},
        {w->edUltimoNum, "5150", "5001", "150", "5150"},  {w->edPrimeiroNum, "5101", "5101", "150", "5250"},
        {w->edQtdeNumeros, "", "5101", "", "5100"}, // an empty box counts as 0
        {w->edQtdeNumeros, "150", "5101", "150", "5250"},
    };
    // Worked trace of the steps. First 5001 with an empty quantity gives 5001+0-1=5000. Quantity
    // 100 gives 5100. Last 5150 gives 5150-5001+1=150. First 5101 keeps 150 and gives 5250. An
    // empty quantity gives 5100, and 150 gives 5250 again.
    for (const auto& p : passos) {
        escreve(p.box, p.typed);
        sai(p.box);
        EXPECT_EQ(w->edPrimeiroNum->text().toStdString(), p.primeiro) << p.typed;
        EXPECT_EQ(w->edQtdeNumeros->text().toStdString(), p.qtde) << p.typed;
        EXPECT_EQ(w->edUltimoNum->text().toStdString(), p.ultimo) << p.typed;
    }
    // Saving while still in a number box: the box is left first and its rule runs before the post.
    escreve(w->edQtdeNumeros, "200");
    // Typing alone does not recompute; the last number changes only when the box is left.
    EXPECT_EQ(w->edUltimoNum->text().toStdString(), "5250");
    // F3 saves from inside the box. The leave rule turns quantity 200 into last 5101+200-1=5300
    // before the post, and focus returns to the company box.
    tecla(w->edQtdeNumeros, Qt::Key_F3);
    EXPECT_EQ(ds().state(), forms::DataState::Browse) << rec.texts();
    EXPECT_EQ(w->focusWidget(), w->cbEmpresa);
    EXPECT_EQ(faixa(9), "5101-5300/200");
    const auto b = bloco(9);
    EXPECT_EQ(b.idEmpresa, erp::demo::kCompany);
    // The invoice model chosen last is stored as model 83 with series `1`, and the new block is
    // free.
    EXPECT_EQ(b.idModeloDoc, 83);
    EXPECT_EQ(b.dsSerieNf, "1");
    EXPECT_TRUE(b.isFree());

    // Browsing, leaving a box changes nothing.
    sai(w->edPrimeiroNum);
    EXPECT_FALSE(ds().editing());
    EXPECT_TRUE(rec.messages.empty()) << rec.texts();
    EXPECT_TRUE(erros.empty()) << erros[0];
}

TEST_F(Faixas, EachCheckBeforeSavingInOrder) {
    abreFaixas();
    const db::Value null;
    struct {
        long long qtde, primeiro, ultimo;
        db::Value modelo, serie;
        const char* mensagem;
    } casos[] = {
        {0, 0, 0, null, " ", numbering::kMsgQuantidade}, // everything wrong: the quantity comes first
        {-5, 5001, 4995, 83, "1", numbering::kMsgQuantidade},
        {10, 0, 9, null, "1", numbering::kMsgNumeroInicial},
        {10, 5001, 0, null, "1", numbering::kMsgNumeroFinal},
        {10, 5001, 5010, null, "1", numbering::kMsgModelo},
        {10, 5001, 5010, 0, "1", numbering::kMsgModelo},
        {10, 5001, 5010, 83, "  ", numbering::kMsgSerie},
        {10, 5001, 5010, 83, null, numbering::kMsgSerie},
        {10, 491, 500, 83, "1", numbering::kMsgConflito}, // the demo's block 1–500
    };
    for (const auto& c : casos) {
        main->bttIncluirClick();
        // Values go straight into the dataset, bypassing the boxes' leave rules, so each case can
        // hold combinations the boxes would never produce.
        ds().setValue("QT_NUMEROS", c.qtde);
        ds().setValue("NO_PRIMEIRO_NUM", c.primeiro);
        ds().setValue("NO_ULTIMO_NUM", c.ultimo);
        ds().setValue("ID_MODELO_DOC", c.modelo);
        ds().setValue("DS_SERIE_NF", c.serie);
        rec.messages.clear();
        main->bttSalvarClick();
        // Exactly one message is expected even when several rules fail, as in the first case where
        // everything is wrong; the first failing check in the order is the one reported.
        ASSERT_EQ(rec.messages.size(), 1u) << c.mensagem;
        EXPECT_EQ(rec.messages[0].text, c.mensagem);
        EXPECT_EQ(rec.messages[0].title, "Aviso Sistema");
        // Left in edit with what was typed.
        EXPECT_EQ(ds().state(), forms::DataState::Insert) << c.mensagem;
        EXPECT_EQ(ds().value("NO_PRIMEIRO_NUM").asInt(), c.primeiro);
        // Each case is cancelled, so after the loop the table still holds only the demo's eight
        // blocks.
        main->bttCancelarClick();
    }
    EXPECT_EQ(blocos(), 8);
    EXPECT_TRUE(erros.empty()) << erros[0];
}

TEST_F(Faixas, OverlapRuleOnEverySave) {
    // Block 20 covers invoice numbers 2150–2300 of company 1, the neighbour every overlap case is
    // measured against.
    demo.exec(
        "insert into mov_numera_kit (id_numera_kit, id_empresa, id_modelo_doc, ds_serie_nf, no_primeiro_num,"
        " no_ultimo_num, qt_numeros) values (20, 1, 83, '1', 2150, 2300, 151);");
    abreFaixas();
    struct {
        int empresa, modelo;
        const char* serie;
        int primeiro, ultimo;
        bool aceita;
    } casos[] = {
        {1, 83, "1", 2101, 2200, false}, // ends inside
        {1, 83, "1", 2050, 2400, false}, // encloses
        {1, 83, "1", 2300, 2350, false}, // starts on the other's last number
        {1, 83, "1", 2160, 2170, false}, // inside
        {1, 83, "1", 2001, 2149, true},  // neighbours on both sides: 1501–2000 and 2150–2300
        {1, 83, "1", 2301, 2400, true},  {1, 87, "PV", 2150, 2300, true}, // another model and series
        {1, 83, "2", 2150, 2300, true},                                   // another series
        {3, 83, "1", 2150, 2300, true},                                   // another company
    };
    long long esperados = blocos();
    for (const auto& c : casos) {
        main->bttIncluirClick();
        ds().setValue("ID_EMPRESA", c.empresa);
        ds().setValue("ID_MODELO_DOC", c.modelo);
        ds().setValue("DS_SERIE_NF", c.serie);
        ds().setValue("NO_PRIMEIRO_NUM", c.primeiro);
        ds().setValue("NO_ULTIMO_NUM", c.ultimo);
        // The quantity is kept consistent with the range, so only the overlap rule can refuse the
        // save.
        ds().setValue("QT_NUMEROS", c.ultimo - c.primeiro + 1);
        rec.messages.clear();
        main->bttSalvarClick();
        const std::string what = std::to_string(c.primeiro) + "-" + std::to_string(c.ultimo) + " " + c.serie;
        if (c.aceita) {
            EXPECT_TRUE(rec.messages.empty()) << what << ": " << rec.texts();
            EXPECT_EQ(ds().state(), forms::DataState::Browse) << what;
            // Each accepted block adds one row to the expected count; refused ones are cancelled
            // and leave the count unchanged.
            ++esperados;
        } else {
            EXPECT_EQ(ultimaMensagem(), numbering::kMsgConflito) << what;
            EXPECT_EQ(ds().state(), forms::DataState::Insert) << what;
            main->bttCancelarClick();
        }
        EXPECT_EQ(blocos(), esperados) << what;
    }

    // A saved block against itself: its own key is left out. Moving it onto a neighbour is refused.
    vaiPara(kNf1);
    // Saving block 1 with its own range of 1–500 succeeds, because the block's own key is excluded
    // from the overlap check.
    ds().edit();
    ds().setValue("NO_ULTIMO_NUM", 500);
    main->bttSalvarClick();
    EXPECT_EQ(ds().state(), forms::DataState::Browse) << rec.texts();
    ds().edit();
    // Extending to 501 touches block 2, which starts at 501, so the save is refused and the block
    // stays in Edit until cancelled.
    ds().setValue("NO_ULTIMO_NUM", 501);
    ds().setValue("QT_NUMEROS", 501);
    main->bttSalvarClick();
    EXPECT_EQ(ultimaMensagem(), numbering::kMsgConflito);
    EXPECT_EQ(ds().state(), forms::DataState::Edit);
    main->bttCancelarClick();
    EXPECT_EQ(faixa(kNf1), "1-500/500");
    EXPECT_TRUE(erros.empty()) << erros[0];
}

TEST_F(Faixas, LentAndUsedBlocksCannotBeEditedOrDeleted) {
    // Kit 0 on block 2 still counts as free. Block 3 is lent with an open loan, and block 4 is
    // lent and already returned.
    demo.exec("update mov_numera_kit set no_kit = 0 where id_numera_kit = 2;");
    empresta(kNf3, 4, "2026-12-01 08:00:00", 1);
    empresta(kNf4, 4, "2026-12-01 08:00:00", 1, "2026-12-10 18:00:00");
    auto* w = abreFaixas();
    struct {
        int id;
        bool livre;
    } casos[] = {{kNf1, true}, {2, true}, {kNf3, false}, {kNf4, false}};
    for (const auto& c : casos) {
        vaiPara(c.id);
        const std::string antes = w->edPrimeiroNum->text().toStdString();
        rec.messages.clear();
        // On a free block, typing starts Edit with no message. On a lent or used block, the edit
        // is refused with a warning and the box gets its old text back.
        escreve(w->edPrimeiroNum, "7");
        if (c.livre) {
            EXPECT_EQ(ds().state(), forms::DataState::Edit) << c.id;
            EXPECT_TRUE(rec.messages.empty()) << rec.texts();
            main->bttCancelarClick();
        } else {
            ASSERT_EQ(rec.messages.size(), 1u) << c.id;
            EXPECT_EQ(rec.messages[0].text, numbering::kMsgAlterarEmUso);
            EXPECT_EQ(rec.messages[0].title, "Aviso Sistema");
            EXPECT_EQ(ds().state(), forms::DataState::Browse);
            EXPECT_EQ(w->edPrimeiroNum->text().toStdString(), antes);
        }
        rec.messages.clear();
        // A Yes answer is queued for the delete confirmation. Free blocks are deleted; the refused
        // ones stay and a warning is shown.
        rec.answers = {app::Answer::Yes};
        main->bttExcluirClick();
        EXPECT_EQ(
            consulta("select count(*) from mov_numera_kit where id_numera_kit = " + std::to_string(c.id))
                .asInt(),
            c.livre ? 0 : 1)
            << c.id;
        if (!c.livre) {
            EXPECT_EQ(ultimaMensagem(), numbering::kMsgExcluirEmUso);
            EXPECT_EQ(rec.messages.back().title, "Aviso Sistema");
            // Blocks 1 and 2 were deleted in the earlier cases, so 8-2=6 rows remain when the lent
            // blocks refuse deletion.
            EXPECT_EQ(ds().rowCount(), 6);
        }
    }
    EXPECT_TRUE(erros.empty()) << erros[0];
}

TEST_F(Faixas, NextBlockOfTheNumbering) {
    // An empty list has no block to start from.
    auto* w = abreFaixas(false);
    // With no current block there is nothing to base a new one on, so the warning appears and no
    // insert starts.
    w->CriarNovaFaixa();
    EXPECT_EQ(ultimaMensagem(), numbering::kMsgSemFaixaBase);
    EXPECT_EQ(rec.messages.back().title, "Aviso Sistema");
    EXPECT_FALSE(ds().editing());

    // Block 1 gets nature 1 so the test can check that the new block copies the nature from its
    // base block.
    demo.exec("update mov_numera_kit set id_nat_operacao = 1 where id_numera_kit = 1;");
    main->bttMostrarTodosClick();
    vaiPara(kNf1); // 1–500; the numbering's largest last number is 2000
    w->bttNovaFaixa->click();
    ASSERT_EQ(ds().state(), forms::DataState::Insert);
    EXPECT_EQ(ds().value("ID_NUMERA_KIT").asInt(), 9);
    EXPECT_EQ(ds().value("ID_EMPRESA").asInt(), 1);
    EXPECT_EQ(ds().value("ID_MODELO_DOC").asInt(), 83);
    EXPECT_EQ(ds().value("DS_SERIE_NF").asText(), "1");
    EXPECT_EQ(ds().value("ID_NAT_OPERACAO").asInt(), 1);
    // The next first number is the numbering's largest last number plus one, 2000+1=2001. The
    // quantity 500 is copied from the base block, giving 2001+500-1=2500.
    EXPECT_EQ(w->edPrimeiroNum->text().toStdString(), "2001");
    EXPECT_EQ(w->edQtdeNumeros->text().toStdString(), "500");
    EXPECT_EQ(w->edUltimoNum->text().toStdString(), "2500");
    EXPECT_EQ(w->focusWidget(), w->edQtdeNumeros);
    // Focus lands on the selected quantity, so typing replaces the proposal directly.
    EXPECT_EQ(w->edQtdeNumeros->selectedText().toStdString(), "500");

    // Another quantity typed over the proposal; saved with the toolbar.
    digita(w->edQtdeNumeros, "250");
    main->bttSalvarClick();
    EXPECT_EQ(faixa(9), "2001-2250/250");
    EXPECT_EQ(bloco(9).idNatOperacao, 1);

    // From an order block the next one follows the orders; a block being typed is saved first.
    vaiPara(kPedido1);
    ds().edit();
    ds().setValue("QT_NUMEROS", 100);
    ds().setValue("NO_ULTIMO_NUM", 100);
    w->CriarNovaFaixa();
    EXPECT_EQ(faixa(kPedido1), "1-100/100");
    EXPECT_EQ(ds().value("NO_PRIMEIRO_NUM").asInt(), 2001);
    EXPECT_EQ(ds().value("NO_ULTIMO_NUM").asInt(), 2100);
    EXPECT_EQ(ds().value("DS_SERIE_NF").asText(), "PV");
    EXPECT_TRUE(erros.empty()) << erros[0];
}

TEST_F(Faixas, BlocksOfOneTrip) {
    // Trip 41 of kit 2 is closed, and trip 42 of kit 3 is open with no blocks. Blocks 5 and 3 are
    // lent to trip 41.
    viagem(41, 2, "2026-12-01 08:00:00", "2026-12-09 18:00:00");
    viagem(42, 3, "2026-12-02 08:00:00", "");
    empresta(kPedido1, 2, "2026-12-01 08:00:00", 41);
    empresta(kNf3, 2, "2026-12-01 08:00:00", 41);
    auto* w = abreFaixas(false);
    struct {
        const char* entrada;
        const char* mensagem;
        std::vector<std::string> chaves;
    } casos[] = {
        {"", numbering::kMsgInformeViagem, {}},
        {"99", numbering::kMsgViagemNaoEncontrada, {}},
        {"0041", nullptr, {"3", "5"}}, // by model, then first number
        {"42", numbering::kMsgFaixaDaViagemNaoEncontrada, {}},
    };
    for (const auto& c : casos) {
        rec.messages.clear();
        w->edBuscaViagem->setText(c.entrada);
        w->bttPesquisarViagem->click();
        if (c.mensagem) {
            ASSERT_EQ(rec.messages.size(), 1u) << c.entrada;
            EXPECT_EQ(rec.messages[0].text, c.mensagem);
            EXPECT_EQ(rec.messages[0].title, "Aviso do Sistema");
            EXPECT_EQ(rec.messages[0].kind, app::MessageKind::Warning);
        } else {
            EXPECT_TRUE(rec.messages.empty()) << rec.texts();
        }
        EXPECT_EQ(chaves(), c.chaves) << c.entrada;
    }
    // The entry takes digits only, nine at most.
    w->edBuscaViagem->clear();
    // Letters, quotes, spaces and semicolons are dropped, and input stops at nine digits. For
    // example, `4x'1; 12345678901` keeps 4, 1 and then 1234567.
    digita(w->edBuscaViagem, "4x'1; 12345678901");
    EXPECT_EQ(w->edBuscaViagem->text().toStdString(), "411234567");

    w->edBuscaViagem->setText("41");
    w->bttPesquisarViagem->click();
    // The status shows the trip's 2 rows out of the table's 8 blocks.
    EXPECT_EQ(status(), "Registros: 000.002 de 000.008");
    // Show all leaves the trip.
    main->bttMostrarTodosClick();
    EXPECT_EQ(ds().rowCount(), 8);
    EXPECT_TRUE(erros.empty()) << erros[0];
}

TEST_F(Faixas, ReleaseOfUnusedNumbers) {
    // Block 3 (1001–1500, nature 1) lent to kit 4 of company 1 on 1 December at 10:30; the trip of kit 4
    // started that day at 08:00 (the day is what counts).
    struct {
        const char* nome;
        // An end date closes the trip, an empty string leaves it open, and `-` creates no trip at
        // all.
        std::string viagemFim; // "" open; "-" no trip
        int empresaViagem;
        bool nenhum;
        const char* entrada;
        const char* mensagem; // nullptr: none
        const char* depois;   // the block afterwards
        bool livre, usada;
        const char* resto; // the new free block, or nullptr
    } casos[] = {
        {"open trip", "", 1, true, "", numbering::kMsgLiberacaoViagemAberta, "1001-1500/500", false, false,
         nullptr},
        {"no trip", "-", 1, true, "", numbering::kMsgLiberacaoSemViagem, "1001-1500/500", false, false,
         nullptr},
        {"trip of another company", "2026-12-09 18:00:00", 3, false, "1040",
         numbering::kMsgLiberacaoSemViagem, "1001-1500/500", false, false, nullptr},
        {"no number", "2026-12-09 18:00:00", 1, false, "", numbering::kMsgInformeUltimaLiberacao,
         "1001-1500/500", false, false, nullptr},
        {"zero", "2026-12-09 18:00:00", 1, false, "0", numbering::kMsgInformeUltimaLiberacao, "1001-1500/500",
         false, false, nullptr},
        {"below", "2026-12-09 18:00:00", 1, false, "1000", numbering::kMsgForaDaFaixa, "1001-1500/500", false,
         false, nullptr},
        {"above", "2026-12-09 18:00:00", 1, false, "1501", numbering::kMsgForaDaFaixa, "1001-1500/500", false,
         false, nullptr},
        {"whole block", "2026-12-09 18:00:00", 1, true, "1040", numbering::kMsgLiberadaToda, "1001-1500/500",
         true, false, nullptr},
        {"partial", "2026-12-09 18:00:00", 1, false, "1040", numbering::kMsgLiberadoResto, "1001-1040/40",
         false, true, "1041-1500/460"},
        {"all used", "2026-12-09 18:00:00", 1, false, "1500", nullptr, "1001-1500/500", false, true, nullptr},
    };
    auto* w = abreFaixas();
    for (const auto& c : casos) {
        // Resets each case: removes trip 77, removes any remainder block created by an earlier
        // case, and restores block 3 to 1001–1500 with nature 1.
        demo.exec(
            "delete from mov_atualiza_kit where id_atualiza_kit = 77;"
            "delete from mov_numera_kit where id_numera_kit > 8;"
            "update mov_numera_kit set id_nat_operacao = 1, no_primeiro_num = 1001, no_ultimo_num = 1500,"
            " qt_numeros = 500 where id_numera_kit = 3;");
        empresta(kNf3, 4, "2026-12-01 10:30:00", 77);
        // The trip starts at 08:00 on the loan day; the loan at 10:30 still matches it because
        // only the day is compared.
        if (c.viagemFim != "-") viagem(77, 4, "2026-12-01 08:00:00", c.viagemFim, c.empresaViagem);
        main->bttAtualizaClick();
        vaiPara(kNf3);
        // Ticking "none used" disables the number entry, checked on the next line.
        w->ckNenhumUtilizado->setChecked(c.nenhum);
        EXPECT_EQ(w->edUltimaNumeracao->isEnabled(), !c.nenhum);
        w->edUltimaNumeracao->setText(c.entrada);
        rec.messages.clear();
        w->bttLiberarNumeracao->click();
        if (c.mensagem) {
            ASSERT_EQ(rec.messages.size(), 1u) << c.nome << ": " << rec.texts();
            EXPECT_EQ(rec.messages[0].text, c.mensagem) << c.nome;
            EXPECT_EQ(rec.messages[0].title, "Aviso do Sistema");
        } else {
            EXPECT_TRUE(rec.messages.empty()) << c.nome << ": " << rec.texts();
        }
        // Partial release at 1040: block 3 becomes 1001–1040 with 40 numbers and is closed today,
        // while 1041–1500 (460 numbers) becomes new free block 9. At 1500 nothing remains, so no
        // message is shown and no block is added.
        EXPECT_EQ(faixa(kNf3), c.depois) << c.nome;
        const auto b = bloco(kNf3);
        EXPECT_EQ(b.isFree(), c.livre) << c.nome;
        EXPECT_EQ(b.dhAtualizaFinal.has_value(), c.usada) << c.nome;
        if (c.usada) {
            EXPECT_EQ(b.noKit, 4);
            EXPECT_EQ(b.idAtualizaKit, 77);
            EXPECT_EQ(b.dhAtualizaFinal->date, db::Date::today());
        }
        // Releasing the whole block frees it and clears its trip.
        if (c.livre) {
            EXPECT_FALSE(b.idAtualizaKit) << c.nome;
        }
        EXPECT_EQ(blocos(), c.resto ? 9 : 8) << c.nome;
        if (c.resto) {
            EXPECT_EQ(faixa(9), c.resto);
            const auto r = bloco(9);
            EXPECT_TRUE(r.isFree());
            EXPECT_FALSE(r.idAtualizaKit);
            EXPECT_EQ(r.idEmpresa, 1);
            EXPECT_EQ(r.idModeloDoc, 83);
            EXPECT_EQ(r.dsSerieNf, "1");
            EXPECT_EQ(r.idNatOperacao, 1);
            // The list was refreshed.
            EXPECT_EQ(ds().rowCount(), 9);
        }
    }
    // Unticking gives the entry back its focus.
    w->ckNenhumUtilizado->setChecked(true);
    w->ckNenhumUtilizado->setChecked(false);
    EXPECT_EQ(w->focusWidget(), w->edUltimaNumeracao);
    EXPECT_TRUE(erros.empty()) << erros[0];
}

TEST_F(Faixas, ChangeOfTheLastUsedNumberAlsoOnALentBlock) {
    // Block 3 is lent to trip 77, which does not exist; changing the last number does not need a
    // trip.
    empresta(kNf3, 4, "2026-12-01 10:30:00", 77);
    auto* w = abreFaixas();
    struct {
        const char* entrada;
        const char* mensagem;
        const char* depois;
    } casos[] = {
        {"  ", numbering::kMsgInformeUltimaAlteracao, "1001-1500/500"},
        {"1000", numbering::kMsgUltimaInvalida, "1001-1500/500"},
        {"1200", numbering::kMsgAlterada, "1001-1200/200"},
        {"1600", numbering::kMsgAlterada, "1001-1600/600"}, // beyond the old last number, into block 4
    };
    for (const auto& c : casos) {
        vaiPara(kNf3);
        w->ckNenhumUtilizado->setChecked(true); // plays no part
        w->edUltimaNumeracao->setText(c.entrada);
        rec.messages.clear();
        rec.questions.clear();
        // Only 1600 reaches block 4 (1501–2000) of the same company, model and series, so only
        // that case queues a Yes answer for the question.
        const bool intoTheNext = std::string(c.entrada) == "1600";
        if (intoTheNext) rec.answers.push_back(app::Answer::Yes);
        w->bttAlterarNumeroFinal->click();
        // Reaching into the next block of the numbering asks first.
        ASSERT_EQ(rec.questions.size(), intoTheNext ? 1u : 0u) << c.entrada;
        if (intoTheNext) {
            EXPECT_EQ(rec.questions[0], "A numeração final 1600 alcança a faixa 1501 a 2000 desta mesma numeração "
                                        "(empresa, modelo e série). Dois kits poderão emitir os mesmos números. "
                                        "Deseja alterar mesmo assim?");
        }
        ASSERT_EQ(rec.messages.size(), 1u) << c.entrada;
        EXPECT_EQ(rec.messages[0].text, c.mensagem);
        EXPECT_EQ(rec.messages[0].title, "Aviso do Sistema");
        // The last number is replaced and the quantity follows: 1200 gives 1001+200-1 and 1600
        // gives 600 numbers.
        EXPECT_EQ(faixa(kNf3), c.depois) << c.entrada;
    }
    const auto b = bloco(kNf3);
    // The change keeps the loan's kit, trip and start time, and stamps today as the end date.
    EXPECT_EQ(b.noKit, 4);
    EXPECT_EQ(b.idAtualizaKit, 77);
    ASSERT_TRUE(b.dhAtualizaInicial);
    EXPECT_EQ(b.dhAtualizaInicial->toDmyHms(), "01/12/2026 10:30:00");
    ASSERT_TRUE(b.dhAtualizaFinal);
    EXPECT_EQ(b.dhAtualizaFinal->date, db::Date::today());
    EXPECT_EQ(ds().value("NO_ULTIMO_NUM").asInt(), 1600); // the list was refreshed

    // Answered no: nothing changes and nothing is shown.
    vaiPara(kNf3);
    w->edUltimaNumeracao->setText("1800");
    rec.messages.clear();
    rec.questions.clear();
    // With a No answer the block keeps 1001–1600 and no message is shown.
    rec.answers.push_back(app::Answer::No);
    w->bttAlterarNumeroFinal->click();
    EXPECT_EQ(rec.questions.size(), 1u);
    EXPECT_TRUE(rec.messages.empty()) << rec.texts();
    EXPECT_EQ(faixa(kNf3), "1001-1600/600");

    // A row still being inserted is not a stored block: nothing to change.
    main->bttIncluirClick();
    w->edUltimaNumeracao->setText("1700");
    rec.messages.clear();
    w->bttAlterarNumeroFinal->click();
    EXPECT_TRUE(rec.messages.empty()) << rec.texts();
    EXPECT_EQ(faixa(kNf3), "1001-1600/600");
    EXPECT_EQ(consulta("select count(*) from mov_numera_kit where no_ultimo_num = 1700").asInt(), 0);
    main->bttCancelarClick();
    EXPECT_TRUE(erros.empty()) << erros[0];
}

TEST_F(Faixas, TieToAFinishedTrip) {
    // Trip 50 of kit 6 is open and trip 51 of kit 7 is closed.
    viagem(50, 6, "2026-11-20 07:00:00", "");
    viagem(51, 7, "2026-11-21 07:15:00", "2026-11-30 19:00:00");
    auto* w = abreFaixas(false);
    EXPECT_FALSE(w->bttVincularViagem->isEnabled()); // an empty list
    main->bttMostrarTodosClick();
    EXPECT_TRUE(w->bttVincularViagem->isEnabled());
    vaiPara(kNf4);
    struct {
        const char* entrada;
        const char* mensagem;
    } recusas[] = {{"", numbering::kMsgInformeViagemVinculo},
                   {"99", numbering::kMsgViagemInexistente},
                   {"50", numbering::kMsgViagemNaoFinalizada}};
    for (const auto& c : recusas) {
        w->edViagemVinculo->setText(c.entrada);
        // Focus is moved away first, so each refusal is seen to put focus back on the trip entry.
        w->cbEmpresa->setFocus();
        rec.messages.clear();
        w->bttVincularViagem->click();
        ASSERT_EQ(rec.messages.size(), 1u) << c.entrada;
        EXPECT_EQ(rec.messages[0].text, c.mensagem);
        EXPECT_EQ(rec.messages[0].title, "Aviso do Sistema");
        EXPECT_EQ(w->focusWidget(), w->edViagemVinculo);
        EXPECT_TRUE(bloco(kNf4).isFree());
    }
    EXPECT_TRUE(rec.questions.empty()); // a free block is tied without asking

    w->edViagemVinculo->setText("51");
    rec.messages.clear();
    w->bttVincularViagem->click();
    EXPECT_EQ(ultimaMensagem(), numbering::kMsgVinculada);
    auto b = bloco(kNf4);
    EXPECT_EQ(b.noKit, 7);
    EXPECT_EQ(b.idAtualizaKit, 51);
    ASSERT_TRUE(b.dhAtualizaInicial && b.dhAtualizaFinal);
    // The loan start is copied from the trip's start, and the end date is today.
    EXPECT_EQ(b.dhAtualizaInicial->toDmyHms(), "21/11/2026 07:15:00");
    EXPECT_EQ(b.dhAtualizaFinal->date, db::Date::today());
    EXPECT_EQ(ds().text("NO_KIT"), "7");

    // Already tied: the user is asked; No stops silently.
    viagem(52, 8, "2026-11-22 07:00:00", "2026-11-29 19:00:00");
    w->edViagemVinculo->setText("52");
    rec.messages.clear();
    rec.answers = {app::Answer::No};
    w->bttVincularViagem->click();
    ASSERT_EQ(rec.questions.size(), 1u);
    EXPECT_EQ(rec.questions[0], numbering::kPerguntaVinculoExistente);
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(bloco(kNf4).idAtualizaKit, 51);
    rec.answers = {app::Answer::Yes};
    w->bttVincularViagem->click();
    EXPECT_EQ(bloco(kNf4).idAtualizaKit, 52);

    // The tie needs a browsed row.
    vaiPara(kNf1);
    ds().edit();
    // Editing a row disables the tie button, and cancelling enables it again.
    EXPECT_FALSE(w->bttVincularViagem->isEnabled());
    main->bttCancelarClick();
    EXPECT_TRUE(w->bttVincularViagem->isEnabled());
    EXPECT_TRUE(erros.empty()) << erros[0];
}

TEST_F(Faixas, FullConsistencyCheck) {
    auto* w = abreFaixas();
    // The demo's blocks are sound.
    w->bttVerificaInconsistencia->click();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text,
              "Não encontrado nenhuma inconsistência na tabela de numeração de documentos");
    EXPECT_EQ(rec.messages[0].title, "Aviso do Sistema");
    EXPECT_EQ(rec.messages[0].kind, app::MessageKind::Warning);
    processa();
    // With no problems found, only the warning is shown and no result window opens.
    EXPECT_EQ(resultado(), nullptr);
    EXPECT_EQ(abertas(), 1);

    viagem(60, 2, "2026-12-01 08:00:00", "");                         // open
    viagem(61, 3, "2026-11-01 08:00:00", "2026-11-20 18:00:00");      // closed
    empresta(1, 2, "2026-12-01 08:00:01", 60);                        // A: no trip at that moment
    empresta(2, 2, "2026-12-01 08:00:00", 60, "2026-12-02 08:00:00"); // B: returned, trip open
    empresta(3, 3, "2026-11-01 08:00:00", 61);                        // C: not returned, trip closed
    // Block 3 is extended to 1600, so it overlaps block 4's 1501–2000 and gives the fourth
    // problem.
    demo.exec(
        "update mov_numera_kit set no_ultimo_num = 1600, qt_numeros = 600 where id_numera_kit = 3;"); // D
    rec.messages.clear();
    w->bttVerificaInconsistencia->click();
    processa();
    EXPECT_TRUE(rec.messages.empty()) << rec.texts();
    auto* r = resultado();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->windowTitle().toStdString(), "Inconsistências de Numeração Encontradas");
    EXPECT_EQ(r->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(r->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    const std::string p =
        "Encontrada inconsistência de numeração da empresa Águia D'Oeste, Modelo 01   , Série 1, "
        "faixa de numeração ";
    // One line per problem, in block order. The overlap line names the later block and the earlier
    // one it conflicts with.
    EXPECT_EQ(r->Memo1->toPlainText().toStdString(),
              p + "1 a 500 .Não encontrada a viagem correspondente.\n" + p +
                  "501 a 1000 .Kit não finalizado com numeração finalizada.\n" + p +
                  "1001 a 1600 .Kit finalizado com numeração não finalizada\n" + p +
                  "1501 a 2000 conflitando com 1001 a 1600.");
    // The window opens wide enough for its lines (the frame allowing).
    const int linha = r->Memo1->fontMetrics().horizontalAdvance(
        r->Memo1->toPlainText().split('\n').first());
    // The memo's width must cover its first line, capped at the MDI viewport's width minus 120.
    EXPECT_GE(r->Memo1->viewport()->width(), std::min(linha, main->mdiArea()->viewport()->width() - 120));
    EXPECT_EQ(r->bttFechar->text().toStdString(), "&Fechar");
    // Closing the result leaves only the register window open.
    r->bttFechar->click();
    processa();
    EXPECT_EQ(resultado(), nullptr);
    EXPECT_EQ(abertas(), 1);
    EXPECT_TRUE(erros.empty()) << erros[0];
}
