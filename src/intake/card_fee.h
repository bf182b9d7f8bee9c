#pragma once
// The card fee of a card movement and the two-decimal rounding of amounts, both on exact decimals: a
// value like 0.125 is exactly 0.125 here, so it rounds to 0.13 and never to 0.12.

#include "db/value.h"

namespace intake {

// Rounds to two decimals looking only at the third one: the value's thousandths (further places
// dropped), then half up to hundredths. For a negative value the halves go toward zero, as the
// program's rounding always did (-0.125 -> -0.12).
db::Decimal arredondaDuasCasas(const db::Decimal& valor);

// valor × percentual / 100, rounded with arredondaDuasCasas.
db::Decimal taxaCartao(const db::Decimal& valor, const db::Decimal& percentual);

} // namespace intake
