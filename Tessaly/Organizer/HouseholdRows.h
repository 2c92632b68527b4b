#pragma once
// What the household screens list, as rows of one item model: the chore chart's two
// sections and its effort points, the checklists, a checklist's items, the member names
// and the rows of a received share. The texts of each row are made here, so they are
// testable without widgets; the screens refresh the model when a store changes.
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/OrganizerList.h"

#include <QAbstractListModel>
#include <functional>

struct SharedImport;

struct HouseholdRow {
    QUuid id = {};
    QString title = {};
    QString detail = {};       // the caption line under the title (or a trailing figure)
    QString symbol = {};       // a design symbol drawn before the title
    QString symbolColor = {};  // a design colour name; empty: the accent
    bool warning = false;      // the detail line in orange
    bool done = false;         // drawn struck through in the secondary colour
    bool menu = false;         // a menu button at the row's end
    QString subdetail = {};    // a third line, in the secondary colour
    QStringList buttons = {};  // buttons at the row's end, in order
    QString detailColor = {};  // a design colour name for the detail line; empty: secondary
    bool dimmed = false;       // the title in the secondary colour
    bool operator==(const HouseholdRow&) const = default;
};

class HouseholdRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        DetailRole,
        SymbolRole,
        SymbolColorRole,
        WarningRole,
        DoneRole,
        MenuRole,
        SubdetailRole,
        ButtonsRole,
        DetailColorRole,
        DimmedRole
    };
    // Moves a row to another place (drag and drop, Alt+Up/Down); empty: rows stay put.
    using Mover = std::function<void(int from, int to)>;

    explicit HouseholdRowsModel(QObject* parent = nullptr);

    void setRows(QList<HouseholdRow> rows);
    const QList<HouseholdRow>& rows() const { return m_rows; }
    // The row of an id, or -1.
    int rowOf(const QUuid& id) const;
    void setMover(Mover mover) { m_mover = std::move(mover); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;

private:
    QList<HouseholdRow> m_rows;
    Mover m_mover;
};

namespace household {

// The chores due now (never done, or due on or before today), in stored order, and those
// coming up, by next due day.
struct ChoreSplit {
    QList<Chore> due;
    QList<Chore> upcoming;
};
ChoreSplit splitChores(const QList<Chore>& chores, const QDateTime& now, const QTimeZone& zone = {});
// "Sam's turn · Weekly · 3d overdue", "Anyone · Daily · next Tue, Jan 6".
QString choreDetail(const Chore& chore, bool dueRow, const QDateTime& now, const QTimeZone& zone = {});
QList<HouseholdRow> choreRows(const QList<Chore>& chores, bool dueRow, const QDateTime& now,
                              const QTimeZone& zone = {});
// "Weekly", or "Weekly · Mum, Dad".
QString frequencyLine(const Chore& chore);
// "Effort: 1 point", "Effort: 3 points".
QString effortText(int points);

// "3 of 5 left".
QString remainingLine(const OrganizerList& list);
QList<HouseholdRow> listRows(const QList<OrganizerList>& lists);
QList<HouseholdRow> itemRows(const OrganizerList& list);
// "Weekly reset · resets every week"; the name alone for a template that never resets.
QString periodicTemplateLabel(const OrganizerList::PeriodicTemplate& periodic);
// A blank list of that name as typed; nothing when the name is blank (spaces and tabs).
std::optional<OrganizerList> blankList(const QString& name, const QDateTime& now);
// The list with a moved item (Alt+Up/Down, drag and drop); unchanged for a bad position.
OrganizerList movedItem(OrganizerList list, int from, int to);

// The first line of the shared-import sheet and its footer: "3 items will be added as a
// new list."
QString sharedListFooter(int items);
QList<HouseholdRow> sharedRows(const SharedImport& share);

}  // namespace household
