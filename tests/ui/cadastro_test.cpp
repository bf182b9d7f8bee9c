/*
 * Tests for a client register window: each test opens it through the fixture's abre(), drives it
 * with the main window's shared toolbar handlers and keys, then checks the dataset, the status
 * text, the recorded questions and messages, and the rows in the test database. The fixture's
 * `erros`, `motivos` and `rec` collect what the user would have seen, so a test reads them after
 * each action. Tests that change the grants, the session or the settings re-show the main window
 * or reopen the register window before the change can take effect.
 */
#include "app/ini_file.h"
#include "forms_fixture.h"
#include "ui/TfrmParametroRelatorio.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTableView>

using namespace formstest;

namespace {
using Cadastro = FormsFixture;

// Drags the right edge of a grid column's header by `dx` pixels, as the user does with the mouse.
void arrastaColuna(QTableView* grade, int coluna, int dx) {
    QHeaderView* h = grade->horizontalHeader();
    // The press point is one pixel inside the section's right edge and halfway down the header,
    // where a header press starts a resize rather than a click on the section.
    const QPoint de(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) - 1, h->height() / 2);
    const QPoint para = de + QPoint(dx, 0);
    // Every event goes to the header's viewport with the left button as the acting button;
    // `botoes` is the set of buttons still held after the event.
    auto envia = [&](QEvent::Type t, QPoint p, Qt::MouseButtons botoes) {
        QMouseEvent e(t, p, h->viewport()->mapToGlobal(p), Qt::LeftButton, botoes, Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &e);
    };
    envia(QEvent::MouseButtonPress, de, Qt::LeftButton);
    envia(QEvent::MouseMove, para, Qt::LeftButton);
    // The release carries NoButton because no button is held once it has been let go.
    envia(QEvent::MouseButtonRelease, para, Qt::NoButton);
}

// Finds which grid column shows a dataset field by mapping each column to its field name; returns
// -1 when no column shows it, so callers assert the result is not negative.
int colunaDoCampo(TfrmCadastroTeste* w, const std::string& campo) {
    for (int c = 0; c < w->gridModel()->columnCount(); ++c)
        if (w->dataset()->field(w->gridModel()->fieldOfColumn(c)).name == campo) return c;
    return -1;
}
} // namespace

// The first open runs the designed statement with an always-false condition, so the window starts
// empty until F7 (show all) runs it unchanged.
TEST_F(Cadastro, FirstShowOpensEmptyAndShowAllListsEveryRow) {
    struct {
        const char *sql, *opening;
        std::vector<std::string> all;
    } cases[] = {
        {"select * from tst_cliente order by nm_cliente",
         "select * from tst_cliente  where  0=1 order by nm_cliente",
         // The central database orders by its code page: capitals first.
         {"Ana D'Ávila", "Bruno Sá", "JOSÉ Souza", "Jorge'; delete from tst_cliente; --", "O'Brien Célia",
          "joão 50% off"}},
        {"select * from tst_cliente where sg_estado = 'MG' order by id_cliente",
         "select * from tst_cliente where sg_estado = 'MG' and  0=1 order by id_cliente",
         {"Ana D'Ávila", "O'Brien Célia"}},
    };
    // The false condition goes after the existing WHERE with "and", or adds a WHERE of its own,
    // always before the ORDER BY, as the two expected statements show.
    for (const auto& c : cases) {
        auto* w = abre(c.sql);
        EXPECT_EQ(ds(w).sql(), c.opening);
        EXPECT_TRUE(ds(w).active());
        EXPECT_EQ(ds(w).rowCount(), 0);
        // The status reads 0 of 6 for the filtered case too, so its total does not follow the
        // statement's filter.
        EXPECT_EQ(status(), "Registros: 000.000 de 000.006");
        EXPECT_TRUE(botao("bttIncluir")->isVisible());
        tecla(w->edNome, Qt::Key_F7);
        EXPECT_EQ(nomes(ds(w)), c.all) << c.sql;
        EXPECT_EQ(w->sMostrarTodos, "S");
        EXPECT_EQ(w->edNome->text().toStdString(), c.all[0]);
        w->frame()->close();
        // Closing puts the designed statement back.
        EXPECT_EQ(ds(w).sql(), c.sql);
    }
    // Google Test streams the message only when the check fails, so `erros[0]` is read only when
    // the list has at least one entry.
    EXPECT_TRUE(erros.empty()) << erros[0];
}

// The table holds six clients, so the saved row must receive key 7.
TEST_F(Cadastro, InsertSaveAssignsTheNextKey) {
    auto* w = abre();
    main->bttMostrarTodosClick();
    main->bttIncluirClick();
    ASSERT_EQ(ds(w).state(), forms::DataState::Insert);
    EXPECT_EQ(w->focusWidget(), w->edNome);
    digita(w->edNome, "Dário O'Neil");
    // The typed text uses a dot for thousands and a comma for decimals; the database must end up
    // holding 1234.50.
    digita(w->edLimite, "1.234,5");
    escolhe(w->cbRegiao, "Rota Sul - Pau d'Alho");
    tecla(w->edNome, Qt::Key_F3);
    EXPECT_EQ(ds(w).state(), forms::DataState::Browse);
    EXPECT_TRUE(erros.empty()) << erros[0];
    EXPECT_EQ(consulta("select nm_cliente from tst_cliente where id_cliente = 7").asText(), "Dário O'Neil");
    EXPECT_EQ(consulta("select vl_limite from tst_cliente where id_cliente = 7").asDecimal().toString(),
              "1234.50");
    // Choosing the region by its caption must store that region's id, 2, in the client row.
    EXPECT_EQ(consulta("select id_regiao_venda from tst_cliente where id_cliente = 7").asInt(), 2);
    EXPECT_EQ(status(), "Registros: 000.007 de 000.007");
}

TEST_F(Cadastro, RejectedSaveShowsTheReasonAndStaysInEdit) {
    auto* w = abre();
    main->bttMostrarTodosClick();
    main->bttIncluirClick();
    // Saving with an empty name is refused; each refusal adds one entry to `erros`, and `motivos`
    // holds the text the user is shown.
    main->bttSalvarClick(); // the name is required
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_NE(motivos[0].find("é Obrigatório."), std::string::npos) << motivos[0];
    EXPECT_EQ(ds(w).state(), forms::DataState::Insert);

    // The second attempt gets past the required check but fails on the duplicate name, and the
    // dataset stays in Insert with the typed text kept.
    digita(w->edNome, "Bruno Sá"); // already registered
    main->bttSalvarClick();
    ASSERT_EQ(erros.size(), 2u);
    EXPECT_EQ(motivos[1], "NOME DO CLIENTE já cadastrado!");
    EXPECT_EQ(ds(w).state(), forms::DataState::Insert);
    EXPECT_EQ(w->edNome->text().toStdString(), "Bruno Sá");

    // Cancel drops the pending insert, so both the dataset and the table still have six rows.
    main->bttCancelarClick();
    EXPECT_EQ(ds(w).rowCount(), 6);
    EXPECT_EQ(consulta("select count(*) from tst_cliente").asInt(), 6);
}

// With no answers queued the recorder answers No, so the first delete must leave client 2 in the
// table.
TEST_F(Cadastro, DeleteAsksWithNoPreselected) {
    auto* w = abre();
    main->bttMostrarTodosClick();
    main->bttSeguinteClick();
    ASSERT_EQ(ds(w).text("NM_CLIENTE"), "Bruno Sá");
    main->bttExcluirClick(); // nobody answers: No
    EXPECT_EQ(rec.questions.back(), "Excluir este registro ?");
    EXPECT_EQ(consulta("select count(*) from tst_cliente where id_cliente = 2").asInt(), 1);
    rec.answers = {app::Answer::Yes};
    // F5 is the delete key; with Yes queued it asks a second time and the row goes away.
    tecla(w->edNome, Qt::Key_F5);
    EXPECT_EQ(rec.questions.size(), 2u);
    EXPECT_EQ(consulta("select count(*) from tst_cliente where id_cliente = 2").asInt(), 0);
    EXPECT_EQ(ds(w).rowCount(), 5);
    EXPECT_EQ(status(), "Registros: 000.005 de 000.005");
}

TEST_F(Cadastro, NavigationEnablesTheButtonsAtTheEnds) {
    auto* w = abre();
    main->bttMostrarTodosClick();
    // Builds a four-character string of enabled flags in the order first, previous, next, last.
    auto enabled = [&] {
        std::string s;
        for (const char* n : {"bttPrimeiro", "bttAnterior", "bttSeguinte", "bttUltimo"})
            s += botao(n)->isEnabled() ? "1" : "0";
        return s;
    };
    struct {
        int key;
        std::string expected;
        int row;
    } steps[] = {{Qt::Key_End, "1100", 5},   {Qt::Key_Left, "1111", 4}, {Qt::Key_Home, "0011", 0},
                 {Qt::Key_Right, "1111", 1}, {Qt::Key_End, "1100", 5},  {Qt::Key_Right, "1100", 5}};
    for (const auto& s : steps) {
        tecla(w->edNome, s.key, Qt::AltModifier);
        EXPECT_EQ(enabled(), s.expected) << s.key;
        EXPECT_EQ(ds(w).currentRow(), s.row) << s.key;
    }
    // Alt with another modifier is not a navigation key.
    tecla(w->edNome, Qt::Key_Home, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(ds(w).currentRow(), 5);
}

TEST_F(Cadastro, DeniedRightsDisableButtonsAndRefuseEditAndInsert) {
    // Registers the form, its four rights components and one extra button, and gives group 2 the
    // single grant row below; group 3 has none.
    demo.exec("insert into sis_formulario values (9000, 'frmCadastroTeste', 'Clientes de Teste');"
              "insert into sis_componente values (9001, 9000, 'cpfConsulta', 'cpfConsulta', 'Consulta', 'S');"
              "insert into sis_componente values (9002, 9000, 'cpfIncluir', 'cpfIncluir', 'Incluir', 'S');"
              "insert into sis_componente values (9003, 9000, 'cpfAlterar', 'cpfAlterar', 'Alterar', 'S');"
              "insert into sis_componente values (9004, 9000, 'cpfExcluir', 'cpfExcluir', 'Excluir', 'S');"
              "insert into sis_componente values (9005, 9000, 'btnExtra', 'QPushButton', 'Recalcular', 'S');"
              "insert into sis_evento_autorizado values (2, 9001, 9101);");
    central.session().grupousuario = 2;
    main->show(); // the session copy is taken at show

    // A group without any grant is refused before the window stays open.
    central.session().grupousuario = 3;
    main->hide();
    main->show();
    abre();
    processa();
    EXPECT_EQ(rec.messages.back().text, "Usuário sem permissão para acessar Clientes de Teste");
    // The refused window is closed again, so no child window stays open.
    EXPECT_EQ(abertas(), 0);

    central.session().grupousuario = 2;
    main->hide();
    main->show();
    rec.messages.clear();
    auto* w = abre();
    ASSERT_EQ(abertas(), 1);
    // The extra button is registered for the form but not granted to this group, so it starts
    // disabled.
    EXPECT_FALSE(w->btnExtra->isEnabled());
    // Typing into the empty list would insert.
    digita(w->edNome, "x");
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, "Usuário sem permissão para Inserir !");
    EXPECT_EQ(rec.messages[0].title, "Aviso do Sistema");
    EXPECT_EQ(rec.messages[0].kind, app::MessageKind::Warning);
    EXPECT_EQ(ds(w).state(), forms::DataState::Browse);
    EXPECT_EQ(ds(w).rowCount(), 0);
    EXPECT_TRUE(w->edNome->text().isEmpty());

    // After show all, typing into a loaded row means an edit, which the group is refused just as
    // it was refused the insert.
    main->bttMostrarTodosClick();
    EXPECT_FALSE(botao("bttIncluir")->isEnabled());
    EXPECT_FALSE(botao("bttExcluir")->isEnabled());
    digita(w->edNome, "x");
    EXPECT_EQ(rec.messages.back().text, "Usuário sem permissão para alterar !");
    EXPECT_EQ(ds(w).state(), forms::DataState::Browse);
    EXPECT_EQ(w->edNome->text().toStdString(), "Ana D'Ávila");
    // Delete stays off in every view, and its key does nothing.
    main->bttFichaClick();
    main->bttFichaClick();
    EXPECT_FALSE(botao("bttExcluir")->isEnabled());
    // Neither F5 nor F2 may ask anything or change the dataset, and the table keeps its six rows.
    tecla(w->edNome, Qt::Key_F5);
    tecla(w->edNome, Qt::Key_F2);
    EXPECT_TRUE(rec.questions.empty());
    EXPECT_EQ(ds(w).state(), forms::DataState::Browse);
    EXPECT_EQ(consulta("select count(*) from tst_cliente").asInt(), 6);
}

TEST_F(Cadastro, ClosingWhileEditing) {
    // Each case sets the close-confirm setting and the answer queued, then states whether the
    // question is asked, whether the window stays open and whether the edit reaches the table.
    struct {
        const char* confirma;
        std::vector<app::Answer> answers;
        bool asked, stillOpen, saved;
    } cases[] = {
        {"N", {}, false, false, true},
        {"S", {app::Answer::Cancel}, true, true, false},
        {"S", {app::Answer::No}, true, false, false},
        {"S", {app::Answer::Yes}, true, false, true},
    };
    // With the setting 'N' the edit is saved without a question; Cancel keeps the window open and
    // unsaved, No closes and discards, Yes closes and saves.
    for (const auto& c : cases) {
        demo.exec(std::string("update tab_parametro set st_confirma_sair = '") + c.confirma +
                  "';"
                  "update tst_cliente set nm_cliente = 'Ana D''Ávila' where id_cliente = 1;");
        // Commits with retaining so that the form's reads see the new setting and the reset name.
        central.centralTx().commitRetaining();
        rec.questions.clear();
        rec.answers.assign(c.answers.begin(), c.answers.end());
        auto* w = abre();
        main->bttMostrarTodosClick();
        // Moves the cursor to the end without selecting, so the typed text is appended to the
        // name.
        w->edNome->end(false);
        digita(w->edNome, " Neto");
        w->frame()->close();
        processa();
        EXPECT_EQ(!rec.questions.empty(), c.asked) << c.confirma;
        if (c.asked) {
            EXPECT_EQ(rec.questions.back(), "Salvar alterações ?");
        }
        EXPECT_EQ(abertas(), c.stillOpen ? 1 : 0) << c.confirma;
        EXPECT_EQ(consulta("select nm_cliente from tst_cliente where id_cliente = 1").asText(),
                  c.saved ? "Ana D'Ávila Neto" : "Ana D'Ávila");
        // A window kept open by Cancel is cancelled and closed so that the next case starts with
        // none open.
        if (c.stillOpen) {
            main->bttCancelarClick();
            w->frame()->close();
            processa();
        }
        ASSERT_EQ(abertas(), 0);
    }
}

// F12 flips between the form view (page 0, Tag 0) and the grid view (page 1, Tag 1); only the grid
// view can be maximized and resized.
TEST_F(Cadastro, RecordAndGridSwitch) {
    auto* w = abre();
    main->bttMostrarTodosClick();
    auto* sw = qobject_cast<QMdiSubWindow*>(w->frame());
    ASSERT_TRUE(sw);
    EXPECT_FALSE(sw->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(sw->minimumSize(), sw->maximumSize()); // fixed single border

    tecla(w->edNome, Qt::Key_F12);
    EXPECT_EQ(main->sFichaTabela, "T");
    EXPECT_EQ(w->PageControl->currentIndex(), 1);
    EXPECT_EQ(w->Tag, 1);
    EXPECT_TRUE(sw->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_NE(sw->minimumSize(), sw->maximumSize());
    EXPECT_EQ(w->focusWidget(), w->DBGrid1);
    EXPECT_FALSE(botao("bttIncluir")->isEnabled());
    EXPECT_FALSE(botao("bttExcluir")->isEnabled());
    // The tooltip always names the view the button will switch to.
    EXPECT_EQ(botao("bttFicha")->toolTip().toStdString(), "Mostra os dados formato Ficha <F12>");
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 6);
    // Picking a row in the grid moves the data.
    w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(2, 0));
    EXPECT_EQ(ds(w).text("NM_CLIENTE"), "O'Brien Célia");

    tecla(w->DBGrid1, Qt::Key_F12);
    EXPECT_EQ(main->sFichaTabela, "F");
    EXPECT_EQ(w->PageControl->currentIndex(), 0);
    EXPECT_EQ(w->Tag, 0);
    EXPECT_FALSE(sw->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(botao("bttIncluir")->isEnabled());
    EXPECT_TRUE(botao("bttExcluir")->isEnabled());
    EXPECT_EQ(botao("bttFicha")->toolTip().toStdString(), "Mostra os dados formato Tabela <F12>");
    EXPECT_EQ(w->edNome->text().toStdString(), "O'Brien Célia");
    EXPECT_EQ(w->focusWidget(), w->edNome);
}

TEST_F(Cadastro, ScreenSettingsAreWrittenAndRestored) {
    const QRect design(10, 20, 500, 400);
    auto section = [&] { return app::IniFile(demo.settingsFile()); };
    auto* w = abre();
    EXPECT_EQ(w->frame()->geometry(), design);
    // "Ficha" keeps the frame as top, left, height, width: design (10,20,500,400) is stored as
    // "20,10,400,500".
    EXPECT_EQ(section().read("frmCadastroTeste", "Ficha"), "20,10,400,500");
    // The program's own settings stay.
    const std::string nomearquivo = section().read("IniServidor", "nomearquivo");

    // Form view moved; grid view moved, resized and left open.
    w->frame()->move(50, 60);
    main->bttFichaClick();
    w->frame()->setGeometry(30, 40, 700, 350);
    w->frame()->close();
    processa();
    // The grid view was the one open when the window closed, so "FichaTabela" is "1"; "Tabela" has
    // the same four numbers as "Ficha" plus a fifth field.
    EXPECT_EQ(section().read("frmCadastroTeste", "FichaTabela"), "1");
    EXPECT_EQ(section().read("frmCadastroTeste", "Ficha"), "60,50,400,500");
    EXPECT_EQ(section().read("frmCadastroTeste", "Tabela"), "40,30,350,700,0");
    EXPECT_EQ(section().read("IniServidor", "nomearquivo"), nomearquivo);

    // On reopening, the form view takes its saved place and the grid view takes its own saved
    // geometry once switched to.
    w = abre();
    EXPECT_EQ(w->frame()->geometry(), QRect(50, 60, 500, 400));
    EXPECT_EQ(w->PageControl->currentIndex(), 0);
    main->bttFichaClick();
    EXPECT_EQ(w->frame()->geometry(), QRect(30, 40, 700, 350));
    w->frame()->close();
    processa();

    // Without its section, or with garbage in it, the window opens at its design position.
    for (const char* ficha : {"", "abc,def"}) {
        app::IniFile ini(demo.settingsFile());
        ini.eraseSection("frmCadastroTeste");
        if (*ficha) {
            ini.write("frmCadastroTeste", "FichaTabela", "0");
            ini.write("frmCadastroTeste", "Ficha", ficha);
        }
        ini.save();
        w = abre();
        EXPECT_EQ(w->frame()->geometry(), design) << ficha;
        EXPECT_TRUE(section().hasSection("frmCadastroTeste"));
        w->frame()->close();
        processa();
    }
    EXPECT_TRUE(erros.empty()) << erros[0];
}

// Grid columns fit their header and values; a width the user drags is remembered for the window.
TEST_F(Cadastro, GridColumnsFitTheirTextAndKeepTheUsersWidths) {
    auto* w = abre();
    main->bttMostrarTodosClick();
    main->bttFichaClick();
    // Columns are found by field name rather than by position.
    const int nome = colunaDoCampo(w, "NM_CLIENTE"), limite = colunaDoCampo(w, "VL_LIMITE");
    ASSERT_GE(nome, 0);
    ASSERT_GE(limite, 0);
    const QFontMetrics fm = w->DBGrid1->fontMetrics();
    // The name column fits the widest value in the table and the limit column fits at least its
    // header caption.
    EXPECT_GE(w->DBGrid1->columnWidth(nome), fm.horizontalAdvance("Jorge'; delete from tst_cliente; --"));
    EXPECT_GE(w->DBGrid1->columnWidth(limite),
              w->DBGrid1->horizontalHeader()->fontMetrics().horizontalAdvance("Limite de Crédito"));
    const int limiteAjustado = w->DBGrid1->columnWidth(limite);

    // Nothing dragged: nothing remembered.
    w->frame()->close();
    processa();
    // With no column dragged, no "Colunas" entry is written.
    EXPECT_EQ(app::IniFile(demo.settingsFile()).read("frmCadastroTeste", "Colunas"), "");

    w = abre();
    main->bttMostrarTodosClick();
    main->bttFichaClick();
    const int antes = w->DBGrid1->columnWidth(nome);
    // Dragging the name column 70 pixels wider must widen it by exactly 70.
    arrastaColuna(w->DBGrid1, nome, 70);
    const int arrastada = w->DBGrid1->columnWidth(nome);
    ASSERT_EQ(arrastada, antes + 70);
    // Rows read again (refresh, search, show all) keep the dragged width.
    main->bttAtualizaClick();
    EXPECT_EQ(w->DBGrid1->columnWidth(nome), arrastada);
    w->frame()->close();
    processa();
    // Only the dragged column is saved, as FIELD=width.
    EXPECT_EQ(app::IniFile(demo.settingsFile()).read("frmCadastroTeste", "Colunas"),
              "NM_CLIENTE=" + std::to_string(arrastada));

    w = abre();
    main->bttMostrarTodosClick();
    main->bttFichaClick();
    EXPECT_EQ(w->DBGrid1->columnWidth(nome), arrastada);
    // On reopening, the dragged width comes back while the other column is sized to fit again, as
    // before.
    EXPECT_EQ(w->DBGrid1->columnWidth(limite), limiteAjustado);
    w->frame()->close();
    processa();
    EXPECT_TRUE(erros.empty()) << erros[0];
}

TEST_F(Cadastro, TwoRegisterWindowsShareTheToolbar) {
    auto* a = abre();
    // A second instance with its own statement and its own object name; 'SP' has two clients.
    auto* b = new TfrmCadastroTeste(*main, "select * from tst_cliente where sg_estado = 'SP'");
    b->setObjectName("frmCadastroTeste2");
    main->openChild(b);
    main->bttMostrarTodosClick();
    // The shared toolbar acts on the active window's dataset, so show all fills b and leaves a
    // empty.
    EXPECT_EQ(main->dsAtual, b->dataset());
    EXPECT_EQ(ds(b).rowCount(), 2);
    EXPECT_EQ(ds(a).rowCount(), 0);
    b->frame()->close();
    processa();
    EXPECT_TRUE(botao("bttIncluir")->isVisible());
    EXPECT_EQ(main->dsAtual, a->dataset()); // the remaining window is active again
    tecla(a->edNome, Qt::Key_Escape);
    processa();
    EXPECT_EQ(abertas(), 0);
    // With no register window open the record buttons are hidden and there is no current dataset.
    EXPECT_FALSE(botao("bttIncluir")->isVisible());
    EXPECT_EQ(main->dsAtual, nullptr);
    // Without current data every record operation does nothing.
    main->bttIncluirClick();
    main->bttSalvarClick();
    main->bttExcluirClick();
    main->bttMostrarTodosClick();
    EXPECT_TRUE(rec.questions.empty());
    EXPECT_TRUE(erros.empty());
}

// User -2 makes opening the window register the form and all five of its components in the rights
// tables.
TEST_F(Cadastro, UserMinusTwoRegistersTheWindowAndItsRights) {
    central.session().codusuario = -2;
    main->hide();
    main->show();
    abre();
    const auto id = consulta("select id_form from sis_formulario where nm_form = 'frmCadastroTeste'");
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(
        consulta(
            "select count(*) from sis_componente where id_form = " + std::to_string(id.asInt()) +
            " and nm_componente in ('cpfIncluir', 'cpfAlterar', 'cpfExcluir', 'cpfConsulta', 'btnExtra')")
            .asInt(),
        5);
}

TEST_F(Cadastro, KeysFromTheGeneratorProcedureAbortAndRefresh) {
    demo.exec("ALTER SEQUENCE GEN_MOV_LOG_CONTROLE_ID RESTART WITH 100;");
    auto* w = abre();
    ds(w).setGenerator("ID_CLIENTE", "GEN_MOV_LOG_CONTROLE_ID");
    main->ProcGen = "SP_GEN_MOV_LOG_CONTROLE_ID";
    // Reading the sequence with increment 0 gives its current value without advancing it, so the
    // next key is that value plus one.
    const auto next = consulta("select gen_id(GEN_MOV_LOG_CONTROLE_ID, 0) from rdb$database").asInt() + 1;
    main->bttMostrarTodosClick();
    main->bttIncluirClick();
    digita(w->edNome, "Pelo gerador");
    main->bttSalvarClick();
    EXPECT_EQ(consulta("select id_cliente from tst_cliente where nm_cliente = 'Pelo gerador'").asInt(), next);

    // A process that asks for it refuses the next save once, silently.
    main->bttIncluirClick();
    digita(w->edNome, "Segundo");
    // The flag refuses only one save and is cleared by it; the second save goes through.
    main->AbortarProcesso = true;
    main->bttSalvarClick();
    EXPECT_EQ(ds(w).state(), forms::DataState::Insert);
    EXPECT_FALSE(main->AbortarProcesso);
    main->bttSalvarClick();
    EXPECT_EQ(ds(w).state(), forms::DataState::Browse);

    // Refresh shows what others wrote meanwhile.
    demo.exec("insert into tst_cliente (id_cliente, nm_cliente) values (99, 'De outro usuário');");
    tecla(w->edNome, Qt::Key_F4);
    // Six clients, the row from the generator, the "Segundo" row and the row inserted directly
    // make nine.
    EXPECT_EQ(ds(w).rowCount(), 9);
    EXPECT_EQ(ds(w).text("NM_CLIENTE"), "Segundo"); // still on the same record
    EXPECT_TRUE(erros.empty()) << erros[0];
}

namespace {
// Report window used by the test; Imprimir only counts its calls.
class TfrmRelTeste : public ui::TfrmParametroRelatorio {
public:
    explicit TfrmRelTeste(ui::TfrmClassePrincipal& p) : TfrmParametroRelatorio(p) {
        setObjectName("frmRelTeste");
        setWindowTitle("Relatório de Teste");
        setDesignGeometry(QPoint(0, 0), QSize(300, 200));
    }
    void Imprimir() override { ++impressos; }
    int impressos = 0;
};
} // namespace

TEST_F(Cadastro, ReportDialogOpensCentredPrintsAndKeepsItsPlace) {
    auto* r = new TfrmRelTeste(*main);
    main->openChild(r);
    processa();
    const QSize area = main->mdiArea()->viewport()->size();
    EXPECT_EQ(r->frame()->size(), QSize(300, 200));
    // The frame is centred exactly across the MDI viewport; vertically it is allowed 20 pixels of
    // slack.
    EXPECT_EQ(r->frame()->x(), (area.width() - 300) / 2);
    EXPECT_NEAR(r->frame()->y(), (area.height() - 200) / 2, 20);
    r->btnImprimir->click();
    EXPECT_EQ(r->impressos, 1);
    r->frame()->move(5, 6);
    tecla(r->btnImprimir, Qt::Key_Escape);
    processa();
    EXPECT_EQ(abertas(), 0);
    // Closing with Escape saves the moved place in the same top, left, height, width form: (5,6)
    // with 300x200 gives "6,5,200,300".
    EXPECT_EQ(app::IniFile(demo.settingsFile()).read("frmRelTeste", "Ficha"), "6,5,200,300");
    r = new TfrmRelTeste(*main);
    main->openChild(r);
    processa();
    EXPECT_EQ(r->frame()->pos(), QPoint(5, 6));
}
