#pragma once
// Values exchanged with the database: exact decimals, calendar values and the tagged value itself.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace db {

// Exact fixed-point number: units / 10^scale. Money never travels as a double.
struct Decimal {
    std::int64_t units = 0;
    int scale = 0; // number of decimal places, >= 0

    static Decimal fromString(const std::string& text); // "1234.50", "-3", "0,75" (comma accepted)
    static Decimal fromDouble(double v, int scale);
    std::string toString() const;                      // "1234.50" (point, all `scale` places)
    Decimal rescaled(int newScale) const;              // rounds half away from zero when shrinking
    double toDouble() const;
    std::int64_t truncated() const;                    // whole part, toward zero

    friend bool operator==(const Decimal& a, const Decimal& b); // numeric equality (1.50 == 1.5)
    friend bool operator<(const Decimal& a, const Decimal& b);
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
};

struct Date {
    int year = 1899, month = 12, day = 30;
    static Date today();
    static Date fromDays(long days);                     // days since 1899-12-30
    long toDays() const;                                 // days since 1899-12-30
    static bool parseDmy(const std::string& s, Date& out); // "dd/mm/yyyy"
    std::string toDmy() const;                           // "dd/mm/yyyy"
    std::string toIso() const;                           // "yyyy-mm-dd"
    bool valid() const;
    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

struct Time {
    int hour = 0, minute = 0, second = 0, fraction = 0; // fraction in 1/10000 s
    static Time now();
    std::string toHms() const; // "hh:mm:ss"
    friend bool operator==(const Time&, const Time&) = default;
    friend auto operator<=>(const Time&, const Time&) = default;
};

struct Timestamp {
    Date date;
    Time time;
    static Timestamp now();
    std::string toDmyHms() const; // "dd/mm/yyyy hh:mm:ss"
    friend bool operator==(const Timestamp&, const Timestamp&) = default;
    friend auto operator<=>(const Timestamp&, const Timestamp&) = default;
};

using Bytes = std::vector<unsigned char>;

// A parameter or field value. Text is UTF-8. Text bound to a blob parameter is written as a text blob,
// Bytes as a binary blob.
class Value {
public:
    enum class Kind { Null, Int, Decimal, Double, Text, Date, Time, Timestamp, Bytes };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(std::int64_t{v}) {}
    Value(long v) : v_(std::int64_t{v}) {}
    Value(long long v) : v_(std::int64_t{v}) {}
    Value(Decimal v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(Date v) : v_(v) {}
    Value(Time v) : v_(v) {}
    Value(Timestamp v) : v_(v) {}
    Value(Bytes v) : v_(std::move(v)) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // Conversions in the manner of the original dataset fields: a null reads as 0, "" or the zero date.
    std::int64_t asInt() const;
    Decimal asDecimal(int scale = -1) const; // -1: keep the value's own scale
    double asDouble() const;
    std::string asText() const;
    Date asDate() const;
    Time asTime() const;
    Timestamp asTimestamp() const;
    Bytes asBytes() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, std::int64_t, Decimal, double, std::string, Date, Time, Timestamp, Bytes> v_;
};

} // namespace db
