/*
 * Runs detectData over short texts and compares what it finds, in text order, with the expected
 * links and phone numbers. The first test covers both kinds and the position of a match; the
 * second covers phone numbers alone, against the order, account and tracking numbers that resemble
 * them.
 */
#include "System/DataDetection/DataDetector.h"

#include <gtest/gtest.h>

using ts::DetectedData;

namespace {

// Each match as "link:URL" or "phone:TEXT", in order.
QStringList found(const QString& text) {
    QStringList out;
    for (const DetectedData& d : ts::detectData(text))
        out.append(d.kind == DetectedData::Kind::link ? QStringLiteral("link:") + d.url.toString()
                                                      : QStringLiteral("phone:") + d.phoneNumber);
    return out;
}

}  // namespace

TEST(DataDetector, LinksAndPhoneNumbersInTextOrder) {
    const struct {
        QString text;
        QStringList matches;
    } cases[] = {
        {"Mail ann@example.com or visit https://example.com/a?b=1.",
         {"link:mailto:ann@example.com", "link:https://example.com/a?b=1"}},
        {"See www.example.org, or shop.example.co.uk today",
         {"link:http://www.example.org", "link:http://shop.example.co.uk"}},
        {"(see example.com)", {"link:http://example.com"}},
        {"Call +1 (555) 010-4477, fax 030 1234567.", {"phone:+1 (555) 010-4477", "phone:030 1234567"}},
        {"Tel. 555-010-9999\nnext", {"phone:555-010-9999"}},
        {"On 2024-05-06 we paid 1234567.50 and 12.50; file notes.txt, e.g. this", {}},
        {"Order 12345 shipped", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(found(c.text), c.matches) << c.text.toStdString();
    const QList<DetectedData> all = ts::detectData("x ann@example.com");
    ASSERT_EQ(all.size(), 1);
    // Position and length describe the source text, not the URL: the address starts after "x " and
    // has 15 characters, without the added mailto:.
    EXPECT_EQ(all[0].position, 2);
    EXPECT_EQ(all[0].length, 15);
}

// Lines of receipts, order mails and cards as shops and people print them: only the
// numbers written as phone numbers are phone numbers.
TEST(DataDetector, PhoneNumbersByTheirShape) {
    // Digit count alone can't decide: "Ref 9876543210" is refused while "18005550199" is accepted,
    // and 1234567 counts with 030 before it but not after "Order".
    const struct {
        QString text;
        QStringList phones;
    } cases[] = {
        {"Order 1234567 shipped", {}},
        {"Your order #112-4455667-1234567 has been dispatched", {}},
        {"Receipt No. 0004512  Terminal 03", {}},
        {"Auth code 004512  Ref 9876543210", {}},
        {"Customer ID: 1002003004", {}},
        {"VAT Reg No. GB 123 4567 89", {}},
        {"Invoice 2024-000123 due 2024-05-06", {}},
        {"Tracking 9400 1000 0000 0000 0000 00", {}},
        {"Points balance 1 234 567", {}},
        {"Call (415) 555-0132 today", {"(415) 555-0132"}},
        {"T +44 20 7946 0958", {"+44 20 7946 0958"}},
        {"M 07700 900123", {"07700 900123"}},
        {"Tel 020 7946 0018", {"020 7946 0018"}},
        {"Tel. 030 1234567", {"030 1234567"}},
        {"Tél. 01 23 45 67 89", {"01 23 45 67 89"}},
        {"Freephone 0800 123 4567", {"0800 123 4567"}},
        {"Support 1-800-555-0199", {"1-800-555-0199"}},
        {"office 555.010.9999", {"555.010.9999"}},
        {"mobile 07700900123", {"07700900123"}},
        {"toll free 18005550199", {"18005550199"}},
    };
    for (const auto& c : cases) {
        QStringList phones;
        // Links are skipped here, so a row fails only over phone numbers.
        for (const DetectedData& d : ts::detectData(c.text))
            if (d.kind == DetectedData::Kind::phoneNumber) phones << d.phoneNumber;
        EXPECT_EQ(phones, c.phones) << c.text.toStdString();
    }
}
