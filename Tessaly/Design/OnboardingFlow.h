#pragma once
// The first-run flow's state and rules: six pages, the picked priorities, and what
// finishing does (store the priorities, remember them, choose the first section,
// refresh the plan). The pages themselves are Screens/OnboardingView.
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Navigation/RootSection.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimeZone>
#include <functional>

namespace ts {
class Preferences;
}

enum class OnboardingGoal { workday, jobSearch, career, health, money };

// Raw value, title, symbol.
template <>
struct ts::EnumTable<OnboardingGoal> {
    using E = OnboardingGoal;
    static constexpr std::array cases{
        EnumCase<E>{E::workday, "workday", "Run my workday", "briefcase.fill"},
        EnumCase<E>{E::jobSearch, "jobSearch", "Find a new job", "magnifyingglass.circle.fill"},
        EnumCase<E>{E::career, "career", "Grow my career", "chart.line.uptrend.xyaxis"},
        EnumCase<E>{E::health, "health", "Health, sleep & habits", "heart.fill"},
        EnumCase<E>{E::money, "money", "Bills, money & life admin", "banknote.fill"},
    };
};

namespace onboarding {

using Goals = QSet<OnboardingGoal>;

QString subtitle(OnboardingGoal goal);
QColor tint(OnboardingGoal goal);

// One row of the features page.
struct FeatureInfo {
    QString icon;
    QString title;
    QString description;
    QColor color;
    bool operator==(const FeatureInfo&) const = default;
};
// The framing rows of the features page.
FeatureInfo chiefOfStaffFeature();
FeatureInfo assistantFeature();
// The goal rows for the picked goals (all goals when none is picked), in goal order:
// at most five with a pick, four without.
QList<FeatureInfo> featureList(const Goals& goals);

// "onboarding.goals": raw values sorted by character code, joined with ",".
QString storedGoalsText(const Goals& goals);
// Pieces that name no goal, and empty pieces, are dropped.
Goals goalsFromStoredText(const QString& text);
// "My priorities in Tessaly: " and the lower-cased titles in goal order; empty for none.
QString priorityMemoryText(const Goals& goals);
// money, else life for health, else today.
RootSection firstSection(const Goals& goals);

// A whole hour as the locale's short time of today ("9:00 AM", "09:00"); the hour and
// ":00" when today has no such time.
QString hourLabel(int hour, const QDateTime& now = QDateTime::currentDateTimeUtc(), const QString& locale = {},
                  const QTimeZone& zone = {});

// The accessibility text of the step indicator.
QString stepText(int page, int pageCount);

}  // namespace onboarding

class OnboardingFlow : public QObject {
    Q_OBJECT
public:
    inline static const QString storedGoalsKey = QStringLiteral("onboarding.goals");
    static constexpr int pageCount = 6;

    // What finishing asks of the rest of the application.
    struct Targets {
        std::function<void(const QString& text)> rememberPreference;
        std::function<void(RootSection)> showSection;
        std::function<void()> refreshPlan;
    };

    OnboardingFlow(ts::Preferences& preferences, Targets targets, QObject* parent = nullptr);

    int page() const { return m_page; }
    bool isLastPage() const { return m_page >= pageCount - 1; }
    const onboarding::Goals& goals() const { return m_goals; }

    // Title of the next button on the current page.
    QString nextTitle() const;
    // "Skip" is offered on every page but the last.
    bool offersSkip() const { return !isLastPage(); }
    bool offersBack() const { return m_page > 0; }

    void toggleGoal(OnboardingGoal goal);
    // Replaces the goals with the stored ones; runs each time the flow is shown.
    void restoreGoals();

    // Next page, or finish on the last page.
    void next();
    void back();
    void setPage(int page);
    // Stores the goals, remembers them, chooses the first section, refreshes the plan and
    // announces finished(). Called by "Skip" and by the next button on the last page.
    void finish();

Q_SIGNALS:
    void pageChanged(int page);
    void goalsChanged();
    void finished();

private:
    ts::Preferences& m_preferences;
    Targets m_targets;
    int m_page = 0;
    onboarding::Goals m_goals;
};
