#pragma once
// The server's answers to the inbox fetch: literal announcements, SEARCH and FETCH
// responses, and one FETCH record to an `EmailMessage`.
#include "Tessaly/Connections/EmailMessage.h"
#include "Tessaly/Connections/IMAPAccount.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The byte count a line ending in a literal announcement "{n}" announces, or none.
std::optional<qint64> imapLiteralLength(const QByteArray& line);
// The UID FETCH command for the UIDs (ascending) of an account on `host`: flags, date,
// the header fields the list and the body's decoding need, and the body's first 4,096
// bytes, without marking anything read.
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
