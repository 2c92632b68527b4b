/*
 * Supplies the display texts of each agent and turns the Markdown-like reply of the AI into
 * structured records. The two parsers read the same reply line by line and independently of each
 * other: one cuts it into headed sections, the other collects list lines as action items. Both
 * trim lines with trimBlanks before testing them, so indented headings and bullets count too.
 * Nothing is kept between calls.
 */
#include "Tessaly/Agents/AgentRecords.h"

#include "System/Foundation/Text.h"

#include <QRegularExpression>

namespace {

struct Presentation {
    const char* color;
    const char* tagline;
};

Presentation presentation(AgentType type) {
    switch (type) {
    case AgentType::executive: return {"indigo", "Natural language commands, smart delegation, context-aware actions"};
    case AgentType::meetingPrep:
        return {"blue", "Company research, talking points, question banks, post-meeting actions"};
    case AgentType::negotiation: return {"green", "Salary strategy, counter-offers, market rates, benefits analysis"};
    case AgentType::email: return {"orange", "Smart drafts, reply suggestions, tone adjustment, follow-up scheduling"};
    case AgentType::planner:
        return {"purple", "Smart scheduling, priority matrix, time blocking, productivity insights"};
    case AgentType::linkedin: return {"cyan", "Profile optimization, post generation, connection strategies"};
    }
    // Reached only by a value that matches none of the cases; it gets a neutral color and an empty
    // tagline.
    return {"gray", ""};
}

// Spaces and tabs (every space separator) off both ends; line breaks stay.
QString trimBlanks(const QString& line) {
    // The category test also covers separators such as the no-break space, which a comparison with
    // a plain space would miss.
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    // On a line of blanks only, start runs up to end, the second loop stops at once and the result
    // is empty.
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && blank(line[start])) ++start;
    while (end > start && blank(line[end - 1])) --end;
    return line.mid(start, end - start);
}

}  // namespace

QString agentIcon(AgentType type) { return ts::symbolName(type); }
QString agentColor(AgentType type) { return QString::fromLatin1(presentation(type).color); }
QString agentTagline(AgentType type) { return QString::fromUtf8(presentation(type).tagline); }
QString agentTitle(AgentType type) { return ts::rawValue(type); }

namespace agent_reply {

// The first rule with a keyword anywhere in the heading wins, so the order of the table matters.
// "Salary Strategy" gets the dollar sign because the salary rule stands before the strategy rule,
// and "Questions About the Role" gets the role icon. Keywords match inside words as well:
// "Explanation" contains "plan".
QString iconForHeading(const QString& heading) {
    struct Rule {
        const char* keywords[4];  // unused places are null
        const char* icon;
    };
    // Keywords must be lower case, since they are compared with the lowered heading, and a rule
    // holds at most four.
    static constexpr Rule rules[] = {
        {{"company", "market"}, "building.2"},
        {{"role", "position"}, "person.text.rectangle"},
        {{"question"}, "questionmark.circle"},
        {{"talking", "script"}, "text.bubble"},
        {{"salary", "negotiat", "compensation"}, "dollarsign.circle"},
        {{"strategy"}, "map"},
        {{"plan", "action", "checklist", "todo"}, "checklist"},
        {{"email", "subject"}, "envelope"},
        {{"schedule", "time"}, "clock"},
        {{"priority"}, "exclamationmark.triangle"},
        {{"focus"}, "scope"},
        {{"tip", "advice"}, "lightbulb"},
        {{"linkedin", "profile"}, "link.circle"},
        {{"post", "content"}, "text.quote"},
        {{"network", "connect"}, "person.3"},
        {{"risk"}, "exclamationmark.shield"},
        {{"leverage"}, "arrow.up.right"},
        {{"quick"}, "bolt"},
        {{"tomorrow", "prep"}, "arrow.forward.circle"},
    };
    const QString lower = heading.toLower();
    for (const Rule& rule : rules)
        for (const char* k : rule.keywords)
            if (k && lower.contains(QLatin1String(k))) return QString::fromLatin1(rule.icon);
    return QStringLiteral("doc.text");
}

// Splits the reply at its "## " lines. Text before the first heading is dropped once a heading
// follows, while a reply without headings becomes a single section holding all of it, so the
// result has at least one section, even for an empty reply.
QList<AgentResultSection> parseResultSections(const QString& reply) {
    QList<AgentResultSection> sections;
    QString heading;
    QString body;
    // Reads heading and body by reference at the moment of the call, so it has to run before
    // either is overwritten for the next section.
    const auto close = [&] {
        AgentResultSection s;
        s.heading = heading;
        s.body = body.trimmed();
        s.icon = iconForHeading(heading);
        sections << s;
    };
    for (const QString& line : reply.split(u'\n')) {
        const QString trimmed = trimBlanks(line);
        // Only level-two headings split; "### Details" stays in the body. A bare "## " loses its
        // space in trimming and no longer matches, so an empty heading always means that none has
        // been seen yet.
        if (trimmed.startsWith(QStringLiteral("## "))) {
            if (!heading.isEmpty()) close();
            heading = trimmed.mid(3);
            body.clear();
        } else if (!heading.isEmpty()) {
            // The untrimmed line is appended to keep the indentation of nested lists.
            body += line + u'\n';
        }
    }
    if (!heading.isEmpty()) close();
    if (sections.isEmpty()) {
        AgentResultSection s;
        s.heading = QStringLiteral("Response");
        s.body = reply;
        s.icon = QStringLiteral("doc.text");
        sections << s;
    }
    return sections;
}

// Collects list lines, but only while inside an action part. For example, after "## Next Steps"
// the line "1. **Call** the recruiter, urgent" becomes the item "Call the recruiter, urgent" with
// high priority.
QList<AgentActionItem> parseActionItems(const QString& reply) {
    static const QRegularExpression numbered(QStringLiteral("^\\d+\\."));
    static const QRegularExpression bulletMark(QStringLiteral("^[-*]\\s+"));
    static const QRegularExpression numberMark(QStringLiteral("^\\d+\\.\\s+"));
    QList<AgentActionItem> items;
    bool inActions = false;
    for (const QString& line : reply.split(u'\n')) {
        const QString trimmed = trimBlanks(line);
        const QString lower = trimmed.toLower();
        // This test comes before the one for headings, because "## Action Items" would otherwise
        // switch collecting off. The phrase may stand in any line, with or without "## ", and that
        // line itself never becomes an item.
        if (lower.contains(QStringLiteral("action item")) || lower.contains(QStringLiteral("checklist")) ||
            lower.contains(QStringLiteral("next step")) || lower.contains(QStringLiteral("action plan"))) {
            inActions = true;
            continue;
        }
        if (trimmed.startsWith(QStringLiteral("## "))) {
            inActions = false;
            continue;
        }
        if (!inActions) continue;
        if (!trimmed.startsWith(QStringLiteral("- ")) && !trimmed.startsWith(QStringLiteral("* ")) &&
            !numbered.match(trimmed).hasMatch())
            continue;
        QString cleaned = trimmed;
        // The bullet goes first because both patterns are anchored at the start: "- 1. Call" turns
        // into "1. Call" and then "Call".
        cleaned.remove(bulletMark);
        cleaned.remove(numberMark);
        cleaned.remove(QStringLiteral("**"));
        // A line such as "- **" has nothing left once its marks are gone.
        if (cleaned.isEmpty()) continue;
        const QString text = cleaned.toLower();
        AgentActionItem item;
        // The title is the shortened form for display, while the description carries the full
        // cleaned text.
        item.title = ts::graphemePrefix(cleaned, 80);
        item.description = cleaned;
        // High is tested first, so a line with both "urgent" and "optional" is high; with none of
        // the words the item keeps its default priority.
        if (text.contains(QStringLiteral("urgent")) || text.contains(QStringLiteral("immediate")))
            item.priority = AgentActionPriority::high;
        else if (text.contains(QStringLiteral("optional")))
            item.priority = AgentActionPriority::low;
        items << item;
    }
    return items;
}

}  // namespace agent_reply
