/*
 * Builds the fixed data the meeting preparation tests share: a meeting dated from a given clock,
 * the mail and recording that go with it, and a model reply paired with the brief it must decode
 * to. The free function fills a Seed; its sources method then puts the contact and task into a
 * secretary and hands out sources that read mail and recordings from that Seed. Those sources
 * point back at the Seed, so it must outlive them and stay at the same address.
 */
#pragma once
// A meeting with one known attendee (Jane Doe, in the address book and in the mail), two
// unknown ones, a recording of an earlier meeting on the subject and a task about Jane.
#include "Tessaly/Assistant/MeetingPrep.h"
#include "Tessaly/Secretary/SecretaryManager.h"

namespace meeting_prep_seed {

struct Seed {
    Meeting meeting;
    QList<EmailMessage> messages;
    QList<MeetingRecord> records;

    // Seeds the secretary's contacts and tasks; mail and recordings come from the seed.
    MeetingPrepSources sources(SecretaryManager& secretary, std::function<QDateTime()> now) {
        SecretaryContact jane;
        jane.id = QUuid::createUuid();
        jane.name = QStringLiteral("Jane Doe");
        // The capitals differ from the sender address of the seeded mail, so matching the two has
        // to ignore case.
        jane.email = QStringLiteral("Jane@Acme.com");
        jane.role = QStringLiteral("CFO");
        jane.company = QStringLiteral("Acme");
        secretary.setContacts({jane});
        SecretaryTask task;
        task.id = QUuid::createUuid();
        // The attendee's first name is the one word this title shares with the meeting, so the
        // task is related through the person.
        task.title = QStringLiteral("Send Jane the forecast");
        task.dueDate = now().addDays(2);
        task.createdAt = now();
        secretary.addTask(task);
        MeetingPrepSources sources = MeetingPrepSources::of(secretary);
        // Both lists are read at each call, so a later change to them shows on the next load.
        sources.messages = [this] { return messages; };
        sources.records = [this] { return records; };
        // Moved last, because the task dates above still call it.
        sources.now = std::move(now);
        return sources;
    }
};

inline Seed seed(const QDateTime& now) {
    Seed s;
    s.meeting.id = QUuid::createUuid();
    s.meeting.title = QStringLiteral("Q3 budget review");
    s.meeting.startTime = now.addDays(1).addSecs(4 * 3600);
    // In seconds: 2700 / 60 gives the 45 minutes the prompt shows.
    s.meeting.duration = 2700;
    s.meeting.attendees = {QStringLiteral("Jane Doe"), QStringLiteral("Bob"), QStringLiteral("carl@example.org")};
    s.meeting.agenda = QStringLiteral("Numbers");
    EmailMessage mail;
    mail.id = QStringLiteral("m1");
    mail.fromAddress = QStringLiteral("jane@acme.com");
    mail.subject = QStringLiteral("Forecast draft");
    mail.snippet = QStringLiteral("See the attached draft");
    mail.date = now.addSecs(-25 * 3600);
    s.messages = {mail};
    MeetingRecord earlier;
    earlier.title = QStringLiteral("Q3 budget planning");
    earlier.date = QDateTime(now.date().addDays(-4), QTime(15, 0), now.timeZone());
    MeetingMinutes minutes;
    minutes.decisions = {QStringLiteral("Freeze hiring until October")};
    minutes.actionItems = {{QStringLiteral("Draft the forecast"), QStringLiteral("Jane"), {}}};
    earlier.minutes = minutes;
    s.records = {earlier};
    return s;
}

// The first part stops after the risks key, so the second must supply the array and the closing
// brace. Keep the texts in step with expectedBrief, which is compared with the decoded reply as a
// whole.
inline QString briefReply(bool withRisks = true) {
    return QStringLiteral(
               R"({"objective":"Agree the Q3 budget","context":["Hiring is frozen"],)"
               R"("talkingPoints":["Forecast gaps","Travel costs"],"questions":["Who signs off?"],"risks":)") +
           (withRisks ? QStringLiteral(R"(["Jane may push back"]})") : QStringLiteral("[]}"));
}

inline AIMeetingPrep expectedBrief(bool withRisks = true) {
    return AIMeetingPrep{QStringLiteral("Agree the Q3 budget"),
                         {QStringLiteral("Hiring is frozen")},
                         {QStringLiteral("Forecast gaps"), QStringLiteral("Travel costs")},
                         {QStringLiteral("Who signs off?")},
                         withRisks ? QStringList{QStringLiteral("Jane may push back")} : QStringList{}};
}

}  // namespace meeting_prep_seed
