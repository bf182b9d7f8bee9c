#include "forms/screen_settings.h"

#include <charconv>
#include <vector>

namespace forms {

std::optional<ScreenGeometry> parseScreenEntry(const std::string& text, bool withState) {
    std::vector<int> v;
    std::size_t pos = 0;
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

} // namespace forms
