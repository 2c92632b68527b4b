#pragma once
// Share links that carry a checklist or the chore roster themselves:
// "tessaly://list?d=…" and "tessaly://chores?d=…", the payload JSON in unpadded
// URL-safe Base64. The reader cleans every text it takes over and refuses links over
// the length limit; a received share waits for confirmation as a SharedImport.
#include "Tessaly/Navigation/LinkScheme.h"
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/OrganizerList.h"

#include <QJsonObject>
#include <QUrl>
#include <optional>
#include <variant>

class ListStore;

// A received checklist or chore roster waiting for confirmation.
struct SharedImport {
    struct Chores {
        QStringList members;
        QList<Chore> chores;
        bool operator==(const Chores&) const = default;
    };
    std::variant<OrganizerList, Chores> value;
    bool operator==(const SharedImport&) const = default;

    bool isList() const { return std::holds_alternative<OrganizerList>(value); }
    // "list|<name>|<items>" or "chores|<members>|<chores>".
    QString id() const;
    // Stores the share: the list as a new list at the front; the members merged and the
    // chores whose titles the household lacks (regardless of case) appended.
    void apply(ListStore& lists, ChoreStore& chores) const;
};

namespace OrganizerShareLink {

inline constexpr qsizetype maxLinkLength = 7500;
inline const QString scheme = QStringLiteral("tessaly");
inline const QString listHost = QStringLiteral("list");
inline const QString choresHost = QStringLiteral("chores");

// The link of a list (name and item texts cut to 200 characters, at most 200 items);
// nothing when it would be longer than the limit.
std::optional<QUrl> listLink(const OrganizerList& list);
// The link of a roster (the first 20 members cut to 60 characters, the first 200 chores
// with titles cut to 200); nothing when it would be longer than the limit.
std::optional<QUrl> choresLink(const QStringList& members, const QList<Chore>& chores);
// The link of a payload object under a host; nothing over the limit.
std::optional<QUrl> makeURL(const QString& host, const QJsonObject& payload);
// The share a link carries; nothing for any other link or a payload that does not read.
std::optional<SharedImport> parse(const QUrl& url, const QDateTime& now = QDateTime::currentDateTimeUtc());
// The link scheme's request for a share link: its identity, kind and the link itself.
std::optional<SharedImportRequest> importRequest(const QUrl& url);
// Received text as a title (ts::cleanOutsideText): the first 200 characters.
QString clean(const QString& text);

}  // namespace OrganizerShareLink
