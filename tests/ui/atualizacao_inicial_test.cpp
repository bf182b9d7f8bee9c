// The "Atualização Inicial" window on a copy of the demo installation with a real FTP server, used as
// the head-office user uses it: choosers picked, numbers typed, range cells clicked, the command pressed.

#include "ui/TfrmAtualizacaoInicial.h"

#include "forms_fixture.h"
#include "kitprep/initial_update_lists.h"
#include "support/ftp_server.h"

#include <QDate>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTableView>

#include <filesystem>

#ifdef CORVANA_HAVE_ERP
#include "erp/erp.h"

namespace fs = std::filesystem;
using formstest::digita;
using formstest::escolhe;
using formstest::processa;
using formstest::tecla;
using ui::TfrmAtualizacaoInicial;
namespace demo = erp::demo;

namespace {

// Also lets a test look at the window at the moment a message is shown.
struct Espia : testsupport::RecordingInteraction {
    // Runs after every recorded message, while the window is still in the state in which it showed
    // that message. When empty, nothing runs.
    std::function<void()> aoMostrar;
    // The message is recorded before the hook runs, so the hook already finds it in the recorded
    // list.
    void message(app::MessageKind kind, const std::string& title, const std::string& text) override {
        RecordingInteraction::message(kind, title, text);
        if (aoMostrar) aoMostrar();
    }
};

// A click of the left mouse button in the middle of a grid cell.
void clica(QTableView* grade, int linha, int coluna) {
    // The centre of the cell in viewport coordinates, since item views take their mouse events on
    // the viewport. The global position is derived from it because QMouseEvent carries both.
    const QPoint p = grade->visualRect(grade->model()->index(linha, coluna)).center();
    const QPoint g = grade->viewport()->mapToGlobal(p);
    // A press followed by a release, the release with no button still held, as a real click gives.
    // The release is sent as well because a view may act on either event.
    QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grade->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grade->viewport(), &release);
}

// Reads the check state of the tick column. A row without check data yields an invalid QVariant,
// which is not equal to Qt::Checked, so it counts as not ticked.
bool marcada(QTableView* grade, int linha) {
    return grade->model()->index(linha, TfrmAtualizacaoInicial::kColunaSelecao).data(Qt::CheckStateRole) ==
           Qt::Checked;
}

// The sum of the ticked rows' "Qtde de Nº" as the grid shows them.
int somaMarcadas(QTableView* grade) {
    // Every row is visited, and the displayed quantity is converted with toInt, so text that is
    // not a number counts as 0 and an empty grid sums to 0. For example, with two 500-number
    // ranges ticked the result is 1000, the figure the ticking test expects in the total box.
    int soma = 0;
    for (int i = 0; i < grade->model()->rowCount(); ++i)
        if (marcada(grade, i))
            soma += grade->model()->index(i, kitprep::FaixaList::ColQuantidade).data().toInt();
    return soma;
}

// Moves the focus as a click or Tab does, so that the control left sees it go.
void foca(QWidget* w) {
    // Passing a reason delivers FocusOut to the previous control. processa then flushes events so
    // that its leave handling, such as loading the seller's vehicle, has run before the test's
    // next step.
    w->setFocus(Qt::TabFocusReason);
    processa();
}

// Builds its own Central and menu window on the demo copy instead of a shared fixture, so that
// each test gets a fresh session, interaction recorder and dialog handler.
class AtualizacaoInicialTela : public ::testing::Test {
protected:
    void SetUp() override {
        // The seller root folder must exist on the FTP server, and the settings file must point at
        // the server, before Central reads that settings file.
        fs::create_directories(ftp.path("Vendedores"));
        ftp.configure(demo.settingsFile());
        // Central reports through rec, so every message of the window ends up in the Espia
        // recorder.
        central = std::make_unique<app::Central>(rec, demo.settingsFile(), '/');
        auto& s = central->session();
        s.grupousuario = demo::kAdminGroup;
        s.codusuario = demo::kAdminUser;
        s.Nm_usuario = "Administrador";
        main = std::make_unique<ui::TfrmMenuPrincipal>(*central, rec);
        ASSERT_TRUE(main->FormCreate()) << rec.texts();
        // Modal dialogs are not run. An error window has its untranslated text kept in erros and
        // is closed so that the test goes on. Any other dialog goes to dialogo, and if dialogo is
        // empty it is simply dropped.
        main->runModal = [this](QDialog& d) {
            if (auto* e = dynamic_cast<ui::TfrmErroSistema*>(&d)) {
                erros.push_back(e->untranslated());
                e->fechar();
            } else if (dialogo) {
                dialogo(d);
            }
        };
        main->resize(1200, 800);
        main->show();
        // Puts the window's command on the menu; the first test reaches the window through the
        // action named mnuAtualizacaoInicial.
        ui::registerAtualizacaoInicial(*main);
    }

    // Destroys the menu window at TearDown, before any fixture member, so its windows close while
    // Central, the database copy and the FTP server still exist.
    void TearDown() override { main.reset(); }

    // The window gets the menu window and the temporary log folder. The caller owns it, and it is
    // destroyed when the test's pointer goes.
    std::unique_ptr<TfrmAtualizacaoInicial> abre() {
        auto w = std::make_unique<TfrmAtualizacaoInicial>(*main, pastaLog.path());
        mostra(*w);
        return w;
    }
    // Both activation calls and the event flush are needed because focus only follows setFocus
    // inside the active window. The focusWidget and hasFocus checks depend on this.
    static void mostra(TfrmAtualizacaoInicial& w) {
        w.show();
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        processa();
    }

    // The window filled in for the demo's clean region as the user does it: seller clicked (the
    // assistant follows), assistant set back to "<NENHUM>", the kit typed as "02", the plate typed in
    // lower case, a due date 10 days ahead, invoice ranges of rows 0 and 2, order ranges of rows 1 and 3.
    void preenche(TfrmAtualizacaoInicial& w) {
        // The company comes first because choosing it loads the range grids that are ticked at the
        // end.
        escolhe(w.cbEmpresa(), demo::kCompanyName);
        // Focus is moved before each chooser, as a click would move it, so the leave handling of
        // the previous control runs in the user's order.
        foca(w.cbVendedor());
        escolhe(w.cbVendedor(), "João D'Ávila");
        foca(w.cbAjudante());
        // Picking the seller copies the same person into the assistant. Without this reset, every
        // run would be refused because the assistant is also the seller.
        escolhe(w.cbAjudante(), "<NENHUM>");
        foca(w.cbRegiao());
        escolhe(w.cbRegiao(), nomeRegiao(demo::kCleanRegion));
        foca(w.edNoKit());
        digita(w.edNoKit(), "02");
        foca(w.edPlaca());
        // Leaving the seller chooser has already loaded the plate stored on the seller, so the box
        // is emptied before typing. The lower-case text must come out upper case, which the first
        // test checks.
        w.edPlaca()->clear();
        digita(w.edPlaca(), "abc1234");
        escolhe(w.cbUfPlaca(), "SP");
        foca(w.edVencto());
        // Typing starts at position 0 of the masked box, and only the digits are typed;
        // "31022031", for instance, is shown as "31/02/2031".
        w.edVencto()->setCursorPosition(0);
        digita(w.edVencto(), QDate::currentDate().addDays(10).toString("ddMMyyyy"));
        // Exactly two ranges are ticked in each grid, because any other count is refused with
        // "Selecione 2 faixas…".
        clica(w.grdNF(), 0, TfrmAtualizacaoInicial::kColunaSelecao);
        clica(w.grdNF(), 2, TfrmAtualizacaoInicial::kColunaSelecao);
        clica(w.grdPedido(), 1, TfrmAtualizacaoInicial::kColunaSelecao);
        clica(w.grdPedido(), 3, TfrmAtualizacaoInicial::kColunaSelecao);
    }

    // Pressing the button with the mouse takes the focus to it first.
    static void gera(TfrmAtualizacaoInicial& w) {
        // The focus moves to the button first, so the last edited control finishes its leave
        // handling before the click.
        foca(w.bttGerar());
        w.bttGerar()->click();
        processa();
    }

    // The region's display name is needed because the chooser is picked by its text, not by its
    // id.
    QString nomeRegiao(int id) {
        return QString::fromStdString(
            consulta("select nm_regiao_venda from tab_regiao_venda where id_regiao_venda = " +
                     std::to_string(id))
                .front());
    }

    // Rows of another attachment's view of the central database, fields joined by "|".
    std::vector<std::string> consulta(const std::string& sql) {
        // The query runs on a separate attachment and transaction, so it sees only what the window
        // has committed. A row (5, 2, null) becomes "5|2|<null>".
        db::Connection c = demo.connectCentral();
        db::Transaction t(c);
        db::Statement q(t, sql);
        q.open();
        std::vector<std::string> r;
        while (q.fetch()) {
            std::string linha;
            for (int i = 0; i < q.fieldCount(); ++i)
                linha += (i ? "|" : "") + (q.field(i).isNull() ? std::string("<null>") : q.field(i).asText());
            r.push_back(linha);
        }
        return r;
    }

    testsupport::DemoEnv demo;
    testsupport::FtpServer ftp;
    testsupport::TempDir pastaLog;
    // The declaration order is needed here. Central holds rec, and the menu window holds both, so
    // both are built after rec and destroyed before it.
    Espia rec;
    std::unique_ptr<app::Central> central;
    std::unique_ptr<ui::TfrmMenuPrincipal> main;
    // The untranslated text of each error window that runModal intercepted.
    std::vector<std::string> erros;
    // Handles every modal dialog that is not an error window. The first test uses it to drive the
    // window opened from the menu.
    std::function<void(QDialog&)> dialogo;
};

TEST_F(AtualizacaoInicialTela, PreparesTheKitFromTheMenuAndIsReadyForTheNextOne) {
    // valor starts at -1 so that a snapshot never taken cannot pass for a real bar position.
    struct Momento {
        QString progresso;
        bool aguarde = false;
        int maximo = 0;
        int valor = -1;
    } noSucesso;
    bool aberta = false;
    // The whole session runs inside the modal call of the menu command: show, fill, generate, then
    // check how the window was reset.
    dialogo = [&](QDialog& d) {
        auto* w = dynamic_cast<TfrmAtualizacaoInicial*>(&d);
        ASSERT_NE(w, nullptr);
        aberta = true;
        EXPECT_EQ(w->windowTitle(), "Atualização Inicial");
        mostra(*w);
        preenche(*w);
        ASSERT_EQ(w->edPlaca()->text(), "ABC1234");
        // Takes the snapshot at the success message, before the window clears itself for the next
        // kit.
        rec.aoMostrar = [&] {
            noSucesso = {w->lblProgresso()->text(), !w->lblAguarde()->isHidden(), w->pbProgresso()->maximum(),
                         w->pbProgresso()->value()};
        };
        gera(*w);
        // Cleared because the lambda captures w and noSucesso by reference and must not run for
        // later messages.
        rec.aoMostrar = nullptr;

        // Ready for the next kit: the company and the reloaded ranges stay, everything else is cleared.
        EXPECT_EQ(w->cbEmpresa()->currentText(), demo::kCompanyName);
        for (QComboBox* c : {w->cbVendedor(), w->cbRegiao(), w->cbUfPlaca()})
            EXPECT_EQ(c->currentIndex(), -1) << c->objectName().toStdString();
        EXPECT_EQ(w->cbAjudante()->currentText(), "<NENHUM>");
        for (QLineEdit* e :
             {w->edNoKit(), w->edPlaca(), w->edClientesNF(), w->edClientesPedido(), w->edClientesTotal()})
            EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
        // Each grid had 4 ranges and two were used by the run, so the reloaded lists hold 4 - 2 =
        // 2 rows.
        EXPECT_EQ(w->grdNF()->model()->rowCount(), 2);
        EXPECT_EQ(w->grdPedido()->model()->rowCount(), 2);
        EXPECT_FALSE(marcada(w->grdNF(), 0) || marcada(w->grdNF(), 1));
        EXPECT_EQ(w->edTotalNF()->text(), "0");
        EXPECT_EQ(w->edTotalPedido()->text(), "0");
        EXPECT_EQ(w->lblProgresso()->text(), "");
        EXPECT_EQ(w->pbProgresso()->value(), 0);
        EXPECT_TRUE(w->lblAguarde()->isHidden());
        EXPECT_TRUE(w->bttGerar()->isEnabled());
        EXPECT_EQ(w->focusWidget(), w->cbVendedor());
    };
    main->action("mnuAtualizacaoInicial")->trigger();
    processa();
    ASSERT_TRUE(aberta);

    // The recorder ends each text with a newline, and exactly one message is expected.
    ASSERT_EQ(rec.texts(), "Atualização Inicial concluída com sucesso!\n");
    EXPECT_TRUE(erros.empty());
    EXPECT_EQ(noSucesso.progresso, "Atualização de Numeração de Kit OK");
    EXPECT_TRUE(noSucesso.aguarde);
    // A maximum and value of 30 each mean the bar is full when the success message appears.
    EXPECT_EQ(noSucesso.maximo, 30);
    EXPECT_EQ(noSucesso.valor, 30) << "the bar reads 100% beside the last \"… OK\"";

    const std::string noServidor = ftp.path("Vendedores/Kit2/RemessaCentral/DATATRANSFER.Zip");
    const std::string local = demo.erpDir() + "Transfer/Kit2/RemessaCentral/DATATRANSFER.Zip";
    ASSERT_TRUE(fs::exists(noServidor));
    // A matching size is how the test checks that the zip reached the server whole.
    EXPECT_EQ(fs::file_size(noServidor), fs::file_size(local));

    const std::vector<std::string> viagem =
        consulta("select id_atualiza_kit, no_kit, id_vendedor, id_ajudante, id_regiao_venda, id_empresa, "
                 "ds_uf_placa, ds_placa_veiculo, id_situacao from mov_atualiza_kit");
    ASSERT_EQ(viagem.size(), 1u);
    // The trip's generated id is the text before the first "|", and it is reused in the next
    // queries.
    const std::string id = viagem[0].substr(0, viagem[0].find('|'));
    // The expected fields are: kit 2 from the typed "02", seller 10, no assistant, region 1,
    // company 1, plate state SP, the upper-cased plate and status 1.
    EXPECT_EQ(viagem[0], id + "|2|10|<null>|1|1|SP|ABC1234|1");
    EXPECT_EQ(consulta("select count(*) from mov_atualiza_kit where tx_fechamento starting with "
                       "'Atualização Inicial iniciado em '"),
              std::vector<std::string>{"1"});
    // Invoice rows 0 and 2 and order rows 1 and 3 of the lists (by descending first number).
    EXPECT_EQ(consulta("select id_numera_kit from mov_numera_kit where no_kit = 2 and id_atualiza_kit = " +
                       id + " order by 1"),
              (std::vector<std::string>{"2", "4", "5", "7"}));
    // The run also writes the vehicle onto the seller's own record.
    EXPECT_EQ(consulta("select ds_placa_veiculo, ds_uf_placa from cad_pessoa where id_pessoa = 10"),
              std::vector<std::string>{"ABC1234|SP"});
}

// Each case starts from a new window filled by preenche and changes one thing, so exactly one
// refusal is expected. Its text, kind and the control given focus are then checked.
TEST_F(AtualizacaoInicialTela, RefusalsPutTheFocusOnTheControlToCorrect) {
    struct Caso {
        const char* nome;
        std::function<void(TfrmAtualizacaoInicial&)> altera;
        const char* mensagem;
        app::MessageKind tipo;
        std::function<QWidget*(TfrmAtualizacaoInicial&)> foco;
    };
    using K = app::MessageKind;
    // Sets the date text directly. 6 and 29 days fall just outside the accepted range of 7 to 28.
    const auto venctoEm = [](int dias) {
        return [dias](TfrmAtualizacaoInicial& w) {
            w.edVencto()->setText(QDate::currentDate().addDays(dias).toString("dd/MM/yyyy"));
        };
    };
    const Caso casos[] = {
        {"no company", [](auto& w) { w.cbEmpresa()->setCurrentIndex(-1); }, "Informe a Empresa", K::Error,
         [](auto& w) { return w.cbEmpresa(); }},
        {"seller clicked again: the assistant follows",
         [](auto& w) {
             // Picking the seller again makes the assistant follow it once more, which recreates
             // the conflict that preenche removed.
             foca(w.cbVendedor());
             escolhe(w.cbVendedor(), "João D'Ávila");
         },
         "O ajudante não pode ser também o vendedor", K::Error, [](auto& w) { return w.cbAjudante(); }},
        {"one invoice range", [](auto& w) { clica(w.grdNF(), 0, TfrmAtualizacaoInicial::kColunaSelecao); },
         "Selecione 2 faixas de numeração de NFs", K::Plain, [](auto& w) { return w.bttGerar(); }},
        {"no due date", [](auto& w) { w.edVencto()->clear(); }, "Informe a data de vencto dos boletos",
         K::Error, [](auto& w) { return w.edVencto(); }},
        {"due in 6 days", venctoEm(6), "O prazo deve ser entre 7 e 28 dias", K::Error,
         [](auto& w) { return w.edVencto(); }},
        {"due in 29 days", venctoEm(29), "O prazo deve ser entre 7 e 28 dias", K::Error,
         [](auto& w) { return w.edVencto(); }},
        {"no seller", [](auto& w) { w.cbVendedor()->setCurrentIndex(-1); }, "Informe o Vendedor", K::Error,
         [](auto& w) { return w.cbVendedor(); }},
        {"no region", [](auto& w) { w.cbRegiao()->setCurrentIndex(-1); }, "Informe a Região", K::Error,
         [](auto& w) { return w.cbRegiao(); }},
        {"blank kit number", [](auto& w) { w.edNoKit()->clear(); }, "Informe o número do kit", K::Error,
         [](auto& w) { return w.edNoKit(); }},
        {"no plate state", [](auto& w) { w.cbUfPlaca()->setCurrentIndex(-1); },
         "Informe a UF da placa do veículo", K::Error, [](auto& w) { return w.cbUfPlaca(); }},
        {"plate of 6 characters", [](auto& w) { w.edPlaca()->setText("ABC123"); },
         "Placa do veículo inválida", K::Error, [](auto& w) { return w.edPlaca(); }},
    };
    // SCOPED_TRACE labels any failure with the case name, since all cases share one loop.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto w = abre();
        preenche(*w);
        c.altera(*w);
        rec.messages.clear();
        gera(*w);
        ASSERT_EQ(rec.messages.size(), 1u) << rec.texts();
        EXPECT_EQ(rec.messages[0].text, c.mensagem);
        EXPECT_EQ(rec.messages[0].kind, c.tipo);
        EXPECT_EQ(w->focusWidget(), c.foco(*w))
            << (w->focusWidget() ? w->focusWidget()->objectName().toStdString() : "");
        // After a refusal the button must be usable again.
        EXPECT_TRUE(w->bttGerar()->isEnabled());
    }
    // After all refusals no trip row exists and the FTP server received no command.
    EXPECT_EQ(consulta("select count(*) from mov_atualiza_kit"), std::vector<std::string>{"0"});
    EXPECT_TRUE(ftp.commands().empty());
}

// A refused run leaves the grids and their totals telling the same story, when the refusal is shown and
// after it: the totals follow the lists the run reloaded or kept.
TEST_F(AtualizacaoInicialTela, RefusedRunsLeaveTheTotalsInStepWithTheGrids) {
    // An open trip on kit 7, since dh_atualiza_final is null, makes typing kit 7 hit the "kit in
    // use" refusal.
    demo.exec("insert into mov_atualiza_kit (id_atualiza_kit, no_kit, id_vendedor, id_regiao_venda, "
              "dh_atualiza_inicial, dh_atualiza_final) values (50, 7, 11, 2, '2024-03-05 08:09:10', null);");
    struct Caso {
        const char* nome;
        std::function<void(TfrmAtualizacaoInicial&)> altera;
        const char* inicioMensagem;
        // The first case reloads the lists with nothing ticked, while the second keeps the user's
        // ticks.
        bool marcadasDepois; // the run kept the ticked ranges
    };
    const Caso casos[] = {
        {"pre-flight problems",
         [this](auto& w) {
             foca(w.cbRegiao());
             escolhe(w.cbRegiao(), nomeRegiao(demo::kProblemRegion));
             foca(w.bttGerar());
         },
         "Remessa inicial não gerada.", false},
        {"kit in use",
         [](auto& w) {
             w.edNoKit()->clear();
             digita(w.edNoKit(), "7");
         },
         "Este kit está sendo usado", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto w = abre();
        preenche(*w);
        c.altera(*w);
        // Before the run, the total must already match the grid and be above zero, so that a later
        // zero really shows a reload.
        ASSERT_EQ(w->edTotalNF()->text().toInt(), somaMarcadas(w->grdNF()));
        ASSERT_GT(somaMarcadas(w->grdNF()), 0);
        rec.messages.clear();
        std::vector<std::pair<QString, int>> naMensagem;
        // Both grids and both totals are compared at every message shown, not only after the run.
        rec.aoMostrar = [&] {
            naMensagem.push_back({w->edTotalNF()->text(), somaMarcadas(w->grdNF())});
            naMensagem.push_back({w->edTotalPedido()->text(), somaMarcadas(w->grdPedido())});
        };
        gera(*w);
        rec.aoMostrar = nullptr;
        ASSERT_FALSE(rec.messages.empty());
        // rfind(prefix, 0) == 0 tests that the message text starts with the prefix.
        EXPECT_EQ(rec.messages[0].text.rfind(c.inicioMensagem, 0), 0u) << rec.texts();
        for (const auto& [total, soma] : naMensagem)
            EXPECT_EQ(total.toInt(), soma) << total.toStdString();
        EXPECT_EQ(w->edTotalNF()->text().toInt(), somaMarcadas(w->grdNF()));
        EXPECT_EQ(w->edTotalPedido()->text().toInt(), somaMarcadas(w->grdPedido()));
        EXPECT_EQ(somaMarcadas(w->grdNF()) > 0, c.marcadasDepois);
        EXPECT_TRUE(w->bttGerar()->isEnabled());
    }
    // googletest only evaluates the streamed erros[0] when the expectation fails, that is, when
    // erros is not empty.
    EXPECT_TRUE(erros.empty()) << erros[0];
}

TEST_F(AtualizacaoInicialTela, TickingRangesKeepsTheTotalsAndAnotherCompanyStartsAfresh) {
    demo.exec("update cad_pessoa set id_regime_tributario = 3 where id_pessoa = 3;");
    auto w = abre();
    ASSERT_EQ(w->cbEmpresa()->count(), 2);
    // No company is chosen on opening, so both grids are empty.
    EXPECT_EQ(w->grdNF()->model()->rowCount(), 0);
    escolhe(w->cbEmpresa(), demo::kCompanyName);
    ASSERT_EQ(w->grdNF()->model()->rowCount(), 4);
    ASSERT_EQ(w->grdPedido()->model()->rowCount(), 4);
    EXPECT_EQ(w->grdNF()->model()->index(0, 1).data().toString(), "1501");

    struct Clique {
        QTableView* grade;
        int linha, coluna;
        const char *totalNF, *totalPedido;
    };
    const int sel = TfrmAtualizacaoInicial::kColunaSelecao;
    // Totals step by step: ticking NF row 0 gives 500; ticking row 3 gives 1000; a click on column
    // 1 of row 1 changes nothing; ticking row 0 again unticks it, back to 500. In the order grid,
    // ticking row 2 gives 500, and a click on its column 3 leaves it ticked.
    const Clique cliques[] = {
        {w->grdNF(), 0, sel, "500", "0"},       {w->grdNF(), 3, sel, "1000", "0"},
        {w->grdNF(), 1, 1, "1000", "0"},        {w->grdNF(), 0, sel, "500", "0"},
        {w->grdPedido(), 2, sel, "500", "500"}, {w->grdPedido(), 2, 3, "500", "500"},
    };
    for (const Clique& c : cliques) {
        clica(c.grade, c.linha, c.coluna);
        EXPECT_EQ(w->edTotalNF()->text(), c.totalNF);
        EXPECT_EQ(w->edTotalPedido()->text(), c.totalPedido);
    }
    EXPECT_EQ(std::vector<bool>({marcada(w->grdNF(), 0), marcada(w->grdNF(), 1), marcada(w->grdNF(), 3)}),
              std::vector<bool>({false, false, true}));
    EXPECT_TRUE(marcada(w->grdPedido(), 2));

    // Another company empties the grids and zeroes both totals. Coming back reloads 4 rows with no
    // ticks.
    escolhe(w->cbEmpresa(), "Comercial São Jorge Ltda");
    EXPECT_EQ(w->grdNF()->model()->rowCount(), 0);
    EXPECT_EQ(w->edTotalNF()->text(), "0");
    EXPECT_EQ(w->edTotalPedido()->text(), "0");
    escolhe(w->cbEmpresa(), demo::kCompanyName);
    ASSERT_EQ(w->grdNF()->model()->rowCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(marcada(w->grdNF(), i) || marcada(w->grdPedido(), i)) << i;
    EXPECT_EQ(w->edTotalNF()->text(), "0");
    EXPECT_EQ(w->edTotalPedido()->text(), "0");
    // The counters went back with the totals: two order ranges must be ticked again.
    clica(w->grdNF(), 0, sel);
    clica(w->grdNF(), 1, sel);
    // With only NF ranges ticked, the order-range refusal proves the earlier order tick no longer
    // counts.
    gera(*w);
    EXPECT_EQ(rec.texts(), "Selecione 2 faixas de numeração de Pedidos\n");
}

TEST_F(AtualizacaoInicialTela, BoxesChoosersAndKeys) {
    auto w = abre();

    // Only digits are taken: "0a2 -9" keeps "0", "2" and "9", giving "029".
    digita(w->edNoKit(), "0a2 -9");
    EXPECT_EQ(w->edNoKit()->text(), "029");
    tecla(w->edNoKit(), Qt::Key_Backspace);
    EXPECT_EQ(w->edNoKit()->text(), "02");

    // Letters come out upper case, and input stops at seven characters, so "xyz" is dropped.
    digita(w->edPlaca(), "hmg4521xyz");
    EXPECT_EQ(w->edPlaca()->text(), "HMG4521");
    w->edPlaca()->clear();
    digita(w->edPlaca(), "rt-a2b34"); // the national form; what fits neither form is not taken
    EXPECT_EQ(w->edPlaca()->text(), "RTA2B34");
    w->edPlaca()->clear();

    // Clicking a seller puts the same person into the assistant; leaving the chooser loads the vehicle
    // stored on the seller.
    EXPECT_EQ(w->cbAjudante()->currentText(), "<NENHUM>");
    foca(w->cbVendedor());
    escolhe(w->cbVendedor(), "Ana Conceição");
    EXPECT_EQ(w->cbAjudante()->currentText(), "Ana Conceição");
    // The vehicle is only loaded when the seller chooser loses focus, so the plate is still empty
    // here.
    EXPECT_EQ(w->edPlaca()->text(), "");
    foca(w->cbRegiao());
    EXPECT_EQ(w->edPlaca()->text(), "RTA2B34");
    EXPECT_EQ(w->cbUfPlaca()->currentText(), "MG");

    escolhe(w->cbRegiao(), nomeRegiao(demo::kCleanRegion));
    db::Connection c = demo.connectCentral();
    db::Transaction tx(c);
    // The same counting function, run on the same region, gives the figures the three client boxes
    // must show.
    const kitprep::ContagemClientes n = kitprep::contaClientesRegiao(tx, demo::kCleanRegion);
    ASSERT_GT(n.total, 0);
    EXPECT_EQ(w->edClientesNF()->text(), QString::number(n.nf));
    EXPECT_EQ(w->edClientesPedido()->text(), QString::number(n.pedido));
    EXPECT_EQ(w->edClientesTotal()->text(), QString::number(n.total));

    // F1 generates from any control; Esc closes the window.
    rec.messages.clear();
    // F1 pressed in the plate box starts generating. The first refusal, for the missing company,
    // moves focus to the company chooser.
    tecla(w->edPlaca(), Qt::Key_F1);
    EXPECT_EQ(rec.texts(), "Informe a Empresa\n");
    EXPECT_EQ(w->focusWidget(), w->cbEmpresa());
    tecla(w->cbRegiao(), Qt::Key_Escape);
    processa();
    EXPECT_FALSE(w->isVisible());
}

// The kit box and the range grids without a mouse: the box keeps the editing and moving keys, the grids
// tick their current row with Space or Enter.
TEST_F(AtualizacaoInicialTela, KitBoxAndRangeGridsWorkFromTheKeyboard) {
    auto w = abre();
    // Sends a press and a release that carry the text a keyboard would produce.
    const auto pressiona = [](QWidget* alvo, int key, const QString& texto, Qt::KeyboardModifiers m = {}) {
        QKeyEvent press(QEvent::KeyPress, key, m, texto);
        QApplication::sendEvent(alvo, &press);
        QKeyEvent release(QEvent::KeyRelease, key, m, texto);
        QApplication::sendEvent(alvo, &release);
    };
    foca(w->edNoKit());
    digita(w->edNoKit(), "7");
    // Ctrl+A selects all, so typing "8" replaces "7" with "8".
    pressiona(w->edNoKit(), Qt::Key_A, QString(QChar(1)), Qt::ControlModifier); // select all
    digita(w->edNoKit(), "8");
    EXPECT_EQ(w->edNoKit()->text(), "8");
    digita(w->edNoKit(), "12");
    w->edNoKit()->setCursorPosition(0);
    // "812" with the cursor at 0: Delete removes the "8" and leaves "12".
    pressiona(w->edNoKit(), Qt::Key_Delete, QString(QChar(0x7f)));
    EXPECT_EQ(w->edNoKit()->text(), "12");
    // Neither the letter nor the comma is taken.
    digita(w->edNoKit(), "x,");
    EXPECT_EQ(w->edNoKit()->text(), "12");
    // Tab moves the focus away without changing the text.
    pressiona(w->edNoKit(), Qt::Key_Tab, "\t");
    processa();
    EXPECT_NE(QApplication::focusWidget(), w->edNoKit());
    EXPECT_EQ(w->edNoKit()->text(), "12");

    escolhe(w->cbEmpresa(), demo::kCompanyName);
    ASSERT_EQ(w->grdNF()->model()->rowCount(), 4);
    foca(w->grdNF());
    // Row 1 becomes current, and Space ticks it.
    w->grdNF()->setCurrentIndex(w->grdNF()->model()->index(1, 0));
    pressiona(w->grdNF(), Qt::Key_Space, " ");
    EXPECT_TRUE(marcada(w->grdNF(), 1));
    pressiona(w->grdNF(), Qt::Key_Down, {});
    pressiona(w->grdNF(), Qt::Key_Return, "\r");
    EXPECT_TRUE(marcada(w->grdNF(), 2));
    EXPECT_EQ(w->edTotalNF()->text(), QString::number(somaMarcadas(w->grdNF())));
    pressiona(w->grdNF(), Qt::Key_Space, " ");
    EXPECT_FALSE(marcada(w->grdNF(), 2));
    foca(w->grdPedido());
    // The current cell is in column 2, not the tick column, and keypad Enter still ticks row 3.
    w->grdPedido()->setCurrentIndex(w->grdPedido()->model()->index(3, 2));
    pressiona(w->grdPedido(), Qt::Key_Enter, "\r", Qt::KeypadModifier);
    EXPECT_TRUE(marcada(w->grdPedido(), 3));
    EXPECT_EQ(w->edTotalPedido()->text(), QString::number(somaMarcadas(w->grdPedido())));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(rec.messages.empty()) << rec.texts();
}

// An impossible due date is said as such; the grids' tick column has its header.
TEST_F(AtualizacaoInicialTela, AnImpossibleDueDateAndTheTickColumnsHeader) {
    auto w = abre();
    preenche(*w);
    w->edVencto()->setCursorPosition(0);
    // "31022031" fills the mask as 31/02/2031, a date that does not exist.
    digita(w->edVencto(), "31022031");
    rec.messages.clear();
    gera(*w);
    ASSERT_EQ(rec.messages.size(), 1u) << rec.texts();
    EXPECT_EQ(rec.messages[0].text, "'31/02/2031' não é uma data válida");
    EXPECT_EQ(QApplication::focusWidget(), w->edVencto());
    for (QTableView* g : {w->grdNF(), w->grdPedido()})
        EXPECT_EQ(g->model()->headerData(TfrmAtualizacaoInicial::kColunaSelecao, Qt::Horizontal).toString(),
                  "Sel.");
}

// A database error while the transfer database is filled: the error window explains it, the grids show
// the reloaded ranges with nothing ticked and the window can be used again.
TEST_F(AtualizacaoInicialTela, ErrorWhileCopyingReachesTheErrorWindowAndRedrawsTheGrids) {
    {
        // Inside this block every insert into tab_pais raises e_teste. The block's scope ends the
        // attachment before the window runs.
        db::Connection t = db::Connection::attach(testsupport::localParams(demo.templateDatabase()));
        t.executeScript("create exception e_teste 'falha de teste';"
                        "set term ^;"
                        "create trigger t_teste for tab_pais before insert as begin exception e_teste; end^"
                        "set term ;^");
    }
    auto w = abre();
    preenche(*w);
    rec.messages.clear();
    gera(*w);

    ASSERT_EQ(erros.size(), 1u) << rec.texts();
    EXPECT_NE(erros[0].find("falha de teste"), std::string::npos) << erros[0];
    // The failed run still reloads 4 rows per grid with nothing ticked.
    EXPECT_EQ(w->grdNF()->model()->rowCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(marcada(w->grdNF(), i) || marcada(w->grdPedido(), i)) << i;
    EXPECT_EQ(w->edTotalNF()->text(), "0");
    EXPECT_EQ(w->edTotalPedido()->text(), "0");
    EXPECT_TRUE(w->lblAguarde()->isHidden());
    EXPECT_TRUE(w->bttGerar()->isEnabled());
    // Nothing is left behind: no trip row and no zip on the server.
    EXPECT_EQ(consulta("select count(*) from mov_atualiza_kit"), std::vector<std::string>{"0"});
    EXPECT_FALSE(fs::exists(ftp.path("Vendedores/Kit2/RemessaCentral/DATATRANSFER.Zip")));
}

} // namespace
#endif
