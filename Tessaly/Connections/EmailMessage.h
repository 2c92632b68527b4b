/*
 * Describes one mail message as a plain value with memberwise equality, together with the provider
 * it came from, the texts of each provider and the list of its JSON fields.
 */
#pragma once
// One inbox message of any connected mail account, as the hub keeps it.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

enum class MailProvider { gmail, outlook, imap };

template <>
struct ts::EnumTable<MailProvider> {
    using E = MailProvider;
    static constexpr std::array cases{
        EnumCase<E>{E::gmail, "gmail", "Gmail"},
        EnumCase<E>{E::outlook, "outlook", "Outlook"},
        EnumCase<E>{E::imap, "imap", "Email"},
    };
};

struct EmailMessage {
    QString id;
    MailProvider provider = MailProvider::imap;
    QString fromName;
    QString fromAddress;
    QString subject;
    QString snippet;
    QDateTime date;
    bool isUnread = false;
    bool isImportant = false;
    QStringList labels;
    std::optional<QString> webLink;
    std::optional<QString> accountID;
    bool operator==(const EmailMessage&) const = default;
};
// Names the same twelve fields as the struct. The list is kept by hand, so a new member has to be
// added here as well, whereas the defaulted operator== picks it up by itself.
TS_JSON_FIELDS(EmailMessage, id, provider, fromName, fromAddress, subject, snippet, date, isUnread, isImportant, labels,
               webLink, accountID)
