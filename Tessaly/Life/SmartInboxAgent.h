#pragma once
// The smart inbox: triaged inbox items and the follow-ups the user owes to people, read
// from the protected store ("smart_inbox_items", "smart_inbox_followups", one JSON array
// each). Nothing here adds items or follow-ups or writes the items back; completing a
// follow-up saves the follow-ups. A stored list that does not decode leaves the list as
// it was and its bytes are kept under the key followed by ".unreadable", so a later save
// never takes the only copy.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Platform/BackgroundLoad.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

class SecureStore;

enum class InboxStatus { active, snoozed, archived, trash };
enum class InboxCategory { actionRequired, fyi, followUp, delegate, archive };

template <>
struct ts::EnumTable<InboxStatus> {
    using E = InboxStatus;
    static constexpr std::array cases{
        EnumCase<E>{E::active, "Active", "Active"},
        EnumCase<E>{E::snoozed, "Snoozed", "Snoozed"},
        EnumCase<E>{E::archived, "Archived", "Archived"},
        EnumCase<E>{E::trash, "Trash", "Trash"},
    };
};

template <>
struct ts::EnumTable<InboxCategory> {
    using E = InboxCategory;
    static constexpr std::array cases{
        EnumCase<E>{E::actionRequired, "action_required", "Action Required"},
        EnumCase<E>{E::fyi, "fyi", "FYI"},
        EnumCase<E>{E::followUp, "follow_up", "Follow Up"},
        EnumCase<E>{E::delegate, "delegate", "Delegate"},
        EnumCase<E>{E::archive, "archive", "Archive"},
    };
};

struct InboxItem {
    QUuid id = QUuid::createUuid();
    QString senderName;
    QString senderEmail;
    QString subject;
    QString body;
    QDateTime receivedAt = QDateTime::currentDateTimeUtc();
    bool isRead = false;
    bool isStarred = false;
    InboxStatus status = InboxStatus::active;
    std::optional<QDateTime> snoozedUntil;
    std::optional<int> priorityScore;
    std::optional<InboxCategory> aiCategory;
    std::optional<QString> suggestedAction;
    std::optional<QDateTime> respondedAt;
    QStringList labels;
    std::optional<QString> threadId;
    bool hasAttachments = false;
};
TS_JSON_FIELDS(InboxItem, id, senderName, senderEmail, subject, body, receivedAt, isRead, isStarred, status,
               snoozedUntil, priorityScore, aiCategory, suggestedAction, respondedAt, labels, threadId, hasAttachments)

struct FollowUp {
    enum class FollowUpPriority { high, medium, low };

    QUuid id = QUuid::createUuid();
    QString contactName;
    QString contactEmail;
    QString subject;
    QString reason;
    QDateTime dueDate;
    bool isCompleted = false;
    std::optional<QDateTime> completedAt;
    std::optional<QUuid> relatedInboxItemId;
    FollowUpPriority priority = FollowUpPriority::medium;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
};

template <>
struct ts::EnumTable<FollowUp::FollowUpPriority> {
    using E = FollowUp::FollowUpPriority;
    static constexpr std::array cases{
        EnumCase<E>{E::high, "High", "High"},
        EnumCase<E>{E::medium, "Medium", "Medium"},
        EnumCase<E>{E::low, "Low", "Low"},
    };
};

TS_JSON_FIELDS(FollowUp, id, contactName, contactEmail, subject, reason, dueDate, isCompleted, completedAt,
               relatedInboxItemId, priority, createdAt)

class SmartInboxAgent : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static SmartInboxAgent& shared();
    // Loads both lists and registers its reload closure with the protected store.
    explicit SmartInboxAgent(SecureStore& store, Clock clock = {}, QObject* parent = nullptr);

    inline static const QString inboxKey = QStringLiteral("smart_inbox_items");
    inline static const QString followUpsKey = QStringLiteral("smart_inbox_followups");

    QDateTime now() const;
    const QList<InboxItem>& inboxItems() const { return m_inboxItems; }
    const QList<FollowUp>& followUps() const { return m_followUps; }
    // Never changed here; kept for the screens that show them.
    bool isProcessing() const { return false; }
    std::optional<QDateTime> lastTriageDate() const { return std::nullopt; }

    void load();
    bool isLoading() const { return m_load.isLoading(); }
    // Nothing is written while a read is out.
    void saveFollowUps();
    // Marks the first follow-up with the id completed now (again, when it already was)
    // and saves; removes the pending notification named by the id either way.
    void completeFollowUp(const QUuid& id);
    // Replaces the first follow-up with the follow-up's id by it and saves (an undone
    // completion); an unknown id changes nothing.
    void updateFollowUp(const FollowUp& followUp);

    QList<FollowUp> overdueFollowUps() const;      // open and due strictly before now
    int unreadCount() const;                       // unread and active
    QList<InboxItem> actionRequiredItems() const;  // action required and active

Q_SIGNALS:
    void inboxItemsChanged();
    void followUpsChanged();
    void changed();

private:
    // The application's instance reads on a worker and publishes on the main thread.
    void read(bool inBackground);
    void publish(std::optional<QList<InboxItem>> items, std::optional<QList<FollowUp>> followUps);
    SecureStore& m_store;
    bool m_background = false;
    Clock m_clock;
    QList<InboxItem> m_inboxItems;
    QList<FollowUp> m_followUps;
    BackgroundLoad m_load;
};
