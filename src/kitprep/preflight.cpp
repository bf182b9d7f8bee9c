#include "kitprep/preflight.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kitprep {

std::string logLine(const std::string& chave, const std::string& problema) {
    return chave.empty() ? "Erro: " + problema : "Código" + chave + " Erro: " + problema;
}

void Preflight::PcRegistraErro(const std::string& origem, const std::string& chave,
                               const std::string& problema) {
    flag = 0;
    if (origem == kOrigemDiaria)
        logPrincipal.push_back(logLine(" Pessoa : " + chave, problema));
    else if (origem == kOrigemInicial)
        logInicial.push_back(logLine(" Pessoa : " + chave, problema));
}

void Preflight::Pc_LogdeErro(const std::string& chave, const std::string& problema) {
    logInicial.push_back(logLine(chave, problema));
}

const std::vector<std::string>& Preflight::lines(const std::string& origem) const {
    return origem == kOrigemDiaria ? logPrincipal : logInicial;
}

void beginPreflight(Preflight& pf, const std::string& logFile) {
    std::error_code ec;
    std::filesystem::remove(logFile, ec);
    pf = Preflight{};
}

void writeErrorLog(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("Não foi possível gravar " + path);
    for (const auto& l : lines)
        f << l << "\r\n";
    f.close();
    if (!f) throw std::runtime_error("Não foi possível gravar " + path);
}

bool concludePreflight(const Preflight& pf, const std::string& origem, const std::string& logFile,
                       app::Interaction& ui) {
    if (pf.flag != 0) return true;
    if (origem == kOrigemDiaria) {
        writeErrorLog(logFile, pf.lines(origem));
        ui.message(app::MessageKind::Plain, "",
                   "Remessa diária não gerada. Verifique a seguir os erros encontrados.");
    } else {
        ui.message(app::MessageKind::Plain, "",
                   "Remessa inicial não gerada. Verifique a seguir os erros encontrados.");
        writeErrorLog(logFile, pf.lines(origem));
    }
    ui.openTextFile(logFile);
    return false;
}

} // namespace kitprep
