// The trip register (quick search, vehicle readings, printing) and the commission report's parameter
// window, offscreen on the demo installation with trips written into its central database.

#include "forms_fixture.h"
#include "reports/trip_fixture.h"
#include "ui/TfrmRelParComissaoVend.h"
#include "ui/TfrmRelViagem.h"
#include "ui/support/report_renderer.h"

#include <gmock/gmock.h>

#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

using namespace formstest;
using namespace reports_test;

// Fixture that writes trips into the demo's central database, registers the report actions on the
// main window and records each report preview instead of showing it. Every test opens its windows
// through those actions.
struct Relatorios : FormsFixture {
    // In step with documentos: entry i of each vector belongs to the i-th preview.
    std::vector<std::string> previas; // titles of the previews shown
    // The document each preview would have printed, so a test can search its title band for a
    // printed text.
    std::vector<reports::Documento> documentos;

    void SetUp() override {
        FormsFixture::SetUp();
        // This hook runs in place of a modal dialog. Only ReportPreview windows are recorded; any
        // other dialog passes through unrecorded.
        dialogo = [this](QDialog& d) {
            if (auto* r = dynamic_cast<ui::ReportPreview*>(&d)) {
                previas.push_back(r->windowTitle().toStdString());
                documentos.push_back(r->documento());
            }
        };
        // The trips are committed before registerRelatorios, so every window opened later reads
        // them. With what escreveViagemCompleta writes, the table then holds three trips, as the
        // show-all check counts.
        db::Connection c = demo.connectCentral();
        db::Transaction tx(c);
        TripWriter w(tx);
        escreveViagemCompleta(tx, w);
        // The null end leaves this trip open. The tests below rely on it being kit 2's newer trip,
        // in situation 1, whose printed period ends today.
        w.viagem(8, 2, momento(22), db::Value(), 1);
        // A closed trip on another kit, in situation 2. Its number is searched for, while the same
        // number as a kit finds nothing.
        w.viagem(9, 5, momento(2), momento(9), 2);
        tx.commit();
        ui::registerRelatorios(*main);
    }
    // Finds the action by object name in the Relatórios menu. An unknown name records a non-fatal
    // failure carrying that name, and the method returns null.
    QAction* acao(const char* nome) {
        for (QAction* a : main->menuRelatorios()->actions())
            if (a->objectName() == nome) return a;
        ADD_FAILURE() << nome;
        return nullptr;
    }
    // processa lets the triggered action create its MDI subwindow before the scan. The first
    // subwindow holding a register is returned, and callers assert it is non-null before use.
    ui::TfrmRelViagem* abre() {
        acao("actRelatoriosViagem")->trigger();
        processa();
        for (QMdiSubWindow* sw : main->mdiArea()->subWindowList())
            if (auto* w = qobject_cast<ui::TfrmRelViagem*>(sw->widget())) return w;
        ADD_FAILURE() << "no register";
        return nullptr;
    }
    // Collects each row's trip number in row order, so comparing the vectors also checks the sort
    // order.
    std::vector<long long> viagens(ui::TfrmRelViagem* w) {
        std::vector<long long> r;
        auto& d = *w->dataset();
        for (int i = 0; i < d.rowCount(); ++i)
            r.push_back(d.value(i, d.fieldIndex("ID_ATUALIZA_KIT")).asInt());
        return r;
    }
    // Drains the recorded messages as "title: text". Each call therefore returns only what
    // appeared since the previous call, and an empty vector means no message was shown.
    std::vector<std::string> mensagens() {
        std::vector<std::string> r;
        for (const auto& m : rec.messages)
            r.push_back(m.title + ": " + m.text);
        rec.messages.clear();
        return r;
    }
};

TEST_F(Relatorios, RegisterOpensOnceWithoutCreateOrDelete) {
    auto* w = abre();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Relatórios de Viagem");
    EXPECT_EQ(w->dataset()->rowCount(), 0);
    EXPECT_EQ(w->PageControl->currentIndex(), 0);
    EXPECT_EQ(w->PageControl->tabText(0).toStdString(), "1. Dados Gerais");
    EXPECT_TRUE(w->PageControl->isTabVisible(0));
    // The register is read-only here: the record buttons stay hidden and only show-all is offered.
    for (const char* b : {"bttIncluir", "bttSalvar", "bttExcluir", "bttCancelar", "bttAtualiza"})
        EXPECT_FALSE(botao(b)->isVisible()) << b;
    EXPECT_TRUE(botao("bttMostrarTodos")->isVisible());
    // A second trigger must reuse the open register, so exactly one window stays open.
    acao("actRelatoriosViagem")->trigger();
    processa();
    EXPECT_EQ(abertas(), 1);
    // Show-all fills the register with all three trips written in SetUp.
    main->bttMostrarTodosClick();
    EXPECT_EQ(w->dataset()->rowCount(), 3);
    // The text after << is evaluated only when the expectation fails, that is, when erros is not
    // empty, so erros[0] is read only when it exists.
    EXPECT_TRUE(erros.empty()) << erros[0];
}

TEST_F(Relatorios, QuickSearch) {
    auto* w = abre();
    ASSERT_NE(w, nullptr);
    // With both search entries empty, the search only warns, and the dataset stays as it was.
    w->btnPesquisar->click();
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Aviso do Sistema: Informe o Nº Viagem ou Nº do Kit"});

    // The kit's trips, newest first.
    digita(w->edPesqKit, "2");
    w->btnPesquisar->click();
    // Kit 2 has trips 7 and 8, listed newest first.
    EXPECT_EQ(viagens(w), (std::vector<long long>{8, 7}));
    // The status shows the two rows found out of the three trips, zero-padded with a dot as
    // thousands separator.
    EXPECT_EQ(status(), "Registros: 000.002 de 000.003");
    EXPECT_TRUE(mensagens().empty());
    // The current row is the first one, trip 8, the open trip.
    EXPECT_EQ(w->findChild<QLineEdit*>("edSituacao")->text().toStdString(), "1-Aberto");

    // A trip number wins and clears the kit entry.
    digita(w->edPesqViagem, "9");
    w->btnPesquisar->click();
    EXPECT_EQ(viagens(w), std::vector<long long>{9});
    // The trip search also blanks the kit entry, so that entry is empty for the typing further
    // down.
    EXPECT_TRUE(w->edPesqKit->text().isEmpty());
    EXPECT_EQ(w->findChild<QLineEdit*>("edSituacao")->text().toStdString(), "2-Finalizado");
    EXPECT_EQ(w->findChild<QLineEdit*>("edVendedor")->text().toStdString(), "João D'Ávila");

    // Cleared first so the new digits do not join the 9 already in the entry.
    w->edPesqViagem->clear();
    digita(w->edPesqViagem, "404");
    w->btnPesquisar->click();
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Aviso do Sistema: Viagem não encontrada"});
    // A failed search leaves the dataset empty rather than on the previous trip.
    EXPECT_EQ(w->dataset()->rowCount(), 0);

    // Only digits can be typed: what is not a digit never reaches the statement.
    w->edPesqViagem->clear();
    // Of the typed text only the digit is accepted, so the search runs for kit 9.
    digita(w->edPesqKit, "9'; x");
    EXPECT_EQ(w->edPesqKit->text().toStdString(), "9");
    w->btnPesquisar->click();
    // 9 is a trip number but not a kit, so this shows the kit search looks only at the kit column.
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Aviso do Sistema: Kit não encontrado"});
    EXPECT_TRUE(erros.empty()) << erros[0];
}

TEST_F(Relatorios, VehicleReadingsOnlyAfterAlterar) {
    auto* w = abre();
    ASSERT_NE(w, nullptr);
    digita(w->edPesqViagem, "7");
    w->btnPesquisar->click();
    w->PageControl->setCurrentWidget(w->tsVeiculo);
    // Kilometres are shown with a dot thousands separator: the stored 12500 reads 12.500.
    EXPECT_EQ(w->edPlaca->text().toStdString(), "HMG-4521");
    EXPECT_EQ(w->edKmInicial->text().toStdString(), "12.500");
    // Saving stays disabled until Alterar puts the dataset into Edit.
    EXPECT_FALSE(w->btnSalvarVeiculo->isEnabled());
    // Typing does not start an edit.
    digita(w->edKmFinal, "9");
    EXPECT_EQ(w->dataset()->state(), forms::DataState::Browse);

    w->btnAlterarVeiculo->click();
    EXPECT_EQ(w->dataset()->state(), forms::DataState::Edit);
    EXPECT_TRUE(w->btnSalvarVeiculo->isEnabled());
    // selectAll makes the typed text replace the whole entry instead of being inserted into it.
    auto substitui = [](QLineEdit* e, const char* texto) {
        e->selectAll();
        digita(e, texto);
    };
    // Dot as thousands separator: 15.100 is saved as 15100.
    substitui(w->edKmFinal, "15.100");
    substitui(w->edPesoRetorno, "2.950");
    // Comma as decimal separator: 3,250 is saved as 3.250.
    substitui(w->edCargaNitro, "3,250");
    // setText writes the plate directly, without typing. The plate is judged only when saving.
    w->edPlaca->setText("RTA-2B");
    w->btnSalvarVeiculo->click();
    // The refused plate keeps the edit open and writes nothing: km final still holds its earlier
    // value.
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Aviso do Sistema: Placa do veículo inválida"});
    EXPECT_EQ(w->dataset()->state(), forms::DataState::Edit);
    EXPECT_EQ(consulta("select vl_km_final from mov_atualiza_kit where id_atualiza_kit = 7").asInt(), 14230);

    // Lowercase input is accepted. The plate is stored uppercase without the hyphen and shown
    // again with it.
    w->edPlaca->setText("rta-2b34");
    w->btnSalvarVeiculo->click();
    EXPECT_EQ(w->dataset()->state(), forms::DataState::Browse);
    // One query checks every saved column. The typed values arrive converted, and the save also
    // sets id_log to 1 and id_situacao to 2, neither of which was typed.
    EXPECT_EQ(consulta("select vl_km_final || '|' || vl_peso_retorno || '|' || qt_carga_nitro || '|' ||"
                       " ds_placa_veiculo || '|' || id_log || '|' || id_situacao from mov_atualiza_kit"
                       " where id_atualiza_kit = 7")
                  .asText(),
              "15100|2950|3.250|RTA2B34|1|2");
    // The save also stamps the log moment.
    EXPECT_FALSE(consulta("select dh_log from mov_atualiza_kit where id_atualiza_kit = 7").isNull());
    EXPECT_EQ(w->edPlaca->text().toStdString(), "RTA-2B34");
    EXPECT_EQ(w->findChild<QLineEdit*>("edUsuarioLog")->text().toStdString(), "Administrador do Sistema");

    // Leaving the page drops what was not saved.
    w->btnAlterarVeiculo->click();
    substitui(w->edKmInicial, "1");
    w->PageControl->setCurrentWidget(w->tsLog);
    // Leaving the vehicle page cancels the edit: the dataset is back in Browse and the typed
    // initial km never reaches the database.
    EXPECT_EQ(w->dataset()->state(), forms::DataState::Browse);
    EXPECT_EQ(consulta("select vl_km_inicial from mov_atualiza_kit where id_atualiza_kit = 7").asInt(),
              12500);
    // The log page lists the trip's steps as text.
    EXPECT_THAT(w->mmLog->toPlainText().toStdString(),
                ::testing::HasSubstr("Atualização Inicial iniciado em"));
    EXPECT_TRUE(erros.empty()) << erros[0];
}

// The program is Brazilian on any workstation: ctest also runs this under LANG/LC_ALL C and en_US.UTF-8.
struct Localidade : Relatorios {};

// The locale must be pt_BR whatever the environment says. The failure message shows LC_ALL and
// LANG to explain a mismatch.
TEST_F(Localidade, TypedDecimalsAndQtsOwnTextsArePortugueseWhateverTheWorkstation) {
    EXPECT_EQ(QLocale().name().toStdString(), "pt_BR")
        << "workstation: " << qgetenv("LC_ALL").toStdString() << "/" << qgetenv("LANG").toStdString();
    auto* w = abre();
    ASSERT_NE(w, nullptr);
    digita(w->edPesqViagem, "7");
    w->btnPesquisar->click();
    // Only the found count and the pt-BR dot grouping are fixed here; the total's last digit may
    // vary.
    EXPECT_THAT(status(), ::testing::MatchesRegex("Registros: 000\\.001 de 000\\.00[0-9]"));
    w->PageControl->setCurrentWidget(w->tsVeiculo);
    EXPECT_EQ(w->edKmInicial->text().toStdString(), "12.500");
    w->btnAlterarVeiculo->click();
    w->edCargaNitro->selectAll();
    digita(w->edCargaNitro, "3,5");
    w->edKmFinal->selectAll();
    // Under pt_BR the dot groups thousands, so 48.250 is read as 48250 and not as 48.25.
    digita(w->edKmFinal, "48.250");
    w->btnSalvarVeiculo->click();
    EXPECT_EQ(
        consulta(
            "select qt_carga_nitro || '|' || vl_km_final from mov_atualiza_kit where id_atualiza_kit = 7")
            .asText(),
        "3.500|48250");
    // The decimal entry is shown again with three places: 3,5 becomes 3,500.
    EXPECT_EQ(w->edCargaNitro->text().toStdString(), "3,500");
    EXPECT_EQ(w->edKmFinal->text().toStdString(), "48.250");

    // Qt's own texts: the buttons of a question and the calendar's month names.
    QMessageBox pergunta(QMessageBox::Question, "Aviso do Sistema", "Sair do Sistema",
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The standard button texts are Qt's own, not the program's; remove('&') drops the mnemonic
    // marker before comparing.
    EXPECT_EQ(pergunta.button(QMessageBox::Yes)->text().remove('&').toStdString(), "Sim");
    EXPECT_EQ(pergunta.button(QMessageBox::No)->text().remove('&').toStdString(), "Não");
    EXPECT_EQ(pergunta.button(QMessageBox::Cancel)->text().remove('&').toStdString(), "Cancelar");
    QCalendarWidget calendario;
    // The selected date sets the month in the calendar's header. show() and processa let the
    // header buttons receive their texts before they are read.
    calendario.setSelectedDate(QDate(2027, 3, 10));
    calendario.show();
    processa();
    QStringList textos;
    for (auto* b : calendario.findChildren<QToolButton*>())
        textos << b->text();
    // All header button texts are joined, so the check does not depend on which button holds the
    // month name.
    EXPECT_TRUE(textos.join("|").contains("março")) << textos.join("|").toStdString();
    EXPECT_TRUE(erros.empty()) << erros[0];
}

TEST_F(Relatorios, PrintsThePeriodOfTheTrip) {
    auto* w = abre();
    ASSERT_NE(w, nullptr);
    w->btnImprimir->click(); // no current trip: nothing
    EXPECT_TRUE(previas.empty());
    // Loads all trips, and the searches below then narrow the register to one trip each.
    main->bttMostrarTodosClick();
    // Closed trip: its start and end; open trip: its start and today.
    digita(w->edPesqViagem, "8");
    w->btnPesquisar->click();
    EXPECT_EQ(w->dtInicial->date(), QDate(2024, 3, 22));
    // Trip 8 has no end, so the period's end defaults to today.
    EXPECT_EQ(w->dtFinal->date(), QDate::currentDate());
    w->edPesqViagem->clear();
    digita(w->edPesqViagem, "7");
    w->btnPesquisar->click();
    EXPECT_EQ(w->dtInicial->date(), QDate(2024, 3, 1));
    EXPECT_EQ(w->dtFinal->date(), QDate(2024, 3, 20));
    // The edited start date overrides the trip's own start in the printed period.
    w->dtInicial->setDate(QDate(2024, 3, 4));
    w->btnImprimir->click();
    ASSERT_EQ(previas, std::vector<std::string>{"Relatório de Viagem"});
    bool periodo = false;
    // Scans every cell of every title band for the period line, with both dates written as
    // dd/MM/yyyy.
    for (const auto& f : documentos[0].faixaTitulo)
        for (const auto& c : f.celulas)
            periodo = periodo || c.texto == "Período de 04/03/2024 a 20/03/2024";
    EXPECT_TRUE(periodo);
    EXPECT_TRUE(erros.empty()) << erros[0];
}

TEST_F(Relatorios, CommissionParametersAndChecks) {
    // Captured before the window opens. The default period runs from 31 days before this day to
    // the day before it.
    const QDateTime antes = QDateTime::currentDateTime();
    acao("actComissaoVendedores")->trigger();
    processa();
    // Found by type among the main window's children, not through the MDI subwindows.
    auto* w = main->findChild<ui::TfrmRelParComissaoVend*>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Comissão dos Vendedores");
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(w->dtInicial->date(), antes.date().addDays(-31));
    EXPECT_EQ(w->dtFinal->date(), antes.date().addDays(-1));
    std::vector<std::string> vendedores;
    for (int i = 0; i < w->cbVendedor->count(); ++i)
        vendedores.push_back(w->cbVendedor->itemText(i).toStdString());
    EXPECT_EQ(vendedores, (std::vector<std::string>{"João D'Ávila", "Ana Conceição"}));

    // With no seller chosen, printing is refused before any preview.
    w->btnImprimir->click();
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Aviso do Sistema: Informe o vendedor"});
    escolhe(w->cbVendedor, "João D'Ávila");
    w->dtInicial->setDateTime(QDateTime(QDate(2024, 3, 1), antes.time()));
    w->dtFinal->setDateTime(QDateTime(QDate(2024, 3, 20), antes.time()));
    w->btnImprimir->click();
    EXPECT_TRUE(mensagens().empty());
    // The chosen seller and period print one preview with the commission report's title.
    ASSERT_EQ(previas, std::vector<std::string>{"Relatório Comissão Vendedor"});
    {
        db::Connection c = demo.connectCentral();
        db::Transaction tx(c);
        // Adds a pending sale document for trip 7 inside the period. While it exists, printing is
        // refused with a message naming its series, number and day, and no second preview opens.
        TripWriter(tx).documento(7, kNatNf, 999, dia(10), "1.00", 2);
        tx.commit();
    }
    w->btnImprimir->click();
    EXPECT_EQ(mensagens(), std::vector<std::string>{
                               "Aviso do Sistema: Existem operações de venda pendentes neste período: "
                               "série 1 nº 999 de 10/03/2024"});
    EXPECT_EQ(previas.size(), 1u);
    // Closing destroys the window, so findChild no longer finds it.
    w->close();
    processa();
    EXPECT_EQ(main->findChild<ui::TfrmRelParComissaoVend*>(), nullptr);
    EXPECT_TRUE(erros.empty()) << erros[0];
}

} // namespace
