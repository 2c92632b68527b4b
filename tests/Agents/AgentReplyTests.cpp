/*
 * Runs tables of literal replies through the functions that split a reply into sections, choose a
 * heading's icon and collect action items. These are free functions on strings, so the tests need
 * no fixture and share no state. One loop runs a whole table, which is why failures print the case
 * name or heading.
 */
#include "Tessaly/Agents/AgentRecords.h"

#include <gtest/gtest.h>

namespace agent_reply_tests {

struct SectionCase {
    const char* name;
    QString reply;
    QList<std::tuple<QString, QString, QString>> sections;  // heading, body, icon
};

// Flattening to tuples lets one comparison cover the number and order of the sections as well as
// heading, body and icon.
std::vector<std::tuple<QString, QString, QString>> sectionsOf(const QString& reply) {
    std::vector<std::tuple<QString, QString, QString>> out;
    for (const auto& s : agent_reply::parseResultSections(reply)) out.emplace_back(s.heading, s.body, s.icon);
    return out;
}

}  // namespace agent_reply_tests
using namespace agent_reply_tests;

// A heading needs two hash marks, a space and some text, and may be indented. So # One, ### Detail
// and ##NoSpace stay ordinary text, and a reply without any heading becomes a single Response
// section.
TEST(AgentReply, Sections) {
    const SectionCase cases[] = {
        {"no heading: the whole reply, untrimmed",
         QStringLiteral("  Just text\n# One\n"),
         {{QStringLiteral("Response"), QStringLiteral("  Just text\n# One\n"), QStringLiteral("doc.text")}}},
        {"text before the first heading is dropped; bodies trimmed, inner lines kept as written",
         QStringLiteral("Intro\n## Company Overview\n\n  - big\n### Detail\n##NoSpace\n\n"),
         {{QStringLiteral("Company Overview"), QStringLiteral("- big\n### Detail\n##NoSpace"),
           QStringLiteral("building.2")}}},
        {"two headings in a row; an indented heading",
         QStringLiteral("## Salary Negotiation Strategy\n \t## Tips\nUse numbers"),
         {{QStringLiteral("Salary Negotiation Strategy"), QString(), QStringLiteral("dollarsign.circle")},
          {QStringLiteral("Tips"), QStringLiteral("Use numbers"), QStringLiteral("lightbulb")}}},
        {"a heading of only the marker ends nothing and starts nothing",
         QStringLiteral("## \nbody"),
         {{QStringLiteral("Response"), QStringLiteral("## \nbody"), QStringLiteral("doc.text")}}},
    };
    for (const auto& c : cases) {
        // Copied into a vector because sectionsOf returns one and the two sides must have the same
        // type to compare.
        std::vector<std::tuple<QString, QString, QString>> expected(c.sections.begin(), c.sections.end());
        EXPECT_EQ(sectionsOf(c.reply), expected) << c.name;
    }
}

// Order decides where headings share a word: Negotiation Strategy gets dollarsign.circle but
// Search Strategy gets map, so a rule on strategy alone must not win first. Summary gets doc.text,
// the same icon as the Response section.
TEST(AgentReply, IconsFollowTheFirstMatchingRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"Market Analysis", "building.2"},
        {"Role Analysis", "person.text.rectangle"},
        {"Question Bank", "questionmark.circle"},
        {"Scripts & Phrases", "text.bubble"},
        {"Your Leverage", "arrow.up.right"},
        {"Negotiation Strategy", "dollarsign.circle"},
        {"Search Strategy", "map"},
        {"Explanation", "checklist"},
        {"Subject Line", "envelope"},
        {"Optimized Schedule", "clock"},
        {"Today's Priority Matrix", "exclamationmark.triangle"},
        {"Focus Blocks", "scope"},
        {"Productivity Tips", "lightbulb"},
        {"About LinkedIn", "link.circle"},
        {"Post Option 1", "text.quote"},
        {"Networking", "person.3"},
        {"Risk Assessment", "exclamationmark.shield"},
        {"Quick Wins", "bolt"},
        {"Tomorrow's Prep", "arrow.forward.circle"},
        {"Summary", "doc.text"},
    };
    for (const auto& [heading, icon] : cases)
        EXPECT_EQ(agent_reply::iconForHeading(QString::fromUtf8(heading)), QString::fromLatin1(icon)) << heading;
}

// Action Items or Next steps opens a block with or without heading marks, and only bulleted or
// numbered lines inside it count. A plain line is skipped without ending the block, but another
// heading ends it. Urgent and immediately give high priority, optional gives low, and the rest
// here are medium.
TEST(AgentReply, ActionItems) {
    struct Case {
        const char* name;
        QString reply;
        QList<std::pair<QString, AgentActionPriority>> items;
    };
    using P = AgentActionPriority;
    // The 79 letters and the é fill exactly 80 characters. In UTF-8 the é takes two bytes, so a
    // cut at 80 bytes would split it.
    const QString longText = QString(79, u'x') + QStringLiteral("é and more");
    const Case cases[] = {
        {"a checklist line opens a block but is no item",
         QStringLiteral("## Action Items\n- Pre-meeting checklist\n- Follow-up plan\n"),
         {{QStringLiteral("Follow-up plan"), P::medium}}},
        {"numbered, bold marks removed, urgency and optional",
         QStringLiteral("Next steps:\n1. **Urgent:** send the deck\n  * Optional: coffee\n- Reply immediately\n"
                        "plain line\n- \n-  **  **"),
         {{QStringLiteral("Urgent: send the deck"), P::high},
          {QStringLiteral("Optional: coffee"), P::low},
          {QStringLiteral("Reply immediately"), P::high},
          {QStringLiteral("  "), P::medium}}},
        {"a later heading ends the block",
         QStringLiteral("## Action Plan\n- Step one\n## Tomorrow's Prep\n- Not an item\n"),
         {{QStringLiteral("Step one"), P::medium}}},
        {"bullets outside a block are not items", QStringLiteral("## Tips\n- Sleep\n"), {}},
    };
    // In the second case the last bullet yields an item of two spaces: blanks before the bold
    // marks go, those between them stay. The bare dash above it yields no item.
    for (const auto& c : cases) {
        QList<std::pair<QString, P>> got;
        for (const auto& i : agent_reply::parseActionItems(c.reply)) {
            got.append({i.description, i.priority});
            EXPECT_FALSE(i.isCompleted);
            // Holds for the table because its texts are all shorter than 80 characters; the long
            // item below is where title and description differ.
            EXPECT_EQ(i.title, i.description) << c.name;
        }
        EXPECT_EQ(got, c.items) << c.name;
    }
    const auto items = agent_reply::parseActionItems(QStringLiteral("Action items\n- ") + longText);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].description, longText);
    EXPECT_EQ(items[0].title, longText.left(80));
}
