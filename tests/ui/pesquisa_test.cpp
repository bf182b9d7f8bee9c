/*
 * Drives the search dialog (TfrmPesquisa) and the sort dialog (TfrmOrdena) from the main window's
 * buttons over a register of test clients. The cases cover each kind of field editor, the dialog's
 * own rules, a window that has its own filter, and the order given to the rows. Each dialog runs
 * modally. While it is open, the fixture's dialogo hook receives it, a test script plays the
 * user's part, and the dialog's title and result are kept. The hook is cleared again before the
 * helper returns.
 */
#include "forms_fixture.h"
#include "ui/TfrmOrdena.h"
#include "ui/TfrmPesquisa.h"

#include <QDate>

using namespace formstest;

namespace {

// Each helper run overwrites titulo and resultado. resultado starts at -1, so a dialog that never
// appeared is not read as rejected.
struct Pesquisa : FormsFixture {
    QString titulo;
    int resultado = -1;

    // Runs the search dialog from the main window with a script for the user's part.
    void pesquisa(const std::function<void(ui::TfrmPesquisa&)>& script) {
        // The dynamic_cast to a reference throws std::bad_cast if the main window opens some other
        // kind of dialog.
        dialogo = [&](QDialog& d) {
            auto& p = dynamic_cast<ui::TfrmPesquisa&>(d);
            titulo = p.windowTitle();
            script(p);
            // The result is read after the script, so it reflects the button the script pressed:
            // pesquisar accepts, fechar rejects, and aplicar leaves the dialog open with neither.
            resultado = p.result();
        };
        main->bttPesquisaClick();
        // The hook captures script by reference, and script is a parameter that dies on return, so
        // the hook must not outlive this call.
        dialogo = nullptr;
    }
    // Works the same way as pesquisa, but for the sort dialog opened by bttOrdenaClick.
    void ordena(const std::function<void(ui::TfrmOrdena&)>& script) {
        dialogo = [&](QDialog& d) {
            auto& o = dynamic_cast<ui::TfrmOrdena&>(d);
            titulo = o.windowTitle();
            script(o);
            resultado = o.result();
        };
        main->bttOrdenaClick();
        dialogo = nullptr;
    }
    // Every item text in order, the leading empty choice included.
    static QStringList itens(QComboBox* box) {
        QStringList r;
        for (int i = 0; i < box->count(); ++i)
            r << box->itemText(i);
        return r;
    }
};

using Sorted = std::vector<std::string>;
// Sorts a copy, so that row sets can be compared without regard to the order the window shows them
// in.
Sorted sorted(Sorted v) {
    std::sort(v.begin(), v.end());
    return v;
}

// A client name that holds a quote and statement words. The first test finds it as a plain name
// and still counts 6 rows in the table afterwards.
const char* kJorge = "Jorge'; delete from tst_cliente; --";

} // namespace

// Every case runs a fresh dialog over the same window. No expected set depends on the case before
// it, so each search replaces the previous filter rather than narrowing it.
TEST_F(Pesquisa, EachEditorKindFindsItsRows) {
    using P = ui::TfrmPesquisa;
    // what names the case in failure messages, script fills the dialog, and expected holds the
    // client names that should remain.
    struct Case {
        const char* what;
        std::function<void(P&)> script;
        Sorted expected;
    } cases[] = {
        {"text, any case",
         [](P& p) {
             p.escolheCampo(0, "Nome do Cliente");
             // The text "jo" finds JOSÉ, Jorge and joão regardless of case.
             p.texto(0)->setText("jo");
         },
         {"JOSÉ Souza", kJorge, "joão 50% off"}},
        {"a quote",
         [](P& p) {
             p.escolheCampo(0, "Nome do Cliente");
             p.texto(0)->setText("O'Brien");
         },
         {"O'Brien Célia"}},
        {"a percent sign is a percent sign",
         [](P& p) {
             p.escolheCampo(0, "Nome do Cliente");
             // The percent sign is matched as itself, and no name starts with "J%", so nothing is
             // found.
             p.texto(0)->setText("J%");
         },
         {}},
        {"percent inside the text",
         [](P& p) {
             p.escolheCampo(0, "Nome do Cliente");
             p.texto(0)->setText("joão 50% o");
         },
         {"joão 50% off"}},
        {"statement words",
         [](P& p) {
             p.escolheCampo(0, "Nome do Cliente");
             p.texto(0)->setText(kJorge);
         },
         {kJorge}},
        {"memo, exact case",
         [](P& p) {
             p.escolheCampo(0, "Observações");
             // Unlike the name, the memo is matched with its exact case: "Obs" finds a row and
             // "obs" below finds none.
             p.texto(0)->setText("Obs");
         },
         {"O'Brien Célia"}},
        {"memo in another case",
         [](P& p) {
             p.escolheCampo(0, "Observações");
             p.texto(0)->setText("obs");
         },
         {}},
        {"empty memo is no memo",
         [](P& p) { p.escolheCampo(0, "Observações"); },
         {"Bruno Sá", "joão 50% off", "JOSÉ Souza", kJorge}},
        {"number range",
         [](P& p) {
             p.escolheCampo(0, "Limite de Crédito");
             p.de(0)->setText("10");
             p.ate(0)->setText("20");
         },
         {"JOSÉ Souza", "O'Brien Célia"}},
        {"number exactly",
         [](P& p) {
             p.escolheCampo(0, "Limite de Crédito");
             p.de(0)->setText("10");
             // An upper bound of 0 under a lower bound of 10 means exactly 10.
             p.ate(0)->setText("0");
         },
         {"JOSÉ Souza"}},
        {"null or zero",
         [](P& p) {
             p.escolheCampo(0, "Limite de Crédito");
             p.de(0)->setText("0");
             // Both bounds at 0 find rows whose limit is zero or null.
             p.ate(0)->setText("0");
         },
         {"Bruno Sá", kJorge}},
        {"from above to",
         [](P& p) {
             p.escolheCampo(0, "Limite de Crédito");
             p.de(0)->setText("20");
             // A lower bound above the upper one finds no rows.
             p.ate(0)->setText("10");
         },
         {}},
        {"default range",
         [](P& p) { p.escolheCampo(0, "Visitas"); },
         {"Ana D'Ávila", "Bruno Sá", "O'Brien Célia", "joão 50% off", kJorge}},
        {"dates of today",
         [](P& p) { p.escolheCampo(0, "Data de Cadastro"); },
         {"O'Brien Célia", "JOSÉ Souza"}},
        {"one date",
         [](P& p) {
             p.escolheCampo(0, "Data de Cadastro");
             p.de(0)->setText("01/03/2024");
             // With only the start date given, the search finds that one day.
             p.ate(0)->clear();
         },
         {"Ana D'Ávila"}},
        {"no date",
         [](P& p) {
             p.escolheCampo(0, "Data de Cadastro");
             p.de(0)->clear();
             // With both dates cleared, the search finds the rows with no date.
             p.ate(0)->clear();
         },
         {"Bruno Sá", kJorge}},
        {"date and time, by day", [](P& p) { p.escolheCampo(0, "Última Visita"); }, {"O'Brien Célia"}},
        {"lookup by number",
         [](P& p) {
             p.escolheCampo(0, "Região");
             // Lookup choices are picked by their shown text, while the search compares the key
             // behind them.
             p.lista(0)->setCurrentIndex(p.lista(0)->findText("Rota Norte - São João"));
         },
         {"Ana D'Ávila", "O'Brien Célia", "JOSÉ Souza"}},
        {"lookup by state",
         [](P& p) {
             p.escolheCampo(0, "Estado");
             p.lista(0)->setCurrentIndex(p.lista(0)->findText("São Paulo"));
         },
         {"Bruno Sá", "JOSÉ Souza"}},
        {"lookup without a choice", [](P& p) { p.escolheCampo(0, "Região"); }, {kJorge}},
        {"three rows together",
         [](P& p) {
             p.escolheCampo(0, "Estado");
             p.lista(0)->setCurrentIndex(p.lista(0)->findText("Minas Gerais"));
             p.escolheCampo(1, "Nome do Cliente");
             p.texto(1)->setText("o'b");
             // The three rows of the dialog must all hold, which leaves only O'Brien Célia.
             p.escolheCampo(2, "Visitas");
         },
         {"O'Brien Célia"}},
        {"no field at all", [](P&) {}, {}},
    };
    auto* w = abre();
    for (const auto& c : cases) {
        pesquisa([&](P& p) {
            c.script(p);
            p.pesquisar();
        });
        // On failure the message shows the case name and the window's SQL.
        EXPECT_EQ(sorted(nomes(ds(w))), sorted(c.expected)) << c.what << "\n" << ds(w).sql();
        EXPECT_EQ(resultado, QDialog::Accepted) << c.what;
    }
    EXPECT_EQ(titulo.toStdString(), "Pesquisa - Clientes de Teste");
    // erros[0] is only streamed when the check fails, that is, when erros is not empty.
    EXPECT_TRUE(erros.empty()) << erros[0];
    // The table still has its 6 rows after the searches for kJorge.
    EXPECT_EQ(consulta("select count(*) from tst_cliente").asInt(), 6);
}

TEST_F(Pesquisa, DialogRules) {
    auto* w = abre();
    // Starts from all 6 rows, so that the half-typed date below can be seen to leave the list
    // unchanged.
    main->bttMostrarTodosClick();
    pesquisa([&](ui::TfrmPesquisa& p) {
        // Labelled fields only, no keys and no binary blobs, in field order.
        EXPECT_EQ(itens(p.campo(0)),
                  (QStringList{"", "Nome do Cliente", "Limite de Crédito", "Visitas", "Data de Cadastro",
                               "Última Visita", "Hora da Visita", "Observações", "Região", "Estado"}));
        // The same field in a second row clears the first.
        p.escolheCampo(0, "Nome do Cliente");
        p.escolheCampo(1, "Nome do Cliente");
        EXPECT_EQ(p.campo(0)->currentText(), "");
        EXPECT_EQ(p.texto(0), nullptr);
        ASSERT_NE(p.texto(1), nullptr);
        // Number and date defaults.
        p.escolheCampo(0, "Limite de Crédito");
        EXPECT_EQ(p.de(0)->text(), "0,00");
        EXPECT_EQ(p.ate(0)->text(), "9999999,00");
        p.escolheCampo(2, "Visitas");
        EXPECT_EQ(p.ate(2)->text(), "9999999");
        p.escolheCampo(2, "Data de Cadastro");
        EXPECT_EQ(p.de(2)->text(), QDate::currentDate().toString("dd/MM/yyyy"));
        // A kind without an editor.
        p.escolheCampo(2, "Hora da Visita");
        EXPECT_EQ(p.de(2), nullptr);
        EXPECT_EQ(p.texto(2), nullptr);
        // Choosing "Hora da Visita" reports exactly one error and puts no editor in the row.
        ASSERT_EQ(erros.size(), 1u);
        EXPECT_EQ(erros[0], "Tipo de Campo não encontrado.");

        // A date typed half-way stops the search and leaves the list as it was.
        p.escolheCampo(2, "Data de Cadastro");
        p.de(2)->clear();
        // The date mask shows the three digits as "12/0 /    ", and that text appears in the
        // message.
        digita(p.de(2), "120");
        p.aplicar();
        EXPECT_EQ(rec.messages.back().text, "Data inválida: 12/0 /    ");
        EXPECT_EQ(ds(w).rowCount(), 6);

        // "&Aplicar" keeps the dialog; the list follows.
        p.escolheCampo(2, "");
        p.texto(1)->setText("j");
        p.aplicar();
        EXPECT_EQ(ds(w).rowCount(), 3);
        EXPECT_NE(p.result(), QDialog::Accepted);
        p.mostrarTodos();
        EXPECT_EQ(ds(w).rowCount(), 6);
        p.fechar();
    });
    // fechar leaves the dialog Rejected, and the status bar then counts all 6 rows again.
    EXPECT_EQ(resultado, QDialog::Rejected);
    EXPECT_EQ(status(), "Registros: 000.006 de 000.006");
}

// The window opens with its own where clause, and the search adds to that filter instead of
// replacing it.
TEST_F(Pesquisa, SearchKeepsTheWindowsFilterAndCountsItsRows) {
    auto* w = abre("select * from tst_cliente where sg_estado = 'MG' order by id_cliente");
    pesquisa([](ui::TfrmPesquisa& p) {
        p.escolheCampo(0, "Nome do Cliente");
        p.texto(0)->setText("a");
        p.pesquisar();
    });
    // O'Brien Célia is in MG and contains an "a", yet only Ana is found, so the name is matched
    // from its start.
    EXPECT_EQ(nomes(ds(w)), (Sorted{"Ana D'Ávila"}));
    EXPECT_EQ(status(), "Registros: 000.001 de 000.006");
    pesquisa([](ui::TfrmPesquisa& p) {
        p.mostrarTodos();
        p.fechar();
    });
    EXPECT_EQ(sorted(nomes(ds(w))), sorted({"Ana D'Ávila", "O'Brien Célia"}));
    // After mostrarTodos the window's 2 MG rows are back, and the second figure still reads 6.
    EXPECT_EQ(status(), "Registros: 000.002 de 000.006");
}

TEST_F(Pesquisa, SortOrdersTheFilteredRowsAndLookupsByKey) {
    auto* w = abre();
    main->bttMostrarTodosClick();
    pesquisa([](ui::TfrmPesquisa& p) {
        p.escolheCampo(0, "Estado");
        p.lista(0)->setCurrentIndex(p.lista(0)->findText("Minas Gerais"));
        p.pesquisar();
    });
    // A search drops the order the register opened with, so the sort below starts without one.
    EXPECT_EQ(ds(w).sql().find("order by"), std::string::npos); // the register's order is gone
    ordena([](ui::TfrmOrdena& o) {
        // The sort dialog offers "Código" even though the search dialog leaves keys out.
        EXPECT_TRUE(itens(o.campo(0)).contains("Código"));
        o.escolheCampo(0, "Nome do Cliente");
        o.inversa(0)->setChecked(true);
        o.aplicar();
    });
    // aplicar orders the rows but leaves the dialog neither accepted nor closed.
    EXPECT_NE(resultado, QDialog::Accepted);
    EXPECT_EQ(titulo.toStdString(), "Ordena - Clientes de Teste");
    // With inversa checked the names run in descending order, so O'Brien comes before Ana.
    EXPECT_EQ(nomes(ds(w)), (Sorted{"O'Brien Célia", "Ana D'Ávila"}));

    main->bttMostrarTodosClick();
    ordena([](ui::TfrmOrdena& o) {
        o.escolheCampo(0, "Região");
        o.inversa(0)->setChecked(true);
        o.escolheCampo(1, "Nome do Cliente");
        o.ordenar();
    });
    EXPECT_EQ(resultado, QDialog::Accepted);
    // Two fields are joined in the order chosen, each with its own direction: region descending,
    // then name ascending.
    EXPECT_NE(ds(w).sql().find("order by ID_REGIAO_VENDA desc ,NM_CLIENTE asc "), std::string::npos)
        << ds(w).sql();
    EXPECT_EQ(nomes(ds(w)),
              (Sorted{"Bruno Sá", "joão 50% off", "Ana D'Ávila", "JOSÉ Souza", "O'Brien Célia", kJorge}));

    // No field: the order goes.
    ordena([](ui::TfrmOrdena& o) { o.ordenar(); });
    EXPECT_EQ(ds(w).sql().find("order by"), std::string::npos);
    EXPECT_EQ(ds(w).rowCount(), 6);
    EXPECT_TRUE(erros.empty()) << erros[0];
}
