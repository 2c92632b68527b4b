/*
 * Turns chores, checklists and received shares into row values and serves them to views through
 * one list model. The functions of the household namespace build rows from the values handed to
 * them and read no store; setRows then puts such rows into the model, which compares them with the
 * rows it holds to choose how much to tell the views. A move runs the other way: moveRows checks
 * and translates the positions and passes them to the mover, leaving the model's own rows as they
 * are until setRows brings a new order.
 */
#include "Tessaly/Organizer/HouseholdRows.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/CountText.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"
#include "Tessaly/Organizer/OrganizerShareLink.h"

#include <algorithm>

HouseholdRowsModel::HouseholdRowsModel(QObject* parent) : QAbstractListModel(parent) {}

void HouseholdRowsModel::setRows(QList<HouseholdRow> rows) {
    // Rows equal in every field send no signal, so a refresh that changes nothing leaves selection
    // and scrolling in the views alone.
    if (rows == m_rows) return;
    // The size test must come first: this form of std::equal takes no end for the second list and
    // would read beyond m_rows if that were the shorter one.
    const bool sameShape =
        rows.size() == m_rows.size() &&
        std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(), [](const HouseholdRow& a, const HouseholdRow& b) {
            // Same rows of the same height: a detail line coming or going resizes.
            return a.id == b.id && a.detail.isEmpty() == b.detail.isEmpty() &&
                   a.subdetail.isEmpty() == b.subdetail.isEmpty();
        });
    if (sameShape) {
        m_rows = std::move(rows);
        // The same ids stand in the same order here, so indexes and selections held by views stay
        // right. There is at least one row, since two empty lists are equal and have already
        // returned. No roles are named, which tells views that any of them may have changed.
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    // Rows added, removed, reordered or changing height end up here. A detail going from empty to
    // "due today" is enough, even with the same ids. A reset makes views drop their selection and
    // current row.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// A linear search that stops at the first match, so of several rows sharing an id the topmost is
// found.
int HouseholdRowsModel::rowOf(const QUuid& id) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == id) return i;
    return -1;
}

// Qt asks for the children of a row with the same call; a flat list must answer 0 there, or a
// tree-minded view would descend without end.
int HouseholdRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant HouseholdRowsModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid indexes, those of another model and rows beyond the end, which is what
    // keeps the at() below within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const HouseholdRow& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return row.title;
    // Joins title and detail for screen readers: "Dishes" with "Anyone · Daily" is read as
    // "Dishes, Anyone · Daily". Without a detail the comma is left out as well.
    case Qt::AccessibleTextRole:
        return row.detail.isEmpty() ? row.title : row.title + QStringLiteral(", ") + row.detail;
    case IdRole: return row.id;
    case DetailRole: return row.detail;
    case SymbolRole: return row.symbol;
    case SymbolColorRole: return row.symbolColor;
    case WarningRole: return row.warning;
    case DoneRole: return row.done;
    case MenuRole: return row.menu;
    case SubdetailRole: return row.subdetail;
    case ButtonsRole: return row.buttons;
    case DetailColorRole: return row.detailColor;
    case DimmedRole: return row.dimmed;
    default: return {};
    }
}

QHash<int, QByteArray> HouseholdRowsModel::roleNames() const {
    // Starts from the base names so that standard roles such as "display" stay reachable beside
    // the added ones.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(DetailRole, "detail");
    names.insert(SymbolRole, "symbol");
    names.insert(SymbolColorRole, "symbolColor");
    names.insert(WarningRole, "warning");
    names.insert(DoneRole, "done");
    names.insert(MenuRole, "menu");
    names.insert(SubdetailRole, "subdetail");
    names.insert(ButtonsRole, "buttons");
    names.insert(DetailColorRole, "detailColor");
    names.insert(DimmedRole, "dimmed");
    return names;
}

Qt::ItemFlags HouseholdRowsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractListModel::flags(index);
    // Rows can be dragged, but only the invalid index, meaning the space between rows, takes a
    // drop. An item can thus be put between others and not onto one of them.
    if (m_mover) flags |= index.isValid() ? Qt::ItemIsDragEnabled : Qt::ItemIsDropEnabled;
    return flags;
}

Qt::DropActions HouseholdRowsModel::supportedDropActions() const { return m_mover ? Qt::MoveAction : Qt::IgnoreAction; }

bool HouseholdRowsModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                                  const QModelIndex& destinationParent, int destinationChild) {
    // Handles one top-level row at a time and needs a mover; a refusal leaves everything
    // untouched.
    if (!m_mover || sourceParent.isValid() || destinationParent.isValid() || count != 1) return false;
    if (sourceRow < 0 || sourceRow >= m_rows.size() || destinationChild < 0 || destinationChild > m_rows.size())
        return false;
    // The destination counts rows before the move; the store wants the final position.
    const int to = destinationChild > sourceRow ? destinationChild - 1 : destinationChild;
    // A row dropped on either of its own edges does not move. For row 2, destinations 2 and 3 both
    // give 2 and stop here, while destination 5 gives 4 and destination 0 gives 0.
    if (to == sourceRow) return false;
    // There is no beginMoveRows because m_rows is not changed here. True means that the mover was
    // called, not that it moved anything.
    m_mover(sourceRow, to);
    return true;
}

namespace household {

ChoreSplit splitChores(const QList<Chore>& chores, const QDateTime& now, const QTimeZone& zone) {
    ChoreSplit split;
    // Each chore lands in exactly one of the two lists, and appending keeps the stored order in
    // both.
    for (const Chore& chore : chores) (chore.isDue(now, zone) ? split.due : split.upcoming).append(chore);
    // The comparison dereferences nextDue unchecked, so it relies on a chore that is not due
    // having a next due day. Being stable, the sort keeps chores with equal due times in stored
    // order.
    std::stable_sort(split.upcoming.begin(), split.upcoming.end(),
                     [&](const Chore& a, const Chore& b) { return *a.nextDue(zone) < *b.nextDue(zone); });
    return split;
}

QString choreDetail(const Chore& chore, bool dueRow, const QDateTime& now, const QTimeZone& zone) {
    QStringList parts;
    const std::optional<QString> turn = chore.currentAssignee();
    parts << (turn ? *turn + QStringLiteral("'s turn") : QStringLiteral("Anyone"));
    parts << ts::displayText(chore.frequency);
    if (dueRow) {
        const int overdue = chore.daysOverdue(now, zone);
        // 0 days reads "due today" and 1 reads "1d overdue".
        parts << (overdue < 1 ? QStringLiteral("due today") : QString::number(overdue) + QStringLiteral("d overdue"));
    } else if (const std::optional<QDateTime> next = chore.nextDue(zone)) {
        parts << QStringLiteral("next ") + ts::Formatters::withSkeleton(*next, QStringLiteral("EEEMMMd"), {}, zone);
    }
    // An empty part would leave two separators side by side in the joined line.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

QList<HouseholdRow> choreRows(const QList<Chore>& chores, bool dueRow, const QDateTime& now, const QTimeZone& zone) {
    QList<HouseholdRow> rows;
    // The values are matched to the fields of HouseholdRow by position, so a field inserted in the
    // middle of that struct shifts them. The warning starts at two days: a chore one day late
    // stays plain. The menu needs at least two assignees.
    for (const Chore& chore : chores)
        rows.append({chore.id, chore.title, choreDetail(chore, dueRow, now, zone),
                     dueRow ? QStringLiteral("circle") : QStringLiteral("checkmark.circle"),
                     dueRow ? QString() : QStringLiteral("green"), chore.daysOverdue(now, zone) >= 2, false,
                     chore.assignees.size() >= 2});
    return rows;
}

QString frequencyLine(const Chore& chore) {
    QString line = ts::displayText(chore.frequency);
    if (!chore.assignees.isEmpty()) line += QStringLiteral(" · ") + chore.assignees.join(QStringLiteral(", "));
    return line;
}

// Exactly 1 is singular; 0 gives "Effort: 0 points".
QString effortText(int points) {
    return QStringLiteral("Effort: %1 point%2").arg(points).arg(points == 1 ? QString() : QStringLiteral("s"));
}

QString remainingLine(const OrganizerList& list) {
    return QStringLiteral("%1 of %2 left").arg(list.remaining()).arg(list.items.size());
}

QList<HouseholdRow> listRows(const QList<OrganizerList>& lists) {
    QList<HouseholdRow> rows;
    // The empty colour means the accent, and `done` stays false, so a list is not struck through
    // even when all its items are ticked.
    for (const OrganizerList& list : lists)
        rows.append({list.id, list.name, remainingLine(list), list.icon, {}, false, false});
    return rows;
}

QList<HouseholdRow> itemRows(const OrganizerList& list) {
    QList<HouseholdRow> rows;
    // Row i is item i, ticked or not, so a position in the rows is also a position in the list and
    // can be given to movedItem unchanged.
    for (const OrganizerList::Item& item : list.items)
        rows.append({item.id,
                     item.text,
                     {},
                     item.done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                     item.done ? QStringLiteral("secondary") : QString(),
                     false,
                     item.done});
    return rows;
}

QString periodicTemplateLabel(const OrganizerList::PeriodicTemplate& periodic) {
    if (periodic.period == u"none") return periodic.name;
    return periodic.name + QStringLiteral(" · resets every ") + periodic.period;
}

std::optional<OrganizerList> blankList(const QString& name, const QDateTime& now) {
    // Trimming is for the test only; the name is stored with any spaces typed around it.
    if (ts::trimmedOfSpaces(name).isEmpty()) return std::nullopt;
    OrganizerList list;
    list.name = name;
    list.icon = OrganizerList::blankIcon;
    list.updated = now;
    return list;
}

OrganizerList movedItem(OrganizerList list, int from, int to) {
    const int count = int(list.items.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return list;
    // `to` is the final position, the same convention that moveRows hands to its mover: moving 0
    // to 2 in a, b, c, d gives b, c, a, d. The list was taken by value, so the caller's copy keeps
    // its order.
    list.items.move(from, to);
    return list;
}

QString sharedListFooter(int items) {
    return ts::countText("SharedImportSheet", "%n item will be added as a new list.",
                         "%n items will be added as a new list.", items);
}

QList<HouseholdRow> sharedRows(const SharedImport& share) {
    QList<HouseholdRow> rows;
    if (const auto* list = std::get_if<OrganizerList>(&share.value)) {
        // A ticked item shows the filled symbol, but unlike in itemRows it is neither struck
        // through nor greyed.
        for (const OrganizerList::Item& item : list->items)
            rows.append({item.id,
                         item.text,
                         {},
                         item.done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                         {},
                         false,
                         false});
        return rows;
    }
    // Anything that is not a list must be chores here; std::get throws for another alternative, so
    // a new kind of share needs its own branch above.
    for (const Chore& chore : std::get<SharedImport::Chores>(share.value).chores)
        rows.append({chore.id, chore.title, frequencyLine(chore), {}, {}, false, false});
    return rows;
}

}  // namespace household
