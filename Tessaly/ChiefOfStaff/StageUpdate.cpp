/*
 * Reads mail for signs that a job application has moved on, using lower-cased substring tests and
 * no other parsing. The words of the company name pick the messages, a phrase table turns subject
 * and snippet into a stage, and the pipeline order decides whether that stage counts as progress.
 * The strongest stage per application is held in local containers, so nothing but the constant
 * tables outlives a call.
 */
#include "Tessaly/ChiefOfStaff/StageUpdate.h"

#include "System/Foundation/Json.h"

#include <QHash>
#include <algorithm>

namespace {

struct PhraseRow {
    ApplicationStatus stage;
    QStringList phrases;
};

// Rows are tried from the top and the first hit wins, so specific phrases must stay above general
// ones: "phone interview" also contains "interview" and would become the plain interview stage if
// that row came first. Phrases must be lower case, because classify lowers the text but not the
// phrases.
const QList<PhraseRow>& phraseTable() {
    using S = ApplicationStatus;
    static const QList<PhraseRow> rows{
        {S::offerReceived,
         {QStringLiteral("pleased to offer"), QStringLiteral("offer letter"), QStringLiteral("extend an offer"),
          QStringLiteral("job offer"), QStringLiteral("offer of employment")}},
        {S::rejected,
         {QStringLiteral("unfortunately"), QStringLiteral("not moving forward"), QStringLiteral("other candidates"),
          QStringLiteral("decided not to proceed"), QStringLiteral("won't be moving"),
          QStringLiteral("will not be moving"), QStringLiteral("position has been filled"),
          QStringLiteral("regret to inform")}},
        {S::finalRound,
         {QStringLiteral("final round"), QStringLiteral("final interview"), QStringLiteral("onsite interview"),
          QStringLiteral("on-site interview")}},
        {S::technicalRound,
         {QStringLiteral("technical interview"), QStringLiteral("coding interview"), QStringLiteral("take-home"),
          QStringLiteral("technical assessment"), QStringLiteral("coding challenge")}},
        {S::phoneInterview,
         {QStringLiteral("phone screen"), QStringLiteral("phone interview"), QStringLiteral("recruiter call"),
          QStringLiteral("intro call"), QStringLiteral("screening call")}},
        {S::interview,
         {QStringLiteral("interview"), QStringLiteral("schedule a time"), QStringLiteral("your availability"),
          QStringLiteral("invite you to"), QStringLiteral("next steps in the process")}},
        {S::applied,
         {QStringLiteral("application received"), QStringLiteral("thank you for applying"),
          QStringLiteral("thanks for applying"), QStringLiteral("we received your application"),
          QStringLiteral("application has been submitted")}},
    };
    return rows;
}

// Compared with whole lower-cased pieces, so an entry in capitals would match nothing.
const QStringList& fillerWords() {
    static const QStringList words{
        QStringLiteral("inc"),   QStringLiteral("llc"),         QStringLiteral("ltd"),
        QStringLiteral("corp"),  QStringLiteral("corporation"), QStringLiteral("company"),
        QStringLiteral("group"), QStringLiteral("the"),         QStringLiteral("co"),
        QStringLiteral("plc"),   QStringLiteral("gmbh"),        QStringLiteral("technologies"),
        QStringLiteral("labs")};
    return words;
}

// Decides which of two updates for one application is kept. A rejection gets a fixed 100 in place
// of its pipeline index, and a negative index counts as 0.
int rank(const StageUpdate& u) {
    if (u.to == ApplicationStatus::rejected) return 100;
    return std::max(pipelineIndex(u.to), 0);
}

}  // namespace

// The message is not part of the id, so a second mail pointing to the same stage yields the same
// id.
QString StageUpdate::id() const { return ts::json::uuidText(applicationID) + u'|' + ts::rawValue(to); }

// Case-sensitive, so callers lower both sides first. An empty list gives false.
bool StageUpdate::containsAnyPhrase(const QStringList& phrases, const QString& text) {
    return std::any_of(phrases.begin(), phrases.end(), [&](const QString& p) { return text.contains(p); });
}

std::optional<ApplicationStatus> StageUpdate::classify(const QString& subject, const QString& snippet) {
    // The space keeps the last word of the subject apart from the first of the snippet. A phrase
    // may span the two: "Phone" and "interview on Monday" give "phone interview".
    const QString text = (subject + u' ' + snippet).toLower();
    for (const PhraseRow& row : phraseTable())
        if (containsAnyPhrase(row.phrases, text)) return row.stage;
    return std::nullopt;
}

// "Blue Harbor Labs, Inc." gives "blue" and "harbor"; "J&K Co" gives an empty list, since each
// piece is too short.
QStringList StageUpdate::companyTokens(const QString& company) {
    QStringList tokens;
    QString piece;
    auto finish = [&] {
        if (piece.size() > 2 && !fillerWords().contains(piece)) tokens << piece;
        piece.clear();
    };
    for (const QChar c : company.toLower()) {
        if (c.isLetterOrNumber())
            piece += c;
        else
            finish();
    }
    // The last word has no separator after it, so it must be closed here or it would be lost.
    finish();
    return tokens;
}

QList<StageUpdate> StageUpdate::detect(const QList<EmailMessage>& emails, const QList<JobApplication>& applications) {
    QHash<QUuid, StageUpdate> found;
    // QHash has no dependable iteration order; this list keeps the order in which applications
    // first matched.
    QList<QUuid> order;
    for (const JobApplication& app : applications) {
        if (app.status == ApplicationStatus::accepted || app.status == ApplicationStatus::rejected ||
            app.status == ApplicationStatus::withdrawn)
            continue;
        const QStringList tokens = companyTokens(app.company);
        // With no words to look for, no message could be tied to this company.
        if (tokens.isEmpty()) continue;
        // One day of slack: for an application dated noon UTC on the 10th, mail from noon on the
        // 9th still counts.
        const QDateTime earliest = app.dateApplied.addSecs(-86'400);
        for (const EmailMessage& m : emails) {
            if (m.date < earliest) continue;
            const QString haystack = (m.fromAddress + u' ' + m.fromName + u' ' + m.subject).toLower();
            if (!containsAnyPhrase(tokens, haystack)) continue;
            const std::optional<ApplicationStatus> stage = classify(m.subject, m.snippet);
            if (!stage) continue;
            // Only a later stage than the current one is progress, so mail confirming the present
            // stage is dropped. A rejection skips the comparison.
            if (*stage != ApplicationStatus::rejected && pipelineIndex(app.status) >= pipelineIndex(*stage)) continue;
            StageUpdate update{app.id, app.company, app.status, *stage, m.subject, m.id};
            auto held = found.find(app.id);
            // The first match is stored, and a later one replaces it only with a strictly higher
            // rank; on a tie the earlier message in the list stays as evidence.
            if (held == found.end()) {
                found.insert(app.id, update);
                order.append(app.id);
            } else if (rank(update) > rank(*held)) {
                *held = update;
            }
        }
    }
    QList<StageUpdate> out;
    for (const QUuid& id : order) out.append(found.value(id));
    // Stable, so applications to the same company keep their match order.
    std::stable_sort(out.begin(), out.end(),
                     [](const StageUpdate& a, const StageUpdate& b) { return a.company < b.company; });
    return out;
}
