#pragma once
// The recent inbox of one IMAP account, read-only: the newest messages of the last 21
// days as `EmailMessage`s.
#include "Tessaly/Connections/EmailMessage.h"
#include "Tessaly/Connections/IMAPAccount.h"
#include "Tessaly/Connections/IMAPResponse.h"
#include "Tessaly/Connections/IMAPSession.h"

#include <QCoro/QCoroTask>
#include <optional>

// Logs in with the password, examines INBOX and returns at most `limit` messages of the
// last 21 days before `reference` (the highest UIDs), newest first. Throws IMAPError.
QCoro::Task<QList<EmailMessage>> fetchIMAPInbox(IMAPAccount account, QString password, int limit,
                                                QDateTime reference = QDateTime::currentDateTimeUtc(),
                                                IMAPSettings settings = {});

// The LOGIN command: quoted strings, or synchronizing literals for text that is not
// ASCII. None when the address or password holds CR, LF or NUL.
std::optional<IMAPCommand> imapLoginCommand(const QString& email, const QString& password);
