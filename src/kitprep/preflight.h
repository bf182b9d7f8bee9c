#pragma once
// The pre-flight flag and the error log shared by the kit preparation checks.

#include "app/interaction.h"

#include <string>
#include <vector>

namespace kitprep {

// Screens of origin given to the shared checks.
inline constexpr const char* kOrigemInicial = "I"; // initial update
inline constexpr const char* kOrigemDiaria = "D";  // daily package

inline constexpr const char* kLogErrosFile = "LogErros.txt";

// Where "LogErros.txt" goes: the user's own data folder (LOCALAPPDATA on Windows, XDG_DATA_HOME or
// ~/.local/share elsewhere, in "CorvanaCentral"), made when missing, ending with the separator. Never the
// program's folder `pastaPrograma`, an installation folder, even where this user could write there.
std::string pastaLogErros(const std::string& pastaPrograma);
std::string pastaDadosUsuario();
// Whether a file can be made in the folder (tried, then removed).
bool pastaGravavel(const std::string& pasta);

// One run's pre-flight state: the flag (1 until a check logs a problem) and the error log lines of the
// initial update window and of the main window, in the order found.
class Preflight {
public:
    int flag = 1;
    std::vector<std::string> logInicial;   // the initial update window's log
    std::vector<std::string> logPrincipal; // the main window's log (daily package)

    // Clears the flag and adds the line, with " Pessoa : " + key as its key, to the log of the screen
    // of origin ("I" or "D"); any other origin only clears the flag.
    void PcRegistraErro(const std::string& origem, const std::string& chave, const std::string& problema);
    // Adds one line to the initial update window's log (the flag is the caller's business).
    void Pc_LogdeErro(const std::string& chave, const std::string& problema);

    // The lines of a screen of origin's log.
    const std::vector<std::string>& lines(const std::string& origem) const;
};

// A log line: "Código" + key + " Erro: " + problem, or "Erro: " + problem without a key.
std::string logLine(const std::string& chave, const std::string& problema);

// Deletes an old error log and starts a fresh pre-flight (flag 1, no lines).
void beginPreflight(Preflight& pf, const std::string& logFile);

// Writes the lines to `path`, one per line, UTF-8 with CR LF line ends.
void writeErrorLog(const std::string& path, const std::vector<std::string>& lines);

// After the checks. With the flag at 1 answers true and writes nothing. With the flag at 0 writes the
// origin's lines to `logFile`, tells the user that nothing was generated, opens the log for the user
// and answers false.
bool concludePreflight(const Preflight& pf, const std::string& origem, const std::string& logFile,
                       app::Interaction& ui);

} // namespace kitprep
