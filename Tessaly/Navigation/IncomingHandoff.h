#pragma once
// A hand-off from a companion application: a "tessaly" link with the host "task",
// "reminder" or "tasks" carrying items that become tasks or reminders once the user
// confirms them. Parsing stores nothing.
#include "System/Foundation/Json.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace handoff {
struct Item {
    QString title;
    std::optional<QString> due;
    std::optional<QString> notes;
    bool operator==(const Item&) const = default;
};
TS_JSON_FIELDS(Item, title, due, notes)
}  // namespace handoff

struct IncomingHandoff {
    enum class Kind { tasks, reminder };
    using Item = handoff::Item;

    QUuid id;
    Kind kind = Kind::tasks;
    QList<Item> items;
    std::optional<QString> source;
    bool operator==(const IncomingHandoff&) const = default;

    static constexpr int kMaximumItems = 50;
    static constexpr qsizetype kMaximumTitle = 300;
    static constexpr qsizetype kMaximumNotes = 2000;
    static constexpr qsizetype kMaximumSource = 60;

    // The schemes this application takes hand-offs on, in lower case: "tessaly".
    static const QSet<QString>& acceptedSchemes() {
        static const QSet<QString> schemes{QStringLiteral("tessaly")};
        return schemes;
    }
    static bool acceptsScheme(const QString& scheme) { return acceptedSchemes().contains(scheme.toLower()); }

    // The hand-off a link carries, or nothing when the link is not a valid hand-off.
    static std::optional<IncomingHandoff> fromUrl(const QUrl& url);

    // An item's date text: an ISO 8601 date and time with a zone designator ("Z" or an
    // offset) gives that instant; "yyyy-MM-dd" the start of that day in the local zone.
    // Anything else, or no text, gives no date.
    static std::optional<QDateTime> dueDate(const std::optional<QString>& text);
};

// The hand-off menu's targets: the companion applications' link schemes, this one left out.
namespace CorvaneLink {
struct Target {
    QString name;
    QString scheme;
    bool operator==(const Target&) const = default;
};
QList<Target> targets();

// The "tasks" link for the first 50 items (titles cut to 300 characters, notes to 1,000),
// sent as `source` to the application of `scheme`; nothing when there is no item.
std::optional<QUrl> handoffURL(const QList<IncomingHandoff::Item>& items, const QString& scheme, const QString& source);
}  // namespace CorvaneLink
