// How the reports write numbers, documents and plates.

#include "reports/formats.h"

#include <gtest/gtest.h>

namespace {

using reports::numero;

// Each case passes a decimal string and a pattern to numero. The expected text groups thousands
// with a dot and puts a comma before the decimals. The pattern's decimal places fix the digits
// shown, so "0.125" with two places rounds up to "0,13", and "100.0000" with three prints
// "100,000". An empty pattern prints "5" as it is.
TEST(Formats, NumbersWithBrazilianSeparators) {
    struct Caso {
        const char* valor;
        const char* pattern;
        const char* esperado;
    } casos[] = {
        {"1234.5", "#,##0.00", "1.234,50"},
        {"0", "#,##0.00", "0,00"},
        {"-2000", "#,##0.00", "-2.000,00"},
        {"1234567.891", "#,##0.00", "1.234.567,89"},
        {"12.5", "##,##0.000", "12,500"},
        {"12345", "###,##0", "12.345"},
        {"3200", "##,##0", "3.200"},
        {"100.0000", "#,##0.000", "100,000"},
        {"5", "", "5"},
        {"0.125", "#,##0.00", "0,13"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(numero(db::Decimal::fromString(c.valor), c.pattern), c.esperado)
            << c.valor << " " << c.pattern;
    // A null value prints as zero under the pattern, not as an empty string.
    EXPECT_EQ(numero(db::Value(), "#,##0.00"), "0,00");
}

// Type "J" uses the 14-digit company mask and "F" the 11-digit personal mask, with the digits
// filling the mask from the left.
TEST(Formats, CustomerDocumentByPersonType) {
    EXPECT_EQ(reports::cnpjCpf("12345678000195", "J"), "12.345.678/0001-95");
    EXPECT_EQ(reports::cnpjCpf("12345678901", "F"), "123.456.789-01");
    // Another type prints the number as stored.
    EXPECT_EQ(reports::cnpjCpf("12345678901", ""), "12345678901");
    // Fewer digits than the mask leave blanks.
    EXPECT_EQ(reports::cnpjCpf("1234", "F"), "123.4  .   -  ");
}

// The label comes before the mask. Any type other than "J", the empty one included, takes the CPF
// form, so an empty number leaves only the mask's punctuation.
TEST(Formats, SellerDocumentInTheClosingBlock) {
    EXPECT_EQ(reports::documentoVendedor("12345678000195", "J"), "CNPJ:12.345.678/0001-95");
    EXPECT_EQ(reports::documentoVendedor("12345678901", "F"), "CPF:123.456.789-01");
    EXPECT_EQ(reports::documentoVendedor("12345678901", ""), "CPF:123.456.789-01");
    EXPECT_EQ(reports::documentoVendedor("", "F"), "CPF:..-");
}

// placaImpressa puts a dash after the three letters, both for the all-digit plate and for the one
// with a letter in fifth place. placaDigitada upper-cases the input and drops the dash, and blank
// input is stored as an empty string. A wrong length, a digit where a letter belongs (or the other
// way round), or a stray character gives nullopt.
TEST(Formats, PlatesBothForms) {
    EXPECT_EQ(reports::placaImpressa(db::Value("HMG4521")), "HMG-4521");
    EXPECT_EQ(reports::placaImpressa(db::Value("RTA2B34")), "RTA-2B34");
    EXPECT_EQ(reports::placaImpressa(db::Value()), "");
    struct Caso {
        const char* digitado;
        std::optional<std::string> guardado;
    } casos[] = {
        {"HMG4521", "HMG4521"},
        {"hmg-4521", "HMG4521"},
        {"RTA2B34", "RTA2B34"},
        {"rta-2b34", "RTA2B34"},
        {"", ""},
        {"   ", ""},
        {"HM4521", std::nullopt},
        {"HMG45211", std::nullopt},
        {"1MG4521", std::nullopt},
        {"HMGA521", std::nullopt},
        {"HMG4B2C", std::nullopt},
        {"HMG-45'1", std::nullopt},
    };
    for (const auto& c : casos)
        EXPECT_EQ(reports::placaDigitada(c.digitado), c.guardado) << c.digitado;
}

// percentual takes the given percentage of a value, kept to two decimals: 7500.00 at 3.00 % is
// 225.00, and 1000 at 2.5 % is 25.00. The exact result 0.005 for 0.50 at 1.00 % shows as 0.01.
TEST(Formats, PercentageIsExact) {
    EXPECT_EQ(
        reports::percentual(db::Decimal::fromString("7500.00"), db::Decimal::fromString("3.00")).toString(),
        "225.00");
    EXPECT_EQ(
        reports::percentual(db::Decimal::fromString("0.50"), db::Decimal::fromString("1.00")).toString(),
        "0.01");
    EXPECT_EQ(reports::percentual(db::Decimal::fromString("1000"), db::Decimal::fromString("2.5")).toString(),
              "25.00");
}

} // namespace
