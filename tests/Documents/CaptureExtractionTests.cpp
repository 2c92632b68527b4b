/*
 * Checks how page text is read without a provider and how a reading travels to and from JSON.
 * Amounts are tested first, since both the text reading and the JSON reading have to make numbers
 * out of strings such as "$1,234.56". The on-device cases then go from plain text to a kind, a
 * title and the contact fields, and the last test feeds in JSON of doubtful quality before writing
 * a reading out and reading it back. The tests share no state and need no particular order.
 */
#include "QtPrinters.h"
#include "Tessaly/Documents/CaptureExtraction.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

TEST(CaptureExtraction, ParseAmount) {
    // When both separators occur, the last one marks the decimals: "1.234,56" is 1234.56. A lone
    // comma groups when three digits follow ("1,234" is 1234) and is a decimal comma when one or
    // two do. Text around the number is ignored, but a number with two points, or digits outside
    // ASCII, gives no amount rather than a guess.
    const struct {
        QString text;
        std::optional<double> amount;
    } cases[] = {
        {"$1,234.56", 1234.56},
        {"12.50 EUR", 12.5},
        {"7", 7},
        {"12.", 12},
        {".5", 0.5},
        {"Total 12,50", 12.5},
        {"1,234", 1234},
        {"1,234,567", 1234567},
        {"12,5", 12.5},  // one digit after a comma: a decimal comma
        {"1.234,56 \u20ac", 1234.56},
        {"1,000.00", 1000},
        {"N/A", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"", std::nullopt},
        {QStringLiteral("½"), std::nullopt},
        {QStringLiteral("٣"), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CaptureExtraction::parseAmount(c.text), c.amount) << c.text.toStdString();
}

TEST(CaptureExtraction, OnDevice) {
    const QString card = QStringLiteral("Jane Roe\nDesigner\njane@studio.example.com\n+44 20 7946 0958\n");
    const QString filler = QString(u'x').repeated(60);
    // The filler runs to 1,200 characters, so the cut always yields the exact length asked for.
    // The card's text stays whole at the front, which leaves length as the one difference between
    // the 499 and 500 character cases.
    auto padded = [&](int length) { return QString(card + filler.repeated(20)).left(length); };
    const struct {
        const char* name;
        QString text;
        CaptureKind kind;
        QString title;
        std::optional<double> amount;
        // Filled for receipts alone: the contract case below has a total and an amount, yet no
        // merchant.
        QString merchant;
    } cases[] = {
        {"last total", "Corner Cafe\nSubtotal 10.00\nTotal 12.50\n", CaptureKind::receipt, "Corner Cafe", 12.5,
         "Corner Cafe"},
        {"decimal comma", "Bakery\nTotal 12,50", CaptureKind::receipt, "Bakery", 12.5, "Bakery"},
        {"grouped total", "Hardware Store\nAmount due 1,000.00\n", CaptureKind::receipt, "Hardware Store", 1000.0,
         "Hardware Store"},
        {"grouped, decimals", "Cafe\nTotal 1,234.56", CaptureKind::receipt, "Cafe", 1234.56, "Cafe"},
        {"German receipt", "Elektro Markt\nSUMME EUR\nTotal: 1.234,56 \u20ac", CaptureKind::receipt, "Elektro Markt",
         1234.56, "Elektro Markt"},
        {"grouping spaces", "Boutique\nTotal TTC 2 450,00 \u20ac", CaptureKind::receipt, "Boutique", 2450.0,
         "Boutique"},
        {"two decimals needed", "Amount due: 7.5", CaptureKind::document, "Amount due: 7.5", std::nullopt, ""},
        {"counterparty beats a total", "Service terms for the counterparty\nTotal 99.00", CaptureKind::contract,
         "Service terms for the counterparty", 99.0, ""},
        {"card at 499 characters", padded(499), CaptureKind::businessCard, "Jane Roe", std::nullopt, ""},
        {"document at 500 characters", padded(500), CaptureKind::document, "Jane Roe", std::nullopt, ""},
        {"long first line", QString(u'a').repeated(120) + "\nmore", CaptureKind::document, QString(u'a').repeated(80),
         std::nullopt, ""},
        {"no line", "\n\n", CaptureKind::document, "Captured Document", std::nullopt, ""},
        {"crlf is no split", "Memo\r\nsecond", CaptureKind::document, "Memo\r\nsecond", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const CaptureExtraction e = extractOnDevice(c.text);
        EXPECT_EQ(e.kind, c.kind) << c.name;
        EXPECT_EQ(e.title, c.title) << c.name;
        EXPECT_EQ(e.amount, c.amount) << c.name;
        EXPECT_EQ(e.merchant, c.merchant) << c.name;
        // The on-device reading never supplies these three in the cases above; they are left to
        // the AI reply.
        EXPECT_TRUE(e.summary.isEmpty() && e.expenseCategory.isEmpty() && e.tasks.isEmpty()) << c.name;
    }
    // Three phone numbers and two host names compete here. The first number wins, and the website
    // is the www address, not the host inside the e-mail address, although that comes earlier.
    const CaptureExtraction contact =
        extractOnDevice(card + QStringLiteral("Call +1 (555) 010-4477 or 555 010 9999\nwww.studio.example.com\n"));
    EXPECT_EQ(contact.kind, CaptureKind::businessCard);
    EXPECT_EQ(contact.name, "Jane Roe");
    EXPECT_EQ(contact.email, "jane@studio.example.com");
    EXPECT_EQ(contact.phone, "+44 20 7946 0958");
    EXPECT_EQ(contact.website, "http://www.studio.example.com");
    // A bare domain in running text is enough for a website, and it gets a scheme put in front.
    EXPECT_EQ(extractOnDevice("See example.com for details").website, "http://example.com");
}

TEST(CaptureExtraction, JsonReadingIsLenient) {
    auto read = [](const char* json) { return CaptureExtraction::fromJson(QByteArray(json)); };
    // Valid JSON is not sufficient: the top level must be an object, or there is no reading at
    // all.
    EXPECT_FALSE(read("[1, 2]"));
    EXPECT_FALSE(read("not json"));
    // Case and the space inside "Business Card" do not matter, but a trailing space does: "Receipt
    // " is not recognised. Whatever is not recognised becomes document instead of failing the
    // reading.
    const struct {
        const char* json;
        CaptureKind kind;
    } kinds[] = {
        {R"({"kind": "business card"})", CaptureKind::businessCard},
        {R"({"kind": "BusinessCard"})", CaptureKind::businessCard},
        {R"({"kind": "RECEIPT"})", CaptureKind::receipt},
        {R"({"kind": "Receipt "})", CaptureKind::document},
        {R"({"kind": "Invoice"})", CaptureKind::document},
        {R"({"kind": 3})", CaptureKind::document},
    };
    for (const auto& k : kinds) EXPECT_EQ(read(k.json)->kind, k.kind) << k.json;

    const CaptureExtraction e = *read(R"({"title": null, "merchant": 5, "name": "Ann", "amount": "$1,234.56",
                                          "tasks": ["Call", "Pay"], "extra": true})");
    EXPECT_EQ(e.title, "");
    EXPECT_EQ(e.merchant, "");
    EXPECT_EQ(e.name, "Ann");
    // An amount sent as a string goes by the same rules as parseAmount, so the currency sign and
    // grouping comma are accepted.
    EXPECT_EQ(e.amount, 1234.56);
    EXPECT_EQ(e.tasks, QStringList({"Call", "Pay"}));
    EXPECT_EQ(read(R"({"amount": null})")->amount, std::nullopt);
    EXPECT_EQ(read(R"({"amount": 12.5})")->amount, 12.5);
    // One element of the wrong type empties the whole list; "Call" is not kept by itself.
    EXPECT_TRUE(read(R"({"tasks": ["Call", 3]})")->tasks.isEmpty());

    // Written with every key, and read back alike.
    CaptureExtraction full = e;
    full.kind = CaptureKind::businessCard;
    const QJsonObject json = full.toJson();
    EXPECT_EQ(json.value("kind").toString(), "Business Card");
    // Thirteen keys with the amount set. Empty strings are written too, but an unset amount has
    // its key left out, as the last check shows.
    EXPECT_EQ(json.size(), 13);
    EXPECT_EQ(CaptureExtraction::fromJson(QJsonDocument(json).toJson()), full);
    full.amount.reset();
    EXPECT_FALSE(full.toJson().contains("amount"));
}
