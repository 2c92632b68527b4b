#include "Tessaly/Career/CareerJobsService.h"

#include "System/Foundation/Text.h"
#include "Tessaly/Career/CareerDocuments.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Documents/KeywordTokens.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace {

// White space and punctuation at either end of a piece of a skills section.
bool isTrimmedFromSkill(QChar c) {
    return c.isSpace() || c.category() == QChar::Punctuation_Connector || c.category() == QChar::Punctuation_Dash ||
           c.category() == QChar::Punctuation_Open || c.category() == QChar::Punctuation_Close ||
           c.category() == QChar::Punctuation_InitialQuote || c.category() == QChar::Punctuation_FinalQuote ||
           c.category() == QChar::Punctuation_Other;
}

QString trimmed(QString text, const std::function<bool(QChar)>& drop) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && drop(text[from])) ++from;
    while (to > from && drop(text[to - 1])) --to;
    return text.mid(from, to - from);
}

// The pieces after the first "skills" of a document's text.
QStringList documentSkills(const QString& body) {
    const qsizetype at = body.indexOf(QStringLiteral("skills"), 0, Qt::CaseInsensitive);
    if (at < 0) return {};
    static const QRegularExpression separators(QStringLiteral("[,\\n\u2022|\\-]"));
    QStringList skills;
    for (const QString& piece : ts::graphemePrefix(body.mid(at + 6), 400).split(separators, Qt::SkipEmptyParts)) {
        const QString skill = trimmed(piece, isTrimmedFromSkill);
        const qsizetype length = ts::graphemeCount(skill);
        if (length >= 2 && length <= 30) skills << skill;
    }
    return skills;
}

QSet<QString> distinctTokens(const QString& text) {
    const QStringList tokens = keywordTokens(text);
    return QSet<QString>(tokens.begin(), tokens.end());
}

}  // namespace

QStringList JobAlertService::profileSkills() {
    const QList<CareerDocument>& documents = CareerDocumentStore::shared().documents();
    return skillsFrom(careerResumeSkills(), ProfileManager::shared().profile().skills,
                      documents.isEmpty() ? QString() : documents.first().body);
}

QStringList JobAlertService::skillsFrom(const QList<QStringList>& resumeSkills, const QStringList& profileSkills,
                                        const QString& firstDocumentBody) {
    QStringList collected;
    for (const QStringList& skills : resumeSkills) collected << skills;
    collected << profileSkills;
    if (collected.isEmpty()) collected = documentSkills(firstDocumentBody);
    QStringList skills;
    QSet<QString> seen;
    for (const QString& skill : collected) {
        if (skills.size() == 25) break;
        if (seen.contains(skill.toLower())) continue;
        seen.insert(skill.toLower());
        skills << skill;
    }
    return skills;
}

JobMatch JobAlertService::scoreListing(const JobListing& listing, const QString& keywords, const QStringList& skills) {
    const QSet<QString> keywordSet = distinctTokens(keywords);
    const QSet<QString> titleSet = distinctTokens(listing.title);
    const double titlePart =
        keywordSet.isEmpty()
            ? 25.0
            : 50.0 * double(QSet<QString>(keywordSet).intersect(titleSet).size()) / double(keywordSet.size());

    const QString text = (listing.title + u' ' + listing.tags.join(u' ') + u' ' + listing.snippet).toLower();
    JobMatch match;
    for (const QString& skill : skills) {
        // Trimmed of white space, not of line breaks.
        const QString needle = trimmed(skill, [](QChar c) {
                                   return c.isSpace() && c != u'\n' && c != u'\r' && c != u'\v' && c != u'\f' &&
                                          c != QChar(0x85) && c != QChar(0x2028) && c != QChar(0x2029);
                               }).toLower();
        if (ts::graphemeCount(needle) < 2) continue;
        const QRegularExpression word(
            QStringLiteral("\\b") + QRegularExpression::escape(needle) + QStringLiteral("\\b"),
            QRegularExpression::UseUnicodePropertiesOption);
        if (word.match(text).hasMatch()) match.matchedSkills << skill;
    }
    double skillPart = 25.0;
    if (!skills.isEmpty()) {
        const double ratio = double(match.matchedSkills.size()) / double(std::min<qsizetype>(skills.size(), 6));
        skillPart = ratio < 1 ? 50.0 * ratio : 50.0;
    }
    match.score = int(std::round(titlePart + skillPart));
    return match;
}
