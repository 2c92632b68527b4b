/*
 * Collects what the given lists hold about one meeting and turns it into text for a prompt. build
 * matches the attendees to people first, because the addresses and first names of the matches then
 * select the mail and part of the tasks; the words of the title select further tasks and the
 * earlier record. promptText writes a section for each part that has content, so a dossier for
 * which isEmpty is true gives an empty text.
 */
#include "Tessaly/ChiefOfStaff/MeetingDossier.h"

#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"

#include <algorithm>

namespace {

// 14 days of 86,400 seconds.
constexpr qint64 kRecentMailSeconds = 1'209'600;
constexpr int kMaximumEmails = 5;
constexpr int kMaximumTasks = 5;
constexpr int kMaximumDecisions = 4;
constexpr int kMaximumActionItems = 5;
constexpr int kSnippetLength = 120;

// Spaces and tabs, but not line breaks.
bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

// Unlike QString::trimmed, this leaves line breaks in place at both ends, so a text of one line
// break does not become empty.
QString trimmedBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin))) ++begin;
    while (end > begin && isBlank(text.at(end - 1))) --end;
    return text.mid(begin, end - begin);
}

// Expects a key already trimmed and lower-cased. The whole list is searched by address before any
// name is tried, so a card whose address is in the key wins over an earlier card that fits by name
// only. Within each pass the first fitting card is taken.
std::optional<PersonCard> match(const QString& key, const QList<PersonCard>& people) {
    if (key.isEmpty()) return std::nullopt;
    for (const PersonCard& card : people)
        if (!card.email.isEmpty() && key.contains(card.email.toLower())) return card;
    for (const PersonCard& card : people) {
        const QString name = card.name.toLower();
        // Containment in either direction needs more than three characters in the contained text:
        // the key "ann" fits only a card named exactly that, while "anna" also fits "Anna
        // Example". The length test on the card also keeps an empty name, which every key
        // contains, from matching.
        if (name == key || (key.size() > 3 && name.contains(key)) || (key.contains(name) && card.name.size() > 3))
            return card;
    }
    return std::nullopt;
}

qsizetype shared(const QSet<QString>& a, const QSet<QString>& b) {
    qsizetype n = 0;
    for (const QString& word : a) n += b.contains(word);
    return n;
}

}  // namespace

// Cuts the title at every character that is no letter, number or mark, then drops short words and
// stop words. "Weekly budget review: Q3 plan" gives "budget" and "plan": "weekly" and "review" are
// stop words and "q3" has only two characters.
QSet<QString> MeetingDossier::titleKeywords(const QString& title) {
    static const QSet<QString> stopWords{QStringLiteral("the"),    QStringLiteral("and"),     QStringLiteral("for"),
                                         QStringLiteral("with"),   QStringLiteral("meeting"), QStringLiteral("call"),
                                         QStringLiteral("sync"),   QStringLiteral("weekly"),  QStringLiteral("daily"),
                                         QStringLiteral("review"), QStringLiteral("chat"),    QStringLiteral("about"),
                                         QStringLiteral("from"),   QStringLiteral("this"),    QStringLiteral("that")};
    QSet<QString> words;
    QString piece;
    const auto keep = [&] {
        if (ts::graphemeCount(piece) > 2 && !stopWords.contains(piece)) words.insert(piece);
        piece.clear();
    };
    // Walks code points rather than UTF-16 units, so a letter stored as a surrogate pair is tested
    // and kept whole. Marks count as part of a word, or a decomposed accent would split it.
    for (const char32_t c : title.toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c))
            piece.append(QString::fromUcs4(&c, 1));
        else
            keep();
    }
    // The last word has no separator after it, so it has to be stored here.
    keep();
    return words;
}

MeetingDossier MeetingDossier::build(const QString& title, const QStringList& attendees,
                                     const QList<PersonCard>& people, const QList<EmailMessage>& emails,
                                     const QList<SecretaryTask>& tasks, const QList<MeetingRecord>& records,
                                     const QDateTime& start) {
    MeetingDossier dossier;
    QSet<QString> addresses;
    QSet<QString> firstNames;
    for (const QString& text : attendees) {
        if (trimmedBlanks(text).isEmpty()) continue;
        // The match uses the trimmed, lower-cased text, but the attendee keeps the text as given,
        // and stays in the list even when no person fits.
        Attendee attendee{text, match(trimmedBlanks(text.toLower()), people)};
        if (attendee.person) {
            if (!attendee.person->email.isEmpty()) addresses.insert(attendee.person->email.toLower());
            const QStringList parts = attendee.person->name.split(u' ', Qt::SkipEmptyParts);
            // First names are later searched for anywhere inside task titles, so those of one or
            // two characters are left out; they would turn up in too many words.
            if (!parts.isEmpty() && parts.first().size() > 2) firstNames.insert(parts.first().toLower());
        }
        dossier.attendees.append(std::move(attendee));
    }

    // Only a lower limit: mail dated after the start of the meeting also passes. The sender must
    // equal a matched address in full, apart from case.
    const QDateTime since = start.addSecs(-kRecentMailSeconds);
    for (const EmailMessage& message : emails)
        if (message.date >= since && addresses.contains(message.fromAddress.toLower()))
            dossier.recentEmails.append(message);
    // Sorting comes before the cut, so that the five newest remain rather than the first five of
    // the input; messages of the same date keep their input order.
    std::stable_sort(dossier.recentEmails.begin(), dossier.recentEmails.end(),
                     [](const EmailMessage& a, const EmailMessage& b) { return a.date > b.date; });
    if (dossier.recentEmails.size() > kMaximumEmails) dossier.recentEmails.resize(kMaximumEmails);

    const QSet<QString> keywords = titleKeywords(title);
    const qsizetype n = keywords.size();
    // Half of the title's keywords, rounded down, but at least one: 5 keywords need 2 shared, 3
    // need 1, and 1 needs 1. With no keywords at all, the n > 0 test below leaves only the first
    // names to select a task.
    const qsizetype needed = n > 1 ? n / 2 : 1;
    for (const SecretaryTask& task : tasks) {
        if (task.isCompleted) continue;
        const QString lower = task.title.toLower();
        const bool namesSomeone = std::any_of(firstNames.cbegin(), firstNames.cend(),
                                              [&](const QString& name) { return lower.contains(name); });
        if (namesSomeone || (n > 0 && shared(titleKeywords(task.title), keywords) >= needed))
            dossier.openTasks.append(task);
        // Stops at the first five fitting tasks in input order; completed ones were skipped above
        // and do not count.
        if (dossier.openTasks.size() == kMaximumTasks) break;
    }

    // Points into the caller's list, which is not changed here; what is needed is copied out
    // below.
    const MeetingRecord* best = nullptr;
    for (const MeetingRecord& record : records) {
        // The strict comparison leaves out a record dated at the very start of this meeting, and a
        // record without minutes has nothing to report.
        if (!(record.date < start) || !record.minutes) continue;
        const QSet<QString> words = titleKeywords(record.title);
        // Needed before the division: with no words on either side it would be 0 / 0, and the
        // resulting NaN is not below 0.5, so the record would pass as a match.
        if (words.isEmpty()) continue;
        // The shared words are measured against the larger of the two sets, so a long title does
        // not fit through one common word: 2 shared of 2 and 3 gives 0.67 and passes, 1 of 2 and 3
        // gives 0.33 and fails, and exactly 0.5 passes.
        if (double(shared(words, keywords)) / double(std::max(words.size(), n)) < 0.5) continue;
        // The latest fitting record wins; of two with the same date, the first in the list stays.
        if (!best || record.date > best->date) best = &record;
    }
    if (best) {
        LastTime last{best->title, best->date, best->minutes->decisions.mid(0, kMaximumDecisions), {}};
        for (const MeetingActionItem& item : best->minutes->actionItems.mid(0, kMaximumActionItems))
            last.actionItems.append(item.task);
        dossier.lastTime = std::move(last);
    }
    return dossier;
}

// Attendees without a matched person do not count, just as promptText leaves them out.
bool MeetingDossier::isEmpty() const {
    const bool anyPerson =
        std::any_of(attendees.cbegin(), attendees.cend(), [](const Attendee& a) { return a.person; });
    return !anyPerson && recentEmails.isEmpty() && openTasks.isEmpty() && !lastTime;
}

// Role, company and last contact appear only when present; the name and the relationship are
// written in any case.
QString MeetingDossier::attendeeLine(const PersonCard& person) {
    QString line = QStringLiteral("- ") + person.name;
    if (!person.role.isEmpty()) line += QStringLiteral(", ") + person.role;
    if (!person.company.isEmpty()) line += QStringLiteral(" at ") + person.company;
    line += QStringLiteral("; relationship ") + ts::rawValue(person.health).toLower();
    if (person.lastContact)
        line +=
            QStringLiteral("; last contact ") + ts::Formatters::date(*person.lastContact, ts::DateStyle::Abbreviated);
    return line;
}

QString MeetingDossier::promptText() const {
    QStringList sections;
    QStringList lines;
    for (const Attendee& attendee : attendees)
        if (attendee.person) lines.append(attendeeLine(*attendee.person));
    if (!lines.isEmpty()) sections.append(QStringLiteral("ATTENDEE CONTEXT:\n") + lines.join(u'\n'));

    lines.clear();
    for (const EmailMessage& message : recentEmails)
        lines.append(QStringLiteral("- ") + (message.fromName.isEmpty() ? message.fromAddress : message.fromName) +
                     QStringLiteral(": ") + message.subject + QStringLiteral(" — ") +
                     ts::graphemePrefix(message.snippet, kSnippetLength));
    if (!lines.isEmpty()) sections.append(QStringLiteral("RECENT EMAILS FROM ATTENDEES:\n") + lines.join(u'\n'));

    lines.clear();
    for (const SecretaryTask& task : openTasks) lines.append(QStringLiteral("- ") + task.title);
    if (!lines.isEmpty()) sections.append(QStringLiteral("OPEN TASKS RELATED:\n") + lines.join(u'\n'));

    // The heading is written even when there are neither decisions nor action items. The line
    // break belongs to the decisions line, so without action items the text ends with one.
    if (lastTime) {
        QString section = QStringLiteral("LAST TIME (") + lastTime->title + QStringLiteral(", ") +
                          ts::Formatters::date(lastTime->date, ts::DateStyle::Abbreviated) + QStringLiteral("):\n");
        if (!lastTime->decisions.isEmpty())
            section += QStringLiteral("Decisions: ") + lastTime->decisions.join(QStringLiteral("; ")) + u'\n';
        if (!lastTime->actionItems.isEmpty())
            section += QStringLiteral("Action items: ") + lastTime->actionItems.join(QStringLiteral("; "));
        sections.append(section);
    }
    return sections.join(u'\n');
}
