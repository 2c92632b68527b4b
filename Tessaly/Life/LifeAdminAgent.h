#pragma once
// The one store of life admin: bills, subscriptions, warranties and important dates,
// each list kept whole as a JSON array in the protected store. It answers the queries
// and monthly totals the hub, the today area and the life snapshot show, marks bills
// paid, posts the due reminders through the notification submitter, and runs the two
// AI reviews through the AI engine.
//
// Records are added with the add operations, which check the record, put it at the
// front of its list, save the list and schedule its reminder. Stored bytes that do not
// decode are kept aside under the key followed by ".unreadable" and leave the list as
// it was (empty at start).
#include "System/Notifications/NotificationTypes.h"
#include "Tessaly/Life/LifeAIRequest.h"
#include "Tessaly/Life/LifeAdminRecords.h"
#include "Tessaly/Life/LifeSources.h"
#include "Tessaly/Platform/BackgroundLoad.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

class SecureStore;

class LifeAdminAgent : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // Asks the AI engine; the default is the shared engine's ask.
    using Ask = life::EngineAsk;
    // The user's professional headline; the default reads the shared profile.
    using Headline = std::function<QString()>;

    static LifeAdminAgent& shared();
    // A store on the given protected store; loads the lists and registers its reload
    // closure. `inBackground` reads the lists on the worker pool (the application's
    // store), else at once. Empty functions take the system clock, the shared engine and
    // the profile.
    explicit LifeAdminAgent(SecureStore& store, Clock clock = {}, Ask ask = {}, Headline headline = {},
                            QObject* parent = nullptr, bool inBackground = false);

    inline static const QString billsKey = QStringLiteral("life_admin_bills");
    inline static const QString subsKey = QStringLiteral("life_admin_subscriptions");
    inline static const QString warrantiesKey = QStringLiteral("life_admin_warranties");
    inline static const QString datesKey = QStringLiteral("life_admin_dates");

    // Lead days of the reminders.
    static constexpr int billReminderLeadDays = 3;
    static constexpr int warrantyReminderLeadDays = 14;
    // Windows of the queries, in calendar days from now (bounds included).
    static constexpr int upcomingBillDays = 14;
    static constexpr int expiringWarrantyDays = 30;
    static constexpr int upcomingDateDays = 30;

    QDateTime now() const;
    // The store as the life analysis reads it.
    LifeAdminReading& reading() { return m_reading; }

    // ---- published lists: the setters replace and announce, without saving (tests) ----
    const QList<Bill>& bills() const { return m_bills; }
    void setBills(QList<Bill> bills);
    const QList<Subscription>& subscriptions() const { return m_subscriptions; }
    void setSubscriptions(QList<Subscription> subscriptions);
    const QList<Warranty>& warranties() const { return m_warranties; }
    void setWarranties(QList<Warranty> warranties);
    const QList<ImportantDate>& importantDates() const { return m_importantDates; }
    void setImportantDates(QList<ImportantDate> dates);
    // An AI review is running.
    bool isProcessing() const { return m_requests.busy(); }
    // A background read is out: the lists are what changed since, until it is back.
    bool isLoading() const { return m_load.isLoading(); }

    // ---- changes ---------------------------------------------------------------------
    // Each puts a valid record at the front of its list, saves the list and schedules the
    // record's reminder (a warranty's only when it has an expiry date; subscriptions get
    // none). An amount that is negative or not a number is refused: the text says why,
    // and nothing changes.
    [[nodiscard]] std::optional<QString> addBill(const Bill& bill);
    [[nodiscard]] std::optional<QString> addSubscription(const Subscription& subscription);
    // Removes every subscription with the id and saves; an unknown id changes nothing.
    void removeSubscription(const QUuid& id);
    void addWarranty(const Warranty& warranty);
    void addImportantDate(const ImportantDate& date);
    // The text that refuses an amount, or nothing for an amount that can be stored.
    static std::optional<QString> amountError(double amount);

    // Records a payment of the first bill with the id: last paid now, one more payment,
    // a recurring bill's due date one period on; saves and schedules its reminder again.
    // An unknown id changes nothing.
    void markBillPaid(const QUuid& id);
    // Replaces the first bill with the bill's id by it, saves and schedules its reminder
    // again. An unknown id changes nothing.
    void updateBill(const Bill& bill);
    // The bill's due date one period later (months clamp to the last day); none for
    // one-time bills.
    static std::optional<QDateTime> nextDueDate(const Bill& bill);
    // Whether paying the bill moves its due date on (recurring, and not one-time).
    static bool dueDateMovesWhenPaid(const Bill& bill);
    // Overdue: due before now and the current period unpaid. A bill whose due date moves
    // when paid has its current period open whenever its due date has passed; any other
    // bill is open until it has been paid once.
    static bool isOverdue(const Bill& bill, const QDateTime& now);
    // Paid, with nothing more to pay: a bill whose due date does not move, paid once.
    static bool isSettled(const Bill& bill);

    // ---- queries (computed on every call) ------------------------------------------
    QList<Bill> overdueBills() const;                 // by due date
    QList<Bill> upcomingBills() const;                // now ≤ due ≤ now + 14 days, paid or not
    QList<Subscription> activeSubscriptions() const;  // status Active, stored order
    QList<Warranty> expiringWarranties() const;       // now ≤ expiry ≤ now + 30 days
    QList<ImportantDate> upcomingDates() const;       // now ≤ date ≤ now + 30 days
    double monthlyBillsTotal() const;                 // recurring bills as monthly figures
    double monthlySubscriptionsTotal() const;         // active subscriptions as monthly figures
    static double monthlyAmount(double amount, BillFrequency frequency);
    static double monthlyAmount(double amount, SubscriptionCycle cycle);

    // ---- due reminders -----------------------------------------------------------------
    // The request of each reminder at `now`: "bill_", "warranty_" or "date_" and the id.
    // A reminder whose moment has passed while its date is still ahead has no trigger
    // (it goes out at once, through the daily budget).
    static ts::notifications::NotificationRequest billReminderRequest(const Bill& bill, const QDateTime& now);
    static ts::notifications::NotificationRequest warrantyReminderRequest(const Warranty& warranty,
                                                                          const QDateTime& expiryDate,
                                                                          const QDateTime& now);
    static ts::notifications::NotificationRequest dateReminderRequest(const ImportantDate& date, const QDateTime& now);
    void scheduleBillReminder(const Bill& bill);
    void scheduleWarrantyReminder(const Warranty& warranty, const QDateTime& expiryDate);
    void scheduleDateReminder(const ImportantDate& date);

    // ---- AI reviews: the answer text, or the engine's error after LLMError::bridge ----
    QCoro::Task<QString> auditSubscriptions();
    QCoro::Task<QString> financialSnapshot();
    // The prompts as they would be sent now.
    QString auditPrompt() const;
    QString snapshotPrompt() const;
    static const QString auditSystemText;
    static const QString snapshotSystemText;
    static QString describeSubscription(const Subscription& subscription);

    // ---- persistence ---------------------------------------------------------------
    void loadAll();
    void saveBills();
    void saveSubscriptions();
    void saveWarranties();
    void saveImportantDates();

Q_SIGNALS:
    void billsChanged();
    void subscriptionsChanged();
    void warrantiesChanged();
    void importantDatesChanged();
    void isProcessingChanged(bool processing);
    // After every change of any published value.
    void changed();

private:
    class Reading : public LifeAdminReading {
    public:
        explicit Reading(const LifeAdminAgent& agent) : m_agent(agent) {}
        QList<LifeAdminReading::Bill> bills() const override;
        QList<LifeAdminReading::Subscription> activeSubscriptions() const override;
        QList<LifeAdminReading::Warranty> warranties() const override;
        QList<LifeAdminReading::ImportantDate> importantDates() const override;

    private:
        const LifeAdminAgent& m_agent;
    };

    struct Stored {
        std::optional<QList<Bill>> bills;
        std::optional<QList<Subscription>> subscriptions;
        std::optional<QList<Warranty>> warranties;
        std::optional<QList<ImportantDate>> dates;
    };
    void publish(Stored stored);
    void writeKeptChanges();
    // Applies a change to one list, announces it and writes the list; while a read is out,
    // the change waits for it and is applied over what it brings.
    void change(const std::function<void()>& apply, void (LifeAdminAgent::*save)(), void (LifeAdminAgent::*announce)());
    // Puts `bill` in place of the listed bill with its id, if there is one.
    void replaceBill(const Bill& bill);

    SecureStore& m_store;
    Clock m_clock;
    Ask m_ask;
    Headline m_headline;
    QList<Bill> m_bills;
    QList<Subscription> m_subscriptions;
    QList<Warranty> m_warranties;
    QList<ImportantDate> m_importantDates;
    bool m_inBackground = false;
    BackgroundLoad m_load;
    life::RequestCount m_requests{[this](bool busy) {
        Q_EMIT isProcessingChanged(busy);
        Q_EMIT changed();
    }};
    Reading m_reading{*this};
};
