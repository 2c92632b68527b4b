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
    EXPECT_EQ(all[0].position, 2);
    EXPECT_EQ(all[0].length, 15);
}
