#pragma once
// The personal monthly budget plan: take-home income, the budgeting method, the plan's
// lines in three buckets and the savings goals, kept as one record under
// "organizer_budget_v1". Amounts are plain numbers in the user's currency.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Organizer/OrganizerStore.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>

enum class BudgetBucket { needs, wants, savings };
enum class BudgetMethod { fiftyThirtyTwenty, zeroBased };

// The raw value is also the display text: changing one breaks stored plans.
template <>
struct ts::EnumTable<BudgetBucket> {
    using E = BudgetBucket;
    static constexpr std::array cases{
        EnumCase<E>{E::needs, "Needs", "Needs"},
        EnumCase<E>{E::wants, "Wants", "Wants"},
        EnumCase<E>{E::savings, "Savings & debt", "Savings & debt"},
    };
};
template <>
struct ts::EnumTable<BudgetMethod> {
    using E = BudgetMethod;
    static constexpr std::array cases{
        EnumCase<E>{E::fiftyThirtyTwenty, "50/30/20", "50/30/20"},
        EnumCase<E>{E::zeroBased, "Every dollar has a job", "Every dollar has a job"},
    };
};

struct BudgetLine {
    using Bucket = BudgetBucket;
    QUuid id = QUuid::createUuid();
    QString name;
    Bucket bucket = Bucket::needs;
    double planned = 0;
    QStringList keywords;  // tie spending to the line: case-insensitive substrings
    bool operator==(const BudgetLine&) const = default;
};
TS_JSON_FIELDS(BudgetLine, id, name, bucket, planned, keywords)

struct SavingsGoal {
    QUuid id = QUuid::createUuid();
    QString name;
    double target = 0;
    double saved = 0;
    QDateTime by;
    bool operator==(const SavingsGoal&) const = default;

    struct Monthly {
        double amount = 0;
        int months = 1;
    };
    // What is left to save spread over the whole months from `from` to `by` (at least one).
    Monthly monthlyAmount(const QDateTime& from, const QTimeZone& zone = {}) const;
};
TS_JSON_FIELDS(SavingsGoal, id, name, target, saved, by)

struct MonthlyBudget {
    using Method = BudgetMethod;
    double income = 0;  // 0 or less: not entered yet
    Method method = Method::fiftyThirtyTwenty;
    QList<BudgetLine> lines = defaultLines();
    QList<SavingsGoal> goals;
    bool operator==(const MonthlyBudget&) const = default;

    // The eleven starter lines, planned at 0; their ids are made once per run.
    static const QList<BudgetLine>& defaultLines();
};
TS_JSON_FIELDS(MonthlyBudget, income, method, lines, goals)

class BudgetPlanStore : public OrganizerStore {
    Q_OBJECT
public:
    inline static const QString key = QStringLiteral("organizer_budget_v1");

    static BudgetPlanStore& shared();
    // A store on the protected store (none: it does not persist) starts with the starter
    // plan, loads the stored plan (on the worker when `background`), writes a plan it
    // read back once, and loads again on every reload.
    explicit BudgetPlanStore(SecureStore* store, bool background = false, QObject* parent = nullptr);

    const MonthlyBudget& budget() const { return m_budget; }
    // Replaces the whole plan and saves it. A plan holding a number that is not finite
    // cannot be stored: it is refused (false) and the last good plan stays.
    bool setBudget(const MonthlyBudget& budget);

protected:
    void save() override;

private:
    MonthlyBudget m_budget;
};
