#include "Tessaly/Connections/IMAPInbox.h"

#include "System/Foundation/WorkerPool.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {

constexpr int kInboxDays = 21;

QByteArray imapQuoted(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return '"' + escaped.toUtf8() + '"';
}

bool isAsciiText(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

std::optional<IMAPCommand> imapLoginCommand(const QString& email, const QString& password) {
    for (const QString& text : {email, password})
        for (QChar c : text)
            if (c == u'\r' || c == u'\n' || c == QChar(0)) return std::nullopt;
    IMAPCommand command{{QByteArrayLiteral("LOGIN")}};
    for (const QString& text : {email, password}) {
        if (isAsciiText(text)) {
            command.pieces.last() += ' ' + imapQuoted(text);
        } else {
            const QByteArray bytes = text.toUtf8();
            command.pieces.last() += " {" + QByteArray::number(bytes.size()) + '}';
            command.pieces << bytes;
        }
    }
    return command;
}

QCoro::Task<QList<EmailMessage>> fetchIMAPInbox(IMAPAccount account, QString password, int limit, QDateTime reference,
                                                IMAPSettings settings) {
    // The login line must stay one line: such text never reaches the server.
    const std::optional<IMAPCommand> login = imapLoginCommand(account.email, password);
    if (!login) throw IMAPError::authentication();

    // The session drops its connection when the fetch ends, whichever way.
    IMAPSession session(account.host, account.port, std::move(settings));

    co_await session.open();
    co_await session.send(*login);
    const QString examine = QStringLiteral("EXAMINE INBOX");
    co_await session.send(examine);

    QDateTime since = reference.toLocalTime().addDays(-kInboxDays);
    if (!since.isValid()) since = reference;
    const QString search = QStringLiteral("UID SEARCH SINCE ") + imapSearchDate(since);
    const QByteArray found = co_await session.send(search);
    QList<qint64> uids = parseSearchUIDs(found);
    if (limit < uids.size()) uids = uids.mid(uids.size() - std::max(limit, 0));

    const QString logout = QStringLiteral("LOGOUT");
    if (uids.isEmpty()) {
        try {
            co_await session.send(logout);
        } catch (const IMAPError&) {}
        co_return QList<EmailMessage>{};
    }

    const QString fetch = imapFetchCommand(uids, account.host);
    const QByteArray fetched = co_await session.send(fetch);
    try {
        co_await session.send(logout);
    } catch (const IMAPError&) {}

    // Forty messages' MIME and text take longer than a frame: a worker reads them.
    QFuture<QList<EmailMessage>> parsing = QtConcurrent::run(&ts::workerPool(), [fetched, account] {
        QList<EmailMessage> messages = parseFetchResponse(fetched, account);
        std::stable_sort(messages.begin(), messages.end(),
                         [](const EmailMessage& a, const EmailMessage& b) { return a.date > b.date; });
        return messages;
    });
    QList<EmailMessage> messages = co_await parsing;
    co_return messages;
}
