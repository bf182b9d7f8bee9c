#include "kitprep/value_forms.h"

namespace kitprep {

db::Value asInteger(const db::Value& v) {
    return db::Value(static_cast<long long>(v.asInt()));
}

db::Value asText(const db::Value& v) {
    return db::Value(v.asText());
}

db::Value asNumber(const db::Value& v) {
    return db::Value(v.asDecimal(4));
}

db::Value asDate(const db::Value& v) {
    return v.isNull() ? db::Value(db::Date{}) : db::Value(v.asDate());
}

db::Value cutChars(const db::Value& v, std::size_t n) {
    if (v.isNull()) return v;
    const std::string s = v.asText();
    std::size_t pos = 0, chars = 0;
    while (pos < s.size() && chars < n) {
        const auto c = static_cast<unsigned char>(s[pos]);
        pos += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++chars;
    }
    return db::Value(s.substr(0, pos));
}

bool isBlank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

db::Value rateForOrigin(const db::Value& origin, const db::Value& nationalRate, const db::Value& importRate) {
    if (origin.isNull()) return nationalRate;
    switch (origin.asInt()) {
    case 0:
    case 3:
    case 4:
    case 5:
        return nationalRate;
    default:
        return importRate;
    }
}

} // namespace kitprep
