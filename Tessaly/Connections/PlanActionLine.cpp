/*
 * Reads the next actions out of a plan's text. parsePlanActions splits the text at any kind of
 * line break and passes each line to parsePlanActionLine, which drops list marks, checks the
 * prefix and cuts the rest at the first bar into title and days. Lines that name no action are
 * skipped, while unreadable days become 0 and the action is kept.
 */
#include "Tessaly/Connections/PlanActionLine.h"

#include "System/Foundation/Text.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>

namespace {

bool isListMarkOrSpace(QChar c) { return c == u' ' || c == u'-' || c == u'*' || c == u'\u2022' || c == u'\t'; }

// Trims both ends, so "* ACTION: Call Ann -" becomes "ACTION: Call Ann".
QString trimmedOfListMarks(const QString& line) {
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isListMarkOrSpace(line.at(start))) ++start;
    while (end > start && isListMarkOrSpace(line.at(end - 1))) --end;
    return line.mid(start, end - start);
}

// The number characters of the text read as a decimal integer in 0...30.
int planDays(const QString& piece) {
    // "in 7 days" gives 7 and "45 days" gives 30. isNumber also accepts digits outside ASCII,
    // which from_chars can't read; those and numbers too large for int give 0.
    QString digits;
    for (QChar c : piece)
        if (c.isNumber()) digits.append(c);
    const QByteArray ascii = digits.toUtf8();
    int value = 0;
    const auto [end, error] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    if (digits.isEmpty() || error != std::errc() || end != ascii.constData() + ascii.size()) return 0;
    return std::clamp(value, 0, 30);
}

}  // namespace

std::optional<PlanAction> parsePlanActionLine(const QString& line) {
    const QString trimmed = trimmedOfListMarks(line);
    // Upper-casing a copy makes the prefix match in any case, while the title keeps its own.
    if (!trimmed.toUpper().startsWith(QLatin1String("ACTION:"))) return std::nullopt;
    const QString rest = trimmed.mid(7);
    qsizetype start = 0;
    while (start < rest.size() && rest.at(start) == u'|') ++start;
    if (start == rest.size()) return std::nullopt;
    // "ACTION: Call Ann | 3" leaves " Call Ann | 3", which gives the title "Call Ann" and 3 days.
    // Without a bar the whole rest is the title and days is 0.
    const qsizetype bar = rest.indexOf(u'|', start);
    const QString first = ts::trimmedOfSpaces(bar < 0 ? rest.mid(start) : rest.mid(start, bar - start));
    const QString second = bar < 0 ? QString() : rest.mid(bar + 1);
    if (first.isEmpty()) return std::nullopt;
    PlanAction action;
    action.title = ts::graphemePrefix(first, 200);
    action.days = second.isEmpty() ? 0 : planDays(ts::trimmedOfSpaces(second));
    return action;
}

QList<PlanAction> parsePlanActions(const QString& plan) {
    static const QRegularExpression lineBreak(QStringLiteral("\\R"));
    QList<PlanAction> out;
    for (const QString& line : plan.split(lineBreak))
        if (auto action = parsePlanActionLine(line)) out.append(*action);
    return out;
}
