/*
 * Sends every message, question, file and folder notice of a command-line run to the error stream.
 * Questions are answered with their given default, and Error messages are counted.
 * ProgressInteraction moves only the progress texts to stdout.
 */
#include "cli/cli_interaction.h"

#include <ostream>

namespace cli {

namespace {
const char* prefix(app::MessageKind k) {
    switch (k) {
    case app::MessageKind::Error: return "erro";
    case app::MessageKind::Warning: return "aviso";
    case app::MessageKind::Information: return "informação";
    case app::MessageKind::Plain: return "mensagem";
    }
    return "";
}
} // namespace

void CliInteraction::message(app::MessageKind kind, const std::string& title, const std::string& text) {
    // Only Error messages count toward errorCount.
    if (kind == app::MessageKind::Error) ++errors_;
    // A Warning titled "Aviso do Sistema" with text "x" prints "aviso [Aviso do Sistema]: x"; an
    // empty title prints "aviso: x".
    err_ << prefix(kind) << (title.empty() ? "" : " [" + title + "]") << ": " << text << '\n';
}

bool CliInteraction::askYesNo(const std::string& title, const std::string& text, bool defaultYes) {
    // No input is read; the question is logged with the default, which is returned.
    err_ << "pergunta [" << title << "]: " << text << " -> " << (defaultYes ? "Sim" : "Não") << '\n';
    return defaultYes;
}

app::Answer CliInteraction::askYesNoCancel(const std::string& title, const std::string& text, app::Answer def) {
    err_ << "pergunta [" << title << "]: " << text << " -> "
         << (def == app::Answer::Yes ? "Sim" : def == app::Answer::No ? "Não" : "Cancelar") << '\n';
    return def;
}

void CliInteraction::progressText(const std::string& text) {
    // Quiet mode and empty texts print nothing.
    if (!quiet_ && !text.empty()) err_ << text << '\n';
}

void CliInteraction::progressPosition(int, int) {}

// The status bar's texts repeat what the progress says; the command line leaves them out.
void CliInteraction::status(const std::string&) {}

void CliInteraction::openTextFile(const std::string& path) { err_ << "arquivo: " << path << '\n'; }
void CliInteraction::openFolder(const std::string& path) { err_ << "pasta: " << path << '\n'; }

void ProgressInteraction::progressText(const std::string& text) {
    // Each line is flushed so that progress shows as it happens, and quiet mode is not consulted.
    if (!text.empty()) out_ << text << '\n' << std::flush;
}

} // namespace cli
