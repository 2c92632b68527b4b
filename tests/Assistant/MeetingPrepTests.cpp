/*
 * Checks how a meeting is turned into a dossier, then a prompt, then a brief, and how the people
 * behind it are merged into one directory. The fixture tests queue a reply on a fake provider, run
 * load, and compare the request that went out with the state the model keeps. A queued reply must
 * be in place before a load that is meant to generate. The row and directory tests need no fixture
 * and pass a fixed time instead; where text depends on the locale, they set the global default and
 * clear it at the end.
 */
#include "Tessaly/Agents/PersonalCRM.h"
#include "Tessaly/Assistant/MeetingPrep.h"
#include "Tessaly/Career/CareerRecords.h"
#include "tests/AI/Caught.h"
#include "tests/Assistant/AssistantFixture.h"
#include "tests/Assistant/MeetingPrepSeed.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace assistant_fixture;

namespace meeting_prep_tests {

// The seed is declared first so that it is destroyed after the sources and the model, whose
// callbacks point into it.
struct MeetingPrepTest : AssistantFixture {
    meeting_prep_seed::Seed seed;
    MeetingPrepSources sources;
    std::unique_ptr<MeetingPrepModel> model;

    void SetUp() override {
        AssistantFixture::SetUp();
        // The seed must be filled in place before the sources are taken, since they capture the
        // address of this member.
        seed = meeting_prep_seed::seed(clock);
        sources = seed.sources(*secretary, clockFunction());
        model = std::make_unique<MeetingPrepModel>(seed.meeting, ai, sources);
    }
    // Runs the load to its end and expects no exception. A provider failure does not surface here;
    // it shows in the model's error.
    void load() { EXPECT_FALSE(caughtFrom(model->load())); }
};

// The name is fixed because the detail line under test leaves it out.
PersonCard person(QString role, QString company, RelationshipHealth health, std::optional<QDateTime> lastContact) {
    PersonCard p;
    p.name = QStringLiteral("Jane Doe");
    p.role = std::move(role);
    p.company = std::move(company);
    p.health = health;
    p.lastContact = std::move(lastContact);
    return p;
}

}  // namespace meeting_prep_tests
using namespace meeting_prep_tests;

TEST_F(MeetingPrepTest, LoadBuildsTheDossierThenGeneratesFromTheMeetingContext) {
    // Pins the length of the instruction text, so any edit to it has to update this number too.
    EXPECT_EQ(meeting_prep::instructions().size(), 214);
    groq.enqueue(FakeProviderServer::ok(meeting_prep_seed::briefReply()));
    load();
    ASSERT_EQ(model->prep(), meeting_prep_seed::expectedBrief()) << model->error().value_or(QString()).toStdString();
    EXPECT_FALSE(model->isLoading());
    EXPECT_FALSE(model->error());
    ASSERT_EQ(groq.requests().size(), 1);
    EXPECT_TRUE(sentSystem().startsWith(meeting_prep::instructions()));

    // Built again from the same meeting and sources, this is the text the request should carry
    // before masking.
    const QString context = meetingPrepContext(seed.meeting, sources);
    // The engine masks the addresses on the way out; the rest arrives as built.
    EXPECT_TRUE(sentPrompt().contains(context.left(context.indexOf(QStringLiteral("ATTENDEES:")))));
    // With the check above, this compares all of the prompt except the stretch from the attendees
    // to this heading, which is where the addresses stand.
    EXPECT_TRUE(sentPrompt().endsWith(context.mid(context.indexOf(QStringLiteral("OPEN TASKS RELATED:")))));
    // The seeded start is one day and four hours after the clock, which gives May 7.
    EXPECT_TRUE(context.startsWith(QStringLiteral("MEETING: Q3 budget review\nWHEN: May 7, 2024")));
    // 2700 seconds print as 45 minutes. Of the three attendees, the one with a directory card gets
    // a context line; the other two appear in the attendee list alone. The mail has no sender
    // name, so its address is printed, and the empty notes become "None".
    EXPECT_TRUE(
        context.contains(QStringLiteral(" for 45 minutes\nATTENDEES: Jane Doe, Bob, carl@example.org\n"
                                        "AGENDA: Numbers\nNOTES: None\nATTENDEE CONTEXT:\n"
                                        "- Jane Doe, CFO at Acme; relationship strong; last contact May 5, 2024\n"
                                        "RECENT EMAILS FROM ATTENDEES:\n- jane@acme.com: Forecast draft — ")))
        << context.toStdString();
    EXPECT_TRUE(context.contains(QStringLiteral("OPEN TASKS RELATED:\n- Send Jane the forecast")));
    EXPECT_TRUE(
        context.endsWith(QStringLiteral("LAST TIME (Q3 budget planning, May 2, 2024):\n"
                                        "Decisions: Freeze hiring until October\n"
                                        "Action items: Draft the forecast")));

    const MeetingDossier& dossier = model->dossier();
    // Unknown attendees stay in the dossier too, just without a card.
    ASSERT_EQ(dossier.attendees.size(), 3);
    EXPECT_EQ(dossier.recentEmails.size(), 1);
    EXPECT_EQ(dossier.openTasks.size(), 1);
    ASSERT_TRUE(dossier.lastTime);

    // A second load rebuilds the dossier from the data as they are now and keeps the brief.
    SecretaryTask more;
    more.id = QUuid::createUuid();
    // This task names no attendee; the word it shares with the meeting title is "budget", which is
    // enough to relate it.
    more.title = QStringLiteral("Book a room for the budget talk");
    more.createdAt = clock;
    secretary->addTask(more);
    // The record source reads this list at each call, so emptying it removes the last meeting from
    // the next dossier.
    seed.records.clear();
    load();
    // No second reply was queued, and the count stays at one: a load that finds a brief does not
    // ask the provider again.
    EXPECT_EQ(groq.requests().size(), 1);
    EXPECT_EQ(model->dossier().openTasks.size(), 2);
    EXPECT_FALSE(model->dossier().lastTime);
    EXPECT_EQ(model->prep(), meeting_prep_seed::expectedBrief());
}

TEST_F(MeetingPrepTest, AnEmptyDossierLeavesOnlyTheMeetingLines) {
    Meeting bare;
    bare.title = QStringLiteral("Dentist");
    bare.startTime = clock;
    // 1799 / 60 is 29.98, and the prompt says 29: minutes are cut off, not rounded.
    bare.duration = 1799;
    bare.notes = QStringLiteral("Bring the card");
    EXPECT_TRUE(meetingDossier(bare, sources).isEmpty());
    // The text must end with the notes, so an empty dossier adds no headings of its own. A missing
    // agenda reads "Not provided", while empty attendees leave a bare label.
    const QString context = meetingPrepContext(bare, sources);
    EXPECT_TRUE(
        context.endsWith(QStringLiteral(" for 29 minutes\nATTENDEES: \nAGENDA: Not provided\nNOTES: Bring the card")))
        << context.toStdString();
}

TEST_F(MeetingPrepTest, AFailedGenerationKeepsTheDossierAndTryAgainSucceeds) {
    groq.enqueue(FakeProviderServer::status(400, R"({"error":{"message":"bad"}})"));
    load();
    ASSERT_TRUE(model->error());
    EXPECT_FALSE(model->error()->isEmpty());
    EXPECT_FALSE(model->prep());
    EXPECT_FALSE(model->isLoading());
    // The dossier does not depend on the provider's answer, so it is there for the user even when
    // the request fails.
    EXPECT_EQ(model->dossier().attendees.size(), 3);

    // The failed load left no brief, so the same call generates this time, unlike a repeated load
    // after a success.
    groq.enqueue(FakeProviderServer::ok(meeting_prep_seed::briefReply(false)));
    load();
    EXPECT_FALSE(model->error());
    // An empty risks array is a valid answer and must decode to an empty list, not to an error.
    EXPECT_EQ(model->prep(), meeting_prep_seed::expectedBrief(false));
}

TEST_F(MeetingPrepTest, CopyBriefCopiesTitleObjectiveTalkingPointsAndQuestionsAndDeleteClearsTheBrief) {
    groq.enqueue(FakeProviderServer::ok(meeting_prep_seed::briefReply()));
    load();
    ASSERT_TRUE(model->prep());
    // The reply also holds a context entry and a risk; neither belongs in the copied text.
    const QString brief = QStringLiteral(
        "# Q3 budget review\nObjective: Agree the Q3 budget\n\nTalking points:\n\u2022 Forecast gaps\n"
        "\u2022 Travel costs\n\nQuestions:\n\u2022 Who signs off?");
    EXPECT_EQ(model->briefText(), brief);
    model->copyBrief();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), brief);

    int changes = 0;
    // Connected after the load, so the count covers the deletion alone.
    QObject::connect(model.get(), &MeetingPrepModel::changed, [&] { ++changes; });
    model->deletePrep();
    EXPECT_FALSE(model->prep());
    EXPECT_EQ(changes, 1);
    // Without a brief there is no text at all, not even the title line.
    EXPECT_EQ(model->briefText(), QString());
    EXPECT_EQ(groq.requests().size(), 1);  // nothing generated again by itself
}

TEST(MeetingPrepRows, AttendeeDetailLine) {
    // The wording comes from a global locale, so it is fixed here and cleared at the end to keep
    // it from leaking into other tests.
    ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
    const QDateTime now(QDate(2024, 5, 6), QTime(10, 0), Qt::UTC);
    struct Case {
        PersonCard person;
        QString expected;
    };
    // A missing role, company or last contact drops out together with its separator. The health is
    // printed as the card states it and not worked out from the date: a cold card with a contact
    // three days ago stays cold. The fresh value reads "new".
    const Case cases[] = {
        {person(QStringLiteral("CFO"), QStringLiteral("Acme"), RelationshipHealth::strong, now.addDays(-1)),
         QStringLiteral("CFO \u00B7 Acme \u00B7 relationship strong \u00B7 last contact yesterday")},
        {person({}, {}, RelationshipHealth::fresh, std::nullopt), QStringLiteral("relationship new")},
        {person({}, QStringLiteral("Acme"), RelationshipHealth::cold, now.addDays(-3)),
         QStringLiteral("Acme \u00B7 relationship cold \u00B7 last contact 3 days ago")},
        {person(QStringLiteral("Partner"), {}, RelationshipHealth::fading, std::nullopt),
         QStringLiteral("Partner \u00B7 relationship fading")},
    };
    for (const Case& c : cases) EXPECT_EQ(meeting_prep::detailLine(c.person, now), c.expected);
    ts::Calendar::setDefaultLocale(QString());
}

TEST(MeetingPrepRows, SectionRules) {
    ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
    EmailMessage mail;
    mail.fromAddress = QStringLiteral("ann@x.org");
    mail.subject = QStringLiteral("Hi");
    // The address stands in until a sender name is set; after that the name replaces it.
    EXPECT_EQ(meeting_prep::emailLine(mail), QStringLiteral("ann@x.org: Hi"));
    mail.fromName = QStringLiteral("Ann");
    EXPECT_EQ(meeting_prep::emailLine(mail), QStringLiteral("Ann: Hi"));
    // The header is made from the date; the title given here must not turn up in it.
    const MeetingDossier::LastTime last{
        QStringLiteral("Not shown"), QDateTime(QDate(2024, 5, 2), QTime(12, 0), Qt::UTC), {}, {}};
    EXPECT_EQ(meeting_prep::lastTimeHeader(last), QStringLiteral("Last Time \u00B7 May 2, 2024"));

    MeetingDossier dossier;
    // A list made up of unknown people hides the section. One attendee with a card is enough to
    // show it, and even a blank card counts, because its presence is tested and not its content.
    dossier.attendees = {{QStringLiteral("Bob"), std::nullopt}};
    EXPECT_FALSE(meeting_prep::showsAttendees(dossier));
    dossier.attendees.append({QStringLiteral("Jane"), PersonCard{}});
    EXPECT_TRUE(meeting_prep::showsAttendees(dossier));
    ts::Calendar::setDefaultLocale(QString());
}

TEST(PeopleDirectory, MergesTheAddressBookWithMailSenders) {
    const QDateTime now(QDate(2024, 5, 6), QTime(10, 0), Qt::UTC);
    // The first entry has a name with two spaces and no address, the second a differently cased
    // name with an address. They must meet through the normalized name, and each fills what the
    // other lacks: the role comes from the first, the company from the second.
    SecretaryContact jane;
    jane.name = QStringLiteral("Jane  Doe");
    jane.role = QStringLiteral("CFO");
    SecretaryContact janeByMail;
    janeByMail.name = QStringLiteral("jane doe");
    janeByMail.email = QStringLiteral(" Jane@Acme.com");
    janeByMail.company = QStringLiteral("Acme");
    const auto mail = [&](const QString& from, const QString& name, int daysAgo) {
        EmailMessage m;
        m.fromAddress = from;
        m.fromName = name;
        m.date = now.addDays(-daysAgo);
        return m;
    };
    // Ages are picked for the expected health: 45 days makes fading, and 61 days, the newer of the
    // two mails from one sender, makes cold. The two no-reply mails would pass the count of two
    // but are still left out.
    const QList<EmailMessage> messages{
        mail(QStringLiteral("jane@acme.com"), QStringLiteral("J"), 45),  // known: one counts
        mail(QStringLiteral("once@x.org"), QStringLiteral("Once"), 1),   // unknown and single: left out
        mail(QStringLiteral("carl@z.org"), QString(), 70),
        mail(QStringLiteral("Carl@z.org"), QString(), 61),
        mail(QStringLiteral("NoReply@shop.com"), QStringLiteral("Shop"), 1),
        mail(QStringLiteral("NoReply@shop.com"), QStringLiteral("Shop"), 2),
    };
    const QList<PersonCard> people = PersonCard::buildDirectory({}, {}, {jane, janeByMail}, messages, now);
    ASSERT_EQ(people.size(), 2);
    const PersonCard& carl = people[0];  // "carl@z.org" sorts before "jane doe"
    EXPECT_EQ(carl.id, QStringLiteral("carl@z.org"));
    // No sender name was given, so the address serves as the name.
    EXPECT_EQ(carl.name, QStringLiteral("carl@z.org"));
    // The two mails spell the address with different capitals and still count for one person.
    EXPECT_EQ(carl.emailCount, 2);
    EXPECT_EQ(carl.sources, QList<PersonSource>{PersonSource::email});
    EXPECT_EQ(carl.health, RelationshipHealth::cold);
    const PersonCard& doe = people[1];
    // The id is the trimmed, lower-case address, while the address field below keeps its leading
    // space and capitals.
    EXPECT_EQ(doe.id, QStringLiteral("jane@acme.com"));
    EXPECT_EQ(doe.name, QStringLiteral("Jane  Doe"));
    EXPECT_EQ(doe.email, QStringLiteral(" Jane@Acme.com"));
    EXPECT_EQ(doe.role, QStringLiteral("CFO"));
    EXPECT_EQ(doe.company, QStringLiteral("Acme"));
    EXPECT_EQ(doe.emailCount, 1);
    EXPECT_EQ(doe.health, RelationshipHealth::fading);
    EXPECT_EQ(doe.sources, (QList<PersonSource>{PersonSource::contacts, PersonSource::email}));
    // With no address the key falls back to the name, marked by a prefix, with outer blanks
    // removed, inner runs of white space reduced to one space and letters lowered.
    EXPECT_EQ(PersonCard::directoryKey({}, QStringLiteral(" Jane \t DOE ")), QStringLiteral("name:jane doe"));
}

// Networking contacts come first: one person under two addresses ends on the address
// seen last, keeps the first address as written and the earliest follow-up.
TEST(PeopleDirectory, MergesTheCareerNetworkBeforeTheAddressBook) {
    const QDateTime now(QDate(2024, 5, 6), QTime(10, 0), Qt::UTC);
    const auto contact = [&](const QString& email, int followUpDays, std::optional<int> lastDaysAgo) {
        NetworkingContact c;
        c.name = QStringLiteral("Ravi Rao");
        c.email = email;
        // The contact with the three-day follow-up gets no company, so the merge has to take it
        // from the later one.
        c.company = followUpDays == 3 ? QString() : QStringLiteral("Initech");
        c.followUpDate = now.addDays(followUpDays);
        if (lastDaysAgo) c.lastContactDate = now.addDays(-*lastDaysAgo);
        return c;
    };
    SecretaryContact ravi;
    ravi.name = QStringLiteral("ravi rao");
    ravi.email = QStringLiteral("ravi@new.io");
    // The company is already known from the networking contacts by then, and an address book entry
    // must not replace it.
    ravi.company = QStringLiteral("Ignored");
    const QList<PersonCard> people = PersonCard::buildDirectory(
        {}, {contact(QStringLiteral("Ravi@Old.io"), 3, 10), contact(QStringLiteral("ravi@new.io"), 9, std::nullopt)},
        {ravi}, {}, now);
    ASSERT_EQ(people.size(), 1);
    EXPECT_EQ(people[0].id, QStringLiteral("ravi@new.io"));
    EXPECT_EQ(people[0].email, QStringLiteral("Ravi@Old.io"));
    EXPECT_EQ(people[0].company, QStringLiteral("Initech"));
    EXPECT_EQ(people[0].followUpDue, now.addDays(3));
    // The second contact has no last date, and that gap must not erase the date from the first.
    EXPECT_EQ(people[0].lastContact, now.addDays(-10));
    EXPECT_EQ(people[0].sources, (QList<PersonSource>{PersonSource::career, PersonSource::contacts}));
    // Ten days since the last contact still counts as strong.
    EXPECT_EQ(people[0].health, RelationshipHealth::strong);
}
