// The chief of staff's plan, people and money areas and the connections area in the
// assistant's private context.
#include "Tessaly/Assistant/MeetingPrep.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "tests/Assistant/AssistantFixture.h"
#include "tests/Connections/HubFixture.h"

#include <gtest/gtest.h>

using namespace assistant_fixture;

TEST_F(AssistantFixture, PlanPeopleAndMoneyQuestionsReadTheChiefOfStaffsBlocks) {
    // The areas must be registered first; the questions and the build below look them up by name.
    registerChiefOfStaffContextAreas(context, *chief);
    const struct {
        const char* question;
        const char* area;
    } cases[] = {
        {"What's on my agenda this afternoon?", "plan"},
        {"Anything waiting for my approval?", "plan"},
        {"Which colleague should I follow up with?", "people"},
        {"How much did I spend on subscriptions?", "money"},
    };
    for (const auto& c : cases) {
        // The test asks whether the expected area is among those chosen, so a question may bring
        // in others as well.
        const QStringList areas = context.areasFor(QString::fromUtf8(c.question), AssistantSkill::defaultSkill());
        EXPECT_TRUE(areas.contains(QString::fromLatin1(c.area)))
            << c.question << ": " << areas.join(u' ').toStdString();
    }
    // Nothing has been planned or spent, and each block still prints its heading with an explicit
    // empty value, so the assistant reads "none" and not a gap.
    const QString text = context.build({QStringLiteral("plan"), QStringLiteral("money")}, clock);
    EXPECT_TRUE(text.contains(QStringLiteral("TODAY'S PLAN\nNo blocks.\nSUGGESTIONS AWAITING APPROVAL\nNone.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("MONEY\nSpent this month: 0 (last month 0).")));
}

TEST_F(AssistantFixture, MailQuestionsReadTheConnectionsSummaryAndDossiersTheInbox) {
    hub_test::HubFixture hubs;
    ConnectionsHub& connections = hubs.make();
    // Registered while no account exists. The same build call gives different text before and
    // after one is added, so the area has to read the hub each time it is built.
    registerConnectionsContextArea(context, connections);
    EXPECT_TRUE(context.areasFor(QStringLiteral("Which emails still need a reply?"), AssistantSkill::defaultSkill())
                    .contains(QStringLiteral("connections")));
    // With no accounts the area states that plainly instead of coming back empty.
    EXPECT_TRUE(context.build({QStringLiteral("connections")}, clock)
                    .contains(QStringLiteral("No connected email, calendar, or social accounts.")));

    ASSERT_TRUE(hubs.addIMAP(QStringLiteral("me@fastmail.com")));
    EXPECT_TRUE(context.build({QStringLiteral("connections")}, clock).contains(QStringLiteral("INBOX (1 recent")));
    // The three sources in between are passed as null, leaving the secretary and the connections
    // to supply the data.
    const MeetingPrepSources sources = MeetingPrepSources::of(*secretary, nullptr, nullptr, nullptr, &connections);
    // Checked before the calls below, because calling an empty std::function throws.
    ASSERT_TRUE(sources.messages);
    // Meeting dossiers must see the same inbox as the hub, down to the one message that came with
    // the added account.
    EXPECT_EQ(sources.messages(), connections.messages());
    EXPECT_EQ(sources.messages().size(), 1);
}
