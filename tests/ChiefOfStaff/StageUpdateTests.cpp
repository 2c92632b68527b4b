/*
 * Checks how recruiting mail moves job applications from stage to stage. Company names are cut
 * into tokens that tie a mail to an application, the subject and snippet are classified into a
 * stage, and detect() joins the two and reports at most one update per application in these cases.
 * The mails are dated relative to the day of application, because mail from well before it must
 * not count.
 */
#include "Tessaly/ChiefOfStaff/StageUpdate.h"

#include <gtest/gtest.h>

namespace stage_test {

using S = ApplicationStatus;

namespace {

// app() uses this as the application date, and mail() counts its offsets from it.
const QDateTime kApplied(QDate(2026, 2, 1), QTime(9, 0), Qt::UTC);

JobApplication app(const char* company, S status) {
    JobApplication a;
    a.company = QString::fromUtf8(company);
    a.status = status;
    a.dateApplied = kApplied;
    return a;
}

// The counter gives each mail its own id across all tests. The default puts a mail one hour after
// the application, and a negative offset puts it before.
EmailMessage mail(const char* from, const char* subject, const char* snippet = "", qint64 secondsAfter = 3600) {
    static int n = 0;
    EmailMessage m;
    m.id = QStringLiteral("m%1").arg(++n);
    m.fromName = QStringLiteral("Recruiting");
    m.fromAddress = QString::fromUtf8(from);
    m.subject = QString::fromUtf8(subject);
    m.snippet = QString::fromUtf8(snippet);
    m.date = kApplied.addSecs(secondsAfter);
    return m;
}

}  // namespace

TEST(StageUpdate, CompanyTokensAndClassification) {
    // Names that leave no token give an empty list, and an application without tokens can match no
    // mail.
    EXPECT_EQ(StageUpdate::companyTokens(QStringLiteral("Co")), QStringList());
    EXPECT_EQ(StageUpdate::companyTokens(QStringLiteral("The Labs")), QStringList());
    EXPECT_EQ(StageUpdate::companyTokens(QStringLiteral("Acme, Inc.")), QStringList{QStringLiteral("acme")});
    // A hyphen splits words, company forms such as Group and GmbH fall away, and a repeated word
    // is kept twice.
    EXPECT_EQ(StageUpdate::companyTokens(QStringLiteral("Big-Data Group GmbH & Data")),
              (QStringList{QStringLiteral("big"), QStringLiteral("data"), QStringLiteral("data")}));

    // Several rows hold words of two stages to pin down which one wins: an offer beats an
    // interview, and so does a rejection, even when it stands only in the snippet. Text without
    // any stage words gives no stage at all.
    struct Case {
        const char* subject;
        const char* snippet;
        std::optional<S> stage;
    } cases[] = {
        {"Your interview", "and a job offer", S::offerReceived},
        {"Interview follow-up", "Unfortunately we went another way", S::rejected},
        {"Final round", "", S::finalRound},
        {"Take-home task", "", S::technicalRound},
        {"Quick intro call?", "", S::phoneInterview},
        {"Next steps", "please share your availability", S::interview},
        {"Thanks for applying", "", S::applied},
        {"Newsletter", "Our latest news", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StageUpdate::classify(QString::fromUtf8(c.subject), QString::fromUtf8(c.snippet)), c.stage)
            << c.subject;
}

TEST(StageUpdate, DetectsTheFurthestStagePerApplication) {
    // The two date rows bracket the margin before the application: 48 hours early is ignored, 23
    // hours early still counts. A rejection overrides even an offer, whatever stage was reached,
    // and of two rejections with the same date the first in the list is quoted.
    struct Case {
        const char* name;
        QList<JobApplication> apps;
        QList<EmailMessage> mails;
        // The evidence is the subject of the mail that decided, even where the telling words were
        // in the snippet, as in the "Update" rows.
        QList<std::pair<S, const char*>> updates;  // (to, evidence)
    } cases[] = {
        {"the sender address names the company",
         {app("Acme", S::applied)},
         {mail("careers@acme.com", "Next steps", "We'd like to invite you to talk")},
         {{S::interview, "Next steps"}}},
        {"two days before the application is ignored",
         {app("Acme", S::applied)},
         {mail("jobs@acme.com", "Phone screen", "", -2 * 86400)},
         {}},
        {"23 hours before is examined",
         {app("Acme", S::applied)},
         {mail("jobs@acme.com", "Phone screen", "", -23 * 3600)},
         {{S::phoneInterview, "Phone screen"}}},
        {"no step back", {app("Acme", S::interview)}, {mail("jobs@acme.com", "Phone screen")}, {}},
        {"a rejection after an offer",
         {app("Acme", S::offerReceived)},
         {mail("jobs@acme.com", "Update", "Unfortunately the role closed")},
         {{S::rejected, "Update"}}},
        {"the furthest stage, then the first rejection",
         {app("Acme", S::applied)},
         {mail("jobs@acme.com", "Interview invite"), mail("jobs@acme.com", "Offer letter"),
          mail("jobs@acme.com", "First no", "regret to inform"), mail("jobs@acme.com", "Second no", "unfortunately")},
         {{S::rejected, "First no"}}},
        {"an offer beats an interview",
         {app("Acme", S::applied)},
         {mail("jobs@acme.com", "Interview invite"), mail("jobs@acme.com", "Offer letter")},
         {{S::offerReceived, "Offer letter"}}},
        {"saved moves to applied",
         {app("Acme", S::saved)},
         {mail("noreply@jobs.example", "Acme: thank you for applying")},
         {{S::applied, "Acme: thank you for applying"}}},
        {"closed applications never move",
         {app("Acme", S::accepted), app("Acme", S::withdrawn), app("Acme", S::rejected)},
         {mail("jobs@acme.com", "Offer letter")},
         {}},
        {"filler-only names never match",
         {app("The Labs", S::applied)},
         {mail("jobs@thelabs.com", "Offer letter")},
         {}},
        {"another company's mail", {app("Acme", S::applied)}, {mail("jobs@globex.com", "Offer letter")}, {}},
    };
    for (const Case& c : cases) {
        const QList<StageUpdate> found = StageUpdate::detect(c.mails, c.apps);
        // Must stop here on a mismatch, because the loop below uses the same index for both lists.
        ASSERT_EQ(found.size(), c.updates.size()) << c.name;
        for (int i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].to, c.updates[i].first) << c.name;
            EXPECT_EQ(found[i].evidence, QString::fromUtf8(c.updates[i].second)) << c.name;
            // Compared with the first application only, so a row that expects an update should
            // have just that one. The row with three applications expects none.
            EXPECT_EQ(found[i].from, c.apps.first().status) << c.name;
            EXPECT_EQ(found[i].applicationID, c.apps.first().id) << c.name;
        }
    }
}

TEST(StageUpdate, SortedByCompanyWithIdentifiers) {
    // Beta is passed first but reported second, which shows that the result is sorted by company
    // and does not follow the input.
    const JobApplication beta = app("Beta", S::applied), alpha = app("Alpha", S::interview);
    const QList<StageUpdate> found = StageUpdate::detect(
        {mail("hr@beta.io", "Coding interview"), mail("hr@alpha.io", "Technical assessment")}, {beta, alpha});
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].company, QStringLiteral("Alpha"));
    EXPECT_EQ(found[1].company, QStringLiteral("Beta"));
    // The id joins the application's identifier, in capitals and without braces, with the name of
    // the new stage, so "Coding interview" counts as the technical round.
    EXPECT_EQ(found[1].id(), beta.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("|Technical Round"));
}

}  // namespace stage_test
