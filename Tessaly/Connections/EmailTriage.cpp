/*
 * Sorts a message into one category by searching its lower-cased subject and snippet for fixed
 * phrases and by checking its address and labels. The rules run in a fixed order and the first
 * match wins: automated mail, meeting, career, bill, deadline, reply, and fyi for the rest. The
 * phrase that matched is handed back so that the reason can quote it. The only shared state is the
 * set of hosts behind meetingLinkHosts, which the meeting rule reads.
 */
#include "Tessaly/Connections/EmailTriage.h"

#include "System/Foundation/DateDetector.h"

#include <initializer_list>

namespace {

using TriageCategory = EmailTriage::Category;

// Compared with whole labels, case included, unlike the word lists below, which match anywhere
// inside lower-cased text.
const std::initializer_list<const char*> kNoiseLabels{"CATEGORY_PROMOTIONS", "CATEGORY_SOCIAL", "CATEGORY_FORUMS"};
// Searched for in the lower-cased address, so entries must be lower case. The at sign in "news@"
// keeps an address starting with "newsroom@" from matching.
const std::initializer_list<const char*> kNoiseSenders{"noreply",    "no-reply",      "donotreply",   "do-not-reply",
                                                       "newsletter", "notifications", "notification", "mailer",
                                                       "marketing",  "news@",         "updates@",     "digest"};
const std::initializer_list<const char*> kMeetingWords{"invitation:", "invited you", "meeting request",
                                                       "calendar invite", "updated invitation"};
const std::initializer_list<const char*> kCareerWords{
    "interview", "recruiter", "your application", "job offer",          "offer letter",
    "position",  "hiring",    "candidate",        "talent acquisition", "next steps in the process"};
const std::initializer_list<const char*> kBillWords{
    "invoice",         "payment due",   "amount due", "bill is ready", "statement is ready", "statement is available",
    "past due",        "overdue",       "autopay",    "your receipt",  "renewal notice",     "will renew",
    "will auto-renew", "payment failed"};
const std::initializer_list<const char*> kDeadlineWords{
    "deadline", "due by",      "due on",    "due tomorrow", "due today", "by eod",      "end of day",     "asap",
    "urgent",   "by tomorrow", "by friday", "by monday",    "expires",   "last chance", "action required"};
// The question mark stands first, so a text with both "?" and "can you" is reported as a question.
const std::initializer_list<const char*> kReplyWords{
    "?",           "can you",       "could you",        "would you", "please",
    "let me know", "your thoughts", "following up",     "follow up", "any update",
    "get back to", "confirm",       "are you available"};

// The first keyword of the list that the text contains.
std::optional<QString> firstKeyword(const QString& text, std::initializer_list<const char*> words) {
    // The order of the list decides, not the position in the text. Matching is case-sensitive and
    // by substring: callers pass lower-cased text, and "position" is also found in "composition".
    for (const char* w : words) {
        const QString word = QString::fromUtf8(w);
        if (text.contains(word)) return word;
    }
    return std::nullopt;
}

std::optional<QString> meetingKeyword(const QString& text) {
    if (auto k = firstKeyword(text, kMeetingWords)) return k;
    const MeetingLinkHosts& hosts = meetingLinkHosts();
    // An empty host must be skipped, since every text contains the empty string and all mail
    // reaching this rule would become a meeting. Hosts are compared with lower-cased text, so they
    // must be set in lower case.
    for (const QString& host : {hosts.zoom, hosts.teams, hosts.meet})
        if (!host.isEmpty() && text.contains(host)) return host;
    return std::nullopt;
}

QString triageQuoted(const QString& keyword) { return QStringLiteral("“") + keyword + QStringLiteral("”"); }

// The first date of the text from an hour before the message was sent.
std::optional<QDateTime> dueDateOf(const EmailMessage& message) {
    const QString text = message.subject + QStringLiteral(". ") + message.snippet;
    // Dates are read relative to when the message was sent, not to when it is triaged; the current
    // time steps in only if the message has no valid date.
    const QDateTime reference = message.date.isValid() ? message.date : QDateTime::currentDateTimeUtc();
    // For a message sent at 10:00, a found date of 09:30 is accepted, while 09:00 or earlier is
    // passed over and the next one is tried.
    const QDateTime earliest = reference.addSecs(-3600);
    for (const ts::DateDetector::Found& found : ts::DateDetector::matches(text, reference))
        if (found.date > earliest) return found.date;
    return std::nullopt;
}

}  // namespace

MeetingLinkHosts& meetingLinkHosts() {
    // One instance, built on the first call and returned by reference, so an assignment through
    // the result changes what later triages look for.
    static MeetingLinkHosts hosts;
    return hosts;
}

EmailTriage EmailTriage::classify(const EmailMessage& message, const QDateTime& now) {
    const QString text = (message.subject + u' ' + message.snippet).toLower();
    const QString sender = message.fromName.isEmpty() ? message.fromAddress : message.fromName;
    const QString subject = message.subject;
    const std::optional<QDateTime> due = dueDateOf(message);

    EmailTriage triage;
    triage.message = message;
    // The due date and the task are set only here, so entries that bypass this helper, noise and
    // fyi, carry neither, even if a date was found in the text.
    const auto classed = [&](Category category, QString reason, QString task) {
        triage.category = category;
        triage.reason = std::move(reason);
        triage.suggestedTask = std::move(task);
        triage.dueDate = due;
        return triage;
    };
    const auto bill = [&](const QString& k) {
        return classed(TriageCategory::bill, QStringLiteral("Mentions ") + triageQuoted(k),
                       QStringLiteral("Pay or review: ") + subject);
    };

    const QString address = message.fromAddress.toLower();
    bool automated = text.contains(QStringLiteral("unsubscribe"));
    for (const char* label : kNoiseLabels) automated = automated || message.labels.contains(QString::fromUtf8(label));
    for (const char* pattern : kNoiseSenders) automated = automated || address.contains(QString::fromUtf8(pattern));
    // Automated mail is checked for bill words first, so that an invoice from a no-reply address
    // is not lost among newsletters. It ends here either way: an interview notice from such an
    // address becomes noise, not career.
    if (automated) {
        if (auto k = firstKeyword(text, kBillWords)) return bill(*k);
        triage.category = TriageCategory::noise;
        triage.reason = QStringLiteral("Automated or promotional sender");
        return triage;
    }
    // Runs before the career rule, so an interview mail with a call link is filed as a meeting.
    if (auto k = meetingKeyword(text))
        return classed(TriageCategory::meeting, QStringLiteral("Calendar or call link (") + triageQuoted(*k) + u')',
                       QStringLiteral("Respond to invite: ") + subject);
    if (auto k = firstKeyword(text, kCareerWords))
        return classed(TriageCategory::career, QStringLiteral("Career message (") + triageQuoted(*k) + u')',
                       QStringLiteral("Reply to ") + sender + QStringLiteral(" about ") + subject);
    if (auto k = firstKeyword(text, kBillWords)) return bill(*k);
    if (auto k = firstKeyword(text, kDeadlineWords))
        return classed(TriageCategory::deadline, QStringLiteral("Time-sensitive (") + triageQuoted(*k) + u')',
                       subject + QStringLiteral(" (from ") + sender + u')');
    if (auto k = firstKeyword(text, kReplyWords)) {
        // A request goes stale after seven days (604800 seconds, the exact limit included), but
        // only if it was read and is not marked important. It then falls through to fyi instead of
        // counting as a reply owed.
        const bool stale = !message.isUnread && !message.isImportant && message.date.secsTo(now) >= 604800;
        if (!stale)
            return classed(TriageCategory::needsReply,
                           *k == u"?" ? QStringLiteral("Asks you a question")
                                      : QStringLiteral("Asks you to act (") + triageQuoted(*k) + u')',
                           QStringLiteral("Reply to ") + sender + QStringLiteral(": ") + subject);
    }
    triage.category = TriageCategory::fyi;
    triage.reason = message.isImportant ? QStringLiteral("Marked important") : QStringLiteral("No action detected");
    return triage;
}
