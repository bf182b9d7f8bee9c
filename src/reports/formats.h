#pragma once
// How the printed reports write numbers, dates, document numbers and vehicle plates: the Brazilian
// separators ("#,##0.00" prints 1.234,50), the CNPJ/CPF masks and the plate as letters-dash-digits.

#include "db/db.h"

#include <optional>
#include <string>

namespace reports {

inline constexpr const char* kFmValor = "#,##0.00";
inline constexpr const char* kFmNitrogenio = "##,##0.000";
inline constexpr const char* kFmKm = "###,##0";
inline constexpr const char* kFmPeso = "##,##0";
inline constexpr const char* kMascaraCnpj = "00.000.000/0000-00;0";
inline constexpr const char* kMascaraCpf = "000.000.000-00;0";

// A number through a display pattern with "," as the decimal and "." as the group separator. An empty
// pattern prints the number plainly.
std::string numero(const db::Decimal& v, const std::string& pattern);
// A value of a query (null prints as 0 through the pattern, as a report field does).
std::string numero(const db::Value& v, const std::string& pattern);

// "dd/mm/yyyy" and "dd/mm/yyyy hh:mm:ss"; a null value prints nothing.
std::string data(const db::Value& v);
std::string dataHora(const db::Value& v);

// Digits put through an edit mask whose literals are not stored ("00.000.000/0000-00;0"): each '0' takes
// the next digit, the rest is printed as it stands; missing digits print as blanks.
std::string aplicaMascara(const std::string& digitos, const std::string& mascara);

// The customer's CNPJ or CPF on an invoice or order line: "J" through the CNPJ mask, "F" through the CPF
// mask, any other person type as stored.
std::string cnpjCpf(const std::string& digitos, const std::string& tpPessoa);

// The seller's document in the commission report's closing block: "CNPJ:12.345.678/0001-95" for person
// type "J", otherwise "CPF:123.456.789-01".
std::string documentoVendedor(const std::string& digitos, const std::string& tpPessoa);

// The stored plate as the reports print it: the first three characters, "-", the rest ("ABC-1234",
// "RTA-2B34"). A null plate prints nothing.
std::string placaImpressa(const db::Value& placa);

// A plate typed by the user, with or without the dash, in either form in use: three letters and four
// digits (old form) or three letters, a digit, a letter and two digits (national form). Returns the 7
// characters to store in upper case, "" for an empty entry, nullopt when it is neither form.
std::optional<std::string> placaDigitada(const std::string& texto);

// result × percentage / 100 for money (2 decimals) and a percentage (2 decimals), exact.
db::Decimal percentual(const db::Decimal& valor, const db::Decimal& porcentagem);

} // namespace reports
