/*
 * Reads hand-off links into items and builds such links for other applications. fromUrl checks the
 * scheme, gathers the query values and branches on the host: one item from plain parameters, or a
 * list that decodeItemList unpacks from base64url JSON. handoffURL goes the opposite way and packs
 * items into a link with the list host. Due texts travel unparsed in both directions; dueDate
 * turns one into a UTC time when asked.
 */
#include "Tessaly/Navigation/IncomingHandoff.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Text.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

// Trimmed and cut to the limit; nothing when empty after trimming.
std::optional<QString> trimmedCut(const QString& text, qsizetype limit) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return ts::graphemePrefix(t, limit);
}

std::optional<QString> value(const QHash<QString, QString>& items, const QString& name) {
    const auto it = items.constFind(name);
    return it == items.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

// Bad encoding, bad JSON or a list without a single titled item fails the whole list, while a
// blank title drops just its own item.
std::optional<QList<IncomingHandoff::Item>> decodeItemList(const QString& encoded) {
    QByteArray text = encoded.toLatin1();
    // Latin-1 has no place for characters above U+00FF, so comparing the round trip rejects such
    // input instead of decoding altered text.
    if (QString::fromLatin1(text) != encoded) return std::nullopt;
    // Back to the standard alphabet with its padding restored: a text of 10 characters gets two
    // "=" to reach 12.
    text.replace('-', '+').replace('_', '/');
    while (text.size() % 4 != 0) text.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    auto items = ts::json::decode<QList<IncomingHandoff::Item>>(*decoded);
    if (!items) return std::nullopt;
    QList<IncomingHandoff::Item> kept;
    // The limit counts positions in the incoming list, before untitled items are dropped: with 60
    // items of which the first 10 are blank, 40 are kept.
    for (qsizetype i = 0; i < items->size() && i < IncomingHandoff::kMaximumItems; ++i) {
        const auto& item = items->at(i);
        const auto title = trimmedCut(item.title, IncomingHandoff::kMaximumTitle);
        if (!title) continue;
        std::optional<QString> notes;
        if (item.notes) notes = trimmedCut(*item.notes, IncomingHandoff::kMaximumNotes);
        kept.append({*title, item.due, notes});
    }
    if (kept.isEmpty()) return std::nullopt;
    return kept;
}

}  // namespace

std::optional<IncomingHandoff> IncomingHandoff::fromUrl(const QUrl& url) {
    if (url.scheme().isEmpty() || !acceptsScheme(url.scheme()) || !url.isValid()) return std::nullopt;
    QHash<QString, QString> items;  // first occurrence with a value
    // Empty values are passed over before the duplicate check, so "title=&title=Call" yields
    // "Call", while "title=A&title=B" keeps "A".
    for (const auto& [name, v] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        if (!v.isEmpty() && !items.contains(name)) items.insert(name, v);

    IncomingHandoff result;
    if (const auto source = value(items, QStringLiteral("source")))
        result.source = ts::graphemePrefix(*source, kMaximumSource);

    const QString host = url.host().toLower();
    if (host == u"task" || host == u"reminder") {
        // A missing title becomes an empty string, so it fails in trimmedCut just as a blank one
        // does.
        const auto title = trimmedCut(value(items, QStringLiteral("title")).value_or(QString()), kMaximumTitle);
        if (!title) return std::nullopt;
        Item item{*title, std::nullopt, std::nullopt};
        if (host == u"task") {
            result.kind = Kind::tasks;
            item.due = value(items, QStringLiteral("due"));
            if (const auto notes = value(items, QStringLiteral("notes")))
                item.notes = trimmedCut(*notes, kMaximumNotes);
        } else {
            result.kind = Kind::reminder;
            // Reminders take their day from "date", not "due", and a "notes" parameter is ignored
            // for them.
            item.due = value(items, QStringLiteral("date"));
        }
        result.items = {item};
    } else if (host == u"tasks") {
        const auto encoded = value(items, QStringLiteral("items"));
        if (!encoded) return std::nullopt;
        auto list = decodeItemList(*encoded);
        if (!list) return std::nullopt;
        result.kind = Kind::tasks;
        result.items = std::move(*list);
    } else {
        return std::nullopt;
    }
    // The id is new on each parse, so reading the same link twice gives two hand-offs that compare
    // unequal.
    result.id = QUuid::createUuid();
    return result;
}

std::optional<QDateTime> IncomingHandoff::dueDate(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    // Full date, "T", time to the second, then "Z" or an offset.
    static const QRegularExpression instant(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:?\d{2})$)"));
    // The pattern insists on a zone because Qt's ISO parser also takes text without one and reads
    // it as local time. "2024-05-01T09:00:00+02:00" becomes 07:00 UTC; an impossible date such as
    // 30 February matches the pattern but fails isValid.
    if (instant.match(*text).hasMatch()) {
        const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODate);
        if (parsed.isValid()) return parsed.toUTC();
    }
    static const QRegularExpression day(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    if (day.match(*text).hasMatch()) {
        const QDate date = QDate::fromString(*text, QStringLiteral("yyyy-MM-dd"));
        // Converting local midnight can move the UTC date: in a zone at +02:00, "2024-05-01"
        // becomes 22:00 UTC on 30 April.
        if (date.isValid()) return ts::Calendar::dateAt(date, 0, 0).toUTC();
    }
    return std::nullopt;
}

namespace CorvaneLink {

QList<Target> targets() {
    static const Target all[] = {
        {QStringLiteral("Tessaly"), QStringLiteral("tessaly")},
        {QStringLiteral("Ordwell"), QStringLiteral("ordwell")},
        {QStringLiteral("Quillmere"), QStringLiteral("quillmere")},
    };
    QList<Target> result;
    for (const Target& target : all)
        if (!IncomingHandoff::acceptsScheme(target.scheme)) result.append(target);
    return result;
}

std::optional<QUrl> handoffURL(const QList<IncomingHandoff::Item>& items, const QString& scheme,
                               const QString& source) {
    // Half of the kMaximumNotes that fromUrl allows, so the reading side has no need to shorten
    // notes again.
    constexpr qsizetype kMaximumSentNotes = 1000;
    QList<IncomingHandoff::Item> sent;
    for (const auto& item : items.mid(0, IncomingHandoff::kMaximumItems)) {
        IncomingHandoff::Item out{ts::graphemePrefix(item.title, IncomingHandoff::kMaximumTitle), item.due,
                                  std::nullopt};
        if (item.notes) out.notes = ts::graphemePrefix(*item.notes, kMaximumSentNotes);
        sent.append(out);
    }
    if (sent.isEmpty()) return std::nullopt;
    const auto json = ts::json::encode(sent);
    if (!json) return std::nullopt;
    const QByteArray encoded = json->toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QUrl url;
    url.setScheme(scheme);
    url.setHost(QStringLiteral("tasks"));
    // The URL-safe alphabet without padding can stand in a query as it is. The source is free text
    // and is percent-encoded, so an "&" inside it cannot begin another parameter.
    url.setQuery(QStringLiteral("items=") + QString::fromLatin1(encoded) + QStringLiteral("&source=") +
                     QString::fromUtf8(QUrl::toPercentEncoding(source)),
                 QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

}  // namespace CorvaneLink
