/*
 * Reads the board's four limits from the settings file, each keeping its field's default unless
 * its key holds a whole number above zero once leading and trailing spaces and tabs are trimmed;
 * diasFechadas is not read from the file.
 */
#include "kitstatus/limits.h"

#include "app/ini_file.h"

#include <charconv>

namespace kitstatus {

namespace {

int positivo(const app::IniFile& ini, const char* chave, int padrao) {
    std::string v = ini.read(kSecao, chave);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
        v.pop_back();
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.erase(0, 1);
    int n = 0;
    const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // A value such as "3d" stops the parse early, so p falls short of the end and the default is
    // kept, as it is for "0" or "-2".
    if (v.empty() || ec != std::errc() || p != v.data() + v.size() || n <= 0) return padrao;
    return n;
}

} // namespace

Limites Limites::ler(const std::string& settingsFile) {
    const app::IniFile ini(settingsFile);
    Limites l;
    l.diasAtencao = positivo(ini, kChaveDiasAtencao, l.diasAtencao);
    l.diasProblema = positivo(ini, kChaveDiasProblema, l.diasProblema);
    l.percentualNumeros = positivo(ini, kChavePercentual, l.percentualNumeros);
    l.minutosAtualizacao = positivo(ini, kChaveMinutos, l.minutosAtualizacao);
    return l;
}

} // namespace kitstatus
