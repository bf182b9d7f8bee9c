/*
 * Tests the free functions that build and rewrite grid statements, count records, format and parse
 * numbers and dates, store screen settings and round-trip text through Windows-1252. Most tests
 * run a table of cases through one function and compare exact strings, so doubled and trailing
 * spaces in the expected text are part of the contract. A designed statement is split once into
 * its where and order parts. The other statement builders then take that text and those parts and
 * return new SQL, so the pieces agree only if they come from the same split.
 */
#include "forms/config_gerais.h"
#include "forms/screen_settings.h"
#include "forms/statement_text.h"

#include <gtest/gtest.h>

#include <functional>

using forms::SearchCondition;

// The cases show how the opening statement is built: " 0=1" is added before the order part, or "
// 0=0" when showAll is set. It follows a new "where" when the statement has none, or "and" after
// an existing one. Example: "select * from t where a = 1" gives "select * from t where a = 1 and
// 0=1 ". The where part runs up to "order by" and keeps a trailing newline.
TEST(StatementText, SplitAtTheFirstShow) {
    // One row per designed statement: the expected where part, order part and opening text, and
    // the flag passed as showAll.
    struct {
        const char *sql, *where, *order, *opening;
        bool showAll;
    } cases[] = {
        {"select * from t order by x", "", "order by x", "select * from t  where  0=1 order by x", false},
        {"select * from t", "", "", "select * from t where  0=1 ", false},
        {"select * from t where a = 1", "where a = 1", "", "select * from t where a = 1 and  0=1 ", false},
        {"select * from t where a = 1 order by x", "where a = 1", "order by x",
         "select * from t where a = 1 and  0=0 order by x", true},
        {"select * from t\nwhere a = 1\norder by x", "where a = 1\n", "order by x",
         "select * from t\nwhere a = 1\n and  0=1 order by x", false},
    };
    for (const auto& c : cases) {
        const auto s = forms::splitDesignedStatement(c.sql, c.showAll);
        // The designed text must come back exactly as given, with no trimming or normalising.
        EXPECT_EQ(s.designed, c.sql);
        // The statement is streamed into each failure message so the failing row can be told
        // apart.
        EXPECT_EQ(s.wherePart, c.where) << c.sql;
        EXPECT_EQ(s.orderPart, c.order) << c.sql;
        EXPECT_EQ(s.opening, c.opening) << c.sql;
    }
}

// showAllStatement drops the current where and order. It writes "where 0=0", appends the design's
// condition after "and", then appends the fixed order part. With "BUSCARAPIDA" as the where
// argument, the expected text adds no condition at all.
TEST(StatementText, ShowAll) {
    struct {
        const char *sql, *mywhere, *myorderby, *expected;
    } cases[] = {
        {"select * from t  where  0=1 order by x", "", "order by x",
         "select * from t   where 0=0  order by x"},
        {"select * from t where a = 1 and  0=1 ", "where a = 1", "",
         "select * from t  where 0=0  and  a = 1"},
        {"select * from t where a = 1", "BUSCARAPIDA", "", "select * from t  where 0=0 "},
        // Without "where" the order part goes and the fixed order comes back.
        {"select * from t order by y", "", "order by x", "select * from t  where 0=0  order by x"},
    };
    // The statement is streamed into each failure message to identify the case.
    for (const auto& c : cases)
        EXPECT_EQ(forms::showAllStatement(c.sql, c.mywhere, c.myorderby), c.expected) << c.sql;
}

// countStatements replaces the select list with "count(*) as total". The filtered form keeps the
// from, joins and where but drops the order by; the table form keeps only the first table after
// "from". recordCountText pads both counts to six digits in groups of three, using the separator
// it is given.
TEST(StatementText, RecordCount) {
    const auto c =
        forms::countStatements("select a.*, u.nm_usuario from mov_atualiza_kit a left join sis_usuario u "
                               "on u.id_usuario = a.id_log where 0=0 order by no_kit");
    EXPECT_EQ(c.filtered,
              " select count(*) as total from mov_atualiza_kit a left join sis_usuario u on u.id_usuario = "
              "a.id_log where 0=0 ");
    EXPECT_EQ(c.table, " select count(*) as total from mov_atualiza_kit ");
    EXPECT_EQ(forms::countStatements("select * from TAB_PARAMETRO").table,
              " select count(*) as total from TAB_PARAMETRO ");
    // 12 becomes "000.012" and 1234 becomes "001.234" with "." as separator.
    EXPECT_EQ(forms::recordCountText(12, 1234, "."), "Registros: 000.012 de 001.234");
    // A count wider than six digits keeps all of its digits: 1234567 gives "1.234.567", while zero
    // is still padded to "000.000".
    EXPECT_EQ(forms::recordCountText(0, 1234567, "."), "Registros: 000.000 de 1.234.567");
    // The separator may be a multibyte UTF-8 sequence; it is inserted as given between the groups.
    EXPECT_EQ(forms::recordCountText(5, 5, "\u00a0"), "Registros: 000\u00a0005 de 000\u00a0005");
}

// formatNumber is called with "," as decimal and "." as thousands separator. "#,##0.00" groups and
// fixes two decimals. An empty pattern drops trailing zeros (22.90 gives "22,9", 22.00 gives
// "22"). "##,##0.000" rounds 12.3456 to "12,346". A literal prefix such as "R$ " is kept, and
// -0.001 rounded to two places prints "0,00" with no sign.
TEST(StatementText, NumberFormats) {
    struct {
        const char *value, *pattern, *expected;
    } cases[] = {
        {"1234.5", "#,##0.00", "1.234,50"},
        {"0", "#,##0.00", "0,00"},
        {"-1234567.891", "#,##0.00", "-1.234.567,89"},
        {"22.90", "", "22,9"},
        {"22.00", "", "22"},
        {"1500", "###,##0", "1.500"},
        {"12.3456", "##,##0.000", "12,346"},
        {"7", "0", "7"},
        {"0.5", "0.00", "0,50"},
        {"1234", "R$ #,##0.00", "R$ 1.234,00"},
        {"-0.001", "0.00", "0,00"},
    };
    // Values are built from text as decimals, so no binary floating-point rounding enters the
    // expected strings.
    for (const auto& c : cases)
        EXPECT_EQ(forms::formatNumber(db::Decimal::fromString(c.value), c.pattern, ",", "."), c.expected)
            << c.value << " " << c.pattern;
}

TEST(StatementText, TypedNumbersAndDates) {
    // The thousands separator is removed and the comma read as the decimal point, so the scale of
    // two decimals is kept in "1234.50".
    EXPECT_EQ(forms::parseNumber("1.234,50", ",", ".")->toString(), "1234.50");
    // Surrounding spaces and a leading minus are accepted.
    EXPECT_EQ(forms::parseNumber(" -3 ", ",", ".")->toString(), "-3");
    // Each of these yields an empty result: empty text, letters, several decimal commas, trailing
    // text after a number, and a doubled minus.
    for (const char* bad : {"", "abc", "1,2,3", "1); drop table t", "--1"})
        EXPECT_FALSE(forms::parseNumber(bad, ",", ".")) << bad;

    // Masked date input: an all-blank mask counts as Empty, a full real date as Valid, and a
    // partly typed year or an impossible day such as 30 February as Invalid.
    struct {
        const char* text;
        forms::TypedDate kind;
    } dates[] = {{"  /  /    ", forms::TypedDate::Empty},
                 {"15/03/2024", forms::TypedDate::Valid},
                 {"15/03/20  ", forms::TypedDate::Invalid},
                 {"30/02/2024", forms::TypedDate::Invalid}};
    for (const auto& d : dates) {
        // Only the returned kind is checked; the date written into out is not examined.
        db::Date out;
        EXPECT_EQ(forms::parseTypedDate(d.text, out), d.kind) << d.text;
    }
}

namespace {
// Builds a SearchCondition with its kind and field, then lets the optional callback set the
// members for that kind. The default empty std::function is tested before the call, so the
// callback may be left out.
SearchCondition condition(SearchCondition::Kind kind, const char* field,
                          const std::function<void(SearchCondition&)>& fill = {}) {
    SearchCondition c;
    c.kind = kind;
    c.field = field;
    if (fill) fill(c);
    return c;
}
} // namespace

// searchStatement swaps the "0=1" opening for the design's where part and appends one condition
// per entry, numbered PESQ1, PESQ2 and so on in list order. Typed values travel as named
// parameters, never inside the SQL. Text becomes a case-insensitive "like" with "escape '\'". A
// numeric range takes two parameters, A and B, so the three conditions here give four parameters.
TEST(StatementText, SearchConditionsCarryTypedValuesAsParameters) {
    using K = SearchCondition::Kind;
    const auto text = condition(K::Text, "NM_CLIENTE", [](auto& c) { c.text = "o'Bri%_\\"; });
    const auto numbers = condition(K::Numbers, "VL_LIMITE", [](auto& c) {
        c.from = db::Decimal{10, 0};
        c.to = db::Decimal{20, 0};
    });
    const auto lookup = condition(K::Lookup, "SG_ESTADO", [](auto& c) { c.lookupValue = db::Value("MG"); });
    const auto b = forms::searchStatement("select * from t where a = 1 and  0=1 order by x", "where a = 1",
                                          {text, numbers, lookup});
    EXPECT_EQ(
        b.sql,
        "select * from t  where  a = 1 and UPPER(NM_CLIENTE) like UPPER(cast(:PESQ1 as varchar(2000) "
        "character set utf8)) escape '\\' and VL_LIMITE between :PESQ2A and :PESQ2B and SG_ESTADO = :PESQ3 ");
    ASSERT_EQ(b.params.size(), 4u);
    EXPECT_EQ(b.params[0].second.asText(), "o'Bri\\%\\_\\\\%");
    // Index 3 holds the lookup value because the numeric range used indices 1 and 2.
    EXPECT_EQ(b.params[3].second.asText(), "MG");
    // Every generated name must be recognised by isSearchParam.
    for (const auto& [name, v] : b.params)
        EXPECT_TRUE(forms::isSearchParam(name)) << name;

    // Conditions left without values: empty text, dates and lookups test "is Null", while empty
    // numbers accept null or zero. A lone from value or date tests equality through its A
    // parameter. A date range on a date-time column casts the column to date.
    struct {
        SearchCondition c;
        const char* tail;
    } cases[] = {
        {condition(K::Text, "NM"), " where NM is Null "},
        {condition(K::Numbers, "VL",
                   [](auto& c) {
                       c.from = db::Decimal{10, 0};
                   }),
         " where VL = :PESQ1A "},
        {condition(K::Numbers, "VL"), " where  ( VL is Null or VL = 0 )  "},
        {condition(K::Dates, "DT"), " where DT is Null "},
        {condition(K::Dates, "DT",
                   [](auto& c) {
                       c.dateFrom = db::Date{2024, 1, 2};
                   }),
         " where DT = :PESQ1A "},
        {condition(K::Dates, "DH",
                   [](auto& c) {
                       c.dateFrom = db::Date{2024, 1, 2};
                       c.dateTo = db::Date{2024, 1, 3};
                       c.dateTime = true;
                   }),
         " where cast(DH as date) between :PESQ1A and :PESQ1B "},
        {condition(K::Lookup, "ID_REGIAO"), " where ID_REGIAO is Null "},
    };
    // Without a where in the statement, searchStatement adds " where " itself before the first
    // condition.
    for (const auto& c : cases)
        EXPECT_EQ(forms::searchStatement("select * from t", "", {c.c}).sql,
                  std::string("select * from t") + c.tail);

    // With no conditions the result keeps "0=1", so nothing is shown; a design where is appended
    // after "and".
    EXPECT_EQ(forms::searchStatement("select * from t where 0=0", "", {}).sql, "select * from t  where 0=1 ");
    EXPECT_EQ(forms::searchStatement("select * from t where 0=0", "where a = 1", {}).sql,
              "select * from t  where 0=1  and  a = 1");
    // searchShowAllStatement discards both the statement's own where and its order by, leaving
    // "0=0" plus the design's condition.
    EXPECT_EQ(forms::searchShowAllStatement("select * from t where x = 1 order by y", "where a = 1"),
              "select * from t  where 0=0  and  a = 1");
}

TEST(StatementText, Order) {
    // orderStatement replaces any existing order by. false gives "asc" and true gives "desc", and
    // columns are joined by " ,".
    EXPECT_EQ(
        forms::orderStatement("select * from t where 0=0 order by x", {{"NM", false}, {"ID_REGIAO", true}}),
        "select * from t where 0=0  order by NM asc ,ID_REGIAO desc ");
    // An empty column list removes the order by entirely.
    EXPECT_EQ(forms::orderStatement("select * from t where 0=0 order by x", {}),
              "select * from t where 0=0 ");
    // A column name containing a space is wrapped in double quotes.
    EXPECT_EQ(forms::orderStatement("select * from t", {{"nm quoted", false}}),
              "select * from t order by \"nm quoted\" asc ");
}

// The fourth number lands in width, and the fifth lands in state only when the second argument
// asks for it. Rejected entries include empty text, too few numbers, a non-number, a state of 9,
// semicolon separators, and zeros in the last two places. The flag is true only for the two
// longest bad inputs.
TEST(ScreenSettings, EntriesWithGarbageAreIgnored) {
    EXPECT_EQ(forms::parseScreenEntry("10,20,300,400", false)->width, 400);
    EXPECT_EQ(forms::parseScreenEntry("10,20,300,400,2", true)->state, 2);
    for (const char* bad :
         {"", "abc", "10,20,300", "10,20,x,400", "10,20,300,400,9", "10;20;300;400", "1,2,0,0"})
        EXPECT_FALSE(forms::parseScreenEntry(bad, std::string(bad).size() > 12)) << bad;
    // The state is written only when the flag is true; otherwise four numbers come out.
    EXPECT_EQ(forms::screenEntry({1, 2, 3, 4, 2}, true), "1,2,3,4,2");
    EXPECT_EQ(forms::screenEntry({1, 2, 3, 4, 2}, false), "1,2,3,4");
}

// Entries are written as name=width joined by commas, in std::map key order, so uppercase names
// sort before lowercase ones.
TEST(ScreenSettings, ColumnWidthsByFieldSkipBadItems) {
    const std::map<std::string, int> w = {{"NM_CLIENTE", 180}, {"lkNomeRegiao", 95}};
    EXPECT_EQ(forms::columnWidthsEntry(w), "NM_CLIENTE=180,lkNomeRegiao=95");
    EXPECT_EQ(forms::parseColumnWidths(forms::columnWidthsEntry(w)), w);
    // Parsing skips empty items, a missing name or value, zero or negative widths, widths with
    // trailing letters, and items without "=". Only the two good pairs survive.
    EXPECT_EQ(forms::parseColumnWidths("NM_CLIENTE=180,,=5,X=,Y=0,Z=-3,W=12px,V,lkNomeRegiao=95"), w);
    EXPECT_TRUE(forms::parseColumnWidths("").empty());
    EXPECT_EQ(forms::columnWidthsEntry({}), "");
}

// Characters that Windows-1252 holds (accents, en dash, curly quotes, euro) come back unchanged.
// Each character outside it (check mark, CJK) becomes a single "?".
TEST(ConfigGerais, BlockingTextKeepsWhatTheCodePageHolds) {
    EXPECT_EQ(forms::win1252RoundTrip("Crédito bloqueado – procure o “financeiro” €"),
              "Crédito bloqueado – procure o “financeiro” €");
    EXPECT_EQ(forms::win1252RoundTrip("Atenção ✓ 日本"), "Atenção ? ??");
    // The explicit length of 12 keeps the embedded NUL in the input; the result stops at that NUL.
    EXPECT_EQ(forms::win1252RoundTrip(std::string("antes\0depois", 12)), "antes");
}
