#pragma once
// One person of the unified people directory: merged from the CRM, career networking,
// the secretary's address book and mail senders.
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

struct CRMContact;
struct EmailMessage;
struct NetworkingContact;
struct SecretaryContact;

enum class PersonSource { crm, career, contacts, email };

template <>
struct ts::EnumTable<PersonSource> {
    using E = PersonSource;
    static constexpr std::array cases{
        EnumCase<E>{E::crm, "Contacts", "Contacts"},
        EnumCase<E>{E::career, "Career", "Career"},
        EnumCase<E>{E::contacts, "Address book", "Address book"},
        EnumCase<E>{E::email, "Email", "Email"},
    };
};

enum class RelationshipHealth { strong, fading, cold, fresh };

template <>
struct ts::EnumTable<RelationshipHealth> {
    using E = RelationshipHealth;
    static constexpr std::array cases{
        EnumCase<E>{E::strong, "Strong", "Strong"},
        EnumCase<E>{E::fading, "Fading", "Fading"},
        EnumCase<E>{E::cold, "Cold", "Cold"},
        EnumCase<E>{E::fresh, "New", "New"},
    };
};

struct PersonCard {
    QString id;
    QString name;
    QString email;
    QString phone;
    QString company;
    QString role;
    QList<PersonSource> sources;
    std::optional<QDateTime> lastContact;
    std::optional<QDateTime> followUpDue;
    int emailCount = 0;
    int cadenceDays = 30;
    std::optional<QUuid> crmID;
    RelationshipHealth health = RelationshipHealth::fresh;
    bool operator==(const PersonCard&) const = default;

    // The merge key: the trimmed, lower-cased address, else "name:" and the normalised name.
    static QString directoryKey(const QString& email, const QString& name);
    // One card per person from the CRM, the career network, the address book and the
    // senders of connected mail (a sender no other source knows counts from two messages
    // on; automated senders never), with the relationship health as of `now`; people with
    // a follow-up due first, then by name.
    static QList<PersonCard> buildDirectory(const QList<CRMContact>& crm, const QList<NetworkingContact>& networking,
                                            const QList<SecretaryContact>& contacts,
                                            const QList<EmailMessage>& messages, const QDateTime& now);
};
