/*
 * Turns a source value into the form a transfer layout column asks for. formFn maps each layout
 * form to a converter, and inForm applies that converter or passes the value through when the form
 * has none. The converters rely on the value's own conversions, while cutChars counts UTF-8
 * characters by their lead byte.
 */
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

db::Value asAmount(const db::Value& v) {
    return db::Value(v.asDecimal(2));
}

namespace {
db::Value asIs(const db::Value& v) {
    return v;
}
} // namespace

FormFn formFn(data::layout::Forma forma) {
    using data::layout::Forma;
    switch (forma) {
    case Forma::ComoEsta:
    case Forma::Data:
    case Forma::Copiada:
        return asIs;
    case Forma::Inteiro:
        return asInteger;
    case Forma::Texto:
    case Forma::TextoLongo:
        return asText;
    case Forma::Texto50:
        // A lambda that captures nothing converts to the plain function pointer FormFn, so a fixed
        // limit of 50 can be bound here.
        return [](const db::Value& v) { return cutChars(v, 50); };
    case Forma::Numero:
        return asNumber;
    case Forma::Valor:
        return asAmount;
    case Forma::DataOuZero:
        return asDate;
    case Forma::Nenhuma:
    case Forma::Propria:
    case Forma::SempreN:
        break;
    }
    // The forms a copy works out itself or does not write, and any unlisted form, get null, so
    // inForm returns the value unchanged.
    return nullptr;
}

db::Value inForm(data::layout::Forma forma, const db::Value& v) {
    const FormFn f = formFn(forma);
    return f ? f(v) : v;
}

db::Value cutChars(const db::Value& v, std::size_t n) {
    if (v.isNull()) return v;
    const std::string s = v.asText();
    std::size_t pos = 0, chars = 0;
    while (pos < s.size() && chars < n) {
        const auto c = static_cast<unsigned char>(s[pos]);
        // The lead byte gives the sequence length. For example, "ação" with n = 2 gives 'a' one
        // byte, then lead 0xC3 (below 0xE0) two bytes, so pos ends at 3 and "aç" is kept.
        pos += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++chars;
    }
    return db::Value(s.substr(0, pos));
}

bool isBlank(const std::string& s) {
    // An empty text is blank too, since find_first_not_of finds nothing in it.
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
