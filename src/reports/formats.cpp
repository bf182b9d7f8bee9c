/*
 * Turns database values and typed text into the strings the reports print: numbers through display
 * patterns with Brazilian separators, dates, CNPJ/CPF digits through masks, and vehicle plates. It
 * also computes a percentage of a money amount exactly. Each function works only on its arguments,
 * and the Value overload of numero passes its decimal to the Decimal overload.
 */
#include "reports/formats.h"

#include "forms/statement_text.h"

#include <cctype>

namespace reports {

std::string numero(const db::Decimal& v, const std::string& pattern) {
    return forms::formatNumber(v, pattern, ",", ".");
}

std::string numero(const db::Value& v, const std::string& pattern) {
    // A null field is formatted as zero at scale 0, so the pattern still decides how the zero
    // prints instead of the field printing nothing.
    return numero(v.isNull() ? db::Decimal{0, 0} : v.asDecimal(), pattern);
}

std::string data(const db::Value& v) {
    if (v.isNull()) return {};
    return v.asDate().toDmy();
}

std::string dataHora(const db::Value& v) {
    if (v.isNull()) return {};
    // A value that holds only a date prints without a time instead of being read as a timestamp.
    if (v.kind() == db::Value::Kind::Date) return v.asDate().toDmy();
    return v.asTimestamp().toDmyHms();
}

std::string aplicaMascara(const std::string& digitos, const std::string& mascara) {
    // Everything from ';' on is dropped, so "00.000.000/0000-00;0" leaves only the mask itself.
    const std::string m = mascara.substr(0, mascara.find(';'));
    std::string r;
    std::size_t i = 0;
    for (char c : m) {
        // Both '0' and '9' take the next digit, and once the digits run out each takes a blank:
        // "1234" through the CPF mask prints "123.4  .   -  ".
        if (c == '0' || c == '9')
            r += i < digitos.size() ? digitos[i++] : ' ';
        else
            r += c;
    }
    return r;
}

std::string cnpjCpf(const std::string& digitos, const std::string& tpPessoa) {
    if (tpPessoa == "J") return aplicaMascara(digitos, kMascaraCnpj);
    if (tpPessoa == "F") return aplicaMascara(digitos, kMascaraCpf);
    return digitos;
}

std::string documentoVendedor(const std::string& d, const std::string& tpPessoa) {
    auto parte = [&](std::size_t from, std::size_t to) { // 1-based, inclusive, as far as the digits go
        // A part that starts past the last digit is empty, and substr shortens a part that runs
        // past it. The separators still print, so 11 digits under "J" give "CNPJ:12.345.678/901-".
        return from <= d.size() ? d.substr(from - 1, to - from + 1) : std::string();
    };
    if (tpPessoa == "J")
        return "CNPJ:" + parte(1, 2) + "." + parte(3, 5) + "." + parte(6, 8) + "/" + parte(9, 12) + "-" +
               parte(13, 14);
    return "CPF:" + parte(1, 3) + "." + parte(4, 6) + "." + parte(7, 9) + "-" + parte(10, 11);
}

std::string placaImpressa(const db::Value& placa) {
    if (placa.isNull()) return {};
    const std::string p = placa.asText();
    // substr(3, 5) takes at most five characters after the third, so "ABC1234" prints "ABC-1234".
    return p.substr(0, 3) + "-" + (p.size() > 3 ? p.substr(3, 5) : std::string());
}

std::optional<std::string> placaDigitada(const std::string& texto) {
    std::string p;
    for (char c : texto)
        if (c != '-' && c != ' ' && c != '_')
            p += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (p.empty()) return std::string();
    if (p.size() != 7) return std::nullopt;
    auto letra = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto digito = [](char c) { return c >= '0' && c <= '9'; };
    if (!letra(p[0]) || !letra(p[1]) || !letra(p[2]) || !digito(p[3]) || !digito(p[5]) || !digito(p[6]))
        return std::nullopt;
    // Only the fifth character may be either a letter or a digit, which admits both plate forms.
    if (!digito(p[4]) && !letra(p[4])) return std::nullopt;
    return p;
}

db::Decimal percentual(const db::Decimal& valor, const db::Decimal& porcentagem) {
    // Both exact: the product has scale a + b, the division by 100 two more places.
    const db::Decimal a = valor.rescaled(2), b = porcentagem.rescaled(2);
    // For example, 1234,50 × 10,00% gives 123450 × 1000 = 123450000 units at scale 6, which is
    // 123,450000 and rescales to 123,45.
    return db::Decimal{a.units * b.units, 6}.rescaled(2);
}

} // namespace reports
