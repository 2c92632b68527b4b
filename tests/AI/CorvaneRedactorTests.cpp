#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneRedactor.h"
#include "tests/Support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace redactor_tests {

QString tok(const char* label, int n) {
    return QChar(0x27E6) + QString::fromLatin1(label) + u'_' + QString::number(n) + QChar(0x27E7);
}

QString masked(const QString& text) { return CorvaneRedactor::mask(text).text; }

}  // namespace redactor_tests
using namespace redactor_tests;

TEST(CorvaneRedactor, MaskingTable) {
    const QString jwt = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3.SflKxwRJSMeKKF2QT4fw");
    const std::vector<std::pair<QString, QString>> cases{
        // Numbers rise from the end of the text; a repeated detail keeps its token.
        {QStringLiteral("Mail ana@example.org or bo@example.com, again ana@example.org"),
         QStringLiteral("Mail ") + tok("EMAIL", 1) + QStringLiteral(" or ") + tok("EMAIL", 2) +
             QStringLiteral(", again ") + tok("EMAIL", 1)},
        {QStringLiteral("ana@example.org, bo@example.com"), tok("EMAIL", 2) + QStringLiteral(", ") + tok("EMAIL", 1)},
        {QStringLiteral("ana@example.org ana@example.org"), tok("EMAIL", 1) + u' ' + tok("EMAIL", 1)},
        {QStringLiteral("SSN 123-45-6789, card 4111 1111 1111 1111, SSN 123-45-6789"),
         QStringLiteral("SSN ") + tok("ID", 1) + QStringLiteral(", card ") + tok("CARD", 1) + QStringLiteral(", SSN ") +
             tok("ID", 1)},
        {QStringLiteral("Card 4111 1111 1111 1111 please"),
         QStringLiteral("Card ") + tok("CARD", 1) + QStringLiteral(" please")},
        {QStringLiteral("Not a card 4111 1111 1111 1112"), QStringLiteral("Not a card 4111 1111 1111 1112")},
        {QStringLiteral("Ref 1234 5678 9012 30"), QStringLiteral("Ref ") + tok("PHONE", 1)},
        {QStringLiteral("Pay de89 3704 0044 0532 0130 00, today"),
         QStringLiteral("Pay ") + tok("IBAN", 1) + QStringLiteral(", today")},
        {QStringLiteral("SSN 123-45-6789."), QStringLiteral("SSN ") + tok("ID", 1) + u'.'},
        {QStringLiteral("Short 1234 5678"), QStringLiteral("Short 1234 5678")},
        {QStringLiteral("Call +44 (20) 7946-0958 or 555.123.4567"),
         QStringLiteral("Call ") + tok("PHONE", 2) + QStringLiteral(" or ") + tok("PHONE", 1)},
        {QStringLiteral("Arabic-Indic digits ٠١٢٣٤٥٦٧٨٩"), QStringLiteral("Arabic-Indic digits ") + tok("PHONE", 1)},
        // Digits counted before the rules run: nine are enough, and digits beyond the
        // Basic Multilingual Plane count once each.
        {QStringLiteral("Call 555 123 456"), QStringLiteral("Call ") + tok("PHONE", 1)},
        {QStringLiteral("Call \U0001D7D3\U0001D7D3\U0001D7D3 \U0001D7CF\U0001D7D0\U0001D7D1 "
                        "\U0001D7D2\U0001D7D3\U0001D7D4\U0001D7D5"),
         QStringLiteral("Call ") + tok("PHONE", 1)},
        {QStringLiteral("Key sk-proj-AbCdEfGh12345678XYZ in text"),
         QStringLiteral("Key ") + tok("SECRET", 1) + QStringLiteral(" in text")},
        // The shortest key shape, 15 characters.
        {QStringLiteral("Token xoxb-abcdefghij"), QStringLiteral("Token ") + tok("SECRET", 1)},
        {QStringLiteral("Token xoxb-abcdefghi"), QStringLiteral("Token xoxb-abcdefghi")},
        {QStringLiteral("SSN 123-45-678."), QStringLiteral("SSN 123-45-678.")},
        {QStringLiteral("Mail ana at example.org"), QStringLiteral("Mail ana at example.org")},
        // What the first rule replaced no longer counts for the next ones.
        {QStringLiteral("xoxb-0123456789 and 12"), tok("SECRET", 1) + QStringLiteral(" and 12")},
        {QStringLiteral("GSK_abcdefghij0123456789 and ") + jwt,
         tok("SECRET", 2) + QStringLiteral(" and ") + tok("SECRET", 1)},
        {QStringLiteral("ghp_") + QString(36, u'a') + QStringLiteral(" AIza") + QString(35, u'B'),
         tok("SECRET", 2) + u' ' + tok("SECRET", 1)},
        // A key shape inside a longer address is a secret before it is an e-mail.
        {QStringLiteral("hf_abcdefghijklmnopqrstu@example.org"), tok("SECRET", 1) + QStringLiteral("@example.org")},
        {QStringLiteral("Nothing private here."), QStringLiteral("Nothing private here.")},
    };
    for (const auto& [input, output] : cases) EXPECT_EQ(masked(input), output) << input.toStdString();
}

// The e-mail rule searches only the runs around each '@'; it must find what a search of
// the whole text with the same pattern finds.
TEST(CorvaneRedactor, EmailSearchAroundAtSignsMatchesWholeTextSearch) {
    const CorvaneRedactor::Rule& email = CorvaneRedactor::rules().at(1);
    ASSERT_EQ(email.label, QStringLiteral("EMAIL"));
    auto wholeText = [&](const QString& text) {
        std::vector<std::pair<qsizetype, qsizetype>> out;
        const icu::UnicodeString input(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(email.regex->matcher(input, status));
        while (U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status))
            out.emplace_back(matcher->start(status), matcher->end(status) - matcher->start(status));
        return out;
    };
    const QStringList cases{
        QStringLiteral("Write a short note to ann@example.com about Friday's meeting."),
        QStringLiteral("ana@example.org, bo@example.com"),
        QStringLiteral("a@b.com@c.org and x@y.z@w.info"),
        QStringLiteral("@example.com ann@ @@ a@@b.co a@b.c ann@host"),
        QStringLiteral("first.last+tag%x@sub-domain.example.co.uk."),
        QStringLiteral("(ann@example.com)<bo@example.org>\"cy@example.net\""),
        QStringLiteral("ANN@EXAMPLE.COM Ann@Example.Com"),
        QStringLiteral("name_@ex_ample.com _x@example.com x@example.com_ x@example.c0m"),
        QStringLiteral("über@bücher.de ann@exämple.com jo@example.ﬁsh"),
        QStringLiteral("\u017Fam@example.com ann@example.\u212Aom ann@examp\u0301le.com ann@example.com\u0301"),
        QStringLiteral("ann@example.com\u200Dx ann@example.com\U0001F600 \U0001D400@example.com"),
        QStringLiteral("a.b.c@d.e.f.gh-i@j.kl"),
        QStringLiteral("trail@example.com- lead-@example.com .dot@example.com dot.@example.com"),
        QStringLiteral("x@example.com\ny@example.org\tz@example.net"),
        QStringLiteral("⟦EMAIL_1⟧@example.com ann@⟦EMAIL_2⟧.com"),
        QString(300, u'a') + QStringLiteral("@") + QString(300, u'b') + QStringLiteral(".cc"),
        // ASCII runs, searched by hand: the edges of each part of the pattern.
        QStringLiteral("a@b.cc"),
        QStringLiteral("a@b.c a@b.c1 a@b.cde1 a@b.co.u a@b.co.uk a@b.cc_ a@b.cc-"),
        QStringLiteral("-a@b.cc .a@b.cc a.@b.cc _@c.de %a@b.cc +a@b.cc 1@2.ab a@b.AB"),
        QStringLiteral("a@-b.cc a@b-.cc a@b..cc a@.b.cc a@b_c.de a@b.c_d.ef a@b.-cc"),
        QStringLiteral("aa@bb.cc.dd@ee.ff x@y.zz@w.vv a@b.cc@d.ee"),
        QStringLiteral("a@b.cc é@b.cc a@b.ccé x@y.zz"),
        QStringLiteral("mail:a@b.cc;b@c.dd,c@d.ee/d@e.ff"),
    };
    for (const QString& text : cases) {
        const auto expected = wholeText(text);
        EXPECT_EQ(CorvaneRedactor::find(email, text), expected) << text.toStdString();
    }
    // The table holds matches, not only misses.
    EXPECT_EQ(wholeText(cases.first()).size(), 1u);

    // Random texts made of the pieces the pattern turns on.
    QRandomGenerator random(38);
    const QStringList pieces{QStringLiteral("a"),   QStringLiteral("Zb"),     QStringLiteral("1"),
                             QStringLiteral("_"),   QStringLiteral("."),      QStringLiteral("-"),
                             QStringLiteral("+"),   QStringLiteral("%"),      QStringLiteral("@"),
                             QStringLiteral(" "),   QStringLiteral("\u00e9"), QStringLiteral(".co"),
                             QStringLiteral("x@y"), QStringLiteral("ab"),     QStringLiteral(".d")};
    int withMatches = 0;
    for (int i = 0; i < 20000; ++i) {
        QString text;
        const int count = int(random.bounded(12));
        for (int c = 0; c < count; ++c) text += pieces.at(int(random.bounded(int(pieces.size()))));
        const auto expected = wholeText(text);
        withMatches += !expected.empty();
        ASSERT_EQ(CorvaneRedactor::find(email, text), expected) << text.toStdString();
    }
    EXPECT_GT(withMatches, 200);  // matches, not only misses
}

// Many details: a repeated one keeps its token however long the mapping has grown.
TEST(CorvaneRedactor, RepeatedDetailsAmongManyShareTheirToken) {
    QStringList addresses;
    for (int i = 0; i < 20; ++i) addresses << QStringLiteral("person%1@example.org").arg(i);
    const QString text = addresses.join(u' ') + QStringLiteral(" and again ") + addresses.join(u' ');
    const auto masked = CorvaneRedactor::mask(text);
    ASSERT_EQ(masked.mapping.size(), 20);
    const QStringList words = masked.text.split(QStringLiteral(" and again "));
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[0], words[1]);
    EXPECT_FALSE(masked.text.contains(u'@'));
    EXPECT_EQ(CorvaneRedactor::unmask(masked.text, masked.mapping), text);
}

TEST(CorvaneRedactor, OneMappingAcrossPromptAndSystemAndUnmasking) {
    const auto prompt = CorvaneRedactor::mask(QStringLiteral("Write to ana@example.org"));
    EXPECT_EQ(prompt.text, QStringLiteral("Write to ") + tok("EMAIL", 1));
    const auto system =
        CorvaneRedactor::mask(QStringLiteral("Signed bo@example.com for ana@example.org"), prompt.mapping);
    EXPECT_EQ(system.text, QStringLiteral("Signed ") + tok("EMAIL", 2) + QStringLiteral(" for ") + tok("EMAIL", 1));
    EXPECT_EQ(system.mapping.size(), 2);

    // Tokens are never masked again.
    const auto again = CorvaneRedactor::mask(system.text, system.mapping);
    EXPECT_EQ(again.text, system.text);
    EXPECT_EQ(again.mapping, system.mapping);

    const QString answer = QStringLiteral("Sent to ") + tok("EMAIL", 1) + QStringLiteral(", cc ") + tok("EMAIL", 2) +
                           QStringLiteral(", not ") + tok("PHONE", 9) + QStringLiteral(" or EMAIL_1");
    EXPECT_EQ(CorvaneRedactor::unmask(answer, system.mapping),
              QStringLiteral("Sent to ana@example.org, cc bo@example.com, not ") + tok("PHONE", 9) +
                  QStringLiteral(" or EMAIL_1"));

    // Longest token first: a shorter token inside a longer one never breaks it.
    CorvaneRedactor::Mapping nested{{QStringLiteral("⟦A⟧"), QStringLiteral("short")},
                                    {QStringLiteral("⟦⟦A⟧⟧"), QStringLiteral("long")}};
    EXPECT_EQ(CorvaneRedactor::unmask(QStringLiteral("⟦⟦A⟧⟧ ⟦A⟧"), nested), QStringLiteral("long short"));

    // Counters start after the numbers already in the mapping.
    CorvaneRedactor::Mapping seeded{{tok("EMAIL", 1), QStringLiteral("a@b.io")},
                                    {tok("EMAIL", 2), QStringLiteral("c@d.io")}};
    EXPECT_EQ(CorvaneRedactor::mask(QStringLiteral("e@f.io"), seeded).text, tok("EMAIL", 3));
}

TEST(CorvaneRedactor, ChecksAndStoredSwitches) {
    EXPECT_TRUE(CorvaneRedactor::passesLuhn(QStringLiteral("4111-1111-1111-1111")));
    EXPECT_FALSE(CorvaneRedactor::passesLuhn(QStringLiteral("4111-1111-1111-1112")));
    EXPECT_FALSE(CorvaneRedactor::passesLuhn(QStringLiteral("0000 0000 0000")));  // 12 digits
    EXPECT_TRUE(CorvaneRedactor::isPhoneNumber(QStringLiteral("+1 (555) 123-4567")));
    EXPECT_FALSE(CorvaneRedactor::isPhoneNumber(QStringLiteral("1234 5678")));
    EXPECT_FALSE(CorvaneRedactor::isPhoneNumber(QStringLiteral("1234567890123456")));

    ts::Preferences prefs(ts::test::homeFolder() + QStringLiteral("/privacy.json"));
    EXPECT_TRUE(CorvaneRedactor::isMaskingEnabled(prefs));
    EXPECT_EQ(CorvaneRedactor::cloudConsent(prefs), std::nullopt);
    prefs.set(QStringLiteral("privacy.maskCloudAI"), QStringLiteral("false"));  // not a Boolean
    prefs.set(QStringLiteral("privacy.cloudAIConsent"), 1);
    EXPECT_TRUE(CorvaneRedactor::isMaskingEnabled(prefs));
    EXPECT_EQ(CorvaneRedactor::cloudConsent(prefs), std::nullopt);
    prefs.set(QStringLiteral("privacy.maskCloudAI"), false);
    prefs.set(QStringLiteral("privacy.cloudAIConsent"), false);
    EXPECT_FALSE(CorvaneRedactor::isMaskingEnabled(prefs));
    EXPECT_EQ(CorvaneRedactor::cloudConsent(prefs), false);
    prefs.set(QStringLiteral("privacy.cloudAIConsent"), true);
    EXPECT_EQ(CorvaneRedactor::cloudConsent(prefs), true);
}

// Cards and IBANs made and checked by python-stdnum, an independent implementation.
TEST(CorvaneRedactor, AgreesWithStdnumOnCardsAndIbans) {
    QProcess python;
    python.start(ts::test::systemPython(), {QStringLiteral(TESSALY_TEST_DATA "/masking_numbers.py")});
    ASSERT_TRUE(python.waitForFinished(30000)) << "python did not finish";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject data = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    const QJsonArray cards = data.value(QStringLiteral("cards")).toArray();
    const QJsonArray ibans = data.value(QStringLiteral("ibans")).toArray();
    ASSERT_GT(cards.size(), 50);
    ASSERT_GT(ibans.size(), 20);

    int valid = 0;
    for (const QJsonValue& v : cards) {
        const QString text = v[QStringLiteral("text")].toString();
        const bool luhn = v[QStringLiteral("luhn")].toBool();
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(CorvaneRedactor::passesLuhn(text), luhn);
        const auto m = CorvaneRedactor::mask(text);
        qsizetype digitCount = 0;
        for (QChar c : text) digitCount += c.isDigit();
        if (luhn) {
            ++valid;
            EXPECT_EQ(m.text, tok("CARD", 1));
        } else if (digitCount <= 15) {
            EXPECT_EQ(m.text, tok("PHONE", 1));
        } else {
            EXPECT_EQ(m.text, text);
        }
        EXPECT_EQ(CorvaneRedactor::unmask(m.text, m.mapping), text);
    }
    EXPECT_EQ(valid * 2, cards.size());

    for (const QJsonValue& v : ibans) {
        const QString text = v.toString();
        // The pattern as written also takes a following word of letters and digits into
        // its last groups, so the number ends the sentence here.
        const QString sentence = QStringLiteral("Transfer to ") + text + QStringLiteral(".");
        const auto m = CorvaneRedactor::mask(sentence);
        EXPECT_EQ(m.text, QStringLiteral("Transfer to ") + tok("IBAN", 1) + u'.') << text.toStdString();
        EXPECT_EQ(CorvaneRedactor::unmask(m.text, m.mapping), sentence);
    }
}
