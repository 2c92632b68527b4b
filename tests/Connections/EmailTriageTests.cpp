// Inbox triage, the inbox digest and its findings.
#include "System/Foundation/Calendar.h"
#include "Tessaly/Connections/EmailDigest.h"
#include "tests/Connections/Printers.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Checks the inbox path in two halves against one fixed clock, Wednesday 16 December 2026 at 15:00
// UTC. The TriageZone tests build raw messages with mail() and run them through
// EmailTriage::classify and EmailDigest::make, pinning category, reason, task, due date and
// counts. The InboxFindings tests skip that step: they fill an EmailDigest by hand, mostly through
// triaged(), and check what suggestions() makes of it, so a change to the keyword rules does not
// disturb them.
const QDateTime kTriageNow(QDate(2026, 12, 16), QTime(15, 0), QTimeZone::utc());

// The defaults describe an unread message from a named person, sent an hour before kTriageNow. A
// case overrides only what it is about; an empty name shows where texts fall back to the address.
EmailMessage mail(const QString& subject, const QString& snippet = {}, const QString& from = "ann@example.test",
                  const QString& name = "Ann") {
    // Runs on through the whole test process, so ids differ between messages but no test may
    // expect a particular number.
    static int counter = 0;
    EmailMessage m;
    m.id = QString::number(++counter);
    m.subject = subject;
    m.snippet = snippet;
    m.fromAddress = from;
    m.fromName = name;
    m.date = kTriageNow.addSecs(-3600);
    m.isUnread = true;
    return m;
}

// Builds a finished result without classify(). Reason and task are plain markers, "because" and
// "task Lunch" for the subject "Lunch", that a test can recognise again in a finding's texts.
EmailTriage triaged(EmailTriage::Category category, const QString& subject, const QString& sender = "Ann") {
    EmailTriage t;
    t.message = mail(subject, {}, "x@example.test", sender);
    t.category = category;
    t.reason = "because";
    t.suggestedTask = "task " + subject;
    return t;
}

}  // namespace

class TriageZone : public ::testing::Test {
protected:
    // The default zone is shared by the whole process, and the due dates expected below are
    // wall-clock times in UTC.
    void SetUp() override { ts::Calendar::setDefaultTimeZone(QTimeZone::utc()); }
    void TearDown() override { ts::Calendar::setDefaultTimeZone(QTimeZone()); }
};

using TriageCat = EmailTriage::Category;

TEST_F(TriageZone, KeywordRulesInOrder) {
    struct Case {
        EmailMessage message;
        TriageCat category;
        QString reason;
        std::optional<QString> task;
    };
    // The label has to win here: the subject also ends in a question mark, which is what makes the
    // "Lunch" row needsReply.
    EmailMessage social = mail("Are you coming?", "", "friends@example.test", "Friends");
    social.labels = {"CATEGORY_SOCIAL"};
    EmailMessage important = mail("Quarterly numbers", "attached");
    important.isImportant = true;
    const QList<Case> cases{
        {mail("Your invoice", "", "newsletter@shop.test", ""), TriageCat::bill, "Mentions “invoice”",
         "Pay or review: Your invoice"},
        {mail("Weekly news", "", "newsletter@shop.test", ""), TriageCat::noise, "Automated or promotional sender",
         std::nullopt},
        {mail("Deals", "click to Unsubscribe"), TriageCat::noise, "Automated or promotional sender", std::nullopt},
        {social, TriageCat::noise, "Automated or promotional sender", std::nullopt},
        {mail("Meeting request", "about the interview"), TriageCat::meeting,
         "Calendar or call link (“meeting request”)", "Respond to invite: Meeting request"},
        {mail("Sync", "join at https://zoom.us/j/1"), TriageCat::meeting, "Calendar or call link (“zoom.us”)",
         "Respond to invite: Sync"},
        {mail("Repositioning", "the team"), TriageCat::career, "Career message (“position”)",
         "Reply to Ann about Repositioning"},
        {mail("Overdue", "see attached", "bob@example.test", ""), TriageCat::bill, "Mentions “overdue”",
         "Pay or review: Overdue"},
        {mail("Insurgent plans", ""), TriageCat::deadline, "Time-sensitive (“urgent”)", "Insurgent plans (from Ann)"},
        {mail("Lunch", "free on Friday?", "bob@example.test", ""), TriageCat::needsReply, "Asks you a question",
         "Reply to bob@example.test: Lunch"},
        {mail("Report", "Please send it"), TriageCat::needsReply, "Asks you to act (“please”)", "Reply to Ann: Report"},
        {important, TriageCat::fyi, "Marked important", std::nullopt},
        {mail("Hello", "nice to meet you"), TriageCat::fyi, "No action detected", std::nullopt},
    };
    for (const Case& c : cases) {
        const EmailTriage t = EmailTriage::classify(c.message, kTriageNow);
        EXPECT_EQ(t.category, c.category) << c.message.subject.toStdString();
        EXPECT_EQ(t.reason, c.reason) << c.message.subject.toStdString();
        // A row with std::nullopt demands that no task is offered at all; an empty string would
        // fail.
        EXPECT_EQ(t.suggestedTask, c.task) << c.message.subject.toStdString();
        EXPECT_EQ(t.id(), c.message.id);
    }
}

TEST_F(TriageZone, StaleReadRequestsAreFyi) {
    // Only a message that is old, read and not important drops to fyi; each other row changes one
    // of the three and stays needsReply. The age limit lies between 6 and 8 days, and the table
    // fixes it no closer.
    const struct {
        int ageDays;
        bool unread;
        bool important;
        TriageCat category;
    } cases[] = {
        {8, false, false, TriageCat::fyi},
        {6, false, false, TriageCat::needsReply},
        {8, true, false, TriageCat::needsReply},
        {8, false, true, TriageCat::needsReply},
    };
    for (const auto& c : cases) {
        EmailMessage m = mail("Report", "please review");
        m.date = kTriageNow.addDays(-c.ageDays);
        m.isUnread = c.unread;
        m.isImportant = c.important;
        const EmailTriage t = EmailTriage::classify(m, kTriageNow);
        EXPECT_EQ(t.category, c.category) << c.ageDays << c.unread << c.important;
        if (c.category == TriageCat::fyi) {
            EXPECT_EQ(t.reason, "No action detected");
        }
    }
}

TEST_F(TriageZone, DueDateFromTheText) {
    // Sent on Wednesday 16 December 2026 at 14:00.
    const auto due = [](const QString& subject, const QString& snippet) {
        // Goes through the full classification because the date depends on the category too: each
        // subject holds "Invoice" or "Deadline" to land in one that can carry a date.
        return EmailTriage::classify(mail(subject, snippet), kTriageNow).dueDate;
    };
    // Yesterday's date lies more than an hour before sending: the next one is taken.
    EXPECT_EQ(due("Invoice", "was due 2026-12-15, pay by 2026-12-22"),
              QDateTime(QDate(2026, 12, 22), QTime(12, 0), QTimeZone::utc()));
    // A time beside the date replaces the noon given to a date without one.
    EXPECT_EQ(due("Invoice", "was due 2026-12-15, pay by 2026-12-22 at 17:00"),
              QDateTime(QDate(2026, 12, 22), QTime(17, 0), QTimeZone::utc()));
    // The search runs on from subject to snippet: 15 December is passed over, and "December 23",
    // which names no year, becomes 23 December 2026.
    EXPECT_EQ(due("Invoice 2026-12-15", "Final notice. Due December 23"),
              QDateTime(QDate(2026, 12, 23), QTime(12, 0), QTimeZone::utc()));
    EXPECT_EQ(due("Deadline tomorrow at 3pm", ""), QDateTime(QDate(2026, 12, 17), QTime(15, 0), QTimeZone::utc()));
    EXPECT_FALSE(due("Deadline", "as soon as you can"));
    // Noise and fyi never carry one.
    EXPECT_FALSE(EmailTriage::classify(mail("Sale ends 2026-12-20", "unsubscribe"), kTriageNow).dueDate);
}

TEST_F(TriageZone, DigestCounts) {
    // With no messages the share must come out as 0, not as zero divided by zero.
    const EmailDigest empty = EmailDigest::make({}, kTriageNow);
    EXPECT_EQ(empty, EmailDigest{});
    EXPECT_EQ(empty.noiseShare, 0);
    EXPECT_TRUE(empty.suggestions(kTriageNow).isEmpty());

    QList<EmailMessage> messages;
    const QList<std::pair<QString, int>> noisy{
        {"a@news.test", 5}, {"b@news.test", 3}, {"c@news.test", 3}, {"d@news.test", 1}};
    for (const auto& [sender, count] : noisy)
        for (int i = 0; i < count; ++i) messages.append(mail("Offers", "unsubscribe", sender, ""));
    EmailMessage old = mail("Question", "can you check?");
    // The extra minute puts the age just past three days, and the digest counts whole days, hence
    // 3. Though read, the message is young enough to stay needsReply.
    old.date = kTriageNow.addSecs(-(3 * 86400 + 60));
    old.isUnread = false;
    messages.append(old);
    messages.append(mail("Other question", "ok?"));
    // Together with "Question" this makes two read messages, leaving 12 of the 14 unread.
    messages[0].isUnread = false;

    const EmailDigest digest = EmailDigest::make(messages, kTriageNow);
    EXPECT_EQ(digest.total, 14);
    EXPECT_EQ(digest.unread, 12);
    EXPECT_DOUBLE_EQ(digest.noiseShare, 12.0 / 14);
    ASSERT_EQ(digest.topNoiseSenders.size(), 3);
    EXPECT_EQ(digest.topNoiseSenders[0], "a@news.test");
    // Both sent three messages and the order between equals is left open, so the last two places
    // are compared as a set.
    EXPECT_EQ(QSet<QString>(digest.topNoiseSenders.begin() + 1, digest.topNoiseSenders.end()),
              (QSet<QString>{"b@news.test", "c@news.test"}));
    EXPECT_EQ(digest.oldestUnansweredDays, 3);
    EXPECT_EQ(digest.items(TriageCat::needsReply).size(), 2);
    EXPECT_EQ(digest.items(TriageCat::needsReply).first().message.subject, "Question");
}

TEST(InboxFindings, RepliesOwed) {
    EmailDigest one;
    one.triaged = {triaged(TriageCat::needsReply, "Lunch", "")};
    one.triaged[0].message.fromAddress = "bob@example.test";
    one.oldestUnansweredDays = 1;
    one.total = 1;
    const QList<WorkSignal> single = one.suggestions(kTriageNow);
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single[0].title, "1 email need a reply");
    EXPECT_EQ(single[0].detail, "Oldest is 1 day old. Top: bob@example.test.");
    EXPECT_EQ(single[0].severity, WorkSignal::Severity::watch);
    EXPECT_EQ(single[0].area, WorkSignal::Area::people);
    EXPECT_EQ(single[0].suggestedTask, "task Lunch");
    // A single reply owed lends the finding its own task, so without one there the finding has
    // none either.
    one.triaged[0].suggestedTask.reset();
    EXPECT_EQ(one.suggestions(kTriageNow)[0].suggestedTask, std::nullopt);

    EmailDigest two = one;
    two.triaged = {triaged(TriageCat::needsReply, "a", "Ann"), triaged(TriageCat::needsReply, "b", "Bea")};
    // Age alone raises the severity here: two replies are urgent at three days and only watch at
    // two.
    two.oldestUnansweredDays = 3;
    EXPECT_EQ(two.suggestions(kTriageNow)[0].severity, WorkSignal::Severity::urgent);
    two.oldestUnansweredDays = 2;
    EXPECT_EQ(two.suggestions(kTriageNow)[0].severity, WorkSignal::Severity::watch);

    EmailDigest five = two;
    // Five replies are urgent even at two days, where two replies were still watch. The task
    // becomes a joint one at five minutes each, 5 x 5 = 25, and the detail names just the first
    // two senders.
    for (const char* name : {"Cy", "Di", "Ed"}) five.triaged.append(triaged(TriageCat::needsReply, "c", name));
    const WorkSignal many = five.suggestions(kTriageNow)[0];
    EXPECT_EQ(many.title, "5 emails need a reply");
    EXPECT_EQ(many.detail, "Oldest is 2 days old. Top: Ann, Bea.");
    EXPECT_EQ(many.severity, WorkSignal::Severity::urgent);
    EXPECT_EQ(many.suggestedTask, "Clear 5 email replies (25 min)");
}

TEST(InboxFindings, DeadlinesBillsCareer) {
    EmailDigest digest;
    // A deadline without a date counts as urgent, as does one five hours past. For those ahead,
    // the change to watch falls between 47 and 49 hours.
    const QList<std::pair<std::optional<int>, WorkSignal::Severity>> deadlines{
        {std::nullopt, WorkSignal::Severity::urgent},
        {47, WorkSignal::Severity::urgent},
        {49, WorkSignal::Severity::watch},
        {-5, WorkSignal::Severity::urgent}};
    for (const auto& [hours, severity] : deadlines) {
        EmailTriage t = triaged(TriageCat::deadline, "Form");
        if (hours) t.dueDate = kTriageNow.addSecs(*hours * 3600);
        digest.triaged = {t};
        const QList<WorkSignal> s = digest.suggestions(kTriageNow);
        ASSERT_EQ(s.size(), 1);
        EXPECT_EQ(s[0].severity, severity) << (hours ? *hours : -1);
        EXPECT_EQ(s[0].title, "Email deadline: Form");
        EXPECT_EQ(s[0].detail, "because · from Ann");
    }
    EmailTriage read = triaged(TriageCat::career, "Offer");
    read.message.isUnread = false;
    // Seven items give four findings: the third deadline is cut off, the read career message is
    // passed over, and of the two unread ones only the first is reported.
    digest.triaged = {triaged(TriageCat::deadline, "D1"),
                      triaged(TriageCat::deadline, "D2"),
                      triaged(TriageCat::deadline, "D3"),
                      triaged(TriageCat::bill, "B1", ""),
                      read,
                      triaged(TriageCat::career, "Interview", "Recruiter"),
                      triaged(TriageCat::career, "Second", "Other")};
    // Index 3 is the bill "B1", built without a name so that its detail shows the address; an item
    // inserted before it would shift the index.
    digest.triaged[3].message.fromAddress = "billing@example.test";
    QStringList titles;
    for (const WorkSignal& s : digest.suggestions(kTriageNow)) titles.append(s.title);
    EXPECT_EQ(titles, (QStringList{"Email deadline: D1", "Email deadline: D2", "Bill email: B1",
                                   "Unread career email from Recruiter"}));
    EXPECT_EQ(digest.suggestions(kTriageNow)[2].detail, "From billing@example.test.");
}

TEST(InboxFindings, Newsletters) {
    EmailDigest digest;
    // Even an inbox of pure noise gives no finding at 14 messages; 15 are enough below.
    digest.total = 14;
    digest.noiseShare = 1.0;
    EXPECT_TRUE(digest.suggestions(kTriageNow).isEmpty());
    digest.total = 15;
    digest.noiseShare = 0.5;
    const QList<WorkSignal> none = digest.suggestions(kTriageNow);
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].detail, "Unsubscribing from  would cut the most noise.");
    EXPECT_EQ(none[0].suggestedTask, "Unsubscribe from top newsletter");
    EXPECT_EQ(none[0].area, WorkSignal::Area::admin);
    digest.topNoiseSenders = {"Shop", "News"};
    const WorkSignal named = digest.suggestions(kTriageNow)[0];
    EXPECT_TRUE(named.title.endsWith(" of your inbox is newsletters & promos"));
    EXPECT_TRUE(named.title.contains("50"));
    EXPECT_EQ(named.detail, "Unsubscribing from Shop, News would cut the most noise.");
    EXPECT_EQ(named.suggestedTask, "Unsubscribe from Shop");
    // Just under the limit: a share of exactly 0.5 still produced the finding above.
    digest.noiseShare = 0.49;
    EXPECT_TRUE(digest.suggestions(kTriageNow).isEmpty());
}
