// CorvanaAtualizador: installs the update folder's copy of a program (and of its companion programs) in
// the program's folder once the program has ended, leaves the "Exec-" marker for the program's next start
// and starts the new version.
//
//   CorvanaAtualizador @F1 @M<update folder> @E<program folder> @A<program file name> [@R<argument>]...
//
// Blanks of the folders are written as "§"; each @R is an argument of the program (percent-encoded), with
// which the new version is started. Only regular files of the update folder are copied (no
// symbolic links, folders or other names); a command line with a missing or malformed part changes
// nothing. The old program is kept beside the new one as "Exec-<name>" until the program's next start
// removes it. CORVANA_ESPERA_ATUALIZADOR sets how many seconds to wait for the program to end (120).
// Exit status 0 installed and started, 1 refused or failed, 2 wrong command line.

#include "maint/update_check.h"
#include "maint/updater_command.h"
#include "platform/command_line.h"
#include "platform/platform.h"
#include "platform/program_files.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace fs = std::filesystem;

namespace {

int waitSeconds() {
    const char* v = std::getenv("CORVANA_ESPERA_ATUALIZADOR");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 120;
}

bool waitForEnd(const std::string& program) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds());
    while (platform::programRunning(program)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

int refuse(const std::string& message, int status) {
    std::cerr << "CorvanaAtualizador: " << message << '\n';
    return status;
}

platform::Syntax syntax() {
    platform::Syntax s;
    s.program = "CorvanaAtualizador";
    s.summary = "instala a nova versão de um programa do Corvana Central a partir da pasta de atualização";
    s.usage = {"CorvanaAtualizador @F1 @M<pasta de atualização> @E<pasta do programa> @A<programa>",
               "CorvanaAtualizador --help | --version"};
    s.options = {{"man-page", "", "escreve a página de manual (roff) e termina"}};
    s.description =
        "O programa o inicia quando a sua cópia na pasta de atualização tem outro horário. Espera o "
        "programa terminar, copia os arquivos da pasta de atualização para a pasta do programa, "
        "guarda o antigo como Exec-<programa> e inicia a nova versão. Os espaços das pastas vêm "
        "escritos como \"§\". Um programa instalado pelos pacotes do sistema é atualizado por eles, "
        "não por este.\n"
        "\n"
        "Status de saída: 0 instalado e iniciado, 1 recusado ou falhou, 2 linha de comando errada.";
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const char sep = platform::separator();
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The program's own call is all "@" words; an option asks for the help, the version or the manual.
    if (!args.empty() && args.front().rfind("-", 0) == 0) {
        const platform::ParsedLine line = platform::parseCommandLine(syntax(), args);
        if (line.help) {
            std::cout << platform::helpText(syntax());
            return 0;
        }
        if (line.version) {
            std::cout << "CorvanaAtualizador " << platform::programVersion() << '\n';
            return 0;
        }
        if (line.has("man-page") && line.operands.empty()) {
            std::cout << platform::manPage(syntax(), {}, {});
            return 0;
        }
    }
    const auto request = maint::parseUpdaterArguments(args, sep);
    if (!request)
        return refuse("linha de comando inválida; uso: CorvanaAtualizador @F1 @M<pasta de atualização> "
                      "@E<pasta do programa> @A<programa>",
                      2);
    if (!platform::folderExists(request->updateFolder))
        return refuse("pasta de atualização não encontrada: " + request->updateFolder, 1);
    if (!platform::folderExists(request->programFolder))
        return refuse("pasta do programa não encontrada: " + request->programFolder, 1);

    maint::UpdateParams p;
    p.sep = sep;
    p.executableName = request->programName;
    p.executableFolder = request->programFolder;
    p.updateFolder = request->updateFolder;
    const auto inUpdate = [&](const std::string& name) { return p.updateFolder + sep + name; };
    const auto inProgram = [&](const std::string& name) { return p.executableFolder + sep + name; };

    // What is installed: the program, and the companions the update folder holds.
    std::vector<std::string> names = {p.executableName};
    for (const char* companion : {"AtualizacaoDiaria", "corvana"}) {
        const std::string name = companion + platform::executableSuffix();
        std::error_code ec;
        if (name != p.executableName && fs::exists(fs::symlink_status(inUpdate(name), ec)))
            names.push_back(name);
    }
    for (const auto& name : names)
        if (!platform::isPlainFile(inUpdate(name)))
            return refuse("não é um arquivo comum da pasta de atualização: " + inUpdate(name), 1);

    const std::string program = inProgram(p.executableName);
    if (!waitForEnd(program)) return refuse("o programa não terminou: " + program, 1);

    // The old program is put aside, so that a failed copy can bring it back.
    const std::string leftover = inProgram(p.leftoverName());
    std::error_code ec;
    fs::remove(leftover, ec);
    const bool hadProgram = fs::exists(fs::symlink_status(program, ec));
    if (hadProgram) {
        fs::rename(program, leftover, ec);
        if (ec) return refuse("não foi possível substituir " + program + ": " + ec.message(), 1);
    }
    for (const auto& name : names) {
        try {
            platform::copyKeepingTime(inUpdate(name), inProgram(name));
        } catch (const std::exception& e) {
            if (name == p.executableName && hadProgram) fs::rename(leftover, program, ec);
            return refuse(std::string("não foi possível copiar: ") + e.what(), 1);
        }
    }

    {
        std::ofstream marker(inProgram(p.installedMarker()), std::ios::binary | std::ios::trunc);
        marker << "[Atualizacao]\r\nPrograma=" << p.executableName
               << "\r\nVersao=" << platform::fileModified(program) << "\r\n";
        if (!marker.flush()) return refuse("não foi possível gravar " + inProgram(p.installedMarker()), 1);
    }
    std::vector<std::string> start = {program};
    start.insert(start.end(), request->programArguments.begin(), request->programArguments.end());
    if (!platform::spawnDetached(start)) return refuse("não foi possível iniciar " + program, 1);
    std::cout << "Atualizado: " << program << '\n';
    return 0;
}
