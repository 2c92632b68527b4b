// The inbox digest over 400 messages and the social digest over 60,000 activities:
// time per build, each beside a plain pass over the same list that only touches every
// record's text and date. Prints both and the ratios.
#include "Tessaly/Connections/EmailDigest.h"
#include "Tessaly/Connections/SocialDigest.h"

#include "bench/BenchTiming.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

namespace {

// Each message takes its random draws in a fixed order (subject, sender, age, read state), so a
// given generator state yields the same list. Adding or reordering a draw changes all that
// follows, including the activities, because main passes the same generator on.
QList<EmailMessage> benchMessages(int count, const QDateTime& now, QRandomGenerator& random) {
    const char* subjects[] = {"Weekly newsletter",    "Invoice 4471 is ready",        "Can you review the draft?",
                              "Interview next steps", "Meeting request: planning",    "Lunch on Friday",
                              "Your receipt",         "Deadline moved to 2026-12-20", "Photos from the trip"};
    const char* senders[] = {"news@shop.test",      "billing@power.test",   "ann@example.test",
                             "recruiter@firm.test", "noreply@service.test", "bob@example.test"};
    QList<EmailMessage> out;
    for (int i = 0; i < count; ++i) {
        EmailMessage m;
        m.id = QString::number(i);
        // The bound must equal the number of subjects: bounded(9) gives 0 to 8. A larger bound
        // would read past the array, a smaller one would leave the last subjects unused. The
        // senders below follow the same rule with 6.
        m.subject = QString::fromUtf8(subjects[random.bounded(9)]);
        m.snippet = QStringLiteral(
                        "Hello, here is the text of the message, please let me know by December 22 at "
                        "3pm whether this works. ")
                        .repeated(3);
        m.fromAddress = QString::fromUtf8(senders[random.bounded(6)]);
        // The age is 0 to 1,814,399 seconds, so dates run from now back to one second short of 21
        // days, with none in the future.
        m.date = now.addSecs(-qint64(random.bounded(21 * 86400)));
        m.isUnread = random.bounded(2) == 0;
        out.append(m);
    }
    return out;
}

QList<SocialActivity> benchActivities(int count, const QDateTime& now, QRandomGenerator& random) {
    const char* texts[] = {"running shoes for the marathon", "watched a cooking video", "garden planning ideas",
                           "liked a photo", "weekend hiking trail"};
    const char* people[] = {"Ann", "Bea", "Cy", "Dee", "Eli", "Fay", "Gus", "Hal"};
    const auto kinds = ts::allCases<SocialActivity::Kind>();
    const auto platforms = ts::allCases<SocialPlatform>();
    QList<SocialActivity> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        SocialActivity a;
        // Platforms and kinds are drawn from the enums' own case lists, so the bound follows their
        // size when a case is added.
        a.platform = platforms[random.bounded(int(platforms.size()))];
        a.kind = kinds[random.bounded(int(kinds.size()))];
        a.date = now.addSecs(-qint64(random.bounded(300 * 86400)));
        a.text = QString::fromUtf8(texts[random.bounded(5)]);
        // The kind decides whether a further draw is made, so activities use different numbers of
        // draws and the kind must be set first.
        if (a.kind == SocialActivity::Kind::message) a.counterpart = QString::fromUtf8(people[random.bounded(8)]);
        if (a.kind == SocialActivity::Kind::post) a.engagement = random.bounded(50);
        out.append(a);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), QTimeZone::utc());
    QRandomGenerator random(61);
    const QList<EmailMessage> messages = benchMessages(400, now, random);
    const QList<SocialActivity> activities = benchActivities(60000, now, random);

    // Results of the timed work are added here so that the optimiser cannot drop it as unused; the
    // exit code depends on the sum too.
    qsizetype sink = 0;
    const double inbox = bench::millisPerCall(20, [&] {
        const EmailDigest digest = EmailDigest::make(messages, now);
        sink += digest.suggestions(now).size() + digest.unread;
    });
    const double inboxPeer = bench::millisPerCall(20, [&] {
        // Each message adds 0 or 1 for the search and 1 for its valid date, so this loop alone
        // makes sink positive.
        for (const EmailMessage& m : messages)
            sink += (m.subject + u' ' + m.snippet).toLower().contains(QLatin1String("invoice")) + m.date.isValid();
    });
    const double social = bench::millisPerCall(5, [&] {
        const SocialDigest digest = SocialDigest::make(activities, now, QTimeZone::utc());
        sink += digest.suggestions(true, true).size() + digest.total30;
    });
    const double socialPeer = bench::millisPerCall(5, [&] {
        // The text is dereferenced without a check, which holds because benchActivities sets it on
        // every record.
        for (const SocialActivity& a : activities) sink += a.text->toLower().size() + a.date.isValid();
    });

    std::printf("connection digests\n");
    std::printf("  inbox digest + findings, 400 messages:    %10.2f ms\n", inbox);
    std::printf("  peer: lower-case and search each message: %10.2f ms\n", inboxPeer);
    std::printf("  ratio (inbox / peer):                     %10.2f\n", inbox / inboxPeer);
    std::printf("  social digest + findings, 60000 activities:%9.2f ms\n", social);
    std::printf("  peer: lower-case each activity's text:    %10.2f ms\n", socialPeer);
    std::printf("  ratio (social / peer):                    %10.2f\n", social / socialPeer);
    // The exit code tells whether work was done, not whether it was fast: a high ratio still
    // returns 0.
    return sink > 0 ? 0 : 1;
}
