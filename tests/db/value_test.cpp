/*
 * Unit checks for the value types and SQL helpers, with no database involved: Decimal parsing,
 * formatting, rescaling, equality and addition; Date conversion to a day count and to and from
 * dd/mm/yyyy text; and the named-parameter rewriter and script splitter. Each test stands alone
 * and builds its inputs inline.
 */
#include "db/named_params.h"
#include "db/value.h"

#include <gtest/gtest.h>

using db::Decimal;

TEST(Decimal, ParsesAndFormatsExactly) {
    // Each case pairs input text with the expected integer units and the digit count after the
    // separator. The value is units divided by ten to the scale, so "1234.50" keeps both decimals
    // as 123450 at scale 2. A comma reads like a point, surrounding spaces and a leading plus are
    // accepted, and output uses a point.
    struct Case {
        const char* in;
        std::int64_t units;
        int scale;
        const char* out;
    } cases[] = {
        {"1234.50", 123450, 2, "1234.50"}, {"-0.05", -5, 2, "-0.05"}, {"0,75", 75, 2, "0.75"},
        {"12", 12, 0, "12"},               {" 3.1 ", 31, 1, "3.1"},   {"+7.000", 7000, 3, "7.000"},
    };
    for (const auto& c : cases) {
        Decimal d = Decimal::fromString(c.in);
        EXPECT_EQ(d.units, c.units) << c.in;
        EXPECT_EQ(d.scale, c.scale) << c.in;
        EXPECT_EQ(d.toString(), c.out) << c.in;
    }
    // Empty text, a lone sign, letters, trailing characters or a second separator must each throw
    // rather than yield a partial value.
    for (const char* bad : {"", "abc", "1.2.3", "12x", "-"}) EXPECT_ANY_THROW(Decimal::fromString(bad)) << bad;
}

TEST(Decimal, RescalesRoundingHalfAwayFromZero) {
    // Reducing the scale rounds half away from zero: 2.345 is 234.5 hundredths, which rounds to
    // 235, and to -235 for the negative. Raising the scale pads with zeros.
    EXPECT_EQ(Decimal::fromString("2.345").rescaled(2).toString(), "2.35");
    EXPECT_EQ(Decimal::fromString("-2.345").rescaled(2).toString(), "-2.35");
    EXPECT_EQ(Decimal::fromString("2.344").rescaled(2).toString(), "2.34");
    EXPECT_EQ(Decimal::fromString("1.5").rescaled(3).toString(), "1.500");
    // Equality compares values, not representation: 150 at scale 2 equals 15 at scale 1.
    EXPECT_TRUE(Decimal::fromString("1.50") == Decimal::fromString("1.5"));
    // The sum keeps the larger scale of its operands: 10 hundredths plus 20 hundredths prints as
    // 0.30.
    EXPECT_EQ((Decimal::fromString("0.10") + Decimal::fromString("0.2")).toString(), "0.30");
}

TEST(Date, DaysAndTextForms) {
    // Day 0 is 30 December 1899. A leap day survives the round trip, and 1 March 2024 is one day
    // after 29 February.
    EXPECT_EQ(db::Date::fromDays(0), (db::Date{1899, 12, 30}));
    db::Date d{2024, 2, 29};
    EXPECT_EQ(db::Date::fromDays(d.toDays()), d);
    EXPECT_EQ(d.toDmy(), "29/02/2024");
    db::Date p;
    EXPECT_TRUE(db::Date::parseDmy("01/03/2024", p));
    EXPECT_EQ(p.toDays() - d.toDays(), 1);
    // Parsing returns false for a date that does not exist and for text not in dd/mm/yyyy form.
    EXPECT_FALSE(db::Date::parseDmy("31/02/2024", p));
    EXPECT_FALSE(db::Date::parseDmy("2024-03-01", p));
}

TEST(NamedParams, ReplacesNamesOutsideStringsAndComments) {
    auto p = db::parseNamedParams("select ':no', \":no\" from t -- :no\n where a = :A and b = :b /* :no */ or c = :a");
    EXPECT_EQ(p.sql, "select ':no', \":no\" from t -- :no\n where a = ? and b = ? /* :no */ or c = ?");
    EXPECT_EQ(p.names, (std::vector<std::string>{"A", "B", "A"}));
    // A doubled quote stays inside the string literal, so :x there is not taken as a parameter.
    EXPECT_EQ(db::parseNamedParams("x = 'it''s :x'").names.size(), 0u);
}

TEST(NamedParams, SplitsScriptsHonouringSetTerm) {
    // SET TERM switches the terminator to ^ so the procedure body keeps its inner semicolons, then
    // switches it back. The SET TERM lines yield no statement, terminators are stripped, and a
    // semicolon inside a comment or a quoted literal does not split.
    auto s = db::splitScript("create table a (x int);\n-- comment; here\nSET TERM ^ ;\n"
                             "create procedure p returns (id int) as begin id = 1; suspend; end^\n"
                             "SET TERM ; ^\ninsert into a values (';');");
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], "create table a (x int)");
    EXPECT_NE(s[1].find("suspend; end"), std::string::npos);
    EXPECT_EQ(s[2], "insert into a values (';')");
}
