/*
 * Turns a checklist or a chore roster into a link and back. Writing cuts the texts and counts,
 * packs compact JSON into the query value "d" and gives up when the link is too long. Reading goes
 * through parse, which checks scheme, host and length before it decodes anything, then hands the
 * object to the reader for that host. Either reader returns a whole SharedImport or nothing, and
 * no store changes until apply is called on it.
 */
#include "Tessaly/Organizer/OrganizerShareLink.h"

#include "System/Foundation/RawEnum.h"
#include "System/Foundation/Text.h"
#include "Tessaly/Organizer/ListStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

namespace {

// The writers and the readers share the first three limits, so what is cut here is not cut again
// on reading. The member name limit holds for writing only; a received name goes through clean
// like any other text.
constexpr qsizetype textLimit = 200;
constexpr qsizetype itemLimit = 200;
constexpr qsizetype memberLimit = 20;
constexpr qsizetype memberNameLimit = 60;

QJsonArray stringArray(const QStringList& texts) {
    QJsonArray out;
    for (const QString& text : texts) out.append(text);
    return out;
}

// Every element a string, or nothing.
std::optional<QStringList> strings(const QJsonValue& value) {
    // A missing key arrives as an undefined value, which is no array, so it is refused like a
    // wrong type.
    if (!value.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString()) return std::nullopt;
        out << element.toString();
    }
    return out;
}

// Undoes the URL-safe alphabet and restores the padding before a strict decode: "e30" becomes
// "e30=" and gives "{}". An empty value or a character outside the alphabet gives nothing.
std::optional<QByteArray> payloadBytes(const QString& text) {
    QByteArray data = text.toLatin1();
    if (data.isEmpty() || text.size() != data.size()) return std::nullopt;
    data.replace('-', '+').replace('_', '/');
    while (data.size() % 4 != 0) data.append('=');
    auto decoded = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

std::optional<SharedImport> readList(const QJsonObject& payload, const QDateTime& now) {
    const QJsonValue name = payload.value(u"name"), icon = payload.value(u"icon"), items = payload.value(u"items");
    if (!name.isString() || !icon.isString() || !items.isArray()) return std::nullopt;
    QList<std::optional<QStringList>> entries;
    for (const QJsonValue& entry : items.toArray()) {
        // Every entry is type-checked before the item limit applies, so one malformed entry
        // refuses the list even past the 200th.
        entries << strings(entry);
        if (!entries.back()) return std::nullopt;
    }
    OrganizerList list;
    // The limit counts positions, not kept items: a blank entry among the first 200 uses up its
    // place.
    for (qsizetype i = 0; i < std::min<qsizetype>(entries.size(), itemLimit); ++i) {
        const QStringList& entry = *entries[i];
        if (entry.isEmpty()) continue;
        const QString text = OrganizerShareLink::clean(entry[0]);
        if (text.isEmpty()) continue;
        // ["Milk", "1"] is done; ["Milk"] and ["Milk", "0"] are not. Elements after the second are
        // ignored.
        list.items << OrganizerList::Item{QUuid::createUuid(), text, entry.size() >= 2 && entry[1] == u"1"};
    }
    // A list needs a name that survives cleaning, but it may have no items.
    list.name = OrganizerShareLink::clean(name.toString());
    if (list.name.isEmpty()) return std::nullopt;
    // The icon is taken over only when a starter template uses it; any other text leaves the blank
    // icon.
    list.icon = OrganizerList::blankIcon;
    for (const auto& starter : OrganizerList::templates())
        if (starter.icon == icon.toString()) list.icon = starter.icon;
    list.updated = now.toUTC();
    return SharedImport{list};
}

std::optional<SharedImport> readChores(const QJsonObject& payload) {
    const auto members = strings(payload.value(u"members"));
    const QJsonValue chores = payload.value(u"chores");
    if (!members || !chores.isArray()) return std::nullopt;
    SharedImport::Chores out;
    for (const QString& member : members->mid(0, memberLimit))
        if (QString name = OrganizerShareLink::clean(member); !name.isEmpty()) out.members << name;
    const QJsonArray entries = chores.toArray();
    // The whole payload must read, also past the entries looked at.
    QList<Chore> read;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonValue entry = entries[i];
        if (!entry.isObject()) return std::nullopt;
        const QJsonObject item = entry.toObject();
        const QJsonValue title = item.value(u"t"), frequency = item.value(u"f"), points = item.value(u"p");
        const auto assignees = strings(item.value(u"a"));
        if (!title.isString() || !frequency.isString() || !assignees || !points.isDouble()) return std::nullopt;
        const double number = points.toDouble();
        // A fraction such as 2.5 refuses the whole share, while a whole number out of range is
        // only clamped below.
        if (number != std::floor(number) || std::abs(number) > 9007199254740992.0) return std::nullopt;
        if (i >= itemLimit) continue;
        Chore chore;
        chore.title = OrganizerShareLink::clean(title.toString());
        if (chore.title.isEmpty()) continue;
        // A frequency that is text but unknown falls back to weekly; one that is not text was
        // refused above.
        chore.frequency = ts::enumFromRaw<ChoreFrequency>(frequency.toString()).value_or(ChoreFrequency::weekly);
        // Both sides of the comparison are cleaned the same way. An assignee who is not among the
        // members taken over is dropped, and the chore stays.
        for (const QString& assignee : *assignees)
            if (QString name = OrganizerShareLink::clean(assignee); out.members.contains(name)) chore.assignees << name;
        // Clamped while still a double, because converting a double beyond the range of int is
        // undefined. 0 becomes 1 and 9 becomes 5.
        chore.points = int(std::clamp(number, 1.0, 5.0));
        read << chore;
    }
    // Members alone are no share: at least one chore must be left.
    if (read.isEmpty()) return std::nullopt;
    out.chores = read;
    return SharedImport{out};
}

}  // namespace

// Built from sizes, not content: any roster of 3 members and 5 chores gives "chores|3|5".
QString SharedImport::id() const {
    if (const auto* list = std::get_if<OrganizerList>(&value))
        return QStringLiteral("list|%1|%2").arg(list->name).arg(list->items.size());
    const auto& roster = std::get<Chores>(value);
    return QStringLiteral("chores|%1|%2").arg(roster.members.size()).arg(roster.chores.size());
}

void SharedImport::apply(ListStore& lists, ChoreStore& chores) const {
    if (const auto* received = std::get_if<OrganizerList>(&value)) {
        // A fresh list brings its own new id on each call, so upsert has no record to replace.
        OrganizerList list;
        list.name = received->name;
        list.icon = received->icon;
        list.items = received->items;
        list.updated = lists.now();
        lists.upsert(list);
        return;
    }
    const auto& roster = std::get<Chores>(value);
    chores.setMembers(chores.members() + roster.members);
    for (const Chore& chore : roster.chores) {
        // Looks at the store again on each pass, so once "Dishes" has been added, a later "dishes"
        // in the same share counts as known.
        const bool known = std::any_of(chores.chores().begin(), chores.chores().end(), [&](const Chore& existing) {
            return existing.title.compare(chore.title, Qt::CaseInsensitive) == 0;
        });
        if (!known) chores.update(chore);
    }
}

namespace OrganizerShareLink {

QString clean(const QString& text) { return ts::cleanOutsideText(text, textLimit); }

std::optional<QUrl> makeURL(const QString& host, const QJsonObject& payload) {
    const QByteArray json = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    if (json.isEmpty()) return std::nullopt;
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("d"), QString::fromLatin1(ts::base64UrlEncode(json)));
    url.setQuery(query);
    // Measured on the encoded form, exactly as parse does. Base64 needs four characters for three
    // bytes, so a list link holds at most 5612 bytes of JSON and can fail well below 200 items.
    if (!url.isValid() || url.toString(QUrl::FullyEncoded).size() > maxLinkLength) return std::nullopt;
    return url;
}

std::optional<QUrl> listLink(const OrganizerList& list) {
    QJsonArray items;
    // The done mark is text because the reader accepts only arrays of strings.
    for (const auto& item : list.items.mid(0, itemLimit))
        items.append(QJsonArray{ts::graphemePrefix(item.text, textLimit),
                                item.done ? QStringLiteral("1") : QStringLiteral("0")});
    return makeURL(listHost, QJsonObject{{QStringLiteral("name"), ts::graphemePrefix(list.name, textLimit)},
                                         {QStringLiteral("icon"), list.icon},
                                         {QStringLiteral("items"), items}});
}

std::optional<QUrl> choresLink(const QStringList& members, const QList<Chore>& chores) {
    QStringList names;
    for (const QString& member : members.mid(0, memberLimit)) names << ts::graphemePrefix(member, memberNameLimit);
    QJsonArray items;
    // readChores looks up these same four keys and refuses the share when one is missing, so
    // change both together.
    for (const Chore& chore : chores.mid(0, itemLimit))
        items.append(QJsonObject{{QStringLiteral("t"), ts::graphemePrefix(chore.title, textLimit)},
                                 {QStringLiteral("f"), ts::rawValue(chore.frequency)},
                                 {QStringLiteral("a"), stringArray(chore.assignees)},
                                 {QStringLiteral("p"), chore.points}});
    return makeURL(choresHost,
                   QJsonObject{{QStringLiteral("members"), stringArray(names)}, {QStringLiteral("chores"), items}});
}

std::optional<SharedImport> parse(const QUrl& url, const QDateTime& now) {
    if (url.scheme().toLower() != scheme) return std::nullopt;
    const QString host = url.host().toLower();
    if (host != listHost && host != choresHost) return std::nullopt;
    if (url.toString(QUrl::FullyEncoded).size() > maxLinkLength) return std::nullopt;
    std::optional<QString> value;
    // The first "d" wins: "d=A&d=B" reads A.
    for (const auto& [name, text] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (name == u"d") {
            value = text;
            break;
        }
    }
    if (!value) return std::nullopt;
    const auto bytes = payloadBytes(*value);
    if (!bytes) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return host == listHost ? readList(document.object(), now) : readChores(document.object());
}

std::optional<SharedImportRequest> importRequest(const QUrl& url) {
    // Parsed in full, so a link that would not read makes no request; only the identity and kind
    // are kept from the result.
    const auto share = parse(url);
    if (!share) return std::nullopt;
    return SharedImportRequest{share->id(), share->isList() ? listHost : choresHost, url.toString(QUrl::FullyEncoded)};
}

}  // namespace OrganizerShareLink
