/*
 * Turns renewals into the flat rows of a list and into the short texts and colours beside them.
 * The free functions are computed from their arguments, with the day passed in where it matters.
 * The model reads the store on construction, on its change signal and on refresh(), and rebuilds
 * the rows in full. It keeps the time of that rebuild, so badges, colours and groups agree with
 * one another until the next one.
 */
#include "Tessaly/Organizer/RenewalsModel.h"

#include "System/Foundation/Formatters.h"
#include "Tessaly/Organizer/RenewalStore.h"

#include <algorithm>

namespace renewals {

namespace {
using Phase = RenewalItem::Status::Phase;

const QString& groupTitle(const RenewalItem& item, const QDateTime& now) {
    // Indexed by the numeric value of Phase, with "Renewed" after the four phases. Reordering the
    // enum means reordering this list, and the titles must equal those in groups().
    static const QString titles[] = {QStringLiteral("Expired"), QStringLiteral("Due soon"), QStringLiteral("Coming up"),
                                     QStringLiteral("Later"), QStringLiteral("Renewed")};
    if (item.renewed) return titles[4];
    return titles[int(item.status(now).phase)];
}
}  // namespace

QList<Group> groups(const QList<RenewalItem>& items, const QDateTime& now) {
    // Starts with all five groups in display order; the items are matched by title, and the empty
    // groups are dropped at the end.
    QList<Group> out{{QStringLiteral("Expired"), {}},
                     {QStringLiteral("Due soon"), {}},
                     {QStringLiteral("Coming up"), {}},
                     {QStringLiteral("Later"), {}},
                     {QStringLiteral("Renewed"), {}}};
    // Items are appended in the order given, so the store's expiry order carries over into the
    // groups.
    for (const RenewalItem& item : items) {
        const QString& title = groupTitle(item, now);
        for (Group& group : out)
            if (group.title == title) group.items.append(item);
    }
    out.removeIf([](const Group& g) { return g.items.isEmpty(); });
    return out;
}

QString badge(const RenewalItem& item, const QDateTime& now) {
    // Checked before the status, so a renewed item reads "Done" even after its expiry day.
    if (item.renewed) return QStringLiteral("Done");
    const RenewalItem::Status status = item.status(now);
    if (status.phase == Phase::expired) return QString::number(status.days) + QStringLiteral("d ago");
    // Expiry today counts as zero days left, not as expired; yesterday gives "1d ago" and tomorrow
    // "1d".
    return status.days == 0 ? QStringLiteral("Today") : QString::number(status.days) + u'd';
}

QString colorName(const RenewalItem& item, const QDateTime& now) {
    if (item.renewed) return QStringLiteral("secondary");
    switch (item.status(now).phase) {
    case Phase::expired: return QStringLiteral("red");
    case Phase::dueSoon: return QStringLiteral("orange");
    case Phase::comingUp: return QStringLiteral("yellow");
    case Phase::later: return QStringLiteral("green");
    }
    // Reached only by a value outside the enum.
    return QStringLiteral("green");
}

QString detailLine(const RenewalItem& item, const QString& locale) {
    QStringList parts;
    if (!item.owner.isEmpty()) parts << item.owner;
    parts << QStringLiteral("Expires ") + ts::Formatters::date(item.expires, ts::DatePlace::row, locale);
    return parts.join(QStringLiteral(" · "));
}

// Documents that take longer leads start earlier; the lists are written largest first. The switch
// has no default, so a compiler can warn when a new kind is not handled.
QList<int> defaultLeadDays(RenewalKind kind) {
    using K = RenewalKind;
    switch (kind) {
    case K::passport:
    case K::visa: return {180, 90, 30};
    case K::license:
    case K::idCard:
    case K::lease: return {60, 30, 7};
    case K::insurance:
    case K::vehicle:
    case K::inspection:
    case K::certification:
    case K::domain: return {30, 14, 3};
    case K::warranty:
    case K::membership:
    case K::other: return {30, 7};
    }
    return {30, 7};
}

QString leadDayLine(QList<int> leadDays) {
    // Sorts its own copy, which is why the parameter is taken by value.
    std::sort(leadDays.begin(), leadDays.end(), std::greater<>());
    QStringList days;
    for (int d : std::as_const(leadDays)) days << QString::number(d) + QStringLiteral(" days");
    return days.join(QStringLiteral(" · ")) + QStringLiteral(" before");
}

int earliestReminder(const QList<int>& leadDays) {
    return leadDays.isEmpty() ? 30 : *std::max_element(leadDays.begin(), leadDays.end());
}

// Makes `days` the largest lead: {180, 90, 30} with 60 becomes {60, 30}, and with 200 becomes
// {200, 180, 90, 30}. Equal or larger leads and duplicates are dropped.
QList<int> withEarliestReminder(const QList<int>& leadDays, int days) {
    QList<int> out;
    for (int d : leadDays)
        if (d < days && !out.contains(d)) out.append(d);
    out.append(days);
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

RenewalItem newRenewal(const QDateTime& now) {
    RenewalItem item;
    item.kind = RenewalKind::passport;
    // 31,536,000 seconds are 365 days of 24 hours.
    item.expires = now.addSecs(31'536'000);
    // The same values as defaultLeadDays gives for a passport; change both together.
    item.leadDays = {180, 90, 30};
    return item;
}

}  // namespace renewals

RenewalsModel::RenewalsModel(RenewalStore& store, QObject* parent) : QAbstractListModel(parent), m_store(&store) {
    connect(&store, &OrganizerStore::changed, this, &RenewalsModel::refresh);
    refresh();
}

void RenewalsModel::refresh() {
    beginResetModel();
    m_rows.clear();
    // One reading of the clock serves the grouping here and the badges and colours in data(). A
    // store that is gone leaves the model empty.
    m_now = m_store ? m_store->now() : QDateTime::currentDateTimeUtc();
    if (m_store) {
        for (const renewals::Group& group : renewals::groups(m_store->items(), m_now)) {
            // A row without an item is a header, which data(), flags() and item() rely on.
            m_rows.append({group.title, std::nullopt});
            for (const RenewalItem& item : group.items) m_rows.append({group.title, item});
        }
    }
    endResetModel();
}

// The list is flat, so a valid parent has no children.
int RenewalsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

std::optional<RenewalItem> RenewalsModel::item(int row) const {
    if (row < 0 || row >= m_rows.size()) return std::nullopt;
    return m_rows[row].item;
}

// A reset can move rows, so look the row up again after a refresh.
int RenewalsModel::rowOf(const QUuid& id) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].item && m_rows[i].item->id == id) return i;
    return -1;
}

QVariant RenewalsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const Row& row = m_rows[index.row()];
    if (role == HeaderRole) return !row.item;
    // A header answers the two text roles with its title and the other roles with nothing.
    if (!row.item) return role == Qt::DisplayRole || role == Qt::AccessibleTextRole ? QVariant(row.header) : QVariant();
    const RenewalItem& item = *row.item;
    switch (role) {
    case Qt::DisplayRole: return item.displayName();
    case Qt::AccessibleTextRole:
        // The explicit QString makes the return a plain string even where `+` yields a string
        // builder expression.
        return QString(item.displayName() + QStringLiteral(", ") + renewals::badge(item, m_now));
    case IdRole: return item.id;
    case DetailRole: return renewals::detailLine(item);
    case BadgeRole: return renewals::badge(item, m_now);
    case ColorRole: return renewals::colorName(item, m_now);
    case SymbolRole: return ts::symbolName(item.kind);
    default: return {};
    }
}

Qt::ItemFlags RenewalsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Headers stay enabled but cannot be selected.
    return m_rows[index.row()].item ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

QHash<int, QByteArray> RenewalsModel::roleNames() const {
    // Starts from the base names, so the standard roles such as display keep theirs.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert({{HeaderRole, "header"},
                  {IdRole, "id"},
                  {DetailRole, "detail"},
                  {BadgeRole, "badge"},
                  {ColorRole, "color"},
                  {SymbolRole, "symbol"}});
    return names;
}
