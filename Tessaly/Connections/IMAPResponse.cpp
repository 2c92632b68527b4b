#include "Tessaly/Connections/IMAPResponse.h"

#include "Tessaly/Connections/MailText.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <charconv>

namespace {

constexpr int kSnippetLimit = 300;

std::optional<qint64> uidNumber(QStringView digits) {
    if (digits.isEmpty()) return std::nullopt;
    const QByteArray bytes = digits.toLatin1();
    qint64 value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value);
    if (ec != std::errc() || ptr != end || value < 0) return std::nullopt;
    return value;
}

QString firstCapture(const QString& meta, const char* pattern) {
    const QRegularExpression re(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(meta);
    return m.hasMatch() ? m.captured(1) : QString();
}

std::optional<QString> messageLink(const QString& meta, const QHash<QString, QString>& fields) {
    const QString gmailID = firstCapture(meta, "X-GM-MSGID (\\d+)");
    if (!gmailID.isEmpty()) {
        bool ok = false;
        const quint64 number = gmailID.toULongLong(&ok);
        if (ok)
            return QStringLiteral("https://") + QLatin1String(imap_settings::gmailWebHost) +
                   QStringLiteral("/mail/u/0/#all/") + QString::number(number, 16);
    }
    QString id = fields.value(QStringLiteral("message-id"));
    static const QRegularExpression edges(QStringLiteral("^[<> ]+|[<> ]+$"));
    id.remove(edges);
    if (id.isEmpty()) return std::nullopt;
    const QByteArray encoded = QUrl::toPercentEncoding(id, "!$&'()*+,;=:@/");
    return QStringLiteral("message://%3C") + QString::fromLatin1(encoded) + QStringLiteral("%3E");
}

}  // namespace

std::optional<qint64> imapLiteralLength(const QByteArray& line) {
    const QString text = QString::fromUtf8(line).trimmed();
    if (!text.endsWith(QLatin1Char('}'))) return std::nullopt;
    const qsizetype open = text.lastIndexOf(QLatin1Char('{'));
    if (open < 0) return std::nullopt;
    QByteArray digits = text.mid(open + 1, text.size() - open - 2).toLatin1();
    if (digits.startsWith('+')) digits.remove(0, 1);
    if (digits.isEmpty() || digits == "-") return std::nullopt;
    qint64 value = 0;
    const char* end = digits.constData() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.constData(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

QString imapFetchCommand(const QList<qint64>& uids, const QString& host) {
    QStringList set;
    for (qint64 uid : uids) set << QString::number(uid);
    const bool gmail = host.toLower().endsWith(QLatin1String(imap_settings::gmailMailDomain));
    return QStringLiteral("UID FETCH ") + set.join(u',') + QStringLiteral(" (UID FLAGS INTERNALDATE") +
           (gmail ? QStringLiteral(" X-GM-MSGID") : QString()) +
           QStringLiteral(
               " BODY.PEEK[HEADER.FIELDS (FROM SUBJECT DATE MESSAGE-ID CONTENT-TYPE "
               "CONTENT-TRANSFER-ENCODING)] BODY.PEEK[TEXT]<0.4096>)");
}

QString imapSearchDate(const QDateTime& date) {
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate day = date.toUTC().date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[day.month() - 1]))
        .arg(day.year(), 4, 10, QLatin1Char('0'));
}

QList<qint64> parseSearchUIDs(const QByteArray& response) {
    QList<qint64> uids;
    for (const QString& line : QString::fromUtf8(response).split(QStringLiteral("\r\n"))) {
        if (!line.toUpper().startsWith(QLatin1String("* SEARCH"))) continue;
        for (const QString& piece : line.mid(8).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (const std::optional<qint64> uid = uidNumber(piece)) uids << *uid;
    }
    std::sort(uids.begin(), uids.end());
    return uids;
}

std::optional<EmailMessage> makeIMAPMessage(const QString& meta, const QByteArray& header, const QByteArray& text,
                                            const IMAPAccount& account) {
    const QString uid = firstCapture(meta, "UID (\\d+)");
    if (uid.isEmpty()) return std::nullopt;
    const QString flags = firstCapture(meta, "FLAGS \\(([^)]*)\\)");
    const QHash<QString, QString> fields = parseHeaderFields(header);
    const Mailbox from = splitMailbox(decodeEncodedWords(fields.value(QStringLiteral("from"))));
    const std::optional<QDateTime> date = parseInternalDate(firstCapture(meta, "INTERNALDATE \"([^\"]+)\""));

    EmailMessage message;
    message.id = account.id + u'#' + uid;
    message.provider = MailProvider::imap;
    message.fromName = from.name;
    message.fromAddress = from.address;
    message.subject = decodeEncodedWords(fields.value(QStringLiteral("subject")));
    // The body is read by what its header says; without a header, by what it shows.
    message.snippet = header.isEmpty() ? bodySnippet(text, kSnippetLimit) : messageSnippet(header, text, kSnippetLimit);
    message.date = date.value_or(QDateTime::currentDateTimeUtc());
    message.isUnread = !flags.contains(QLatin1String("\\Seen"));
    message.isImportant = flags.contains(QLatin1String("\\Flagged"));
    message.webLink = messageLink(meta, fields);
    message.accountID = account.id;
    return message;
}

QList<EmailMessage> parseFetchResponse(const QByteArray& response, const IMAPAccount& account) {
    struct Record {
        QString meta;
        QByteArray header;
        QByteArray text;
    };
    QList<EmailMessage> messages;
    std::optional<Record> open;
    const auto finish = [&] {
        if (!open) return;
        if (std::optional<EmailMessage> m = makeIMAPMessage(open->meta, open->header, open->text, account))
            messages << *m;
        open.reset();
    };

    qsizetype at = 0;
    while (at < response.size()) {
        qsizetype end = response.indexOf("\r\n", at);
        const qsizetype lineEnd = end < 0 ? response.size() : end;
        const QByteArray raw = response.mid(at, lineEnd - at);
        at = end < 0 ? response.size() : end + 2;
        const QString line = QString::fromUtf8(raw);
        const QString upper = line.toUpper();

        if (line.startsWith(QLatin1String("* ")) && upper.contains(QLatin1String(" FETCH ("))) {
            finish();
            open = Record{line, {}, {}};
        } else if (open) {
            open->meta += u' ' + line;
        }

        const std::optional<qint64> literal = imapLiteralLength(raw);
        if (!literal || *literal < 0 || *literal > response.size() - at) continue;
        const QByteArray bytes = response.mid(at, *literal);
        at += *literal;
        if (!open) continue;
        if (upper.contains(QLatin1String("BODY[HEADER")))
            open->header = bytes;
        else if (upper.contains(QLatin1String("BODY[TEXT]")))
            open->text = bytes;
    }
    finish();
    return messages;
}
