#pragma once
// The entries of a window's screen-settings section: "Ficha" (top,left,height,width), "Tabela"
// (top,left,height,width,state; state 0 normal, 1 minimized, 2 maximized) and "Colunas", the grid column
// widths the user set by hand (FIELD=width,FIELD=width; the other columns fit their header and values).

#include <map>
#include <optional>
#include <string>

namespace forms {

inline constexpr const char* kFichaTabela = "FichaTabela";
inline constexpr const char* kFicha = "Ficha";
inline constexpr const char* kTabela = "Tabela";
inline constexpr const char* kColunas = "Colunas";

struct ScreenGeometry {
    int top = 0, left = 0, height = 0, width = 0, state = 0;
};

// Nullopt for an entry that is missing, short, or holds anything but integers: the window then keeps its
// design position.
std::optional<ScreenGeometry> parseScreenEntry(const std::string& text, bool withState);
std::string screenEntry(const ScreenGeometry& g, bool withState);

// Column widths by field name. Items that are not NAME=positive integer are skipped.
std::map<std::string, int> parseColumnWidths(const std::string& text);
std::string columnWidthsEntry(const std::map<std::string, int>& widths);

} // namespace forms
