// What an office user meets around the windows: closing the program over unsaved edits, restoring the
// minimised main window, a settings file that cannot be written, and Esc in a dialog over a register
// window.
#include "app/ini_file.h"
#include "forms_fixture.h"
#include "read_only_file.h"
#include "ui/TfrmOrdena.h"
#include "ui/TfrmPesquisa.h"
#include "ui/TfrmRelParComissaoVend.h"
#include "ui/TfrmSplash.h"
#include "ui/support/gui_interaction.h"

#include <QGroupBox>
#include <QMessageBox>
#include <QShowEvent>
#include <QTimer>

using namespace formstest;

namespace {
using Janelas = FormsFixture;

// The user's edit of the first customer, left unsaved in the register window.
void editaPrimeiro(FormsFixture& f, TfrmCadastroTeste* w, const QString& nome) {
    f.main->bttMostrarTodosClick();
    w->edNome->clear();
    digita(w->edNome, nome);
    ASSERT_TRUE(f.ds(w).editing());
}
} // namespace

TEST_F(Janelas, ClosingTheProgramKeepsAWindowThatRefusesToClose) {
    struct {
        const char* confirma;
        std::vector<app::Answer> answers; // "Sair do Sistema", then "Salvar alterações ?"
        QString nome;
        bool saveFails;
    } cases[] = {
        {"S", {app::Answer::Yes, app::Answer::Cancel}, "Nome em edição", false},
        // No question: the save of a new record runs and fails (the name is required).
        {"N", {app::Answer::Yes}, "", true},
    };
    for (const auto& c : cases) {
        demo.exec(std::string("update tab_parametro set st_confirma_sair = '") + c.confirma + "';");
        auto* w = abre();
        if (c.saveFails) {
            main->bttIncluirClick();
            ASSERT_EQ(ds(w).state(), forms::DataState::Insert);
        } else {
            editaPrimeiro(*this, w, c.nome);
        }
        rec.answers.assign(c.answers.begin(), c.answers.end());
        erros.clear();
        EXPECT_FALSE(main->close()) << c.confirma;
        processa();
        EXPECT_TRUE(main->isVisible());
        EXPECT_FALSE(main->closing());
        ASSERT_EQ(abertas(), 1) << c.confirma;
        EXPECT_TRUE(ds(w).editing());
        EXPECT_EQ(w->edNome->text(), c.nome);
        EXPECT_EQ(erros.size(), c.saveFails ? 1u : 0u);
        // The user settles the edit; then the program closes.
        main->bttCancelarClick();
        w->frame()->close();
        processa();
    }
    rec.answers = {app::Answer::Yes};
    EXPECT_TRUE(main->close());
}

TEST_F(Janelas, RestoringTheMinimisedWindowKeepsTheConnectionAndItsWork) {
    auto* w = abre();
    editaPrimeiro(*this, w, "Alterado antes de minimizar");
    // Uncommitted work of the central transaction.
    db::Statement ins(central.centralTx(), "update tst_cliente set sg_estado = 'BA' where id_cliente = 2");
    ins.execute();
    // Even with a settings file that would no longer connect.
    app::IniFile ini(demo.settingsFile());
    ini.write("IniServidor", "nomearquivo", demo.root() + "/nenhum.ini");
    ini.save();
    int encerrado = 0;
    main->encerrar = [&] { ++encerrado; };
    const size_t mensagens = rec.messages.size();
    main->showMinimized();
    processa();
    main->showNormal();
    QShowEvent restaura; // what the window system sends on every restore
    QApplication::sendEvent(main.get(), &restaura);
    processa();
    EXPECT_EQ(rec.messages.size(), mensagens) << rec.texts();
    EXPECT_EQ(encerrado, 0);
    EXPECT_TRUE(central.central().isOpen());
    EXPECT_EQ(
        db::scalar(central.centralTx(), "select sg_estado from tst_cliente where id_cliente = 2").asText(),
        "BA");
    EXPECT_TRUE(ds(w).editing());
    EXPECT_TRUE(botao("bttIncluir")->isVisible());
    main->bttCancelarClick();
}

TEST_F(Janelas, AFailedConnectOnTheFirstShowEndsTheProgram) {
    testsupport::RecordingInteraction r;
    app::Central c(r, demo.settingsFile(), '/');
    ui::TfrmMenuPrincipal m(c, r);
    ASSERT_TRUE(m.FormCreate()) << r.texts();
    app::IniFile ini(demo.settingsFile());
    ini.write("IniServidor", "nomearquivo", demo.root() + "/nenhum.ini");
    ini.save();
    int encerrado = 0;
    m.encerrar = [&] { ++encerrado; };
    m.show();
    processa();
    EXPECT_EQ(encerrado, 1);
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages.back().text, app::kMsgConexao);
}

TEST_F(Janelas, ASettingsFileThatCannotBeWrittenIsAWarningOnce) {
    ReadOnlyFile trava(demo.settingsFile());
    if (!trava.locked()) GTEST_SKIP() << "this system cannot make a file unwritable";
    for (int i = 0; i < 2; ++i) {
        auto* w = abre();
        EXPECT_TRUE(w->bAcesso);
        EXPECT_TRUE(ds(w).active()) << "window " << i;
        main->bttMostrarTodosClick();
        EXPECT_EQ(ds(w).rowCount(), 6);
        w->frame()->close();
        processa();
    }
    EXPECT_TRUE(erros.empty()) << erros[0];
    int avisos = 0;
    for (const auto& m : rec.messages)
        if (m.text.find("Não foi possível gravar o arquivo de configurações") != std::string::npos) {
            ++avisos;
            EXPECT_EQ(m.kind, app::MessageKind::Warning);
            EXPECT_NE(m.text.find(demo.settingsFile()), std::string::npos);
        }
    EXPECT_EQ(avisos, 1) << rec.texts();

    // The start connection goes on too. The database settings file it already names is not written back
    // (no warning for a settings file kept read-only); another one is, and the failure is the warning.
    {
        testsupport::RecordingInteraction r;
        app::Central c(r, demo.settingsFile(), '/');
        EXPECT_TRUE(c.conectaInicio(demo.databaseSettingsFile())) << r.texts();
        EXPECT_TRUE(r.messages.empty()) << r.texts();
    }
    testsupport::TempDir outra;
    const std::string outro = outra.file("CorvanaCentral.INI");
    {
        app::IniFile ini(outro);
        ini.write("IniServidor", "nomearquivo", outra.file("VELMORA.INI"));
        ini.save();
    }
    ReadOnlyFile travaOutro(outro);
    testsupport::RecordingInteraction r;
    app::Central c(r, outro, '/');
    EXPECT_TRUE(c.conectaInicio(demo.databaseSettingsFile())) << r.texts();
    ASSERT_EQ(r.messages.size(), 1u) << r.texts();
    EXPECT_EQ(r.messages[0].kind, app::MessageKind::Warning);
}

TEST_F(Janelas, EscInADialogClosesOnlyTheDialog) {
    auto* w = abre();
    main->bttMostrarTodosClick();
    for (int dialogo_ = 0; dialogo_ < 2; ++dialogo_) {
        bool fechou = false;
        dialogo = [&](QDialog& d) {
            d.show();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(d.focusWidget() ? d.focusWidget() : &d, &press);
            fechou = !d.isVisible();
        };
        if (dialogo_ == 0)
            main->bttPesquisaClick();
        else
            main->bttOrdenaClick();
        EXPECT_TRUE(fechou) << dialogo_;
        // The release reaches the window under the dialog.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w->edNome, &release);
        processa();
        ASSERT_EQ(abertas(), 1) << dialogo_;
    }
    dialogo = nullptr;
    // Esc pressed in the window itself still closes it.
    tecla(w->edNome, Qt::Key_Escape);
    processa();
    EXPECT_EQ(abertas(), 0);
}

TEST_F(Janelas, TheControlPanelComesBackWhenNoChildWindowIsLeft) {
    EXPECT_TRUE(main->painelControle()->isVisible());
    auto* w = abre();
    EXPECT_FALSE(main->painelControle()->isVisible());
    w->frame()->close();
    processa();
    EXPECT_TRUE(main->painelControle()->isVisible());

    // A user the window refuses: the panel is back once the window went.
    main->grupousuario = 2;
    abre();
    processa();
    processa();
    EXPECT_EQ(abertas(), 0);
    EXPECT_TRUE(main->painelControle()->isVisible());
}

TEST_F(Janelas, IncludeAndDeleteFollowTheRecordTheRightsAndThePage) {
    auto* w = abre();
    // No record yet: nothing to delete.
    EXPECT_FALSE(botao("bttExcluir")->isEnabled());
    EXPECT_TRUE(botao("bttIncluir")->isEnabled());
    main->bttMostrarTodosClick();
    EXPECT_TRUE(botao("bttExcluir")->isEnabled());
    // A user without the rights to include and delete, on the grid page, sorting.
    w->bIncluir = w->bExcluir = false;
    main->bttFichaClick();
    ASSERT_EQ(w->paginaAtiva(), 1);
    dialogo = [](QDialog& d) { d.accept(); };
    main->bttOrdenaClick();
    ds(w).refresh();
    w->AplicaRegrasEstado();
    EXPECT_FALSE(botao("bttIncluir")->isEnabled());
    EXPECT_FALSE(botao("bttExcluir")->isEnabled());
    // Back on the record page with the rights: both come back.
    w->bIncluir = w->bExcluir = true;
    main->bttFichaClick();
    EXPECT_TRUE(botao("bttIncluir")->isEnabled());
    EXPECT_TRUE(botao("bttExcluir")->isEnabled());

    // A record the data refuses to delete is refused before the question.
    ds(w).beforeDelete = [this](forms::Dataset&) {
        rec.message(app::MessageKind::Warning, app::kTitleAviso, "Recusado");
        throw forms::Abort();
    };
    rec.questions.clear();
    main->bttExcluirClick();
    EXPECT_TRUE(rec.questions.empty());
    EXPECT_EQ(rec.messages.back().text, "Recusado");
    EXPECT_EQ(ds(w).rowCount(), 6);
    ds(w).beforeDelete = nullptr;
}

TEST_F(Janelas, ChildWindowsCarryTheProgramsIconAndTheirOwnTitle) {
    auto* w = abre();
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_EQ(w->frame()->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    EXPECT_TRUE(QGuiApplication::applicationDisplayName().isEmpty() ||
                QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName());
    EXPECT_EQ(w->frame()->windowTitle(), "Clientes de Teste");
}

// Under a window manager: a message box wide enough for its whole title, and a dialog of fixed size that
// names its own title bar buttons (no maximise).
TEST_F(Janelas, MessageTitlesFitAndFixedDialogsOfferNoMaximise) {
    ui::GuiInteraction gui(main.get());
    int largura = 0;
    const QString titulo = "Aviso do Sistema";
    const auto mede = [&] {
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                largura = box->width();
                box->done(QMessageBox::No);
            }
        });
    };
    const int precisa = QFontMetrics(QApplication::font()).horizontalAdvance(titulo) + 100;
    mede();
    gui.message(app::MessageKind::Warning, ui::ss(titulo), "OK");
    EXPECT_GE(largura, precisa);
    largura = 0;
    mede();
    gui.askYesNo(ui::ss(titulo), "Sair?", false);
    EXPECT_GE(largura, precisa);

    // A window that names its title bar buttons (a title alone leaves the window manager all of them).
    const auto semMaximizar = [](QWidget* w) {
        const Qt::WindowFlags f = w->windowFlags();
        return f.testFlag(Qt::CustomizeWindowHint) && f.testFlag(Qt::WindowCloseButtonHint) &&
               !f.testFlag(Qt::WindowMaximizeButtonHint);
    };
    auto* comissao = ui::abreComissaoVendedores(*main);
    ASSERT_NE(comissao, nullptr);
    EXPECT_TRUE(semMaximizar(comissao));
    comissao->close();
    processa();
    // The start window: its close box does what "Sair" does.
    ui::TfrmSplash inicio(central, rec);
    EXPECT_TRUE(semMaximizar(&inicio));
    inicio.show();
    processa();
    inicio.close();
    processa();
    EXPECT_TRUE(inicio.terminated());
    EXPECT_FALSE(inicio.isVisible());
}
