/*
 * Finds repeating charges by grouping a statement's transactions under a normalised merchant key
 * and testing the dates and amounts of a group against a fixed table of cadences. detect drives
 * the work: it filters and groups, sorts by date, picks a cadence from the median gap, checks
 * regularity and price spread, then fills a result. The same key function runs over the names of
 * existing subscriptions, which is how a charge is matched to one already tracked. Nothing is kept
 * between calls, and makeSubscription returns a record that its caller has to store.
 */
#include "Tessaly/Organizer/RecurringCharge.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// low and high choose the cadence from the median gap; period is then the centre of the 20%
// tolerance that single gaps are held to.
struct Cadence {
    double low, high;  // median gap, days, inclusive
    SubscriptionCycle cycle;
    double period;
    int minimum;  // charges needed
    int perYear;  // charges in a year: a monthly one costs 12 of them, whatever the days
};

// The ranges don't overlap, so the order of rows doesn't affect the match, and a median between
// two ranges, such as 45 days, matches nothing. Weekly asks for three charges because two a week
// apart are weak evidence of a habit.
constexpr std::array<Cadence, 4> cadences{
    Cadence{6, 8, SubscriptionCycle::weekly, 7, 3, 52},
    Cadence{26, 35, SubscriptionCycle::monthly, 30.44, 2, 12},
    Cadence{85, 95, SubscriptionCycle::quarterly, 91.3, 2, 4},
    Cadence{350, 380, SubscriptionCycle::annually, 365.25, 2, 1},
};

// The charge after `last` by the calendar: the same weekday a week on, the same day of
// the month (by the calendar's monthly rule) a month, a quarter or a year on.
QDateTime nextCharge(const QDateTime& last, SubscriptionCycle cycle) {
    switch (cycle) {
    case SubscriptionCycle::weekly: return ts::Calendar::addDays(last, 7);
    case SubscriptionCycle::monthly: return ts::Calendar::addMonths(last, 1);
    case SubscriptionCycle::quarterly: return ts::Calendar::addMonths(last, 3);
    case SubscriptionCycle::annually: return ts::Calendar::addYears(last, 1);
    // No row of the table yields lifetime, so detect doesn't pass it; it shares the one-month
    // fallback below, which also gives the function a result for a value outside the enumerators.
    case SubscriptionCycle::lifetime: break;
    }
    return ts::Calendar::addMonths(last, 1);
}

}  // namespace

double RecurringCharge::periodDays(SubscriptionCycle cycle) {
    for (const Cadence& cadence : cadences)
        if (cadence.cycle == cycle) return cadence.period;
    // A cycle without a row in the table, such as lifetime, has no period and gives 0, so check
    // before dividing by it.
    return 0;
}

QString RecurringCharge::merchantKey(const QString& description) {
    // Card words and booking types ("Lastschrift", "Prlv Sepa") before the payee's name.
    static const std::array<QString, 36> prefixes{QStringLiteral("pos purchase "),
                                                  QStringLiteral("pos "),
                                                  QStringLiteral("debit card purchase "),
                                                  QStringLiteral("card purchase "),
                                                  QStringLiteral("recurring payment "),
                                                  QStringLiteral("direct debit "),
                                                  QStringLiteral("dd "),
                                                  QStringLiteral("paypal *"),
                                                  QStringLiteral("pp*"),
                                                  QStringLiteral("sq *"),
                                                  QStringLiteral("sq*"),
                                                  QStringLiteral("tst* "),
                                                  QStringLiteral("amzn mktp "),
                                                  QStringLiteral("visa "),
                                                  QStringLiteral("sepa-lastschrift "),
                                                  QStringLiteral("sepa lastschrift "),
                                                  QStringLiteral("basis-lastschrift "),
                                                  QStringLiteral("folgelastschrift "),
                                                  QStringLiteral("erstlastschrift "),
                                                  QStringLiteral("lastschrift "),
                                                  QStringLiteral("dauerauftrag "),
                                                  QStringLiteral("sepa-überweisung "),
                                                  QStringLiteral("überweisung "),
                                                  QStringLiteral("kartenzahlung "),
                                                  QStringLiteral("prlv sepa "),
                                                  QStringLiteral("prlv "),
                                                  QStringLiteral("prélèvement sepa "),
                                                  QStringLiteral("prélèvement "),
                                                  QStringLiteral("prelevement sepa "),
                                                  QStringLiteral("prelevement "),
                                                  QStringLiteral("paiement cb "),
                                                  QStringLiteral("cb "),
                                                  QStringLiteral("recibo "),
                                                  QStringLiteral("adeudo "),
                                                  QStringLiteral("domiciliación "),
                                                  QStringLiteral("domiciliacion ")};
    // Letters of every script count (a name keeps its umlauts and accents).
    constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;
    // Order matters: numbers go while their separators are still there, so 12/03 disappears as one
    // token, and the last pattern then clears the remaining punctuation and symbols. Matches
    // become a space rather than nothing, which keeps the words on either side apart.
    static const std::array<QRegularExpression, 5> cleaners{
        QRegularExpression(QStringLiteral("[*#]"), unicode),
        QRegularExpression(QStringLiteral("\\b\\d[\\d\\-/.]*\\b"), unicode),
        QRegularExpression(QStringLiteral("\\b(www|com|inc|llc|ltd|co|us|usa|gb|uk|ca|ref|txn|id)\\b"), unicode),
        QRegularExpression(QStringLiteral("\\b(annual|annually|monthly|yearly|weekly|subscription|subscr|membership|"
                                          "payment|bill|autopay|recurring|renewal|plan)\\b"),
                           unicode),
        QRegularExpression(QStringLiteral("[^\\p{L}\\p{M} ]"), unicode),
    };
    QString text = description.toLower();
    // One pass in list order, each prefix tested against what the earlier ones left. A longer form
    // must therefore stand before its shorter one: with "pos " first, "pos purchase " would leave
    // "purchase" in the key. Stacked prefixes go too if they are listed in that order, as in "pos
    // visa ".
    for (const QString& prefix : prefixes)
        if (text.startsWith(prefix)) text.remove(0, prefix.size());
    for (const QRegularExpression& cleaner : cleaners) text.replace(cleaner, QStringLiteral(" "));
    // "VISA Acorn Gym Ltd 0423 Monthly" has lost its prefix, number, company word and billing word
    // by now and gives "acorn gym". Text made of nothing but such parts gives an empty key, which
    // detect skips.
    QStringList words;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (word.size() >= 2) words << word;
        if (words.size() == 3) break;
    }
    return words.join(u' ');
}

QString RecurringCharge::displayNameForKey(const QString& key) {
    QStringList words = key.split(u' ', Qt::SkipEmptyParts);
    // Skipping empty parts in the split guarantees that word[0] exists.
    for (QString& word : words) word[0] = word[0].toUpper();
    return words.join(u' ');
}

// Matches when one key equals the other or begins it at a word boundary, in either direction:
// "acorn" matches "acorn gym". The added space keeps "acorn" from matching "acorns".
bool RecurringCharge::isTracked(const QString& key, const QStringList& trackedKeys) {
    return std::any_of(trackedKeys.begin(), trackedKeys.end(), [&](const QString& tracked) {
        return key == tracked || key.startsWith(tracked + u' ') || tracked.startsWith(key + u' ');
    });
}

QList<RecurringCharge> RecurringCharge::detect(const QList<StatementTransaction>& transactions,
                                               const QList<Subscription>& tracked) {
    QStringList trackedKeys;
    for (const Subscription& subscription : tracked)
        if (QString key = merchantKey(subscription.name); !key.isEmpty()) trackedKeys << key;

    QHash<QString, QList<StatementTransaction>> groups;
    // QHash iterates in no defined order, so the keys are also listed as first seen; this keeps
    // the result the same from run to run when yearly costs tie.
    QStringList order;
    for (const StatementTransaction& transaction : transactions) {
        // A charge not yet booked may still change or fall away.
        if (transaction.pending) continue;
        // Written as a negated comparison so that NaN is rejected as well; infinity needs the
        // separate test. Amounts of 0.5 or less are left out.
        if (!(transaction.amount > 0.5) || !std::isfinite(transaction.amount) || !transaction.date.isValid()) continue;
        const QString key = merchantKey(transaction.description);
        if (key.isEmpty()) continue;
        auto it = groups.find(key);
        if (it == groups.end()) {
            it = groups.insert(key, {});
            order << key;
        }
        it->append(transaction);
    }

    QList<RecurringCharge> out;
    for (const QString& key : order) {
        QList<StatementTransaction> charges = groups.value(key);
        if (charges.size() < 2) continue;
        // The gaps below, and the reading of the last two charges as latest and previous, depend
        // on ascending dates.
        std::stable_sort(charges.begin(), charges.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
        QList<double> gaps;
        for (qsizetype i = 1; i < charges.size(); ++i) {
            const double gap = double(charges[i - 1].date.msecsTo(charges[i].date)) / 1000.0 / 86400.0;
            // Charges less than three days apart, such as two on the same day, add no gap, so they
            // don't pull the median down. They stay in the group and count as occurrences.
            if (gap >= 3) gaps << gap;
        }
        if (gaps.isEmpty()) continue;
        QList<double> sorted = gaps;
        std::sort(sorted.begin(), sorted.end());
        // With an even number of gaps this takes the upper of the two middle values: 30 and 31
        // give 31.
        const double median = sorted[sorted.size() / 2];
        const auto cadence = std::find_if(cadences.begin(), cadences.end(),
                                          [&](const Cadence& c) { return median >= c.low && median <= c.high; });
        if (cadence == cadences.end() || charges.size() < cadence->minimum) continue;
        // The median alone would accept a scattered group, so at least 60% of the gaps must also
        // lie within 20% of the period. Gaps of 30, 31 and 61 days have a median of 31, hence
        // monthly; two of the three are within about 6.1 days of 30.44, and 67% passes despite the
        // skipped month.
        const auto onCadence = std::count_if(gaps.begin(), gaps.end(), [&](double gap) {
            return std::abs(gap - cadence->period) <= 0.2 * cadence->period;
        });
        if (double(onCadence) < 0.6 * double(gaps.size())) continue;
        const auto [smallest, largest] = std::minmax_element(
            charges.begin(), charges.end(), [](const auto& a, const auto& b) { return a.amount < b.amount; });
        // The highest amount may exceed the lowest by a quarter plus one unit: from 10.00 up to
        // 13.50. The extra unit gives small amounts room for a modest price change.
        if (largest->amount > smallest->amount * 1.25 + 1) continue;

        RecurringCharge charge;
        charge.merchant = key;
        charge.displayName = displayNameForKey(key);
        charge.cycle = cadence->cycle;
        charge.lastAmount = charges.back().amount;
        // The group holds at least two charges here, because smaller ones were skipped above, so
        // this index exists.
        charge.previousAmount = charges[charges.size() - 2].amount;
        charge.lastDate = charges.back().date;
        charge.nextExpected = nextCharge(charge.lastDate, cadence->cycle);
        charge.occurrences = int(charges.size());
        // Uses the latest amount, not an average, so a new price counts for the whole year: 9.99
        // monthly gives 119.88.
        charge.annualCost = charge.lastAmount * cadence->perYear;
        // Settled at detection; a later change to the subscriptions doesn't alter this flag.
        charge.alreadyTracked = isTracked(key, trackedKeys);
        out << charge;
    }
    // A stable sort leaves equal yearly costs in the order their merchants first appeared.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.annualCost > b.annualCost; });
    return out;
}

// Draws a new id on each call, so calling it twice for one charge makes two distinct
// subscriptions. The category is a fixed default, since a charge carries nothing to derive one
// from.
Subscription RecurringCharge::makeSubscription(const QDateTime& now) const {
    Subscription subscription;
    subscription.id = QUuid::createUuid();
    subscription.name = displayName;
    subscription.amount = lastAmount;
    subscription.billingCycle = cycle;
    subscription.category = SubscriptionCategory::productivity;
    subscription.status = SubscriptionStatus::active;
    subscription.startDate = now.toUTC();
    // Projected from the last charge rather than from now, so an old statement can give a date
    // already past.
    subscription.nextBillingDate = nextExpected;
    subscription.notes = QStringLiteral("Found in a statement import: %1 charges, last on %2.")
                             .arg(occurrences)
                             .arg(ts::Formatters::date(lastDate, ts::DateStyle::Abbreviated));
    subscription.createdAt = now.toUTC();
    return subscription;
}
