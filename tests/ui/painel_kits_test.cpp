// "Painel dos Kits" offscreen on the demo installation: kits in each state written into its central
// database and folders, the grid with its words, colours, tooltips and sorting, the detail pane, the
// refresh, and the actions on the selected kit.

#include "forms_fixture.h"

#include "app/ini_file.h"
#include "erp/demo_data.h"
#include "platform/platform.h"
#include "support/support.h"
#include "ui/TfrmAtualizacaoDiaria.h"
#include "ui/TfrmPainelKits.h"
#include "ui/TfrmReprocessar.h"
#include "ui/support/gui_interaction.h"
#include "ui/support/report_renderer.h"

#include <gmock/gmock.h>

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <filesystem>

namespace {

using namespace formstest;
using ::testing::HasSubstr;
namespace fs = std::filesystem;
namespace demo_ = erp::demo;

// Fixture for the kits board. dialogos collects a short summary of each modal window opened, and
// descartar lets a test play the user's part in the discard dialog.
struct PainelKits : FormsFixture {
    std::vector<std::string> dialogos; // the modal windows shown, with what they were opened on
    // When it is left empty, the discard dialog is shown and answered by nobody here.
    std::function<void(ui::TfrmDescartarErro&)> descartar;

    void SetUp() override {
        // Runs the base set-up first, because demo, main and dialogo below come from it.
        FormsFixture::SetUp();
        // Kit 2 imported an hour ago, kit 3 two days ago, kit 4 has a rejected file, kit 5 closed yesterday.
        const auto viagem = [&](int id, int kit, const std::string& diaria, const std::string& final) {
            // Every trip started five days ago with seller 1 in the clean region. id_situacao is 1
            // while the final timestamp is the literal "null", and 2 otherwise, which is why kit 5
            // shows "2-Finalizado".
            demo.exec("insert into mov_atualiza_kit (id_atualiza_kit, no_kit, id_vendedor, id_regiao_venda,"
                      " id_empresa, dh_atualiza_inicial, dh_atualiza_diaria, dh_atualiza_final, id_situacao) "
                      "values (" +
                      std::to_string(id) + ", " + std::to_string(kit) + ", " +
                      std::to_string(demo_::kSeller1) + ", " + std::to_string(demo_::kCleanRegion) + ", " +
                      std::to_string(demo_::kCompany) + ", dateadd(-5 day to current_timestamp), " + diaria +
                      ", " + final + ", " + (final == "null" ? "1" : "2") + ");");
        };
        viagem(101, 2, "dateadd(-1 hour to current_timestamp)", "null");
        // 49 hours is just over two days, which gives kit 3's "há 2 dias" and its "49" in the
        // hours column.
        viagem(102, 3, "dateadd(-49 hour to current_timestamp)", "null");
        viagem(103, 4, "dateadd(-2 hour to current_timestamp)", "null");
        viagem(104, 5, "dateadd(-30 hour to current_timestamp)", "dateadd(-1 day to current_timestamp)");
        fs::create_directories(pastaErros(4));
        // One file in kit 4's "erros" folder, named after trip 103, is what makes the board say
        // "Problema: 1 arquivo".
        testsupport::writeFile(pastaErros(4) + "/103_Diaria_3.FDB", "rejeitado");
        // Routes each modal dialog by its type. Discard dialogs go to the test's script. The daily
        // update, reprocess and report windows are logged with the kit, file or title they opened
        // on. Any other dialog is ignored.
        dialogo = [this](QDialog& d) {
            if (auto* x = dynamic_cast<ui::TfrmDescartarErro*>(&d)) {
                if (descartar) descartar(*x);
            } else if (auto* w = dynamic_cast<ui::TfrmAtualizacaoDiaria*>(&d))
                dialogos.push_back("diaria " + w->cbKit()->currentData().toString().toStdString());
            else if (auto* r = dynamic_cast<ui::TfrmReprocessar*>(&d))
                dialogos.push_back("reprocessar " + r->edArquivo()->text().toStdString());
            else if (auto* p = dynamic_cast<ui::ReportPreview*>(&d))
                dialogos.push_back("relatorio " + p->windowTitle().toStdString());
        };
        // The menu action and control-panel button the tests look up exist after this call.
        ui::registerPainelKits(*main);
    }
    std::string pastaErros(int kit) const {
        // erpDir() is joined without a separator, so it must end with one.
        return demo.erpDir() + "Transfer/Kit" + std::to_string(kit) + "/AtualizacaoVendedor/erros";
    }
    // Finds the board among the MDI subwindows, or returns nullptr when none is open.
    ui::TfrmPainelKits* painel() {
        for (QMdiSubWindow* sw : main->mdiArea()->subWindowList())
            if (auto* w = qobject_cast<ui::TfrmPainelKits*>(sw->widget())) return w;
        return nullptr;
    }
    ui::TfrmPainelKits* abre() {
        main->action("mnuPainelKits")->trigger();
        // Lets the events run so the new subwindow exists before it is looked up.
        processa();
        return painel();
    }
    // Column texts of the grid, row by row as shown.
    std::vector<std::string> coluna(ui::TfrmPainelKits* w, int col) {
        std::vector<std::string> out;
        // Every cell of the column must hold an item, since its text is read without a check.
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            out.push_back(w->grid()->item(r, col)->text().toStdString());
        return out;
    }
    // Reads the kit column as a number and returns -1 for a missing kit. Callers pass the result
    // straight to selectRow or index with it, so the kit must be on the board.
    int linhaDoKit(ui::TfrmPainelKits* w, int kit) {
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            if (w->grid()->item(r, ui::TfrmPainelKits::cKit)->text().toInt() == kit) return r;
        return -1;
    }
};

// The menu action and the control-panel button reach the same window, and opening it again adds no
// second one.
TEST_F(PainelKits, OneWindowFromTheMenuAndTheControlPanel) {
    QAction* acao = main->action("mnuPainelKits");
    ASSERT_NE(acao, nullptr);
    EXPECT_EQ(acao->text(), "Painel dos Kits");
    EXPECT_TRUE(main->menuAtualizacao()->actions().contains(acao));
    auto* botao = main->painelControle()->findChild<QPushButton*>("bttPainelKits");
    ASSERT_NE(botao, nullptr);
    // Above "Sair", the panel's last button.
    auto* lay = main->painelControle()->layout();
    // count() - 2 because "Sair" takes the last slot.
    EXPECT_EQ(lay->indexOf(botao), lay->count() - 2);

    ui::TfrmPainelKits* w = abre();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Painel dos Kits");
    botao->click();
    acao->trigger();
    processa();
    // After the button click and a second trigger, there is still only one window.
    EXPECT_EQ(abertas(), 1);
}

TEST_F(PainelKits, EachStateWithItsWordColourAndReason) {
    ui::TfrmPainelKits* w = abre();
    ASSERT_NE(w, nullptr);
    using P = ui::TfrmPainelKits;
    // Before any sort, the rows come in kit order.
    EXPECT_EQ(coluna(w, P::cKit), (std::vector<std::string>{"2", "3", "4", "5"}));
    // Kit 2 imported an hour ago, so OK. Kit 3 went 49 hours without an import, so Atenção. Kit 4
    // has a rejected file, so Problema. Kit 5's trip is closed, so OK despite its 30 hours.
    EXPECT_EQ(coluna(w, P::cEstado), (std::vector<std::string>{"OK", "Atenção", "Problema", "OK"}));
    const auto cor = [&](int r) { return w->grid()->item(r, P::cEstado)->background().color(); };
    EXPECT_NE(cor(0), cor(1));
    EXPECT_NE(cor(1), cor(2));
    // Each state has its own background colour, and the two OK rows share theirs.
    EXPECT_EQ(cor(0), cor(3));
    EXPECT_EQ(w->grid()->item(1, P::cVendedor)->toolTip().toStdString(),
              "Atenção: sem importação diária há 2 dias");
    EXPECT_EQ(w->grid()->item(2, P::cEstado)->toolTip().toStdString(), "Problema: 1 arquivo em \"erros\"");
    EXPECT_EQ(coluna(w, P::cSituacao)[3], "2-Finalizado");
    EXPECT_EQ(coluna(w, P::cHoras)[1], "49");

    // Sorted by state, worst first; then by hours since the last import, as numbers.
    w->grid()->sortByColumn(P::cEstado, Qt::DescendingOrder);
    // Descending by state gives Problema (4), then Atenção (3), then the two OK kits.
    EXPECT_EQ(coluna(w, P::cKit), (std::vector<std::string>{"4", "3", "2", "5"}));
    w->grid()->sortByColumn(P::cHoras, Qt::AscendingOrder);
    // The hours 1, 2, 30 and 49 put kits 2, 4, 5 and 3 in that order.
    EXPECT_EQ(coluna(w, P::cKit), (std::vector<std::string>{"2", "4", "5", "3"}));

    w->grid()->selectRow(linhaDoKit(w, 3));
    // Selecting a row fills both linhaSelecionada and the detail text.
    EXPECT_EQ(w->linhaSelecionada()->noKit, 3);
    EXPECT_THAT(w->mmDetalhe()->toPlainText().toStdString(),
                HasSubstr("Kit 3 - viagem 102 - Atenção\n  Atenção: sem importação diária há 2 dias\n"));
    EXPECT_THAT(w->mmDetalhe()->toPlainText().toStdString(), HasSubstr("(há 49 horas)"));
}

TEST_F(PainelKits, RefreshOnDemandAndOnTheTimer) {
    app::IniFile ini(demo.settingsFile());
    // The setting is saved before the board opens, and the board reads it as minutes: 2 gives
    // 120000 ms.
    ini.write("Database", "painelminutos", "2");
    ini.save();
    ui::TfrmPainelKits* w = abre();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->timer()->isActive());
    EXPECT_EQ(w->timer()->interval(), 2 * 60 * 1000);
    EXPECT_THAT(w->lblAtualizado()->text().toStdString(), HasSubstr("próxima atualização em 2 min"));

    w->grid()->selectRow(linhaDoKit(w, 3));
    demo.exec(
        "update mov_atualiza_kit set dh_atualiza_diaria = current_timestamp where id_atualiza_kit = 102;");
    w->bttAtualizar()->click();
    // The kit's row is looked up again after the refresh rather than reused.
    EXPECT_EQ(coluna(w, ui::TfrmPainelKits::cEstado)[static_cast<std::size_t>(linhaDoKit(w, 3))], "OK");
    EXPECT_EQ(w->linhaSelecionada()->noKit, 3); // the selection stays on the kit

    // The timer fires (made short here): the board reads again and the timer goes back to its interval.
    fs::remove_all(pastaErros(4));
    // Restarting at 10 ms makes the timer fire soon. The loop polls for up to about 5 seconds (500
    // × 10 ms) until kit 4, whose folder is gone, reads OK.
    w->timer()->start(10);
    for (int i = 0; i < 500 && w->grid()->item(linhaDoKit(w, 4), ui::TfrmPainelKits::cEstado)->text() != "OK";
         ++i) {
        QThread::msleep(10);
        QApplication::processEvents();
    }
    // Once the timer has fired, it is back at its two-minute interval.
    EXPECT_EQ(w->timer()->interval(), 2 * 60 * 1000);
    EXPECT_EQ(coluna(w, ui::TfrmPainelKits::cEstado), (std::vector<std::string>{"OK", "OK", "OK", "OK"}));
}

// Every button acts on the selected kit: kit 4 has a rejected file and an open trip, while kit 5
// is closed and has no folders.
TEST_F(PainelKits, ActionsOnTheSelectedKit) {
    ui::TfrmPainelKits* w = abre();
    ASSERT_NE(w, nullptr);
    w->grid()->selectRow(linhaDoKit(w, 4));
    EXPECT_TRUE(w->bttAtualizacaoDiaria()->isEnabled());
    w->bttPastaErros()->click();
    // The folder reaches rec.openedFolders as one path.
    EXPECT_EQ(rec.openedFolders, std::vector<std::string>{pastaErros(4)});
    w->bttAtualizacaoDiaria()->click();
    w->bttReprocessar()->click();
    w->bttRelatorio()->click();
    // The three windows are opened modally and caught by the dialogo hook in the order they were
    // clicked.
    processa();
    // On failure the message prints every dialog that was logged.
    ASSERT_EQ(dialogos.size(), 3u) << ::testing::PrintToString(dialogos);
    EXPECT_EQ(dialogos[0], "diaria 4");
    // The reprocess window opens on the rejected file's full path.
    EXPECT_EQ(dialogos[1], "reprocessar " + pastaErros(4) + "/103_Diaria_3.FDB");
    EXPECT_THAT(dialogos[2], HasSubstr("relatorio "));

    // A kit without its folders yet: told so; a closed trip has no daily update.
    w->grid()->selectRow(linhaDoKit(w, 5));
    EXPECT_FALSE(w->bttAtualizacaoDiaria()->isEnabled());
    w->bttPastaErros()->click();
    // Kit 5 has no folder, so no second folder is opened; a message names the missing path
    // instead.
    EXPECT_EQ(rec.openedFolders.size(), 1u);
    EXPECT_THAT(rec.texts(), HasSubstr("O Kit 5 não tem a pasta " + pastaErros(5)));
    EXPECT_TRUE(erros.empty()) << ::testing::PrintToString(erros);
}

// A rejected file dealt with is set aside with its reason: out of "erros" (the board no longer counts
// it), into "erros/descartados" without replacing what is there, the reason beside it and in the notes.
TEST_F(PainelKits, ARejectedFileIsSetAsideWithItsReason) {
    const std::string descartados = pastaErros(4) + "/descartados";
    // A file of the same name already waits in "descartados", so the one moved in must not replace
    // it.
    fs::create_directories(descartados);
    testsupport::writeFile(descartados + "/103_Diaria_3.FDB", "descartado antes");
    ui::TfrmPainelKits* w = abre();
    ASSERT_NE(w, nullptr);
    w->grid()->selectRow(linhaDoKit(w, 5));
    EXPECT_FALSE(w->bttDescartar()->isEnabled()); // nothing in its "erros"
    w->grid()->selectRow(linhaDoKit(w, 4));
    ASSERT_TRUE(w->bttDescartar()->isEnabled());

    // No reason: the window stays and nothing moves.
    bool ficou = false;
    // The first answer is blank: a reason of only spaces counts as none. The dialog stays visible,
    // and reject then closes it.
    descartar = [&](ui::TfrmDescartarErro& d) {
        ASSERT_EQ(d.lstArquivos()->count(), 1);
        EXPECT_EQ(d.lstArquivos()->item(0)->text().toStdString(),
                  "AtualizacaoVendedor/erros/103_Diaria_3.FDB");
        // Shown first, so that isVisible after the click tells whether the dialog refused to
        // close.
        d.show();
        d.edMotivo()->setText("   ");
        d.bttDescartar()->click();
        ficou = d.isVisible();
        d.reject();
    };
    w->bttDescartar()->click();
    EXPECT_TRUE(ficou);
    EXPECT_TRUE(fs::exists(pastaErros(4) + "/103_Diaria_3.FDB"));

    // The second answer gives a reason, and the click alone is meant to finish the dialog.
    descartar = [&](ui::TfrmDescartarErro& d) {
        d.show();
        d.edMotivo()->setText("Pacote refeito pelo vendedor");
        d.bttDescartar()->click();
    };
    w->bttDescartar()->click();
    processa();
    EXPECT_FALSE(fs::exists(pastaErros(4) + "/103_Diaria_3.FDB"));
    EXPECT_EQ(testsupport::readFile(descartados + "/103_Diaria_3.FDB"), "descartado antes");
    // The new file takes the suffix _1, and the earlier one keeps its content.
    EXPECT_EQ(testsupport::readFile(descartados + "/103_Diaria_3_1.FDB"), "rejeitado");
    EXPECT_THAT(
        testsupport::readFile(descartados + "/descartados.txt"),
        ::testing::MatchesRegex("[0-9/]+ [0-9:]+;[^;]+;103_Diaria_3.FDB;Pacote refeito pelo vendedor\r\n"));
    // The trip's closing notes also record the discard.
    EXPECT_THAT(consulta("select tx_fechamento from mov_atualiza_kit where id_atualiza_kit = 103").asText(),
                HasSubstr("Arquivo 103_Diaria_3.FDB descartado em "));
    EXPECT_THAT(rec.texts(), HasSubstr("foi movido para\n" + descartados + "/103_Diaria_3_1.FDB"));
    // The board says so at once.
    EXPECT_EQ(coluna(w, ui::TfrmPainelKits::cErros)[static_cast<std::size_t>(linhaDoKit(w, 4))], "0");
    EXPECT_EQ(coluna(w, ui::TfrmPainelKits::cEstado)[static_cast<std::size_t>(linhaDoKit(w, 4))], "OK");
    EXPECT_TRUE(erros.empty()) << ::testing::PrintToString(erros);
}

// Where no file manager takes the folder, the user is told so with the folder's path.
TEST_F(PainelKits, AFolderNoFileManagerOpensIsShownWithItsPath) {
    ui::GuiInteraction gui;
    std::string pedida;
    // The hook answers false, as though no file manager took the folder, and keeps the path it was
    // given.
    gui.abrePastaNoDesktop = [&](const std::string& p) {
        pedida = p;
        return false;
    };
    QString mostrado;
    // Queued for the next event turn, so it runs inside the message box's own loop. It records the
    // title and text, then accepts, so that openFolder can return.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            mostrado = box->windowTitle() + "|" + box->text();
            box->accept();
        }
    });
    gui.openFolder(pastaErros(4));
    EXPECT_EQ(pedida, pastaErros(4));
    EXPECT_THAT(mostrado.toStdString(), HasSubstr("Aviso do Sistema|Não foi possível abrir a pasta"));
    EXPECT_THAT(mostrado.toStdString(), HasSubstr(pastaErros(4)));

    // The desktop's launcher as this system has it: missing, failing (no file manager) or working.
    testsupport::TempDir bin;
    const std::string path = qgetenv("PATH").toStdString();
    // PATH holds only the temporary folder, so the search for xdg-open sees nothing but the script
    // written there. The old PATH is put back at the end.
    qputenv("PATH", QByteArray::fromStdString(bin.path()));
    EXPECT_FALSE(platform::openFolderWithDesktop(pastaErros(4)));
    // A script exiting with 3 must give false, and one exiting with 0 must give true. owner_all
    // makes it executable.
    for (const auto& [saida, abriu] : {std::pair{3, false}, std::pair{0, true}}) {
        testsupport::writeFile(bin.file("xdg-open"), "#!/bin/sh\nexit " + std::to_string(saida) + "\n");
        fs::permissions(bin.file("xdg-open"), fs::perms::owner_all);
        EXPECT_EQ(platform::openFolderWithDesktop(pastaErros(4)), abriu) << saida;
    }
    qputenv("PATH", QByteArray::fromStdString(path));
}

TEST_F(PainelKits, TheSelectedRowKeepsItsStateColour) {
    ui::TfrmPainelKits* w = abre();
    ASSERT_NE(w, nullptr);
    // Maximized so the grid paints its cells at full size before it is grabbed.
    main->mdiArea()->subWindowList().front()->showMaximized();
    processa();
    const int r = linhaDoKit(w, 4);
    w->grid()->selectRow(r);
    processa();
    const QModelIndex estado = w->grid()->model()->index(r, ui::TfrmPainelKits::cEstado);
    ASSERT_EQ(estado.data().toString().toStdString(), "Problema");
    const QRect cel = w->grid()->visualRect(estado);
    // The pixels are taken from the viewport as drawn while the row is selected.
    const QImage img = w->grid()->viewport()->grab().toImage();
    const QColor vermelho = estado.data(Qt::BackgroundRole).value<QBrush>().color();
    // Inside the cell, clear of the text and of the selection's frame.
    const QColor visto = img.pixelColor(cel.right() - 6, cel.top() + 5);
    // Compared as #rrggbb names, which leaves alpha out.
    EXPECT_EQ(visto.name().toStdString(), vermelho.name().toStdString());
}

// A register window opened over the board brings its toolbar; going back to the board takes it away, and
// the board's buttons stay inside the frame all the while.
TEST_F(PainelKits, ARegisterWindowOverTheBoard) {
    ui::TfrmPainelKits* w = abre();
    ASSERT_NE(w, nullptr);
    QMdiSubWindow* moldura = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(moldura, nullptr);
    // The frame fills the MDI viewport, so any growth of the board would push it or its buttons
    // outside.
    moldura->setGeometry(0, 0, main->mdiArea()->viewport()->width(), main->mdiArea()->viewport()->height());
    // Lets the events run, then checks that both the frame and the report button lie within the
    // viewport.
    const auto dentro = [&] {
        processa();
        const QRect area(QPoint(0, 0), main->mdiArea()->viewport()->size());
        const QRect botao(w->bttRelatorio()->mapTo(main->mdiArea()->viewport(), QPoint(0, 0)),
                          w->bttRelatorio()->size());
        return area.contains(moldura->geometry()) && area.contains(botao);
    };
    EXPECT_TRUE(dentro());
    // Qualified because PainelKits::abre hides the base class's abre.
    auto* cadastro = FormsFixture::abre();
    ASSERT_NE(cadastro, nullptr);
    EXPECT_TRUE(botao("bttIncluir")->isVisible());
    EXPECT_TRUE(dentro());
    main->mdiArea()->setActiveSubWindow(moldura);
    processa();
    EXPECT_FALSE(botao("bttIncluir")->isVisible());
    // With the board active there is no current dataset and the status bar is empty.
    EXPECT_EQ(main->dsAtual, nullptr);
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(dentro());
    // Back to the register window: its toolbar again.
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(cadastro->parentWidget()));
    processa();
    EXPECT_TRUE(botao("bttIncluir")->isVisible());
    EXPECT_TRUE(erros.empty()) << ::testing::PrintToString(erros);
}

// A daily update started from the menu refreshes the board; a refresh leaves the grid where it was
// scrolled; the columns fit a 1366-pixel screen.
TEST_F(PainelKits, MenuCommandsRefreshTheBoardWhichFitsAndKeepsItsScroll) {
    ui::TfrmPainelKits* w = abre();
    ASSERT_NE(w, nullptr);
    // The daily update command is added to the main window for this test only.
    ui::registerAtualizacaoDiaria(*main);
    demo.exec(
        "update mov_atualiza_kit set dh_atualiza_diaria = current_timestamp where id_atualiza_kit = 102;");
    // Starting it from the menu refreshes the open board, so kit 3 turns OK.
    main->action("mnuAtualizacaoDiaria")->trigger();
    processa();
    EXPECT_EQ(coluna(w, ui::TfrmPainelKits::cEstado)[static_cast<std::size_t>(linhaDoKit(w, 3))], "OK");

    main->resize(1366, 768);
    QMdiSubWindow* moldura = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    moldura->setGeometry(0, 0, main->mdiArea()->viewport()->width(), 500);
    processa();
    // At full width on a 1366-pixel window, the header's length fits within the viewport, so no
    // horizontal scrolling is needed.
    EXPECT_LE(w->grid()->horizontalHeader()->length(), w->grid()->viewport()->width());

    // 700 pixels is too narrow for the columns, so the grid scrolls. Its position halfway along
    // must survive the refresh.
    moldura->setGeometry(0, 0, 700, 500);
    processa();
    QScrollBar* h = w->grid()->horizontalScrollBar();
    ASSERT_GT(h->maximum(), 0);
    h->setValue(h->maximum() / 2);
    const int antes = h->value();
    ASSERT_GT(antes, 0);
    w->bttAtualizar()->click();
    processa();
    EXPECT_EQ(h->value(), antes);
}

} // namespace
