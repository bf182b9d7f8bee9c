/*
 * Implements the exact decimal type, the calendar types and the conversions of the tagged value.
 * Decimal comparison and arithmetic first bring both operands to the larger scale and then work on
 * the integer units alone. Dates become day counts through a days-from-civil routine whose zero
 * lies at the Unix epoch; kEpochOffset moves that zero to the origin the header names. Value's
 * accessors switch on the variant's kind, parse text through Decimal::fromString or the date
 * parsers, and throw -413 conversion errors for kinds with no conversion.
 */
#include "db/value.h"

#include "db/db.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace db {

namespace {

// A plain loop; n of 0 or less gives 1.
std::int64_t pow10(int n) {
    std::int64_t r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

// Brings two decimals to the same scale.
void align(Decimal& a, Decimal& b) {
    // Only the smaller scale is raised, which never rounds: 1.5 (15, scale 1) against 1.25 (125,
    // scale 2) becomes 150 against 125.
    if (a.scale < b.scale) a = a.rescaled(b.scale);
    else if (b.scale < a.scale) b = b.rescaled(a.scale);
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m indexes the table, so it must be 1 to 12; valid tests the month before calling this.
int daysInMonth(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : d[m - 1];
}

// Days from civil (proleptic Gregorian), relative to 1970-01-01.
long daysFromCivil(int y, int m, int d) {
    // Shifting January and February into the previous year puts the leap day at the end of the
    // counted year. era counts whole 400-year cycles of 146097 days, and the final subtraction
    // puts the Unix epoch at 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// The inverse of daysFromCivil, rebuilding the year, month and day from a Unix-epoch day count.
Date civilFromDays(long z) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long y = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return Date{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// The origin's own Unix-epoch day count; it is negative, so fromDays adds it and toDays subtracts
// it. The Unix epoch itself gives a toDays of 25569.
const long kEpochOffset = daysFromCivil(1899, 12, 30);

std::tm localNow(int* fraction) {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    if (fraction) {
        // The fraction is kept in tenths of milliseconds: 123456 microseconds gives 1234.
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
        *fraction = static_cast<int>(us / 100);
    }
    return tm;
}

[[noreturn]] void conversionError(const std::string& what) {
    throw Error("conversion error from string \"" + what + "\"", -413, 335544334L);
}

} // namespace

// ---- Decimal ----

Decimal Decimal::fromString(const std::string& text) {
    // Spaces are skipped, then an optional sign, then digits with at most one '.' or ','. Only
    // spaces may follow. "-12,50" gives units -1250 and scale 2. A lone "." throws because it has
    // no digits. The overflow test throws before units * 10 + digit could pass the int64 maximum.
    Decimal d;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            if (d.units > (std::numeric_limits<std::int64_t>::max() - 9) / 10) conversionError(text);
            d.units = d.units * 10 + (c - '0');
            if (point) ++d.scale;
            digits = true;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else if (c == ' ') {
            for (; i < text.size(); ++i)
                if (text[i] != ' ') conversionError(text);
            break;
        } else {
            conversionError(text);
        }
    }
    if (!digits) conversionError(text);
    if (neg) d.units = -d.units;
    return d;
}

Decimal Decimal::fromDouble(double v, int scale) {
    // Rounds to the nearest unit: 12.3456 at scale 2 becomes 1234.56 and then 1235 units.
    return Decimal{static_cast<std::int64_t>(std::llround(v * static_cast<double>(pow10(scale)))), scale};
}

std::string Decimal::toString() const {
    // The magnitude is computed as -(units + 1) + 1 in unsigned form, so the most negative int64
    // still converts. Short digit strings are zero-padded: units 5 at scale 3 becomes "0005" and
    // then "0.005".
    std::uint64_t a = units < 0 ? static_cast<std::uint64_t>(-(units + 1)) + 1 : static_cast<std::uint64_t>(units);
    std::string digits = std::to_string(a);
    if (scale > 0) {
        if (digits.size() <= static_cast<std::size_t>(scale))
            digits.insert(0, static_cast<std::size_t>(scale) - digits.size() + 1, '0');
        digits.insert(digits.size() - static_cast<std::size_t>(scale), ".");
    }
    return units < 0 ? "-" + digits : digits;
}

Decimal Decimal::rescaled(int newScale) const {
    if (newScale == scale) return *this;
    if (newScale > scale) return Decimal{units * pow10(newScale - scale), newScale};
    // Shrinking divides and rounds half away from zero: -125 at scale 2 to scale 1 gives q = -12
    // and r = -5, and 2 * 5 >= 10, so the result is -13, that is -1.3.
    const std::int64_t div = pow10(scale - newScale);
    std::int64_t q = units / div, r = units % div;
    if (2 * (r < 0 ? -r : r) >= div) q += units < 0 ? -1 : 1;
    return Decimal{q, newScale};
}

double Decimal::toDouble() const { return static_cast<double>(units) / static_cast<double>(pow10(scale)); }

// Integer division truncates toward zero, so -1.99 gives -1.
std::int64_t Decimal::truncated() const { return units / pow10(scale); }

bool operator==(const Decimal& a, const Decimal& b) {
    Decimal x = a, y = b;
    align(x, y);
    return x.units == y.units;
}

bool operator<(const Decimal& a, const Decimal& b) {
    Decimal x = a, y = b;
    align(x, y);
    return x.units < y.units;
}

// The sum and difference carry the larger of the two scales.
Decimal operator+(const Decimal& a, const Decimal& b) {
    Decimal x = a, y = b;
    align(x, y);
    return Decimal{x.units + y.units, x.scale};
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    Decimal x = a, y = b;
    align(x, y);
    return Decimal{x.units - y.units, x.scale};
}

// ---- Date / Time / Timestamp ----

Date Date::today() {
    std::tm tm = localNow(nullptr);
    return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

Date Date::fromDays(long days) { return civilFromDays(days + kEpochOffset); }

long Date::toDays() const { return daysFromCivil(year, month, day) - kEpochOffset; }

bool Date::valid() const {
    // The month range is checked before daysInMonth, which indexes by month.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

bool Date::parseDmy(const std::string& s, Date& out) {
    int d = 0, m = 0, y = 0;
    char a = 0, b = 0;
    int n = 0;
    // Three integers separated by the same character, '/', '.' or '-', with the day first. Mixed
    // separators fail the a != b test, and %n must reach the end of the string, so trailing text
    // is rejected.
    if (std::sscanf(s.c_str(), "%d%c%d%c%d%n", &d, &a, &m, &b, &y, &n) != 5) return false;
    if ((a != '/' && a != '.' && a != '-') || a != b) return false;
    if (static_cast<std::size_t>(n) != s.size()) return false;
    Date r{y, m, d};
    if (!r.valid()) return false;
    out = r;
    return true;
}

std::string Date::toDmy() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", day, month, year);
    return buf;
}

std::string Date::toIso() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

Time Time::now() {
    int frac = 0;
    std::tm tm = localNow(&frac);
    return Time{tm.tm_hour, tm.tm_min, tm.tm_sec, frac};
}

std::string Time::toHms() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour, minute, second);
    return buf;
}

Timestamp Timestamp::now() {
    int frac = 0;
    std::tm tm = localNow(&frac);
    return Timestamp{Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}, Time{tm.tm_hour, tm.tm_min, tm.tm_sec, frac}};
}

std::string Timestamp::toDmyHms() const { return date.toDmy() + " " + time.toHms(); }

// ---- Value ----

namespace {

bool parseIsoDate(const std::string& s, Date& out) {
    int y = 0, m = 0, d = 0, n = 0;
    // Takes yyyy-mm-dd at the start of the string; characters after the day are not examined.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &y, &m, &d, &n) != 3) return false;
    Date r{y, m, d};
    if (!r.valid()) return false;
    out = r;
    return true;
}

Timestamp parseTimestamp(const std::string& s) {
    Date d;
    // The date part runs up to the first space and is tried as day-first, then ISO. The time part
    // is optional but needs at least hours and minutes; seconds default to 0 and the fraction is
    // always 0.
    std::string datePart = s.substr(0, s.find(' '));
    if (!Date::parseDmy(datePart, d) && !parseIsoDate(datePart, d)) conversionError(s);
    Time t;
    if (auto sp = s.find(' '); sp != std::string::npos) {
        int h = 0, mi = 0, se = 0;
        int got = std::sscanf(s.c_str() + sp + 1, "%d:%d:%d", &h, &mi, &se);
        if (got < 2) conversionError(s);
        t = Time{h, mi, se, 0};
    }
    return Timestamp{d, t};
}

} // namespace

// Null and empty text give 0, and decimals and text round half away from zero. Dates and
// timestamps give their day count. Time and Bytes throw.
std::int64_t Value::asInt() const {
    switch (kind()) {
    case Kind::Null: return 0;
    case Kind::Int: return std::get<std::int64_t>(v_);
    case Kind::Decimal: return std::get<Decimal>(v_).rescaled(0).units;
    case Kind::Double: return std::llround(std::get<double>(v_));
    case Kind::Text: {
        const auto& s = std::get<std::string>(v_);
        if (s.empty()) return 0;
        return Decimal::fromString(s).rescaled(0).units;
    }
    case Kind::Date: return std::get<Date>(v_).toDays();
    case Kind::Timestamp: return std::get<Timestamp>(v_).date.toDays();
    default: throw Error("conversion error: value is not a number", -413);
    }
}

Decimal Value::asDecimal(int scale) const {
    Decimal d;
    switch (kind()) {
    case Kind::Null: break;
    case Kind::Int: d = Decimal{std::get<std::int64_t>(v_), 0}; break;
    case Kind::Decimal: d = std::get<Decimal>(v_); break;
    // A double with no requested scale keeps 4 decimal places. Empty text and Null stay at zero
    // units, and the result is rescaled only when scale is 0 or more.
    case Kind::Double: d = Decimal::fromDouble(std::get<double>(v_), scale < 0 ? 4 : scale); break;
    case Kind::Text: {
        const auto& s = std::get<std::string>(v_);
        if (!s.empty()) d = Decimal::fromString(s);
        break;
    }
    default: throw Error("conversion error: value is not a number", -413);
    }
    return scale < 0 ? d : d.rescaled(scale);
}

double Value::asDouble() const {
    switch (kind()) {
    case Kind::Double: return std::get<double>(v_);
    case Kind::Decimal: return std::get<Decimal>(v_).toDouble();
    // Text goes through Decimal; every other kind goes through asInt, so a Date yields its day
    // count and a Time throws.
    default: return static_cast<double>(kind() == Kind::Text ? asDecimal().toDouble() : static_cast<double>(asInt()));
    }
}

std::string Value::asText() const {
    switch (kind()) {
    case Kind::Null: return {};
    case Kind::Int: return std::to_string(std::get<std::int64_t>(v_));
    case Kind::Decimal: return std::get<Decimal>(v_).toString();
    case Kind::Double: {
        char buf[64];
        // %.15g keeps 15 significant digits, so 0.1 prints as "0.1" rather than its full binary
        // expansion.
        std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(v_));
        return buf;
    }
    case Kind::Text: return std::get<std::string>(v_);
    case Kind::Date: return std::get<Date>(v_).toDmy();
    case Kind::Time: return std::get<Time>(v_).toHms();
    case Kind::Timestamp: return std::get<Timestamp>(v_).toDmyHms();
    case Kind::Bytes: {
        const auto& b = std::get<Bytes>(v_);
        return std::string(b.begin(), b.end());
    }
    }
    return {};
}

Date Value::asDate() const {
    switch (kind()) {
    case Kind::Null: return Date{};
    case Kind::Date: return std::get<Date>(v_);
    case Kind::Timestamp: return std::get<Timestamp>(v_).date;
    case Kind::Text: return parseTimestamp(std::get<std::string>(v_)).date;
    // An Int is read as a day count from the same origin that toDays uses.
    case Kind::Int: return Date::fromDays(static_cast<long>(std::get<std::int64_t>(v_)));
    default: throw Error("conversion error: value is not a date", -413);
    }
}

Time Value::asTime() const {
    switch (kind()) {
    case Kind::Null: return Time{};
    case Kind::Time: return std::get<Time>(v_);
    case Kind::Timestamp: return std::get<Timestamp>(v_).time;
    case Kind::Text: {
        int h = 0, m = 0, s = 0;
        // Needs at least hours and minutes; seconds default to 0.
        if (std::sscanf(std::get<std::string>(v_).c_str(), "%d:%d:%d", &h, &m, &s) < 2)
            conversionError(std::get<std::string>(v_));
        return Time{h, m, s, 0};
    }
    default: throw Error("conversion error: value is not a time", -413);
    }
}

Timestamp Value::asTimestamp() const {
    switch (kind()) {
    case Kind::Null: return Timestamp{};
    case Kind::Timestamp: return std::get<Timestamp>(v_);
    case Kind::Date: return Timestamp{std::get<Date>(v_), Time{}};
    case Kind::Text: return parseTimestamp(std::get<std::string>(v_));
    default: throw Error("conversion error: value is not a timestamp", -413);
    }
}

Bytes Value::asBytes() const {
    // Any kind other than Bytes turns into the bytes of its asText form.
    if (kind() == Kind::Bytes) return std::get<Bytes>(v_);
    std::string s = asText();
    return Bytes(s.begin(), s.end());
}

} // namespace db
