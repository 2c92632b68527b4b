/*
 * Merges four kinds of record into one card per person and grades how recently each person was in
 * touch. buildDirectory feeds CRM, networking and address book records, then grouped mail senders,
 * through one DirectoryBuilder, whose take finds the card a record belongs to and hands it to a
 * merge callback. The order of the passes matters: text fields keep the first value they get, so
 * CRM data wins over later sources, and the mail pass asks which addresses are already known.
 * Health is worked out after the merging, since it needs the final contact date and cadence, and
 * the cards are sorted last.
 */
#include "Tessaly/Connections/PersonCard.h"

#include "Tessaly/Agents/PersonalCRM.h"
#include "Tessaly/Career/CareerRecords.h"
#include "Tessaly/Connections/EmailMessage.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <limits>

namespace {

// Strips just spaces and tabs, so a line break at either end stays, unlike with QString::trimmed.
// For text that is all blanks, begin meets end and the result is empty.
QString trimmedSpacesAndTabs(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text.at(begin))) ++begin;
    while (end > begin && blank(text.at(end - 1))) --end;
    return text.mid(begin, end - begin);
}

bool isAutomatedSender(const QString& address) {
    static const QStringList marks{QStringLiteral("noreply"),        QStringLiteral("no-reply"),
                                   QStringLiteral("donotreply"),     QStringLiteral("do-not-reply"),
                                   QStringLiteral("notifications@"), QStringLiteral("mailer-daemon"),
                                   QStringLiteral("newsletter"),     QStringLiteral("news@"),
                                   QStringLiteral("info@"),          QStringLiteral("updates@")};
    if (address.isEmpty()) return true;
    const QString lower = address.toLower();
    return std::any_of(marks.begin(), marks.end(), [&](const QString& m) { return lower.contains(m); });
}

void addSource(PersonCard& card, PersonSource source) {
    if (!card.sources.contains(source)) card.sources.append(source);
}

// The first non-empty value stays, so the order in which sources are merged is their order of
// priority.
void fill(QString& field, const QString& value) {
    if (field.isEmpty()) field = value;
}

// Keeps the latest date seen, whatever the order of the records. A missing value never erases a
// known one.
void takeLater(std::optional<QDateTime>& field, const std::optional<QDateTime>& value) {
    if (value && (!field || *value > *field)) field = value;
}

// Holds the cards by merge key, with a second index from normalised name to the key last used for
// that name. The index lets a record without an address find a card stored under one.
class DirectoryBuilder {
public:
    void take(const QString& name, const QString& email, const std::function<void(PersonCard&)>& merge) {
        const QString nameKey = PersonCard::directoryKey({}, name);
        // A record without an address uses the key its name was last filed under, or the name key
        // itself for a new name.
        const QString key = !email.isEmpty() ? PersonCard::directoryKey(email, name) : m_names.value(nameKey, nameKey);
        PersonCard card;
        if (m_cards.contains(key)) {
            // take removes the card from the hash, so storing it again under another key leaves no
            // second copy behind.
            card = m_cards.take(key);
        } else if (const auto indexed = m_names.constFind(nameKey);
                   indexed != m_names.constEnd() && m_cards.contains(*indexed)) {
            card = m_cards.take(*indexed);
        } else {
            card.name = name;
        }
        card.id = key;
        // An address standing in for a name gives way to the name of a later record.
        if (card.name.isEmpty() || card.name.contains(u'@')) card.name = name;
        if (card.email.isEmpty()) card.email = email;
        merge(card);
        m_cards.insert(key, card);
        // Nameless records stay out of the index, so a later record can't be joined to them
        // through an empty name.
        if (!name.isEmpty()) m_names.insert(nameKey, key);
    }
    bool has(const QString& key) const { return m_cards.contains(key); }
    QList<PersonCard> cards() const { return m_cards.values(); }

private:
    QHash<QString, PersonCard> m_cards;
    QHash<QString, QString> m_names;
};

// With a cadence of 30 days, a contact 30 days ago is strong, 45 or 60 days ago fading, and 61
// days ago cold. A contact date after now gives negative days and so counts as strong.
RelationshipHealth healthOf(const PersonCard& card, const QDateTime& now) {
    if (!card.lastContact) return RelationshipHealth::fresh;
    const double days = double(card.lastContact->secsTo(now)) / 86'400.0;
    if (days <= card.cadenceDays) return RelationshipHealth::strong;
    if (days <= 2.0 * card.cadenceDays) return RelationshipHealth::fading;
    return RelationshipHealth::cold;
}

}  // namespace

QString PersonCard::directoryKey(const QString& email, const QString& name) {
    const QString address = trimmedSpacesAndTabs(email).toLower();
    if (!address.isEmpty()) return address;
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    // Splitting and rejoining evens out the blanks: " Ann   Lee " becomes "name:ann lee". The
    // prefix sets name keys apart from plain addresses.
    return QStringLiteral("name:") + name.toLower().split(blanks, Qt::SkipEmptyParts).join(u' ');
}

QList<PersonCard> PersonCard::buildDirectory(const QList<CRMContact>& crm, const QList<NetworkingContact>& networking,
                                             const QList<SecretaryContact>& contacts,
                                             const QList<EmailMessage>& messages, const QDateTime& now) {
    DirectoryBuilder builder;
    for (const CRMContact& contact : crm)
        builder.take(contact.name, contact.email, [&](PersonCard& card) {
            addSource(card, PersonSource::crm);
            card.crmID = contact.id;
            // The cadence is at least one day, so a stored 0 or negative number becomes 1, and the
            // upper bound keeps the conversion to int in range. People without a CRM record keep
            // the card's default of 30.
            card.cadenceDays =
                int(std::clamp<qint64>(contact.followUpFrequencyDays, 1, std::numeric_limits<int>::max()));
            fill(card.phone, contact.phone);
            fill(card.company, contact.company);
            fill(card.role, contact.title);
            takeLater(card.lastContact, contact.lastContactDate);
        });
    for (const NetworkingContact& contact : networking)
        builder.take(contact.name, contact.email, [&](PersonCard& card) {
            addSource(card, PersonSource::career);
            fill(card.phone, contact.phone);
            fill(card.company, contact.company);
            fill(card.role, contact.role);
            takeLater(card.lastContact, contact.lastContactDate);
            // Of several follow-up dates the earliest is kept, the opposite of the last contact.
            if (contact.followUpDate && (!card.followUpDue || *contact.followUpDate < *card.followUpDue))
                card.followUpDue = contact.followUpDate;
        });
    for (const SecretaryContact& contact : contacts)
        builder.take(contact.name, contact.email.value_or(QString()), [&](PersonCard& card) {
            addSource(card, PersonSource::contacts);
            fill(card.phone, contact.phone.value_or(QString()));
            fill(card.company, contact.company.value_or(QString()));
            fill(card.role, contact.role.value_or(QString()));
        });

    QMap<QString, QList<const EmailMessage*>> senders;
    // The groups hold pointers into messages, so that list must stay unchanged until the groups
    // have been merged.
    for (const EmailMessage& message : messages)
        if (!isAutomatedSender(message.fromAddress)) senders[message.fromAddress.toLower()].append(&message);
    for (auto it = senders.cbegin(); it != senders.cend(); ++it) {
        const QString& address = it.key();
        const QList<const EmailMessage*>& group = it.value();
        // A single message is enough for an address that already has a card. An unknown sender
        // needs two.
        if (!builder.has(address) && group.size() < 2) continue;
        const QString name = group.first()->fromName.isEmpty() ? address : group.first()->fromName;
        builder.take(name, address, [&](PersonCard& card) {
            addSource(card, PersonSource::email);
            card.emailCount += int(group.size());
            for (const EmailMessage* message : group) takeLater(card.lastContact, message->date);
        });
    }

    QList<PersonCard> cards = builder.cards();
    for (PersonCard& card : cards) card.health = healthOf(card, now);
    std::sort(cards.begin(), cards.end(), [](const PersonCard& a, const PersonCard& b) {
        if (a.followUpDue != b.followUpDue) {
            // The dates differ here, so at most one is missing, and the card that has one goes
            // first.
            if (!a.followUpDue || !b.followUpDue) return bool(a.followUpDue);
            return *a.followUpDue < *b.followUpDue;
        }
        return a.name.toLower() < b.name.toLower();
    });
    return cards;
}
