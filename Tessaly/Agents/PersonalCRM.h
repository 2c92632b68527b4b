#pragma once
// The personal CRM: contacts, the interaction log, tags and relationship pipelines.
//
// Contacts are kept in the protected store under "crm_contacts" (written by save());
// interactions and tags are read from "crm_interactions" and "crm_tags" but never
// written; pipelines live in memory only. A stored list that does not decode leaves the
// list as it was, and its bytes are kept aside under the key followed by ".unreadable"
// before a later save() replaces them. Tags and pipelines get their built-in defaults at
// start when nothing was read. The application's store reads in the background.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Platform/BackgroundLoad.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

class SecureStore;

struct CRMContact {
    enum class RelationshipType {
        recruiter,
        mentor,
        colleague,
        client,
        manager,
        friend_,
        vendor,
        investor,
        prospect,
        other
    };

    QUuid id = QUuid::createUuid();
    QString name;
    QString title;
    QString company;
    QString email;
    QString phone;
    QString linkedIn;
    QString website;
    RelationshipType relationship = RelationshipType::other;
    qint64 relationshipScore = 0;
    std::optional<QDateTime> lastContactDate;
    qint64 interactionCount = 0;
    qint64 followUpFrequencyDays = 30;
    QString notes;
    QList<QUuid> tagIds;
    QString pipelineStage;
    QString pipelineName;
    QString metAt;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    bool isFavorite = false;

    bool operator==(const CRMContact&) const = default;
};

template <>
struct ts::EnumTable<CRMContact::RelationshipType> {
    using E = CRMContact::RelationshipType;
    static constexpr std::array cases{
        EnumCase<E>{E::recruiter, "Recruiter", "Recruiter"}, EnumCase<E>{E::mentor, "Mentor", "Mentor"},
        EnumCase<E>{E::colleague, "Colleague", "Colleague"}, EnumCase<E>{E::client, "Client", "Client"},
        EnumCase<E>{E::manager, "Manager", "Manager"},       EnumCase<E>{E::friend_, "Friend", "Friend"},
        EnumCase<E>{E::vendor, "Vendor", "Vendor"},          EnumCase<E>{E::investor, "Investor", "Investor"},
        EnumCase<E>{E::prospect, "Prospect", "Prospect"},    EnumCase<E>{E::other, "Other", "Other"},
    };
};

TS_JSON_FIELDS(CRMContact, id, name, title, company, email, phone, linkedIn, website, relationship, relationshipScore,
               lastContactDate, interactionCount, followUpFrequencyDays, notes, tagIds, pipelineStage, pipelineName,
               metAt, createdAt, isFavorite)

struct Interaction {
    enum class InteractionType { email, call, meeting, coffee, linkedin, text, event, referral, interview, other };
    enum class Sentiment { veryPositive, positive, neutral, negative, veryNegative };

    QUuid id = QUuid::createUuid();
    QUuid contactId;
    InteractionType type = InteractionType::other;
    QDateTime date = QDateTime::currentDateTimeUtc();
    QString notes;
    Sentiment sentiment = Sentiment::neutral;
    bool initiatedByMe = false;
    bool followUpNeeded = false;
    std::optional<QDateTime> followUpDate;
};

template <>
struct ts::EnumTable<Interaction::InteractionType> {
    using E = Interaction::InteractionType;
    static constexpr std::array cases{
        EnumCase<E>{E::email, "Email", "Email"},
        EnumCase<E>{E::call, "Phone Call", "Phone Call"},
        EnumCase<E>{E::meeting, "Meeting", "Meeting"},
        EnumCase<E>{E::coffee, "Coffee Chat", "Coffee Chat"},
        EnumCase<E>{E::linkedin, "LinkedIn", "LinkedIn"},
        EnumCase<E>{E::text, "Text/Message", "Text/Message"},
        EnumCase<E>{E::event, "Event/Conference", "Event/Conference"},
        EnumCase<E>{E::referral, "Referral", "Referral"},
        EnumCase<E>{E::interview, "Interview", "Interview"},
        EnumCase<E>{E::other, "Other", "Other"},
    };
};

template <>
struct ts::EnumTable<Interaction::Sentiment> {
    using E = Interaction::Sentiment;
    static constexpr std::array cases{
        EnumCase<E>{E::veryPositive, "Very Positive", "Very Positive"},
        EnumCase<E>{E::positive, "Positive", "Positive"},
        EnumCase<E>{E::neutral, "Neutral", "Neutral"},
        EnumCase<E>{E::negative, "Negative", "Negative"},
        EnumCase<E>{E::veryNegative, "Very Negative", "Very Negative"},
    };
};

TS_JSON_FIELDS(Interaction, id, contactId, type, date, notes, sentiment, initiatedByMe, followUpNeeded, followUpDate)

struct ContactTag {
    QUuid id = QUuid::createUuid();
    QString name;
    QString color;
};
TS_JSON_FIELDS(ContactTag, id, name, color)

struct RelationshipPipeline {
    QUuid id = QUuid::createUuid();
    QString name;
    QStringList stages;
};

class PersonalCRM : public QObject {
    Q_OBJECT
public:
    static PersonalCRM& shared();
    // Reads the stored lists (at once, or on a worker when `background`), registers its
    // reload closure, and fills tags and pipelines with their defaults when empty.
    explicit PersonalCRM(SecureStore& store, bool background = false, QObject* parent = nullptr);

    inline static const QString contactsKey = QStringLiteral("crm_contacts");
    inline static const QString interactionsKey = QStringLiteral("crm_interactions");
    inline static const QString tagsKey = QStringLiteral("crm_tags");

    static QList<ContactTag> defaultTags();
    static QList<RelationshipPipeline> defaultPipelines();

    const QList<CRMContact>& contacts() const { return m_contacts; }
    // Replaces the contacts and announces it; save() stores them.
    void setContacts(QList<CRMContact> contacts);
    const QList<Interaction>& interactions() const { return m_interactions; }
    const QList<ContactTag>& tags() const { return m_tags; }
    const QList<RelationshipPipeline>& pipelines() const { return m_pipelines; }

    // Writes the contacts under "crm_contacts". While a read runs, the write waits for it
    // (and is made with the contacts set meanwhile over what it brings), so the stored list
    // is never replaced by one not yet read.
    void save();
    // Reads the three stored lists again, at once; a list without a readable stored value
    // stays.
    void load();
    bool isLoading() const { return m_load.isLoading(); }

Q_SIGNALS:
    void contactsChanged();
    void interactionsChanged();
    void tagsChanged();
    // After any change of a published list.
    void changed();
    // A background read was published.
    void loaded();

private:
    struct Read;
    static Read read(SecureStore& store);
    void publish(Read read);
    void readLists(bool inBackground);

    SecureStore& m_store;
    bool m_background = false;
    bool m_defaultsPending = true;
    QList<CRMContact> m_contacts;
    QList<Interaction> m_interactions;
    QList<ContactTag> m_tags;
    QList<RelationshipPipeline> m_pipelines;
    BackgroundLoad m_load;
};
