/*
 * Reads and writes the comma-separated texts that store a window's position, size and state, and
 * its hand-set grid column widths. Geometry parsing is strict: one bad item rejects the whole
 * entry. Width parsing skips bad items instead. Written widths come out in field-name order,
 * because they are kept in a std::map.
 */
#include "forms/screen_settings.h"

#include <charconv>
#include <vector>

namespace forms {

std::optional<ScreenGeometry> parseScreenEntry(const std::string& text, bool withState) {
    std::vector<int> v;
    std::size_t pos = 0;
    // `<=` reads the item after the last comma. A trailing comma gives an empty item, so
    // "1,2,3,4," is rejected.
    while (pos <= text.size()) {
        auto comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        std::string item = text.substr(pos, comma - pos);
        const auto b = item.find_first_not_of(' '), e = item.find_last_not_of(' ');
        item = b == std::string::npos ? "" : item.substr(b, e - b + 1);
        int n = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), n);
        if (item.empty() || ec != std::errc() || end != item.data() + item.size()) return std::nullopt;
        v.push_back(n);
        pos = comma + 1;
    }
    const std::size_t need = withState ? 5 : 4;
    // Items beyond those needed are ignored. Example: "1,2,3,4,9" read without state gives state
    // 0.
    if (v.size() < need) return std::nullopt;
    ScreenGeometry g{v[0], v[1], v[2], v[3], withState ? v[4] : 0};
    if (g.height <= 0 || g.width <= 0 || g.state < 0 || g.state > 2) return std::nullopt;
    return g;
}

std::string screenEntry(const ScreenGeometry& g, bool withState) {
    std::string s = std::to_string(g.top) + "," + std::to_string(g.left) + "," + std::to_string(g.height) +
                    "," + std::to_string(g.width);
    if (withState) s += "," + std::to_string(g.state);
    return s;
}

std::map<std::string, int> parseColumnWidths(const std::string& text) {
    std::map<std::string, int> widths;
    std::size_t pos = 0;
    // `<` here, so a trailing comma just ends the loop. A repeated field keeps its last width.
    while (pos < text.size()) {
        auto comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(pos, comma - pos);
        pos = comma + 1;
        const auto eq = item.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        const std::string value = item.substr(eq + 1);
        int n = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (value.empty() || ec != std::errc() || end != value.data() + value.size() || n <= 0) continue;
        widths[item.substr(0, eq)] = n;
    }
    return widths;
}

std::string columnWidthsEntry(const std::map<std::string, int>& widths) {
    std::string s;
    for (const auto& [field, width] : widths)
        s += (s.empty() ? "" : ",") + field + "=" + std::to_string(width);
    return s;
}

} // namespace forms
