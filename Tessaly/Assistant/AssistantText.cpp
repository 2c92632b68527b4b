/*
 * Turns a reply's raw text into the forms the assistant uses. classify() decides whether a line is
 * a request line; stripActionLines() keeps the lines that are not, and parse() passes the others
 * to readItem(), which reads a JSON object from the line. plainReplyText() builds on
 * stripActionLines(), while assistantTitleFromText() and MarkdownBlock::parse() do not look for
 * request lines, so a caller that wants them gone must strip them first.
 */
#include "Tessaly/Assistant/AssistantText.h"

#include "System/Foundation/Text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

namespace {

QString trimmedSpacesAndTabs(const QString& line) {
    qsizetype start = 0, end = line.size();
    while (start < end && (line[start] == u' ' || line[start] == u'\t')) ++start;
    while (end > start && (line[end - 1] == u' ' || line[end - 1] == u'\t')) --end;
    return line.mid(start, end - start);
}

enum class LineKind { none, action, suggest };

// Upper-casing makes the match case-blind. A back-quoted line needs no colon, but a bare one does:
// "Action: {…}" is an action, while "Action items" stays ordinary text.
LineKind classify(const QString& line) {
    const QString upper = trimmedSpacesAndTabs(line).toUpper();
    if (upper.startsWith(u"ACTION:") || upper.startsWith(u"`ACTION")) return LineKind::action;
    if (upper.startsWith(u"SUGGEST:") || upper.startsWith(u"`SUGGEST")) return LineKind::suggest;
    return LineKind::none;
}

QString textField(const QJsonObject& object, std::initializer_list<const char*> keys) {
    // The first key that holds a string wins, even a blank one; a key with another type is passed
    // over.
    for (const char* key : keys) {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isString()) return v.toString().trimmed();
    }
    return {};
}

int daysField(const QJsonObject& object) {
    for (const char* key : {"daysFromNow", "days_from_now", "days", "dueInDays"}) {
        const QJsonValue v = object.value(QLatin1String(key));
        // The clamp comes before the cast because converting a double outside int's range is
        // undefined. The floor rounds down, so 2.7 gives 2 and -0.5 gives -1.
        if (v.isDouble() && std::isfinite(v.toDouble())) return int(std::clamp(std::floor(v.toDouble()), -1e6, 1e6));
        if (v.isString())
            if (auto n = ts::parseInteger(v.toString().trimmed()))
                return int(std::clamp<qint64>(*n, -1000000, 1000000));
    }
    return 0;
}

std::optional<AssistantItemRequest> readItem(const QString& line) {
    // Spans the first opening brace to the last closing one, which drops the prefix and a trailing
    // back-quote and keeps nested objects whole. Without a closing brace lastIndexOf gives -1,
    // which the check below rejects.
    const qsizetype open = line.indexOf(u'{');
    const qsizetype close = line.lastIndexOf(u'}');
    if (open < 0 || close < open) return std::nullopt;
    const auto doc = QJsonDocument::fromJson(line.mid(open, close - open + 1).toUtf8());
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject object = doc.object();
    AssistantItemRequest item;
    item.title = textField(object, {"title", "text", "name"});
    if (item.title.isEmpty()) return std::nullopt;
    item.kind = textField(object, {"kind", "type"}).toLower();
    if (item.kind.isEmpty()) item.kind = QStringLiteral("task");
    item.priority = textField(object, {"priority"}).toLower();
    if (item.priority.isEmpty()) item.priority = QStringLiteral("medium");
    item.daysFromNow = daysField(object);
    return item;
}

}  // namespace

QString AssistantActionParser::stripActionLines(const QString& text) {
    QStringList kept;
    for (const QString& line : text.split(u'\n'))
        if (classify(line) == LineKind::none) kept << line;
    return kept.join(u'\n');
}

AssistantActionParser::Parsed AssistantActionParser::parse(const QString& text) {
    Parsed parsed;
    for (const QString& line : text.split(u'\n')) {
        const LineKind kind = classify(line);
        if (kind == LineKind::none) continue;
        if (auto item = readItem(line)) (kind == LineKind::action ? parsed.actions : parsed.suggestions) << *item;
    }
    return parsed;
}

QString plainReplyText(const QString& text) {
    static const QRegularExpression link(QStringLiteral(R"(\[([^\]]*)\]\(([^)]*)\))"));
    // Must run before the marks are removed: "`ACTION {…}`" has no colon, so without its
    // back-quote it would no longer be recognised.
    QString plain = AssistantActionParser::stripActionLines(text);
    // Keeps the label alone; marks inside it go in the next step, so "[**Plan**](x)" becomes
    // "**Plan**" and then "Plan".
    plain.replace(link, QStringLiteral("\\1"));
    static const QRegularExpression marks(QStringLiteral("[*_`#>|]"));
    plain.remove(marks);
    return plain.trimmed();
}

QString assistantTitleFromText(const QString& text) {
    QString line = text.section(u'\n', 0, 0);
    static const QRegularExpression marks(QStringLiteral("[#*_`>]"));
    line.remove(marks);
    line = line.trimmed();
    if (line.isEmpty()) return QStringLiteral("New chat");
    if (ts::graphemeCount(line) > 48) return ts::graphemePrefix(line, 48) + QStringLiteral("…");
    return line;
}

// Walks the lines once, holding back paragraph lines and table rows until another kind of line
// ends them. At most one of the two buffers is filled at a time, because a table row flushes the
// paragraph and any other line flushes the table; blocks therefore come out in text order.
QList<MarkdownBlock> MarkdownBlock::parse(const QString& text) {
    static const QRegularExpression headingLine(QStringLiteral("^(#+) (.*)$"));
    static const QRegularExpression numberedLine(QStringLiteral(R"(^(\d{1,3})[.)] (.*)$)"));
    static const QRegularExpression separatorCell(QStringLiteral("^[-: ]*$"));

    QList<MarkdownBlock> blocks;
    QStringList paragraph;
    QList<QStringList> table;
    const auto flushParagraph = [&] {
        if (paragraph.isEmpty()) return;
        blocks << MarkdownBlock{Kind::paragraph, paragraph.join(u' '), 0, {}, {}};
        paragraph.clear();
    };
    const auto flushTable = [&] {
        if (table.isEmpty()) return;
        MarkdownBlock b;
        b.kind = Kind::table;
        b.rows = table;
        blocks << b;
        table.clear();
    };

    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString raw = lines[i];
        const QString line = raw.trimmed();
        if (line.startsWith(u'|')) {
            flushParagraph();
            QString inner = line.mid(1);
            if (inner.endsWith(u'|')) inner.chop(1);
            QStringList cells;
            // A row whose cells hold nothing but dashes, colons and spaces, such as "|---|:-:|",
            // is the divider under a header and is left out, as is a row of blank cells.
            bool separator = true;
            for (const QString& cell : inner.split(u'|')) {
                cells << cell.trimmed();
                if (!separatorCell.match(cell).hasMatch()) separator = false;
            }
            if (!separator) table << cells;
            continue;
        }
        flushTable();
        if (line.startsWith(QStringLiteral("```"))) {
            flushParagraph();
            QStringList code;
            // Steps past the opening fence; the inner loop stops on the closing one, which the
            // outer ++i then skips. A fence that is never closed takes the rest of the text.
            ++i;
            while (i < lines.size() && !lines[i].trimmed().startsWith(QStringLiteral("```"))) code << lines[i++];
            blocks << MarkdownBlock{Kind::code, code.join(u'\n'), 0, {}, {}};
            continue;
        }
        if (line.isEmpty()) {
            flushParagraph();
            continue;
        }
        if (const auto m = headingLine.match(line); m.hasMatch()) {
            flushParagraph();
            blocks << MarkdownBlock{
                Kind::heading, m.captured(2).trimmed(), int(std::min<qsizetype>(3, m.capturedLength(1))), {}, {}};
            continue;
        }
        if (line.startsWith(QStringLiteral("- ")) || line.startsWith(QStringLiteral("* ")) ||
            line.startsWith(QStringLiteral("• "))) {
            flushParagraph();
            // Counted on the untrimmed line, two spaces a level: 5 spaces give level 2, and 6 or
            // more give 3. Tabs do not count.
            qsizetype spaces = 0;
            while (spaces < raw.size() && raw[spaces] == u' ') ++spaces;
            blocks << MarkdownBlock{Kind::bullet, line.mid(2), int(std::min<qsizetype>(3, spaces / 2)), {}, {}};
            continue;
        }
        if (const auto m = numberedLine.match(line); m.hasMatch()) {
            flushParagraph();
            blocks << MarkdownBlock{Kind::numbered, m.captured(2), 0, m.captured(1), {}};
            continue;
        }
        if (line.startsWith(u'>')) {
            flushParagraph();
            blocks << MarkdownBlock{Kind::quote, line.mid(1).trimmed(), 0, {}, {}};
            continue;
        }
        if (line == u"---" || line == u"***" || line == u"___") {
            flushParagraph();
            blocks << MarkdownBlock{Kind::rule, {}, 0, {}, {}};
            continue;
        }
        paragraph << line;
    }
    flushTable();
    flushParagraph();
    return blocks;
}
