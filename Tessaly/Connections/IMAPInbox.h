#pragma once
// The recent inbox of one IMAP account, read-only: the newest messages of the last 21
// days as `EmailMessage`s, and the parsers of the server's SEARCH and FETCH answers.
#include "Tessaly/Connections/EmailMessage.h"
#include "Tessaly/Connections/IMAPAccount.h"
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
// The UID FETCH command for the UIDs (ascending) of an account on `host`.
QString imapFetchCommand(const QList<qint64>& uids, const QString& host);
// A date as UID SEARCH SINCE wants it: "05-Dec-2026" (UTC).
QString imapSearchDate(const QDateTime& date);
// The UIDs of the SEARCH lines of a response, ascending.
QList<qint64> parseSearchUIDs(const QByteArray& response);
// The messages of a FETCH response, in response order.
QList<EmailMessage> parseFetchResponse(const QByteArray& response, const IMAPAccount& account);
// One FETCH record to a message; none without a UID.
std::optional<EmailMessage> makeIMAPMessage(const QString& meta, const QByteArray& header, const QByteArray& text,
                                            const IMAPAccount& account);
