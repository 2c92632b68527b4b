#include "Tessaly/Navigation/IncomingHandoff.h"

#include "System/Foundation/Text.h"

#include <QHash>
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

std::optional<QList<IncomingHandoff::Item>> decodeItemList(const QString& encoded) {
    QByteArray text = encoded.toLatin1();
    if (QString::fromLatin1(text) != encoded) return std::nullopt;
    text.replace('-', '+').replace('_', '/');
    while (text.size() % 4 != 0) text.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    auto items = ts::json::decode<QList<IncomingHandoff::Item>>(*decoded);
    if (!items) return std::nullopt;
    QList<IncomingHandoff::Item> kept;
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
    for (const auto& [name, v] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        if (!v.isEmpty() && !items.contains(name)) items.insert(name, v);

    IncomingHandoff result;
    if (const auto source = value(items, QStringLiteral("source")))
        result.source = ts::graphemePrefix(*source, kMaximumSource);

    const QString host = url.host().toLower();
    if (host == u"task" || host == u"reminder") {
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
    result.id = QUuid::createUuid();
    return result;
}
