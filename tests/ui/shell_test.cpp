/*
 * Drives the program's start and main windows against the demo installation: login and password
 * change, each user's restriction fragments, the backup reminder, the database locator,
 * main-window creation and the error hook with its support request. The Shell fixture gives each
 * test a fresh demo, a RecordingInteraction that collects messages, questions, statuses and the
 * queued answers in place of real dialogs, and a Central bound to the demo's settings file.
 * splash() runs the start window's show sequence, and a login can only follow it. Hooks such as
 * runModal, mailer, escolhePasta and locate are replaced by lambdas, so modal windows, mail and
 * folder choices are played by the test.
 */
#include "app/ini_file.h"
#include "erp/erp.h"
#include "kitprep/preflight.h"
#include "read_only_file.h"
#include "support/demo_env.h"
#include "ui/TfrmErroSistema.h"
#include "ui/TfrmLocalIni.h"
#include "ui/TfrmMenuPrincipal.h"
#include "ui/TfrmSobre.h"
#include "ui/TfrmSplash.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>

using namespace testsupport;

namespace {

struct Shell : ::testing::Test {
    DemoEnv demo;
    RecordingInteraction rec;
    app::Central central{rec, demo.settingsFile(), '/'};

    // A start window that has run its show sequence on the demo.
    std::unique_ptr<ui::TfrmSplash> splash() {
        // The start window writes its messages to the same recorder as the fixture's Central, so
        // rec.messages holds everything a test checks.
        auto s = std::make_unique<ui::TfrmSplash>(central, rec);
        // The utility settings file is where the backup reminder is configured, which the reminder
        // test writes before calling splash().
        s->utilIniFile = demo.root() + "/CorvanaUtil.INI";
        // The sequence must succeed before any login; on failure the recorded texts explain why.
        EXPECT_TRUE(s->showSequence()) << rec.texts();
        return s;
    }
    // Reads the stored password in a separate transaction, so the test sees what was committed
    // rather than what the window holds. The login is bound as a parameter.
    std::string senhaOf(const std::string& login) {
        db::Connection c = demo.connectCentral();
        db::Transaction tx(c);
        return db::scalar(tx, "select ds_senha from sis_usuario where nm_acesso = :l", {{"l", login}})
            .asText();
    }
};

} // namespace

TEST_F(Shell, LoginSucceedsAndFillsTheSession) {
    auto s = splash();
    // The status starts empty and the user entry is visible because demo users have positive keys,
    // unlike in the built-in user case.
    EXPECT_EQ(s->statusLabel()->text().toStdString(), "");
    EXPECT_TRUE(s->usuario()->isVisibleTo(s.get()));
    // Only the 13-character label is compared, since the text after it varies.
    EXPECT_EQ(s->dateLabel()->text().left(13).toStdString(), "Atualização: ");
    s->usuario()->setText(erp::demo::kAdminLogin);
    s->senha()->setText(erp::demo::kAdminPassword);
    s->entrar();
    EXPECT_TRUE(s->loggedIn());
    EXPECT_FALSE(s->terminated());
    EXPECT_EQ(central.session().codusuario, erp::demo::kAdminUser);
    // The session keeps both the numeric user code and the access name.
    EXPECT_EQ(central.session().loginusuario, "admin");
    EXPECT_TRUE(rec.messages.empty()) << rec.texts();
    // The database settings file is written back after the start connection.
    EXPECT_EQ(app::IniFile(demo.settingsFile()).read("IniServidor", "nomearquivo"),
              demo.databaseSettingsFile());
}

TEST_F(Shell, EachLoginFailureAndTheFourthEndsTheProgram) {
    auto s = splash();
    // The third and fourth attempts hold quotes and always-true conditions. They must be refused
    // like any other wrong text: user not found, then wrong password.
    struct {
        const char *user, *password, *message;
    } attempts[] = {
        {"", "x", "Informe o Usuário!"},
        {"admin", "", "Informe a Senha!"},
        {"ninguém' or '1'='1", "x", "Usuário incorreto!"},
        {"admin", "x' or 'a'='a", "Senha incorreta !"},
    };
    int n = 0;
    for (const auto& a : attempts) {
        s->usuario()->setText(QString::fromStdString(a.user));
        s->senha()->setText(QString::fromStdString(a.password));
        s->entrar();
        ++n;
        // The fourth refusal is followed by why the program ends.
        ASSERT_EQ(rec.messages.size(), static_cast<size_t>(n == 4 ? 5 : n));
        // The refusal is the n-th message even after the closing notice follows it.
        EXPECT_EQ(rec.messages[n - 1].text, a.message);
        EXPECT_EQ(rec.messages[n - 1].title, "Aviso do Sistema");
        EXPECT_EQ(rec.messages[n - 1].kind, app::MessageKind::Warning);
        // The program ends only after the fourth refusal, never before.
        EXPECT_EQ(s->terminated(), n == 4) << "after attempt " << n;
    }
    EXPECT_EQ(rec.messages.back().text, "Número máximo de tentativas excedido. O sistema será encerrado.");
    EXPECT_FALSE(s->loggedIn());
}

TEST_F(Shell, WrongPasswordClearsTheBoxOnlyOnLogin) {
    auto s = splash();
    s->usuario()->setText("admin");
    s->senha()->setText("errada");
    s->entrar();
    // A failed login clears the password box.
    EXPECT_TRUE(s->senha()->text().isEmpty());
    s->senha()->setText("errada");
    // A password change with a wrong current password keeps the typed text and does not enter
    // change mode.
    s->alterarSenha();
    EXPECT_EQ(s->senha()->text().toStdString(), "errada");
    EXPECT_FALSE(s->alterarSenhaMode());
    EXPECT_EQ(s->tentativa(), 2); // login and change count together
}

TEST_F(Shell, PasswordChange) {
    auto s = splash();
    s->usuario()->setText("admin");
    s->senha()->setText(erp::demo::kAdminPassword);
    s->alterarSenha();
    ASSERT_TRUE(s->alterarSenhaMode());
    // Change mode grows the window from the login layout's 405 to 470 and renames the confirm
    // button.
    EXPECT_EQ(s->height(), 470);
    EXPECT_EQ(s->bttEntrar()->text().toStdString(), "Confirmar");

    // In change mode, each confirm checks one field in turn: the new password, then its
    // repetition, then whether they match. The stored password changes only after all three pass.
    s->entrar();
    EXPECT_EQ(rec.messages.back().text, "Informe a Nova Senha");
    // The quote must be stored verbatim, as senhaOf shows at the end.
    s->novaSenha()->setText("nova'1");
    s->entrar();
    EXPECT_EQ(rec.messages.back().text, "Confirme a senha");
    s->repetirSenha()->setText("outra");
    s->entrar();
    EXPECT_EQ(rec.messages.back().text, "As senhas não conferem");
    EXPECT_FALSE(s->loggedIn());
    // After three refusals the login has not happened and the database keeps the old password.
    EXPECT_EQ(senhaOf("admin"), erp::demo::kAdminPassword);

    s->repetirSenha()->setText("nova'1");
    s->entrar();
    EXPECT_TRUE(s->loggedIn());
    EXPECT_EQ(senhaOf("admin"), "nova'1");
}

TEST_F(Shell, CancelLeavesThePasswordUntouched) {
    auto s = splash();
    s->usuario()->setText("admin");
    s->senha()->setText(erp::demo::kAdminPassword);
    s->alterarSenha();
    s->novaSenha()->setText("x");
    // Cancel leaves change mode, restores the 405 height and clears the new-password entry. The
    // next entrar then logs in with the current password.
    s->cancelar();
    EXPECT_FALSE(s->alterarSenhaMode());
    EXPECT_EQ(s->height(), 405);
    EXPECT_TRUE(s->novaSenha()->text().isEmpty());
    s->entrar();
    EXPECT_TRUE(s->loggedIn());
    EXPECT_EQ(senhaOf("admin"), erp::demo::kAdminPassword);
}

TEST_F(Shell, BuiltInUserWhenNoUserHasAKey) {
    // Negating each id_usuario leaves no user with a positive key. The start window then hides the
    // user entry and logs in a built-in session whose code is zero or below.
    demo.exec("update sis_usuario set id_usuario = -id_usuario;");
    auto s = splash();
    EXPECT_FALSE(s->usuario()->isVisibleTo(s.get()));
    EXPECT_EQ(rec.statuses.back(), "Selecione a opção desejada");
    s->entrar();
    EXPECT_TRUE(s->loggedIn()) << rec.texts();
    EXPECT_LE(central.session().codusuario, 0);
}

TEST_F(Shell, RestrictionFragmentsOfTheDemoUsers) {
    // A user without kind flags and a purchase-only user without the financial flag.
    demo.exec("update sis_usuario set st_compra = 'N', st_comercial = 'N', st_operacional = 'N' where "
              "nm_acesso = 'joao';"
              "update sis_usuario set st_compra = 'S', st_comercial = 'N', st_operacional = 'N', "
              "st_financeiro = 'N'"
              " where nm_acesso = 'gloria';"
              "update sis_usuario set ds_senha = 'x' where nm_acesso in ('joao', 'gloria');");
    // financeiro nullptr skips the financial check, while an empty string expects no financial
    // restriction at all.
    struct {
        const char* login;
        bool allNatures;
        const char* financeiro;
    } cases[] = {
        {"admin", true, ""},
        {"joao", false, nullptr},
        {"gloria", false, " (MOV_FINANCEIRO.id_tp_mov_financ in(1,3,5) and id_nf_comercio > 0) "},
    };
    db::Connection c = demo.connectCentral();
    db::Transaction tx(c);
    // The administrator's commercial restriction lists every operation nature, counted as its
    // commas plus one.
    const auto natures = db::scalar(tx, "select count(*) from tab_nat_operacao").asInt();
    for (const auto& cs : cases) {
        // A Central and recorder per case keep one login's session and messages out of the next
        // case.
        RecordingInteraction r;
        app::Central cen(r, demo.settingsFile(), '/');
        ui::TfrmSplash s(cen, r);
        // Points the utility settings at a file the demo does not create.
        s.utilIniFile = demo.root() + "/none.INI";
        ASSERT_TRUE(s.showSequence());
        s.usuario()->setText(cs.login);
        s.senha()->setText(std::string(cs.login) == "admin" ? erp::demo::kAdminPassword : "x");
        s.entrar();
        ASSERT_TRUE(s.loggedIn()) << cs.login << r.texts();
        const auto& ses = cen.session();
        // Only the administrator's and the flagless user's commercial restriction is checked. The
        // purchase-only user is checked just for its financial fragment.
        if (cs.allNatures) {
            EXPECT_EQ(std::count(ses.RestricaoOperacaoComercial.begin(), ses.RestricaoOperacaoComercial.end(),
                                 ',') +
                          1,
                      natures);
        } else if (std::string(cs.login) == "joao") {
            EXPECT_EQ(ses.RestricaoOperacaoComercial, "");
        }
        if (cs.financeiro) {
            EXPECT_EQ(ses.RestricaoFinanceiro, cs.financeiro) << cs.login;
        }
    }
}

TEST_F(Shell, BackupReminderAndMissingSettings) {
    app::IniFile util(demo.root() + "/CorvanaUtil.INI");
    util.write("Parametros", "MensagemAlerta", "S");
    util.write("Parametros", "DiasMensagem", "3");
    // The last backup is written exactly DiasMensagem days back, in day/month/year form, and the
    // reminder reports that count.
    util.write("Parametros", "UltimoBackup", db::Date::fromDays(db::Date::today().toDays() - 3).toDmy());
    util.save();
    auto s = splash();
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_EQ(rec.messages[0].text, "ATENÇÃO: O Backup da Base de dados não está atualizado há 3 dias");
    // The reminder is the first message and only informs; the start sequence goes on.
    EXPECT_EQ(rec.messages[0].kind, app::MessageKind::Information);

    // No "nomearquivo" and nothing chosen in the locator: the program ends.
    app::IniFile ini(demo.settingsFile());
    ini.write("IniServidor", "nomearquivo", "");
    ini.save();
    RecordingInteraction r2;
    app::Central c2(r2, demo.settingsFile(), '/');
    ui::TfrmSplash s2(c2, r2);
    // locate stands in for the locator window. An empty optional means nothing was chosen, so the
    // show sequence returns false.
    s2.locate = [] { return std::optional<std::string>(); };
    EXPECT_FALSE(s2.showSequence());
}

TEST_F(Shell, LocatorWindowRefusesEmptyAndMissingChoices) {
    ui::TfrmLocalIni w(rec, demo.root());
    // Confirming with no choice is refused.
    w.confirmar();
    EXPECT_EQ(rec.messages.back().text, "Banco de Dados não informado !");
    const std::string db = demo.dadosDir() + "OUTRO BANCO.FDB";
    // The path arrives quoted, as a file dialog gives it. The quotes are dropped and the .FDB name
    // is mapped to a .ini of the same name in the same folder.
    w.setChosenFile("\"" + db + "\"");
    w.confirmar();
    // Lines of the message are separated by \r, and the missing .ini is named in full.
    EXPECT_EQ(rec.messages.back().text, "Arquivo de iniciliazação do Banco de Dados não Encontrado !\r" +
                                            demo.dadosDir() +
                                            "OUTRO BANCO.ini\rSolicite auxílio do Administrador do Sistema");
    // A refused choice leaves no result.
    EXPECT_FALSE(w.result());
    // Once that .ini exists, the same choice is accepted and result holds its path.
    writeFile(demo.dadosDir() + "OUTRO BANCO.ini", "[Database]\r\n");
    w.confirmar();
    EXPECT_EQ(w.result().value_or(""), demo.dadosDir() + "OUTRO BANCO.ini");
}

// The main window connects on creation: a database settings file that is not named or not found is asked
// for first, in the locator window, or the connect fails before the user can say where the database is.
TEST_F(Shell, LocatorComesBeforeTheFirstConnectWhenTheDatabaseIsNotFound) {
    // The locator derives the settings file from the chosen database: CORVANA.FDB gives CORVANA.ini.
    const std::string escolhido = demo.dadosDir() + "CORVANA.ini";
    // Gives the locator's derived CORVANA.ini real database settings, so the connects after the
    // choice succeed.
    std::filesystem::copy_file(demo.databaseSettingsFile(), escolhido);
    struct Caso {
        const char* nome;
        std::string nomearquivo;
        bool escolhe;        // what the user does in the locator window, when it appears
        bool settingsLocked; // the settings file cannot be written back
        bool locatorShown, continues;
    };
    // The locator appears whenever the named settings file is empty or absent. Cancelling it stops
    // the start; a read-only settings file still lets it go on.
    const Caso casos[] = {
        {"named and found", demo.databaseSettingsFile(), true, false, false, true},
        {"not named", "", true, false, true, true},
        {"named but missing", demo.dadosDir() + "SUMIU.INI", true, false, true, true},
        {"not named, cancelled", "", false, false, true, false},
        {"not named, settings read-only", "", true, true, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        app::IniFile ini(demo.settingsFile());
        ini.write("IniServidor", "nomearquivo", c.nomearquivo);
        ini.save();
        // Keeps the settings file unwritable for one case only, and is released before the file is
        // read back.
        std::unique_ptr<formstest::ReadOnlyFile> trava;
        if (c.settingsLocked) {
            trava = std::make_unique<formstest::ReadOnlyFile>(demo.settingsFile());
            if (!trava->locked()) continue; // this system cannot make a file unwritable
        }
        RecordingInteraction r;
        app::Central c2(r, demo.settingsFile(), '/');
        bool shown = false;
        // The callback plays the locator window. An ASSERT inside the lambda returns only from the
        // lambda, not from the test.
        const bool continua = ui::localizaArquivoBanco(c2, r, demo.root(), [&](QDialog& d) {
            auto* l = dynamic_cast<ui::TfrmLocalIni*>(&d);
            ASSERT_NE(l, nullptr);
            shown = true;
            EXPECT_EQ(l->windowTitle(), "Conexão com o Banco de Dados");
            if (!c.escolhe) return l->cancelar();
            l->setChosenFile(demo.centralDatabase());
            l->confirmar();
        });
        EXPECT_EQ(shown, c.locatorShown);
        ASSERT_EQ(continua, c.continues);
        if (!continua) {
            // A cancelled locator leaves erroconexao at 10 and shows no message.
            EXPECT_EQ(c2.session().erroconexao, 10);
            EXPECT_TRUE(r.messages.empty()) << r.texts();
            continue;
        }
        // The main window's connects run on the chosen file, also when it could not be written back.
        ui::TfrmMenuPrincipal w(c2, r);
        EXPECT_TRUE(w.FormCreate()) << r.texts();
        // When the locator was shown, the chosen database maps to CORVANA.ini; otherwise the named
        // file stays in use.
        const std::string esperado = c.locatorShown ? escolhido : c.nomearquivo;
        EXPECT_EQ(c2.settings().nomearquivo, esperado);
        // Releases the lock so the file can be read back. A locked file still holds the old name
        // while the session uses the chosen one, and that case shows one message.
        trava.reset();
        EXPECT_EQ(app::IniFile(demo.settingsFile()).read("IniServidor", "nomearquivo"),
                  c.settingsLocked ? c.nomearquivo : esperado);
        EXPECT_EQ(r.messages.size(), c.settingsLocked ? 1u : 0u) << r.texts();
    }
}

TEST_F(Shell, MainWindowShowsCompanyLogoAndControlPanel) {
    central.session().grupousuario = 1;
    ui::TfrmMenuPrincipal w(central, rec);
    ASSERT_TRUE(w.FormCreate()) << rec.texts();
    EXPECT_TRUE(w.windowTitle().startsWith("Corvana Central - "));
    // Something must follow the title prefix.
    EXPECT_GT(w.windowTitle().size(), QString("Corvana Central - ").size());
    w.show();
    EXPECT_FALSE(w.logo()->pixmap().isNull());
    EXPECT_TRUE(w.painelControle()->isVisible());
    QStringList menus;
    for (QAction* a : w.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Arquivo", "Tabelas", "Atualização", "Relatórios", "A&juda"}));
    // With no record window open, the record buttons are hidden.
    EXPECT_FALSE(w.recordButton("bttIncluir")->isVisible());

    // The about window is a fixed dialog that Esc closes; the control panel stays.
    bool sobre = false;
    // Every modal dialog passes through runModal, so the about window is checked while it is open:
    // fixed size, a close button and Esc closing it.
    w.runModal = [&](QDialog& d) {
        ASSERT_NE(qobject_cast<ui::TfrmSobre*>(&d), nullptr);
        sobre = true;
        d.show();
        EXPECT_EQ(d.minimumSize(), d.maximumSize());
        EXPECT_TRUE(d.windowFlags() & Qt::WindowCloseButtonHint);
        // show() comes first so the later visibility check can show Esc hid the dialog.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&d, &esc);
        EXPECT_FALSE(d.isVisible());
    };
    w.abreSobre();
    EXPECT_TRUE(sobre);
    // The about dialog opens no MDI subwindow, and the control panel stays visible.
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 0);
    EXPECT_TRUE(w.painelControle()->isVisible());
    // No register window was opened, so the active-form check is false.
    EXPECT_FALSE(w.VerificaFormAtivo("TfrmRelViagem", "frmRelViagem"));

    // Esc on the main window asks "Sair do Sistema".
    rec.answers = {app::Answer::No};
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &esc);
    ASSERT_FALSE(rec.questions.empty());
    EXPECT_EQ(rec.questions.back(), "Sair do Sistema");
    EXPECT_TRUE(w.isVisible());

    // "Sair do Sistema": No keeps the window, Yes closes it.
    rec.answers = {app::Answer::No};
    // close() returns false when the exit question is answered No and true when it is answered
    // Yes.
    EXPECT_FALSE(w.close());
    EXPECT_EQ(rec.questions.back(), "Sair do Sistema");
    rec.answers = {app::Answer::Yes};
    EXPECT_TRUE(w.close());
}

TEST_F(Shell, MissingOrBadLogoLeavesThePictureEmpty) {
    // Without a stored logo, the picture stays empty and no message is shown.
    demo.exec("update tab_parametro set logo_empresa = null;");
    ui::TfrmMenuPrincipal w(central, rec);
    ASSERT_TRUE(w.FormCreate());
    w.show();
    EXPECT_TRUE(w.logo()->pixmap().isNull());
    EXPECT_TRUE(rec.messages.empty());
    // Yes answers the exit question so the window can close.
    rec.answers = {app::Answer::Yes};
    w.close();
}

TEST_F(Shell, DailyUpdateParametersAreZeroWithoutAParameterRow) {
    ui::TfrmMenuPrincipal w(central, rec);
    ASSERT_TRUE(w.FormCreate());
    w.carregaParametrosAtualizacaoDiaria();
    // With the demo's parameter row loaded, the nature is non-zero. After the row is deleted, a
    // reload sets each value to zero or empty.
    EXPECT_NE(w.parametros.it_natOperacaoNf, 0);
    demo.exec("delete from tab_parametro;");
    central.centralTx().commitRetaining();
    w.carregaParametrosAtualizacaoDiaria();
    EXPECT_EQ(w.parametros.it_natOperacaoNf, 0);
    EXPECT_EQ(w.parametros.it_usuarioCentral, 0);
    EXPECT_EQ(w.parametros.itST_TAG_VTOTTRIB, "");
}

TEST_F(Shell, FailedConnectionEndsTheProgram) {
    app::IniFile db(demo.databaseSettingsFile());
    // A database name that does not exist makes FormCreate return false and show the
    // incorrect-settings message.
    db.write("Database", "name", "NAO-EXISTE.FDB");
    db.save();
    ui::TfrmMenuPrincipal w(central, rec);
    EXPECT_FALSE(w.FormCreate());
    EXPECT_EQ(rec.messages.back().text, "Dados do arquivo de inicialização incorreto ou servidor inativo...");
}

TEST_F(Shell, ErrorHookTranslatesCapturesAndCleansUp) {
    ui::TfrmMenuPrincipal w(central, rec);
    ASSERT_TRUE(w.FormCreate());
    std::string shown, details;
    std::vector<std::string> sent;
    bool pictureExisted = false;
    // Records recipient, subject, body and first attachment instead of sending; true reports a
    // successful send.
    w.mailer = [&](const std::string& to, const std::string& subject, const std::string& body,
                   const std::vector<std::string>& att) {
        sent = {to, subject, body, att.empty() ? "" : att[0]};
        return true;
    };
    // Counts the openings of the comment window: the first is closed without sending, the second
    // is filled and sent.
    int requests = 0;
    bool sentAfterClose = true;
    w.runModal = [&](QDialog& d) {
        if (auto* e = dynamic_cast<ui::TfrmErroSistema*>(&d)) {
            shown = e->motivo();
            // The screenshot is already on disk while the error window is open.
            pictureExisted = std::filesystem::exists(w.jpggerado);
            // Opens the technical details window through runModal, where its text is captured.
            e->detalhesTecnicos();
            e->enviarEmail(); // left with "&Fechar": nothing is sent
            sentAfterClose = !sent.empty();
            // The second send opens the comment window a second time.
            e->enviarEmail();
            e->fechar();
        } else if (auto* c = dynamic_cast<ui::TfrmComentarioUsuario*>(&d)) {
            if (requests++ == 0) {
                c->fechar();
                return;
            }
            c->enviar(); // refused: the entries are empty
            for (int i = 0; i < 3; ++i)
                c->comment(i)->setPlainText(QString("comentário %1").arg(i + 1));
            c->enviar();
        } else if (auto* t = dynamic_cast<ui::TfrmDetalhesTecnicos*>(&d)) {
            details = t->findChild<QPlainTextEdit*>("Memo1")->toPlainText().toStdString();
        }
    };
    // A lock-conflict error is shown as the concurrent-use message, while the raw text stays in
    // the technical details.
    w.ErroSistema("lock conflict on no wait transaction\n-deadlock");
    EXPECT_EQ(shown,
              "ATENÇÃO. O sistema não efetuou a atualização no banco de dados, pois a mesma informação está "
              "sendo utilizada por outro usuário");
    EXPECT_EQ(details, "lock conflict on no wait transaction\n-deadlock");
    EXPECT_TRUE(pictureExisted);
    EXPECT_FALSE(sentAfterClose);
    EXPECT_TRUE(std::filesystem::exists(w.jpggerado)); // the mail program may still read it
    // In the user's data folder, never the program's (an installed program's folder is read-only).
    EXPECT_EQ(std::filesystem::path(w.jpggerado).parent_path().string() + "/", kitprep::pastaDadosUsuario());
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], "suporte@corvana.com.br");
    EXPECT_EQ(sent[1], "Corvana Empresa - Solicitação de Suporte Técnico");
    // The body uses \r\n line ends, and the problem-location line carries the first comment,
    // indented.
    EXPECT_NE(sent[2].find("Dados do Cliente\r\nCliente:  "), std::string::npos);
    EXPECT_NE(sent[2].find("\r\nLocal onde ocorreu o problema: \r\n                comentário 1"),
              std::string::npos);
    // The screenshot is the attachment.
    EXPECT_EQ(sent[3], w.jpggerado);
    // The refused empty send left its warning among the recorded texts.
    EXPECT_NE(rec.texts().find("Informe todos os campos solicitados"), std::string::npos);

    // "Dataset open" never reaches the window.
    shown.clear();
    w.ErroSistema("Dataset open");
    EXPECT_TRUE(shown.empty());
}

// No mail program: what was typed stays for the next attempt, the request and the picture can be saved
// into a folder, and the picture stays until the program ends.
TEST_F(Shell, SupportRequestWithoutAMailProgramIsKeptAndCanBeSaved) {
    // Held in a unique_ptr so reset() can end the window mid-test, which is when the picture is
    // removed.
    auto w = std::make_unique<ui::TfrmMenuPrincipal>(central, rec);
    ASSERT_TRUE(w->FormCreate());
    TempDir destino;
    std::vector<std::string> corpos;
    w->mailer = [&](const std::string&, const std::string&, const std::string& body,
                    const std::vector<std::string>&) {
        corpos.push_back(body);
        // Returning false makes every send fail, so the typed request is kept.
        return false;
    };
    std::optional<std::string> pasta;
    // Returns whatever pasta holds at the time: empty at first, meaning cancelled, then the
    // temporary directory.
    w->escolhePasta = [&] { return pasta; };
    std::vector<std::vector<std::string>> mostrados; // the entries as each request window opened
    bool salvarAntes = true, salvarDepois = false;
    std::string comentarioGuardado;
    w->runModal = [&](QDialog& d) {
        if (auto* e = dynamic_cast<ui::TfrmErroSistema*>(&d)) {
            // The save button appears only after a send has failed.
            salvarAntes = e->bttSalvarRelatorio()->isVisibleTo(e);
            e->enviarEmail();
            salvarDepois = e->bttSalvarRelatorio()->isVisibleTo(e);
            // comentario(1) is the second entry, kept after the failed send.
            comentarioGuardado = e->comentario(1);
            e->enviarEmail();
            e->salvarRelatorio(); // cancelled in the folder dialog: nothing is written
            pasta = destino.path();
            e->salvarRelatorio();
            e->fechar();
        } else if (auto* c = dynamic_cast<ui::TfrmComentarioUsuario*>(&d)) {
            std::vector<std::string> t;
            for (int i = 0; i < 3; ++i)
                t.push_back(c->text(i));
            mostrados.push_back(t);
            // Only the first window is filled. The second must show the kept entries and is sent
            // unchanged.
            if (mostrados.size() == 1)
                for (int i = 0; i < 3; ++i)
                    c->comment(i)->setPlainText(QString("passo %1 - Ávila").arg(i + 1));
            c->enviar();
        }
    };
    w->ErroSistema("Unexpected end of command - line 1, column 8");
    const std::string foto = w->jpggerado;

    EXPECT_FALSE(salvarAntes);
    EXPECT_TRUE(salvarDepois);
    EXPECT_EQ(comentarioGuardado, "passo 2 - Ávila");
    ASSERT_EQ(mostrados.size(), 2u);
    EXPECT_EQ(mostrados[0], (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(mostrados[1],
              (std::vector<std::string>{"passo 1 - Ávila", "passo 2 - Ávila", "passo 3 - Ávila"}));
    ASSERT_EQ(corpos.size(), 2u);
    // Both failed attempts build the same body, since the second reuses the kept entries.
    EXPECT_EQ(corpos[0], corpos[1]);
    EXPECT_NE(rec.texts().find("Erro tentando mandar E-Mail..."), std::string::npos) << rec.texts();

    // Saved files take the picture's stem: the request as .txt and a byte copy of the picture as
    // .jpg.
    const std::string nome = std::filesystem::path(foto).stem().string();
    const std::string texto = readFile(destino.file(nome + ".txt"));
    EXPECT_NE(texto.find("Local onde ocorreu o problema: \r\n                passo 1 - Ávila"),
              std::string::npos);
    EXPECT_NE(texto.find("Detalhes Técnicos: \r\n                Unexpected end of command"),
              std::string::npos);
    EXPECT_EQ(readFile(destino.file(nome + ".jpg")), readFile(foto));
    // The confirmation names the saved text file.
    EXPECT_NE(rec.texts().find("Relatório salvo em:\n" + destino.file(nome + ".txt")), std::string::npos);

    // The error window has closed; the picture goes when the program ends.
    EXPECT_TRUE(std::filesystem::exists(foto));
    w.reset();
    EXPECT_FALSE(std::filesystem::exists(foto));
}
