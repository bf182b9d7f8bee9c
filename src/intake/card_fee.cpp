#include "intake/card_fee.h"

#include <cstdint>
#include <stdexcept>

namespace intake {

namespace {

// Products of two amounts need more than 64 bits before they are scaled back.
__extension__ using Wide = __int128;

Wide pow10(int n) {
    Wide r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// units / 10^scale rounded as arredondaDuasCasas says; C++ division truncates toward zero like the
// original's Trunc.
db::Decimal arredonda(Wide units, int scale) {
    const Wide milesimos = scale <= 3 ? units * pow10(3 - scale) : units / pow10(scale - 3);
    // Trunc(milesimos / 10 + 0.5) = Trunc((milesimos + 5) / 10).
    const Wide centesimos = (milesimos + 5) / 10;
    if (centesimos > INT64_MAX || centesimos < INT64_MIN) throw std::overflow_error("valor fora do limite");
    return db::Decimal{static_cast<std::int64_t>(centesimos), 2};
}

} // namespace

db::Decimal arredondaDuasCasas(const db::Decimal& valor) {
    return arredonda(valor.units, valor.scale);
}

db::Decimal taxaCartao(const db::Decimal& valor, const db::Decimal& percentual) {
    // valor × percentual has the two scales added; "/ 100" adds two more.
    return arredonda(Wide{valor.units} * Wide{percentual.units}, valor.scale + percentual.scale + 2);
}

} // namespace intake
