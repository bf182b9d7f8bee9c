#pragma once
// The entries of a window's screen-settings section: "Ficha" (top,left,height,width) and "Tabela"
// (top,left,height,width,state; state 0 normal, 1 minimized, 2 maximized).

#include <optional>
#include <string>

namespace forms {

inline constexpr const char* kFichaTabela = "FichaTabela";
inline constexpr const char* kFicha = "Ficha";
inline constexpr const char* kTabela = "Tabela";

struct ScreenGeometry {
    int top = 0, left = 0, height = 0, width = 0, state = 0;
};

// Nullopt for an entry that is missing, short, or holds anything but integers: the window then keeps its
// design position.
std::optional<ScreenGeometry> parseScreenEntry(const std::string& text, bool withState);
std::string screenEntry(const ScreenGeometry& g, bool withState);

} // namespace forms
