/*
 * Drives the first-run flow: a page index and a set of picked goals, plus the free functions that
 * turn those goals into feature rows, stored text, a memory sentence and a first section. Moves
 * between pages go through setPage(), which clamps and signals; next() on the last page runs
 * finish() instead. Picks live only in memory until finish() writes them, and restoreGoals() reads
 * that text back. Goals sit in an unordered set, so functions whose output order matters either
 * walk the enum's table or sort.
 */
#include "Tessaly/Design/OnboardingFlow.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Design/DesignSystem.h"

#include <algorithm>

namespace onboarding {

QString subtitle(OnboardingGoal goal) {
    switch (goal) {
    case OnboardingGoal::workday: return QStringLiteral("Meetings, tasks, email, documents");
    case OnboardingGoal::jobSearch: return QStringLiteral("Applications, resumes, interviews");
    case OnboardingGoal::career: return QStringLiteral("Coaching, networking, offers");
    case OnboardingGoal::health: return QStringLiteral("Energy, recovery, routines");
    case OnboardingGoal::money: return QStringLiteral("Spending, renewals, deadlines");
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn when a
    // new goal is not handled above.
    return {};
}

QColor tint(OnboardingGoal goal) {
    using namespace ts::design;
    switch (goal) {
    case OnboardingGoal::workday: return systemBlue();
    case OnboardingGoal::jobSearch: return systemOrange();
    case OnboardingGoal::career: return systemIndigo();
    case OnboardingGoal::health: return systemPink();
    case OnboardingGoal::money: return systemGreen();
    }
    // A default QColor is an invalid colour, not black.
    return {};
}

FeatureInfo chiefOfStaffFeature() {
    return {QStringLiteral("person.crop.circle.badge.checkmark"), QStringLiteral("Chief of Staff"),
            QStringLiteral("Every morning: a short brief, a time-blocked plan around your meetings, and suggestions to "
                           "approve with one click."),
            ts::design::brandPrimary()};
}

FeatureInfo assistantFeature() {
    return {
        QStringLiteral("sparkles"), QStringLiteral("Assistant"),
        QStringLiteral("Ask anything about your tasks, calendar, career or health. Say \u201CRemember that\u2026\u201D "
                       "and it will."),
        ts::design::systemIndigo()};
}

namespace {

// Gives two rows for workday and one for each other goal, so all five goals together make six
// rows, which is more than featureList() keeps.
QList<FeatureInfo> goalFeatures(OnboardingGoal goal) {
    using namespace ts::design;
    switch (goal) {
    case OnboardingGoal::workday:
        return {{QStringLiteral("waveform.circle.fill"), QStringLiteral("Meetings that run themselves"),
                 QStringLiteral("Prep with who's coming and what you last agreed, record and transcribe, then turn "
                                "action items into tasks."),
                 systemBlue()},
                {QStringLiteral("checklist"), QStringLiteral("Everything in one place"),
                 QStringLiteral("All your tasks, people and money in one view, plus documents, contracts, scans and "
                                "email triage."),
                 systemTeal()}};
    case OnboardingGoal::jobSearch:
        return {{QStringLiteral("doc.text.fill"), QStringLiteral("Job search on autopilot"),
                 QStringLiteral("Find jobs, tailor your resume in 12 styles, write cover letters, and let interview or "
                                "offer emails update your pipeline."),
                 systemOrange()}};
    case OnboardingGoal::career:
        return {{QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("Career coach"),
                 QStringLiteral("Interview practice with STAR stories, offer comparison and networking reminders."),
                 systemIndigo()}};
    case OnboardingGoal::health:
        return {{QStringLiteral("heart.text.square.fill"), QStringLiteral("Energy-aware living"),
                 QStringLiteral("Sleep and recovery data shape your plan; habits, check-ins and a burnout-risk score "
                                "keep you sustainable."),
                 systemPink()}};
    case OnboardingGoal::money:
        return {
            {QStringLiteral("banknote.fill"), QStringLiteral("Money & life admin"),
             QStringLiteral("Bills, renewals and free trials are flagged before they cost you; spending and budgets "
                            "at a glance."),
             systemGreen()}};
    }
    return {};
}

}  // namespace

QList<FeatureInfo> featureList(const Goals& goals) {
    QList<FeatureInfo> rows;
    // Walks the enum's table rather than the set, so rows come out in goal order whatever order
    // the user picked them in.
    for (OnboardingGoal goal : ts::allCases<OnboardingGoal>())
        if (goals.isEmpty() || goals.contains(goal)) rows += goalFeatures(goal);
    // With no pick all six rows are gathered and four kept: both workday rows, job search and
    // career. With all five goals picked, five are kept and the money row drops off the end.
    const qsizetype keep = goals.isEmpty() ? 4 : 5;
    if (rows.size() > keep) rows.resize(keep);
    return rows;
}

QString storedGoalsText(const Goals& goals) {
    QStringList raw;
    for (OnboardingGoal goal : goals) raw.append(ts::rawValue(goal));
    // Set iteration order is unspecified, so without the sort the same goals could be stored as
    // different texts. The comparison is by character code and independent of the locale: money
    // and career give "career,money".
    std::sort(raw.begin(), raw.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return raw.join(u',');
}

Goals goalsFromStoredText(const QString& text) {
    Goals goals;
    // Inserting into a set also merges duplicates: "money,,money" yields one goal.
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts))
        if (const auto goal = ts::enumFromRaw<OnboardingGoal>(piece)) goals.insert(*goal);
    return goals;
}

QString priorityMemoryText(const Goals& goals) {
    QStringList titles;
    // Health and money give "health, sleep & habits, bills, money & life admin" after the prefix;
    // titles contain commas themselves, so this text cannot be split back into goals.
    for (OnboardingGoal goal : ts::allCases<OnboardingGoal>())
        if (goals.contains(goal)) titles.append(ts::displayText(goal).toLower());
    if (titles.isEmpty()) return {};
    return QStringLiteral("My priorities in Tessaly: ") + titles.join(QStringLiteral(", "));
}

RootSection firstSection(const Goals& goals) {
    // Order decides when both are picked: money wins over health. Workday, job search and career
    // do not affect the result.
    if (goals.contains(OnboardingGoal::money)) return RootSection::money;
    if (goals.contains(OnboardingGoal::health)) return RootSection::life;
    return RootSection::today;
}

QString hourLabel(int hour, const QDateTime& now, const QString& locale, const QTimeZone& zone) {
    return ts::Formatters::hourOfDay(hour, now, locale, zone);
}

// Pages count from zero, so page 0 of 6 reads "Step 1 of 6".
QString stepText(int page, int pageCount) { return QStringLiteral("Step %1 of %2").arg(page + 1).arg(pageCount); }

}  // namespace onboarding

// The preferences are held by reference and must outlive the flow. Goals start empty; stored ones
// appear only after restoreGoals().
OnboardingFlow::OnboardingFlow(ts::Preferences& preferences, Targets targets, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_targets(std::move(targets)) {}

QString OnboardingFlow::nextTitle() const {
    switch (m_page) {
    case 0: return QStringLiteral("Let's Go");
    // This title depends on the goals as well as the page, so a button showing it must be updated
    // on goalsChanged() as well as pageChanged().
    case 1: return m_goals.isEmpty() ? QStringLiteral("Skip This") : QStringLiteral("Continue");
    default: return isLastPage() ? QStringLiteral("Start Using Tessaly") : QStringLiteral("Next");
    }
}

void OnboardingFlow::toggleGoal(OnboardingGoal goal) {
    // QSet::remove() returns false when the goal was absent, and only then is it inserted.
    if (!m_goals.remove(goal)) m_goals.insert(goal);
    Q_EMIT goalsChanged();
}

void OnboardingFlow::restoreGoals() {
    // Replaces the whole set, so picks not yet stored by finish() are lost.
    m_goals = onboarding::goalsFromStoredText(m_preferences.stringValue(storedGoalsKey, QString()));
    Q_EMIT goalsChanged();
}

void OnboardingFlow::setPage(int page) {
    // Clamping lets back() pass m_page - 1 unchecked: on page 0 it asks for -1, gets 0, and the
    // equality test below returns without a signal.
    page = std::clamp(page, 0, pageCount - 1);
    if (page == m_page) return;
    m_page = page;
    Q_EMIT pageChanged(page);
}

void OnboardingFlow::next() {
    if (m_page < pageCount - 1)
        setPage(m_page + 1);
    else
        finish();
}

void OnboardingFlow::back() { setPage(m_page - 1); }

// Goals are stored before any target is called, so a target that reads the preferences finds the
// new value. Each target may be left unset and is tested first, because calling an empty
// std::function throws. With no goals picked, nothing is remembered and the first section is
// today. The signal comes last, after the targets have returned; the page and goals are not reset.
void OnboardingFlow::finish() {
    m_preferences.set(storedGoalsKey, onboarding::storedGoalsText(m_goals));
    const QString memory = onboarding::priorityMemoryText(m_goals);
    if (!memory.isEmpty() && m_targets.rememberPreference) m_targets.rememberPreference(memory);
    if (m_targets.showSection) m_targets.showSection(onboarding::firstSection(m_goals));
    if (m_targets.refreshPlan) m_targets.refreshPlan();
    Q_EMIT finished();
}

#include "moc_OnboardingFlow.cpp"
