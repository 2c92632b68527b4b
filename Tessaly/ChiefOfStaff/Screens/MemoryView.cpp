/*
 * Lets the user add facts to a ChiefOfStaff object's memory and delete them from a grouped list.
 * The view changes the staff object and never the model: its memoryChanged signal makes
 * MemoryListModel rebuild its rows, and the model's reset then makes the view decide again whether
 * the list shows. MemoryRowDelegate draws a heading inside the first row of each kind, so headings
 * are not rows and can't be selected or deleted. That relies on the model keeping the facts of one
 * kind next to each other.
 */
#include "Tessaly/ChiefOfStaff/Screens/MemoryView.h"

#include "System/Foundation/RawEnum.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

constexpr int kHeaderHeight = 30;
constexpr int kRowHeight = 36;

// A fact's text; the first fact of a kind carries the kind's header above it.
class MemoryRowDelegate : public PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    // Must agree with paint about which rows carry a heading: such a row is 30 + 36 = 66 pixels
    // high, the others 36.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool header = index.data(MemoryListModel::FirstOfKindRole).toBool();
        return QSize(option.rect.width(), kRowHeight + (header ? kHeaderHeight : 0));
    }
    // Splits a heading row in two. With a row from y = 100 and 66 high, the heading is drawn in
    // the top 30 pixels and the copied option's rectangle then starts at 130, leaving 36 for the
    // fact. Background and text use that copy, so a selection does not color the heading.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem row = option;
        if (index.data(MemoryListModel::FirstOfKindRole).toBool()) {
            p->save();
            p->setFont(textStyleFont(TextStyle::caption, QFont::Bold));
            p->setPen(secondaryLabel(option.palette));
            // The box ends 4 pixels above the fact, and the text sits on its lower edge, which
            // leaves a small gap.
            p->drawText(QRect(option.rect.left() + 14, option.rect.top(), option.rect.width() - 28, kHeaderHeight - 4),
                        Qt::AlignLeft | Qt::AlignBottom,
                        index.data(MemoryListModel::KindTitleRole).toString().toUpper());
            p->restore();
            row.rect.setTop(option.rect.top() + kHeaderHeight);
        }
        paintBackground(p, row, index);
        p->save();
        p->setFont(textStyleFont(TextStyle::body));
        p->setPen(ink(option).primary());
        // The same width, 28 less than the row's, limits the drawing and the shortening, so a long
        // fact ends in an ellipsis inside the margin. The tooltip gives the full text.
        const QRect text = row.rect.adjusted(14, 0, -14, 0);
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        p->restore();
    }
};

QLabel* footerLabel(const QString& text) {
    auto* l = plainTextLabel(text, TextStyle::caption);
    l->setObjectName(QStringLiteral("footer"));
    return l;
}

}  // namespace

// ---- model ------------------------------------------------------------------------------------

MemoryListModel::MemoryListModel(ChiefOfStaff& staff, QObject* parent) : QAbstractListModel(parent), m_staff(staff) {
    // A full reset, since one changed fact can move the headings of other rows as well. The rows
    // are replaced between the begin and end calls, as views may hold on to old indexes until
    // then.
    connect(&staff, &ChiefOfStaff::memoryChanged, this, [this] {
        beginResetModel();
        reload();
        endResetModel();
    });
    reload();
}

// Goes through the memory once per kind, which groups the facts and keeps their order within a
// kind. If the kinds run person, note and the memory holds note A, person B, note C, the rows
// become B, A, C. The rows are copies, so they stay readable between a change in memory and the
// next reset.
void MemoryListModel::reload() {
    m_rows.clear();
    for (MemoryFact::Kind kind : ts::allCases<MemoryFact::Kind>())
        for (const MemoryFact& fact : m_staff.memory())
            if (fact.kind == kind) m_rows << fact;
}

// A flat list: rows have no children, hence 0 for a valid parent.
int MemoryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant MemoryListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const MemoryFact& f = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return f.text;
    case IdRole: return f.id;
    case KindRole: return int(f.kind);
    case KindTitleRole: return ts::displayText(f.kind);
    // Compares with the row above. For rows B (person), A (note), C (note) the first two answer
    // true and the third false. A kind without facts gets no heading.
    case FirstOfKindRole: return index.row() == 0 || m_rows.at(index.row() - 1).kind != f.kind;
    default: return {};
    }
}

// ---- screen -----------------------------------------------------------------------------------

MemoryView::MemoryView(ChiefOfStaff& staff, const QString& backTo, QWidget* parent)
    : QWidget(parent), m_staff(staff), m_model(new MemoryListModel(staff, this)) {
    setObjectName(QStringLiteral("MemoryView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 6, 20, 12);
    // The title bar hands back a button only when there is one to connect.
    if (QPushButton* back = addTitleBar(column, QStringLiteral("Memory"), backTo))
        connect(back, &QPushButton::clicked, this, &MemoryView::backRequested);

    m_field = new QPlainTextEdit;
    m_field->setObjectName(QStringLiteral("newFact"));
    m_field->setPlaceholderText(QStringLiteral("e.g. I don't take meetings before 10am"));
    // Tab moves on to the kind picker instead of typing a tab character.
    m_field->setTabChangesFocus(true);
    m_field->setFixedHeight(QFontMetrics(m_field->font()).lineSpacing() * 4 + 12);
    column->addWidget(m_field);
    auto* form = new QFormLayout;
    m_kind = new QComboBox;
    m_kind->setObjectName(QStringLiteral("kind"));
    // The enum value travels as item data, and remember() casts it back, so the choice does not
    // depend on the item's position.
    for (MemoryFact::Kind kind : ts::allCases<MemoryFact::Kind>()) m_kind->addItem(ts::displayText(kind), int(kind));
    form->addRow(QStringLiteral("Type"), m_kind);
    column->addLayout(form);
    m_remember = new QPushButton(QStringLiteral("Remember"));
    m_remember->setObjectName(QStringLiteral("remember"));
    m_remember->setShortcut(QKeySequence(QStringLiteral("Ctrl+Return")));
    m_remember->setToolTip(QStringLiteral("Remember (Ctrl+Return)"));
    connect(m_remember, &QPushButton::clicked, this, &MemoryView::remember);
    column->addWidget(m_remember, 0, Qt::AlignLeft);
    column->addWidget(footerLabel(
        QStringLiteral("The Assistant uses these to personalise answers and plans. You can also say “Remember that "
                       "…” in chat. Stored encrypted on this device.")));

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("memoryList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new MemoryRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    addDeleteAction(m_list, [this](const QList<int>& rows) { deleteRows(rows); });
    column->addWidget(m_list, 1);
    // Takes up the free height while the list is hidden, which keeps the form at the top.
    column->addStretch();

    connect(m_field, &QPlainTextEdit::textChanged, this, &MemoryView::refresh);
    // Listens to the model rather than to the staff object, so the row count is already the new
    // one when refresh reads it.
    connect(m_model, &QAbstractItemModel::modelReset, this, &MemoryView::refresh);
    refresh();
}

void MemoryView::refresh() {
    // Spaces and tabs alone leave nothing to remember; line breaks are trimmed by the store.
    const QString text = m_field->toPlainText();
    // An empty text counts as blank too, because all_of is true for an empty range.
    const bool blank = std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
    m_remember->setEnabled(!blank);
    m_list->setVisible(m_model->rowCount() > 0);
}

// The method is public and can be called without the button, so it checks the same condition the
// button shows. Clearing the field fires textChanged, and refresh then disables the button until
// something new is typed.
void MemoryView::remember() {
    if (!m_remember->isEnabled()) return;
    m_staff.addMemory(m_field->toPlainText(), static_cast<MemoryFact::Kind>(m_kind->currentData().toInt()));
    m_field->clear();
}

// Rows are turned into ids before anything is removed, since a removal can reset the model and
// shift the rows below. With five facts, rows {3, 1, 9} give the ids of rows 1 and 3, removed in
// that order; 9 is out of range and skipped.
void MemoryView::deleteRows(QList<int> rows) {
    std::sort(rows.begin(), rows.end());
    QList<QUuid> ids;
    for (int row : rows)
        if (row >= 0 && row < m_model->rowCount()) ids << m_model->fact(row).id;
    for (const QUuid& id : ids) {
        m_staff.removeMemory(id);
        m_staff.save();
    }
}

#include "moc_MemoryView.cpp"
