#pragma once
// Job-application stage changes found in mail by fixed phrase lists: for each open
// application, the furthest stage a message from its company indicates (a rejection
// beats every other stage). Nothing is changed here.
#include "Tessaly/Career/JobApplication.h"
#include "Tessaly/Connections/EmailMessage.h"

#include <QList>
#include <QStringList>
#include <optional>

struct StageUpdate {
    QUuid applicationID;
    QString company;
    ApplicationStatus from = ApplicationStatus::saved;
    ApplicationStatus to = ApplicationStatus::saved;
    QString evidence;  // the message's subject
    QString messageID;

    // The application's UUID, "|" and the raw value of `to`.
    QString id() const;
    bool operator==(const StageUpdate&) const = default;

    // Sorted by company.
    static QList<StageUpdate> detect(const QList<EmailMessage>& emails, const QList<JobApplication>& applications);
    static std::optional<ApplicationStatus> classify(const QString& subject, const QString& snippet);
    // Lower-cased words of more than two characters that are not filler ("inc", "labs", ...).
    static QStringList companyTokens(const QString& company);
    static bool containsAnyPhrase(const QStringList& phrases, const QString& text);
};
