/*
 * Runs readAmount, which takes a whole string as one amount, and findAmounts, which picks amounts
 * out of a sentence, against tables of text. A row holds the text, a decimal mark to pass in and
 * the result expected. The mark passed in settles readings that the text leaves open; where the
 * form of the number is clear, the form wins. The direct calls after the tables check what the
 * value alone doesn't show: the mark seen in the text, the ambiguity flag, the fraction digits and
 * grouping by space.
 */
#include "System/Foundation/AmountReader.h"

#include <gtest/gtest.h>

namespace {

using ts::DecimalMark;

TEST(AmountReader, OneAmountInEveryUsualNotation) {
    // Many rows pass a mark that contradicts the text. "12,5" with point is still 12.5, because
    // one digit after the comma cannot be a group of three. "1.234.567" with point is 1234567,
    // because a mark that occurs twice can only group. In "1.234,567" the last of two different
    // marks is the decimal one, even before three digits.
    const struct {
        const char* text;
        DecimalMark mark;
        // nullopt means that the text must be refused as a whole, not read up to the first odd
        // character: "12 EUR 5" gives nothing rather than 12.
        std::optional<double> value;
    } cases[] = {
        // Grouping told from the decimal mark by position.
        {"1,234.56", DecimalMark::unknown, 1234.56},
        {"1.234,56", DecimalMark::unknown, 1234.56},
        {"1,000.00", DecimalMark::comma, 1000},
        {"2 450,00", DecimalMark::unknown, 2450},
        {"2\u00a0450,00", DecimalMark::unknown, 2450},
        {"2\u202f450,00 \u20ac", DecimalMark::unknown, 2450},
        {"1'234.50", DecimalMark::unknown, 1234.5},
        {"1.234.567", DecimalMark::point, 1234567},
        {"1,234,567", DecimalMark::comma, 1234567},
        {"12,34,567.00", DecimalMark::unknown, 1234567},
        {"1.234,567", DecimalMark::unknown, 1234.567},
        {"12,5", DecimalMark::point, 12.5},
        {"12,50 \u20ac", DecimalMark::unknown, 12.5},
        {"1,2345", DecimalMark::point, 1.2345},
        {"0,500", DecimalMark::point, 0.5},
        {"12.", DecimalMark::unknown, 12},
        {".5", DecimalMark::unknown, 0.5},
        // A lone mark before three digits: the decimal mark given decides.
        {"1,234", DecimalMark::unknown, 1234},
        {"1,234", DecimalMark::point, 1234},
        {"1,234", DecimalMark::comma, 1.234},
        {"1.234", DecimalMark::unknown, 1.234},
        {"1.234", DecimalMark::comma, 1234},
        // Signs, currencies and codes.
        {"-\u00a312.99", DecimalMark::unknown, -12.99},
        {"\u00a3-12.99", DecimalMark::unknown, -12.99},
        {"\u221212,99", DecimalMark::unknown, -12.99},
        {"(9.99)", DecimalMark::unknown, -9.99},
        {"($1,234.00)", DecimalMark::unknown, -1234},
        {"9.99-", DecimalMark::unknown, -9.99},
        {"+5", DecimalMark::unknown, 5},
        {"EUR 1.234,56", DecimalMark::unknown, 1234.56},
        {"-10,99 EUR", DecimalMark::unknown, -10.99},
        // No amount.
        {"", DecimalMark::unknown, std::nullopt},
        {"-", DecimalMark::unknown, std::nullopt},
        {".", DecimalMark::unknown, std::nullopt},
        {"n/a", DecimalMark::unknown, std::nullopt},
        {"1.2.3", DecimalMark::unknown, std::nullopt},
        {"12,34,56", DecimalMark::unknown, std::nullopt},
        {"1,23.45", DecimalMark::unknown, std::nullopt},
        {"1 234.567.8", DecimalMark::unknown, std::nullopt},
        {"--5", DecimalMark::unknown, std::nullopt},
        {"-5-", DecimalMark::unknown, std::nullopt},
        {"(-5)", DecimalMark::unknown, std::nullopt},
        {"(5", DecimalMark::unknown, std::nullopt},
        {"12 EUR 5", DecimalMark::unknown, std::nullopt},
        {"5-3", DecimalMark::unknown, std::nullopt},
        {"\u00bd", DecimalMark::unknown, std::nullopt},
        {"\u0663", DecimalMark::unknown, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The literals hold characters such as the euro sign, so the bytes are decoded as UTF-8.
        const auto reading = ts::readAmount(QString::fromUtf8(c.text), c.mark);
        // A missing reading becomes nullopt here instead of being dereferenced. The doubles are
        // compared exactly, so the reader has to arrive at the same double as the literal; a
        // rounding error in the last bit fails.
        EXPECT_EQ(reading ? std::optional(reading->value) : std::nullopt, c.value);
    }
    // Past the range of doubles: no amount rather than infinity.
    EXPECT_FALSE(ts::readAmount(QString(400, u'9')));

    // What the text shows by itself.
    EXPECT_EQ(ts::readAmount(u"12,50")->shown, DecimalMark::comma);
    EXPECT_EQ(ts::readAmount(u"1,234.5")->shown, DecimalMark::point);
    // A lone comma before three digits may mean 1234 or 1.234, so no mark is reported, yet a value
    // is still returned together with the ambiguous flag.
    EXPECT_EQ(ts::readAmount(u"1,234")->shown, DecimalMark::unknown);
    EXPECT_TRUE(ts::readAmount(u"1,234")->ambiguous);
    EXPECT_EQ(ts::readAmount(u"1.234,56")->fractionDigits, 2);
}

TEST(AmountReader, AmountsInRunningText) {
    // "4 250 €" stays two numbers, while "1 234 567" has two groups and is joined. A decimal comma
    // joins "2 450,00" into 2450, but the point in "3 120.00" leaves 3 and 120 apart.
    const struct {
        const char* text;
        DecimalMark mark;
        QList<std::pair<double, bool>> amounts;  // value, currency beside it
    } cases[] = {
        {"Amount due 1,000.00", DecimalMark::unknown, {{1000, false}}},
        {"Total 1,234.56", DecimalMark::comma, {{1234.56, false}}},
        {"Taxi 12,50 \u20ac", DecimalMark::unknown, {{12.5, true}}},
        {"Fahrrad 1.234,56 \u20ac", DecimalMark::point, {{1234.56, true}}},
        {"2 coffees at 3.50", DecimalMark::unknown, {{2, false}, {3.5, false}}},
        {"3 tickets for \u20ac45", DecimalMark::unknown, {{3, false}, {45, true}}},
        {"Dinner 45 EUR", DecimalMark::unknown, {{45, true}}},
        {"Miete 1 150,00 EUR", DecimalMark::point, {{1150, true}}},
        // The text's other amounts settle a lone mark, else the decimal mark given.
        {"Paid 1.234 and 5,50", DecimalMark::point, {{1234, false}, {5.5, false}}},
        {"Paid 1.234", DecimalMark::comma, {{1234, false}}},
        {"Paid 1.234", DecimalMark::point, {{1.234, false}}},
        {"version 1.2.3", DecimalMark::unknown, {}},
        {"Order 123456789", DecimalMark::unknown, {{123456789, false}}},
        // A plain space parts numbers in running text unless the number's form shows it groups.
        {"Dinner for 4 250 \u20ac", DecimalMark::unknown, {{4, false}, {250, true}}},
        {"Qty 3 120.00", DecimalMark::unknown, {{3, false}, {120, false}}},
        {"Room 12 300 EUR", DecimalMark::comma, {{12, false}, {300, true}}},
        {"Loyer 2 450,00 \u20ac", DecimalMark::comma, {{2450, true}}},
        {"Budget 1 234 567 SEK", DecimalMark::comma, {{1234567, true}}},
        {"Total 1\u00a0250 \u20ac", DecimalMark::unknown, {{1250, true}}},
        {"Total 1\u202f250,50 \u20ac", DecimalMark::unknown, {{1250.5, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QList<std::pair<double, bool>> found;
        for (const ts::FoundAmount& amount : ts::findAmounts(QString::fromUtf8(c.text), c.mark))
            found << std::pair(amount.reading.value, amount.currency);
        // Whole lists are compared, so an extra, missing or reordered amount fails as well as a
        // wrong value.
        EXPECT_EQ(found, c.amounts);
    }
    // Where the locale groups with a space, a space before three digits groups them.
    EXPECT_TRUE(ts::groupsWithSpace(QLocale(QStringLiteral("fr_FR"))));
    EXPECT_FALSE(ts::groupsWithSpace(QLocale(QStringLiteral("en_US"))));
    // The last argument turns on grouping by a plain space. The row "Dinner for 4 250 €" has the
    // same shape and, without the argument, gives 4 and 250.
    const QList<ts::FoundAmount> grouped = ts::findAmounts(u"Loyer 1 250 \u20ac", DecimalMark::comma, true);
    ASSERT_EQ(grouped.size(), 1);
    EXPECT_EQ(grouped[0].reading.value, 1250);
}

}  // namespace
