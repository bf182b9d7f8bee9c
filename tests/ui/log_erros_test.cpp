// The error log of the kit preparation: written where the user can write, and shown in a window of the
// program when the desktop cannot open it.
#include "kitprep/preflight.h"
#include "read_only_file.h"
#include "support/support.h"
#include "ui/TfrmLogErros.h"
#include "ui/support/gui_interaction.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

#include <cstdlib>
#include <fstream>

namespace {

// Returns the first visible log window among the top-level widgets, or null; a log window that was
// closed but not yet deleted is hidden and does not count.
ui::TfrmLogErros* janelaDoLog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<ui::TfrmLogErros*>(w); l && l->isVisible()) return l;
    return nullptr;
}

} // namespace

TEST(LogErros, ShownInTheProgramWhenTheDesktopCannotOpenIt) {
    testsupport::TempDir dir;
    const std::string log = dir.file(kitprep::kLogErrosFile);
    kitprep::Preflight pf;
    pf.PcRegistraErro("I", "001000", "Existem diversos endereços de Faturamento");
    pf.Pc_LogdeErro(" Produto : 77", "Produto sem classificação fiscal");

    testsupport::RecordingInteraction mensagens;
    ui::GuiInteraction gui;
    std::vector<std::string> tentou;
    gui.abreNoDesktop = [&](const std::string& p) {
        tentou.push_back(p);
        return false;
    };
    // The checks' conclusion as the initial update reaches it: the messages recorded, the file opened
    // through the windows' interaction.
    struct Ponte : testsupport::RecordingInteraction {
        // Ponte records messages like its base, but hands openTextFile to the real GuiInteraction,
        // so the desktop callback and the fallback window both run.
        ui::GuiInteraction* gui = nullptr;
        void openTextFile(const std::string& p) override { gui->openTextFile(p); }
    } ponte;
    ponte.gui = &gui;
    // Because errors were recorded, the conclusion reports failure, shows one message and tries to
    // open the log.
    EXPECT_FALSE(kitprep::concludePreflight(pf, kitprep::kOrigemInicial, log, ponte));
    ASSERT_EQ(ponte.messages.size(), 1u);
    EXPECT_NE(ponte.messages[0].text.find(log), std::string::npos) << "the message names the file";
    // The desktop was asked exactly once, with the log's own path; since it refused, the program's
    // log window must be open.
    EXPECT_EQ(tentou, std::vector<std::string>{log});

    ui::TfrmLogErros* w = janelaDoLog();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->texto()->isReadOnly());
    EXPECT_EQ(w->texto()->toPlainText().toStdString(),
              "Código Pessoa : 001000 Erro: Existem diversos endereços de Faturamento\n"
              "Código Produto : 77 Erro: Produto sem classificação fiscal\n");
    EXPECT_NE(w->caminho()->text().toStdString().find(log), std::string::npos);
    EXPECT_EQ(w->bttSalvarComo()->text(), "Salvar como…");
    EXPECT_EQ(w->bttImprimir()->text(), "Imprimir");
    // The window is at least as wide as the first log line drawn in the text's font, so that line
    // fits without wrapping.
    EXPECT_GE(w->width(),
              w->texto()->fontMetrics().horizontalAdvance(w->texto()->document()->firstBlock().text()));

    const std::string copia = dir.file("copia.txt");
    // The copy must match the log exactly.
    EXPECT_TRUE(w->salvarComo(QString::fromStdString(copia)));
    EXPECT_EQ(testsupport::readFile(copia), testsupport::readFile(log));
    w->close();
    QApplication::processEvents();

    // A desktop that opens it: no window of the program.
    gui.abreNoDesktop = [](const std::string&) { return true; };
    // With a desktop that accepts, openTextFile must not open the program's window.
    gui.openTextFile(log);
    EXPECT_EQ(janelaDoLog(), nullptr);
}

TEST(LogErros, WrittenInTheUsersFolderNeverInTheProgramsFolder) {
    testsupport::TempDir programa, usuario;
    ::setenv("XDG_DATA_HOME", usuario.path().c_str(), 1);
    const std::string pasta = programa.path() + "/";
    EXPECT_EQ(kitprep::pastaLogErros(pasta), usuario.path() + "/CorvanaCentral/");
    {
        // Once the program folder is read-only, the result must still be the user's folder, and
        // that folder must accept writes.
        formstest::ReadOnlyFile trava(programa.path());
        if (!trava.locked()) {
            ::unsetenv("XDG_DATA_HOME");
            GTEST_SKIP() << "this system cannot make a folder unwritable";
        }
        EXPECT_EQ(kitprep::pastaLogErros(pasta), usuario.path() + "/CorvanaCentral/");
        EXPECT_TRUE(kitprep::pastaGravavel(usuario.path() + "/CorvanaCentral/"));
    }
    ::unsetenv("XDG_DATA_HOME");
}
