#pragma once
// A household checklist: named tick-off items, optionally unchecked once a day (or, by
// its reset period, once a week or month). Also the ten starter templates and the
// reading of pasted text into items.
#include "System/Foundation/Json.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>
#include <optional>

struct OrganizerList {
    struct Item {
        QUuid id = QUuid::createUuid();
        QString text;
        bool done = false;
        bool operator==(const Item&) const = default;
    };
    struct Template {
        QString name;
        QString icon;
        QStringList items;
    };
    // A ready-made checklist that may come back each "week" or "month" ("none": never).
    struct PeriodicTemplate {
        QString name;
        QString icon;
        QString period;
        QStringList items;
    };
    inline static const QString blankIcon = QStringLiteral("list.bullet");

    QUuid id = QUuid::createUuid();
    QString name;
    QString icon = blankIcon;
    QList<Item> items;
    QDateTime updated = QDateTime::currentDateTimeUtc();
    std::optional<bool> resetsDaily;
    std::optional<QDateTime> lastReset;
    std::optional<QString> resetPeriod;  // "week" or "month"
    bool operator==(const OrganizerList&) const = default;

    // Items not done.
    int remaining() const;
    // The name, then one "☑ "/"☐ " line per item.
    QString shareText() const;

    // The starter templates, in the order they are offered; the first three are the
    // daily routines.
    static const QList<Template>& templates();
    // A new list from the starter template of that exact name; nothing for another name.
    static std::optional<OrganizerList> fromTemplate(const QString& name, const QDateTime& now = {});
    // The five periodic templates, in the order they are offered.
    static const QList<PeriodicTemplate>& periodicTemplates();
    // A new list from the periodic template of that exact name, reset as of `now` (empty:
    // the current time); nothing for another name.
    static std::optional<OrganizerList> templateNamed(const QString& name, const QDateTime& now = {});
    // One item per non-empty line: a leading "☑" or "[x]" marks it done, and one list
    // marker ("[ ]", "[x]", "☐", "☑", "•", "-", "*", "–", "1." or "1)") goes.
    static QList<Item> itemsFromText(const QString& text);
    static std::optional<Item> itemFromLine(const QString& line);
};
TS_JSON_FIELDS(OrganizerList::Item, id, text, done)
TS_JSON_FIELDS(OrganizerList, id, name, icon, items, updated, resetsDaily, lastReset, resetPeriod)
