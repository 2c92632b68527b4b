/*
 * Checks the exact text, level and journal priority the logger produces, and the exact output of
 * the user-text sanitizer. The logger test diverts the shared logger into a local list for as long
 * as a capture object lives. The sanitizer test is a plain table of inputs and expected outputs
 * and needs no setup.
 */
#include "Tessaly/Platform/TSAppLogger.h"
#include "Tessaly/Platform/TextSanitizer.h"

#include <gtest/gtest.h>

namespace {
// Keeps the level beside each line so that both can be checked. The sink holds this object's
// address, so the object must stay where it was built for as long as the sink is set.
struct Captured {
    std::vector<std::pair<TSAppLogger::Level, QString>> lines;
    Captured() {
        TSAppLogger::setSinkForTesting([this](TSAppLogger::Level l, const QString& s) { lines.emplace_back(l, s); });
    }
    ~Captured() { TSAppLogger::setSinkForTesting({}); }
};
}  // namespace

TEST(TSAppLogger, WritesCategoryTagAndMessageLiterally) {
    Captured log;
    auto& logger = TSAppLogger::shared();
    logger.logInfo(QStringLiteral("App initialized"));
    // The percent signs must come out unchanged: the message is data here, not a format string.
    logger.logError(QStringLiteral("100% %s %d"), TSAppLogger::Category::ai);
    // A null message still gives a line, made of the tag and its trailing space.
    logger.logWarning(QString(), TSAppLogger::Category::performance);
    logger.logError(QStringLiteral("x"), TSAppLogger::Category::secretary);
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[0].second, QStringLiteral("[general] App initialized"));
    EXPECT_EQ(log.lines[0].first, TSAppLogger::Level::info);
    EXPECT_EQ(log.lines[1].second, QStringLiteral("[ai] 100% %s %d"));
    EXPECT_EQ(log.lines[2].second, QStringLiteral("[performance] "));
    // Warnings reach the journal at its warning level, errors at its error level.
    EXPECT_EQ(log.lines[2].first, TSAppLogger::Level::warning);
    EXPECT_EQ(log.lines[3].first, TSAppLogger::Level::error);
    // These are the syslog numbers, where a smaller number is more severe.
    EXPECT_EQ(TSAppLogger::journalPriority(TSAppLogger::Level::info), 6);
    EXPECT_EQ(TSAppLogger::journalPriority(TSAppLogger::Level::warning), 4);
    EXPECT_EQ(TSAppLogger::journalPriority(TSAppLogger::Level::error), 3);
    EXPECT_EQ(&TSAppLogger::shared(), &logger);
}

TEST(SanitizeUserText, CaseTable) {
    struct Case {
        QString input;
        QString expected;
    };
    // A real U+0000 inside the text. QString carries its length, so the character does not end the
    // string and the sanitizer has to drop it.
    const QChar nul(0);
    // Terminal colour codes go as a unit: dropping the escape character alone would leave "[31m"
    // in the text. The joiners inside the family emoji stay, while the zero-width space in the
    // second row goes.
    const std::vector<Case> cases{
        {QString(), QString()},
        {QStringLiteral("Hello\u200Bworld"), QStringLiteral("Helloworld")},
        // The outside-text cleaner's rules for text kept as written (its table is in TextTests).
        {QStringLiteral("a\tb\nc\rd\r\ne"), QStringLiteral("a\tb\nc\nd\ne")},
        {QStringLiteral("a") + nul + QStringLiteral("b\x1B[31mc"), QStringLiteral("abc")},
        {QStringLiteral("del\x7F c1\u0085"), QStringLiteral("del c1")},
        {QString::fromUtf8("👨‍👩‍👧 ❤️"), QString::fromUtf8("👨‍👩‍👧 ❤️")},
        {QStringLiteral("soft\u00ADhyphen\uFEFF\u202Ebidi\u2066"), QStringLiteral("softhyphenbidi")},
        {QString::fromUtf8("tag\U000E0041"), QStringLiteral("tag")},
        {QStringLiteral("<SCRIPT>alert(1)</SCRIPT>"), QStringLiteral(">alert(1)")},
        {QStringLiteral("JAVASCRIPT:void(0)"), QStringLiteral("void(0)")},
        {QStringLiteral("ONLOAD=x"), QStringLiteral("x")},
        {QStringLiteral("<scr<scriptipt>"), QStringLiteral("<script>")},
        {QStringLiteral("onclick =x"), QStringLiteral("onclick =x")},
        {QStringLiteral("Data:Text/HTML,<b> onerror=1"), QStringLiteral(",<b> 1")},
    };
    // The rows share one assertion, so the input is printed to tell which row failed.
    for (const auto& c : cases) EXPECT_EQ(sanitizeUserText(c.input), c.expected) << c.input.toStdString();
}
