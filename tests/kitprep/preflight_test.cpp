// The error log: line forms, the file written only when a problem was found, and what the user sees.

#include "kitprep/preflight.h"

#include "support/support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kitprep;

namespace {

// "I" lines go to logInicial and "D" lines to logPrincipal. "X" is dropped. Pc_LogdeErro always
// adds to logInicial, putting "Código" before a nonempty key and writing a bare "Erro:" line when
// the key is empty. Every registration leaves flag at 0.
TEST(Preflight, LinesTakeTheirKeyFromTheScreenOfOrigin) {
    Preflight pf;
    pf.PcRegistraErro("I", "001234", "Faltou indicar a Empresa do Cliente");
    pf.PcRegistraErro("D", "Conta : Conta 'A'", " Informações Pendentes: ");
    pf.PcRegistraErro("X", "9", "ignored");
    pf.Pc_LogdeErro(" Produto : P1", "Sem Grupo de Icms.");
    pf.Pc_LogdeErro("", "Processo Cancelado.");

    EXPECT_EQ(pf.flag, 0);
    EXPECT_EQ(pf.logInicial,
              (std::vector<std::string>{"Código Pessoa : 001234 Erro: Faltou indicar a Empresa do Cliente",
                                        "Código Produto : P1 Erro: Sem Grupo de Icms.",
                                        "Erro: Processo Cancelado."}));
    EXPECT_EQ(pf.logPrincipal,
              std::vector<std::string>{"Código Pessoa : Conta : Conta 'A' Erro:  Informações Pendentes: "});
}

// An unknown origin is not logged, but it still sets flag to 0 and so still counts as a finding.
TEST(Preflight, AnyOtherOriginOnlyClearsTheFlag) {
    Preflight pf;
    pf.PcRegistraErro("M", "1", "x");
    EXPECT_EQ(pf.flag, 0);
    EXPECT_TRUE(pf.logInicial.empty());
    EXPECT_TRUE(pf.logPrincipal.empty());
}

// beginPreflight deletes a leftover log file, sets flag back to 1 and clears the lines registered
// before it. With flag at 1, concludePreflight returns true, writes no file, shows nothing and
// opens nothing.
TEST(Preflight, NothingFoundLeavesNoLogFile) {
    testsupport::TempDir dir;
    const std::string log = dir.file(kLogErrosFile);
    testsupport::writeFile(log, "old run\r\n");
    testsupport::RecordingInteraction ui;

    Preflight pf;
    pf.PcRegistraErro("I", "1", "stale");
    beginPreflight(pf, log);
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_EQ(pf.flag, 1);
    EXPECT_TRUE(pf.logInicial.empty());

    EXPECT_TRUE(concludePreflight(pf, kOrigemInicial, log, ui));
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.openedFiles.empty());
}

// With a finding, concludePreflight returns false and writes the initial-log lines, each ended by
// CRLF. It then shows one Plain message naming the file and opens that file.
TEST(Preflight, ProblemsAreWrittenInUtf8WithCrLfAndShown) {
    testsupport::TempDir dir;
    const std::string log = dir.file(kLogErrosFile);
    testsupport::RecordingInteraction ui;
    Preflight pf;
    pf.PcRegistraErro("I", "001000", "Existem diversos endereços de Faturamento");
    pf.Pc_LogdeErro("", "A tabela de preço Tabela Padrão tem produtos com preço zero");

    EXPECT_FALSE(concludePreflight(pf, kOrigemInicial, log, ui));
    EXPECT_EQ(testsupport::readFile(log),
              "Código Pessoa : 001000 Erro: Existem diversos endereços de Faturamento\r\n"
              "Erro: A tabela de preço Tabela Padrão tem produtos com preço zero\r\n");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, app::MessageKind::Plain);
    EXPECT_EQ(ui.messages[0].text, "Remessa inicial não gerada. Verifique a seguir os erros encontrados.\nArquivo: " + log);
    EXPECT_EQ(ui.openedFiles, std::vector<std::string>{log});
}

// The daily origin writes logPrincipal instead, and its message says "diária". ui.texts() ends
// each shown message with a newline.
TEST(Preflight, TheDailyPackageWritesTheMainWindowsLog) {
    testsupport::TempDir dir;
    const std::string log = dir.file(kLogErrosFile);
    testsupport::RecordingInteraction ui;
    Preflight pf;
    pf.PcRegistraErro("D", "7", "Sem CFOP.");

    EXPECT_FALSE(concludePreflight(pf, kOrigemDiaria, log, ui));
    EXPECT_EQ(testsupport::readFile(log), "Código Pessoa : 7 Erro: Sem CFOP.\r\n");
    EXPECT_EQ(ui.texts(), "Remessa diária não gerada. Verifique a seguir os erros encontrados.\nArquivo: " + log + "\n");
}

} // namespace
