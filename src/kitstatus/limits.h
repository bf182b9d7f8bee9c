#pragma once
// The limits of the kits' status board, read from the settings file (section Database), each with its
// default when the key is absent, empty or not a number above zero:
//   paineldiasatencao        1   days without a daily import of an open trip before "Atenção"
//   paineldiasproblema       3   days without a daily import of an open trip before "Problema"
//   painelpercentualnumeros 10   percent of the lent numbers left below which a numbering needs "Atenção"
//   painelminutos            5   minutes between two refreshes of the board's window

#include <string>

namespace kitstatus {

struct Limites {
    int diasAtencao = 1;
    int diasProblema = 3;
    int percentualNumeros = 10;
    int minutosAtualizacao = 5;
    // How long a closed trip stays on the board.
    int diasFechadas = 7;

    static Limites ler(const std::string& settingsFile);
};

inline constexpr const char* kSecao = "Database";
inline constexpr const char* kChaveDiasAtencao = "paineldiasatencao";
inline constexpr const char* kChaveDiasProblema = "paineldiasproblema";
inline constexpr const char* kChavePercentual = "painelpercentualnumeros";
inline constexpr const char* kChaveMinutos = "painelminutos";

} // namespace kitstatus
