/*
 * Imports a statement on a worker, reduces it to recurring charges and offers these as list rows
 * that can be turned into subscriptions. A generation number ties a worker's result to the request
 * that started it, so a superseded import is dropped on return. Whether a row is tracked combines
 * the flag set at detection with a set of merchant keys held here, which outlives a change of
 * rows.
 */
#include "Tessaly/Organizer/RecurringChargesModel.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/WorkerPool.h"
#include "Tessaly/Life/LifeAdminAgent.h"

namespace {
// Carries the worker's outcome back: on failure import is empty and error holds the text to show.
struct ImportResult {
    std::optional<StatementImport> import;
    QString error;
};
}  // namespace

RecurringChargesModel::RecurringChargesModel(LifeAdminAgent& admin, QObject* parent)
    : QAbstractListModel(parent), m_admin(&admin) {
    // A subscription added or removed elsewhere may change what counts as tracked.
    connect(&admin, &LifeAdminAgent::changed, this, [this] {
        // Without rows there is no valid index range to announce.
        if (m_charges.isEmpty()) return;
        Q_EMIT dataChanged(index(0), index(int(m_charges.size()) - 1), {TrackedRole});
        Q_EMIT changed();
    });
}

int RecurringChargesModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a row has no children of its own.
    return parent.isValid() ? 0 : int(m_charges.size());
}

QVariant RecurringChargesModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid, out-of-range and foreign indexes, which keeps the row access below within
    // bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const RecurringCharge& charge = m_charges[index.row()];
    switch (role) {
    case Qt::DisplayRole: return charge.displayName;
    case Qt::AccessibleTextRole:
        return QString(charge.displayName + QStringLiteral(", ") + detailLine(charge) +
                       (isTracked(charge) ? QStringLiteral(", tracked") : QString()));
    case MerchantRole: return charge.merchant;
    case DetailRole: return detailLine(charge);
    case TrackedRole: return isTracked(charge);
    default: return {};
    }
}

QHash<int, QByteArray> RecurringChargesModel::roleNames() const {
    // Starts from the base names so that the standard roles stay reachable by name beside the
    // three added ones.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert({{MerchantRole, "merchant"}, {DetailRole, "detail"}, {TrackedRole, "tracked"}});
    return names;
}

double RecurringChargesModel::yearlyTotal() const {
    double total = 0;
    for (const RecurringCharge& c : m_charges) total += c.annualCost;
    return total;
}

// untrack clears only the second condition; a charge flagged at detection stays tracked.
bool RecurringChargesModel::isTracked(const RecurringCharge& charge) const {
    return charge.alreadyTracked || m_tracked.contains(charge.merchant);
}

QList<RecurringCharge> RecurringChargesModel::untracked() const {
    QList<RecurringCharge> out;
    for (const RecurringCharge& c : m_charges)
        if (!isTracked(c)) out.append(c);
    return out;
}

// Compares with the charge just before and ignores rises of up to 3%: 10.00 to 10.20 gives
// nothing, 10.00 to 11.00 gives 1.00. A rise further back isn't reported.
std::optional<double> RecurringChargesModel::priceIncrease(const RecurringCharge& charge) {
    if (!charge.previousAmount || !(charge.lastAmount > *charge.previousAmount * 1.03)) return std::nullopt;
    return charge.lastAmount - *charge.previousAmount;
}

QList<RecurringCharge> RecurringChargesModel::increased() const {
    QList<RecurringCharge> out;
    for (const RecurringCharge& c : m_charges)
        if (priceIncrease(c)) out.append(c);
    return out;
}

QString RecurringChargesModel::money(double amount, const QString& locale) {
    return ts::Formatters::money(amount, locale);
}

QString RecurringChargesModel::detailLine(const RecurringCharge& charge, const QString& locale) {
    return money(charge.lastAmount, locale) + u' ' + ts::displayText(charge.cycle).toLower() + QStringLiteral(" · ") +
           money(charge.annualCost, locale) + QStringLiteral("/yr · next ~") +
           ts::Formatters::date(charge.nextExpected, ts::DatePlace::row, locale);
}

// Emits changed itself, so callers set their other state first; an empty text clears the error.
void RecurringChargesModel::setError(const QString& error) {
    m_error = error;
    Q_EMIT changed();
}

void RecurringChargesModel::importFailed(const QString& failure) {
    // Outdates an import still running, whose late result would otherwise replace this failure.
    // That result then returns early, so importFinished is emitted here.
    ++m_generation;
    m_importing = false;
    setError(failure);
    Q_EMIT importFinished();
}

void RecurringChargesModel::importStatement(const QString& path) {
    // If a second import starts while the first runs, the first comes back with 1 against a
    // current 2 and is ignored, leaving m_importing set for the second.
    const quint64 generation = ++m_generation;
    m_importing = true;
    setError({});
    ts::readOnWorker(
        this,
        [path, locale = QLocale(ts::Calendar::defaultLocale())]() -> ImportResult {
            // Exceptions are turned into text on the worker: a UserFacingError passes on its own
            // message, other standard exceptions get a general sentence.
            try {
                return {StatementImporter::importFile(path, locale), {}};
            } catch (const ts::UserFacingError& e) {
                return {std::nullopt, e.message()};
            } catch (const std::exception&) {
                return {std::nullopt, QStringLiteral("The file couldn't be read.")};
            }
        },
        [generation](RecurringChargesModel& self, ImportResult result) {
            // Only the newest import shows.
            if (generation != self.m_generation) return;
            // Cleared before either branch, since both emit changed and listeners may read the
            // state at once.
            self.m_importing = false;
            if (result.import)
                self.showImport(*result.import);
            else
                self.setError(result.error);
            // The statement's rows go with the worker's copy.
            ts::releaseOnWorker(std::move(result));
            Q_EMIT self.importFinished();
        });
}

void RecurringChargesModel::showImport(const StatementImport& import) {
    // Set first because showTransactions emits changed.
    m_notices = import.notices;
    showTransactions(import.transactions);
}

void RecurringChargesModel::showTransactions(const QList<StatementTransaction>& transactions) {
    // Count and rows are replaced inside the reset, so views drop their old indexes. m_tracked
    // isn't cleared, so merchants marked earlier stay marked in the next statement.
    beginResetModel();
    m_transactionCount = int(transactions.size());
    m_charges = RecurringCharge::detect(transactions, m_admin ? m_admin->subscriptions() : QList<Subscription>());
    endResetModel();
    Q_EMIT changed();
}

void RecurringChargesModel::track(const QList<RecurringCharge>& charges) {
    if (!m_admin) return;
    QList<Subscription> added;
    for (const RecurringCharge& charge : charges) {
        const Subscription subscription = charge.makeSubscription(m_admin->now());
        // A returned text is the refusal. The loop stops there, but earlier additions stand: if
        // the second of three is refused, the first stays tracked and is the one reported below.
        // The changed signal after the loop also announces the error.
        if (const std::optional<QString> refused = m_admin->addSubscription(subscription)) {
            m_error = *refused;
            break;
        }
        added.append(subscription);
        m_tracked.insert(charge.merchant);
    }
    if (!m_charges.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_charges.size()) - 1), {TrackedRole});
    Q_EMIT changed();
    if (!added.isEmpty()) Q_EMIT subscriptionsAdded(added);
}

void RecurringChargesModel::markTracked(const QString& merchant) {
    // A merchant already in the set causes no further signals.
    if (m_tracked.contains(merchant)) return;
    m_tracked.insert(merchant);
    if (!m_charges.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_charges.size()) - 1), {TrackedRole});
    Q_EMIT changed();
}

void RecurringChargesModel::untrack(const QString& merchant) {
    // Takes back the mark alone, without removing a subscription; an unknown merchant changes
    // nothing and stays silent.
    if (!m_tracked.remove(merchant)) return;
    if (!m_charges.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_charges.size()) - 1), {TrackedRole});
    Q_EMIT changed();
}
