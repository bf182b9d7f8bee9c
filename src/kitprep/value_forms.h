#pragma once
// The forms in which the copies write a source value into a transfer database.

#include "data/transfer_layout.h"
#include "db/value.h"

#include <cstddef>
#include <string>

namespace kitprep {

// *integer*: a whole number; empty becomes 0.
db::Value asInteger(const db::Value& v);
// *text*: empty becomes the empty text.
db::Value asText(const db::Value& v);
// *number*: fixed point with four decimals; empty becomes 0.
db::Value asNumber(const db::Value& v);
// *date*: empty becomes day zero of the date system, 30/12/1899.
db::Value asDate(const db::Value& v);
// *amount*: two decimals; empty becomes 0.00.
db::Value asAmount(const db::Value& v);

// The value in the form the transfer layout gives its column (a long text as read, inline or not).
db::Value inForm(data::layout::Forma forma, const db::Value& v);
// The function of that form; null for the columns a copy works out itself or does not write.
using FormFn = db::Value (*)(const db::Value&);
FormFn formFn(data::layout::Forma forma);

// The first `n` characters (not bytes) of a UTF-8 text; an empty value stays empty.
db::Value cutChars(const db::Value& v, std::size_t n);

// A text is blank when it holds nothing but blanks.
bool isBlank(const std::string& s);

// The approximate tax rate that applies to a product's goods origin: the national rate for the
// origins 0, 3, 4 and 5 (and for an unknown origin), the import rate for every other one.
db::Value rateForOrigin(const db::Value& origin, const db::Value& nationalRate, const db::Value& importRate);

} // namespace kitprep
