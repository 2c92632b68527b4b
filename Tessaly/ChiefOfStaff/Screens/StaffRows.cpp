/*
 * Paints proposal and plan rows and turns mouse releases on their painted buttons into callbacks
 * that carry a row number. The buttons are no widgets: paint and editorEvent ask the same
 * rectangle functions where a button lies, so a change there moves the picture and the clickable
 * area together. Each delegate's sizeHint sets the row height that this geometry counts on. The
 * list adds those heights up to fix its own height, and it does so again after each model reset
 * and change of parent. It offers the same row commands through the keyboard.
 */
#include "Tessaly/ChiefOfStaff/Screens/StaffRows.h"

#include "Tessaly/ChiefOfStaff/CommandCenter.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace ts::design;

namespace {

// sizeHint, paint and the button rectangles all build on these sizes. A height changed in one of
// them alone would push the buttons over the text or out of the row.
constexpr int kPad = 8;
constexpr int kSymbolWidth = 22;
constexpr int kButtonHeight = 24;
constexpr int kRationaleLines = 2;

QFont titleFont() { return textStyleFont(TextStyle::subheadline, QFont::Medium); }
QFont captionFont() { return textStyleFont(TextStyle::caption); }
QFont buttonFont() { return textStyleFont(TextStyle::caption, QFont::Medium); }

// The 20 extra pixels leave 10 on each side of the centred text. The width must be measured in the
// font paintButton draws with, or long titles would run over the edge.
int buttonWidth(const QString& text) { return QFontMetrics(buttonFont()).horizontalAdvance(text) + 20; }

// Drawn from the symbol's outline: a row's paint makes no pixmap or icon of it.
void paintSymbol(QPainter* p, const QString& symbol, const QColor& color, const QRect& rect) {
    drawSymbol(*p, rect, symbol, rect.height(), color);
}

// The half-pixel inset puts the 1-pixel outline on pixel centres, so it stays sharp under
// antialiasing and inside the rectangle that takes the clicks. Save and restore keep the font, pen
// and render hint from reaching whatever is painted next.
void paintButton(QPainter* p, const QRect& rect, const QString& text, bool prominent, const QPalette& palette) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (prominent) {
        p->fillPath(path, brandPrimary());
        p->setPen(Qt::white);
    } else {
        p->setPen(QPen(secondaryLabel(palette), 1));
        p->drawPath(path);
        p->setPen(readableText(brandPrimary(), palette));
    }
    p->setFont(buttonFont());
    p->drawText(rect, Qt::AlignCenter, text);
    p->restore();
}

// The text column starts 8 + 22 + 10 = 40 pixels from the row's left edge. The title, the
// rationale and the approve button share it.
int textLeft(const QRect& rect) { return rect.left() + kPad + kSymbolWidth + 10; }

}  // namespace

// ---- proposal rows -----------------------------------------------------------------------------

ProposalRowDelegate::ProposalRowDelegate(ProposalRowActions actions, QObject* parent)
    : PaintedRowDelegate(parent), m_actions(std::move(actions)) {}

// The height is the same for each proposal, whether its rationale fills one line or two. With a
// title 16 pixels high and a line spacing of 14 it is 8 + 16 + 4 + 28 + 4 + 24 + 8 = 92.
QSize ProposalRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const int title = QFontMetrics(titleFont()).height();
    const int rationale = QFontMetrics(captionFont()).lineSpacing() * kRationaleLines;
    return QSize(option.rect.width(), kPad + title + 4 + rationale + 4 + kButtonHeight + kPad);
}

// Placed from the row's bottom edge. QRect::bottom() is the last pixel inside, hence the + 1: in a
// 92-pixel row at 0 the button starts at 91 - 8 - 24 + 1 = 60, exactly where the text area and its
// gap end, and 8 pixels stay free below.
QRect ProposalRowDelegate::approveRect(const QRect& rect, const QModelIndex& index) const {
    const QString text = index.data(ProposalListModel::ApproveTitleRole).toString();
    return QRect(textLeft(rect), rect.bottom() - kPad - kButtonHeight + 1, buttonWidth(text), kButtonHeight);
}

// Follows the approve button, whose width depends on the row's own title, so the index is needed
// here too. right() is the last pixel inside, so + 9 leaves a gap of 8.
QRect ProposalRowDelegate::dismissRect(const QRect& rect, const QModelIndex& index) const {
    const QRect approve = approveRect(rect, index);
    return QRect(approve.right() + 9, approve.top(), buttonWidth(QStringLiteral("Not now")), kButtonHeight);
}

// The y position runs down the row in the same steps that sizeHint adds up. The buttons don't use
// it: they hang from the bottom edge, so both sums have to agree.
void ProposalRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintBackground(p, option, index);
    const QRect r = option.rect;
    p->save();
    paintSymbol(p, index.data(ProposalListModel::SymbolRole).toString(), brandPrimary(),
                QRect(r.left() + kPad, r.top() + kPad, kSymbolWidth, kSymbolWidth));
    const int left = textLeft(r);
    const int width = r.right() - kPad - left;
    int y = r.top() + kPad;
    p->setFont(titleFont());
    p->setPen(primaryLabel(option.palette));
    const QFontMetrics titleMetrics(titleFont());
    // A title that is too wide ends in an ellipsis instead of wrapping, because the height has
    // room for just one title line.
    p->drawText(QRect(left, y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
    y += titleMetrics.height() + 4;
    p->setFont(captionFont());
    p->setPen(secondaryLabel(option.palette));
    const QFontMetrics captionMetrics(captionFont());
    // The rationale wraps inside a box of two lines. Text beyond that is cut off at the box's
    // edge, without an ellipsis.
    const QRect rationale(left, y, width, captionMetrics.lineSpacing() * kRationaleLines);
    p->drawText(rationale, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                index.data(ProposalListModel::RationaleRole).toString());
    paintButton(p, approveRect(r, index), index.data(ProposalListModel::ApproveTitleRole).toString(), true,
                option.palette);
    paintButton(p, dismissRect(r, index), QStringLiteral("Not now"), false, option.palette);
    p->restore();
}

// Acts on release, with the position and option.rect both in viewport coordinates. An empty
// callback lets the click through to the base class, as does a release beside the buttons.
bool ProposalRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // The row number is taken before the callback runs and the index is left alone afterwards,
        // since the callback may change the model and make the index stale.
        const int row = index.row();
        if (approveRect(option.rect, index).contains(at) && m_actions.approve) {
            m_actions.approve(row);
            return true;
        }
        if (dismissRect(option.rect, index).contains(at) && m_actions.dismiss) {
            m_actions.dismiss(row);
            return true;
        }
    }
    return PaintedRowDelegate::editorEvent(event, model, option, index);
}

// ---- plan rows ---------------------------------------------------------------------------------

PlanBlockRowDelegate::PlanBlockRowDelegate(std::function<void(int row)> startFocus, QObject* parent)
    : PaintedRowDelegate(parent), m_startFocus(std::move(startFocus)) {}

// The fixed 44 pixels hold the 28-pixel bar, the 26-pixel start button and two lines of text;
// paint takes its offsets from this height.
QSize PlanBlockRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), 44);
}

// A square of 26 pixels, centred vertically at the right edge. A row of 300 by 44 at 0,0 has
// right() 299 and centre y 21, which gives the square at 265,8.
QRect PlanBlockRowDelegate::startRect(const QRect& rect) {
    return QRect(rect.right() - kPad - 26, rect.center().y() - 13, 26, 26);
}

QColor PlanBlockRowDelegate::barColor(const QModelIndex& index) {
    switch (PlanBlock::Kind(index.data(PlanBlockListModel::KindRole).toInt())) {
    case PlanBlock::Kind::focus:
        return index.data(PlanBlockListModel::HighEnergyRole).toBool() ? systemGreen() : systemBlue();
    case PlanBlock::Kind::breakTime: return systemOrange();
    case PlanBlock::Kind::buffer: return systemGray();
    case PlanBlock::Kind::meeting: return systemPurple();
    }
    // Reached when the stored number matches none of the kinds above. The switch has no default,
    // so compilers can warn when a new kind lacks a colour.
    return systemGray();
}

void PlanBlockRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintBackground(p, option, index);
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setFont(captionFont());
    p->setPen(secondaryLabel(option.palette));
    p->drawText(QRect(r.left() + kPad, r.top(), 64, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(PlanBlockListModel::StartTextRole).toString());
    // Counted from the row's left edge, the time takes 8 to 72, the bar 82 to 86, and the text
    // starts at 96. QRectF::right() is the true edge, unlike that of QRect, so no pixel is
    // corrected here.
    const QRectF bar(r.left() + kPad + 64 + 10, r.center().y() - 14, 4, 28);
    QPainterPath path;
    path.addRoundedRect(bar, 2, 2);
    p->fillPath(path, barColor(index));
    const bool focus = PlanBlock::Kind(index.data(PlanBlockListModel::KindRole).toInt()) == PlanBlock::Kind::focus;
    const int left = int(bar.right()) + 10;
    // Focus rows end their text 8 pixels before the start button. In a 300-pixel row that is 257,
    // while the other kinds run on to 291.
    const int right = focus ? startRect(r).left() - 8 : r.right() - kPad;
    const QFontMetrics titleMetrics(textStyleFont(TextStyle::subheadline));
    p->setFont(textStyleFont(TextStyle::subheadline));
    p->setPen(primaryLabel(option.palette));
    p->drawText(QRect(left, r.top() + 4, right - left, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, right - left));
    p->setFont(textStyleFont(TextStyle::caption2));
    p->setPen(secondaryLabel(option.palette));
    p->drawText(QRect(left, r.top() + 5 + titleMetrics.height(), right - left, r.height() / 2 - 4),
                Qt::AlignLeft | Qt::AlignTop, index.data(PlanBlockListModel::DetailRole).toString());
    if (focus) paintSymbol(p, QStringLiteral("play.circle.fill"), brandPrimary(), startRect(r));
    p->restore();
}

// Only focus blocks show a start button, so the kind is checked before the position; the same spot
// on a break or meeting row behaves like the rest of the row.
bool PlanBlockRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    const bool focus = PlanBlock::Kind(index.data(PlanBlockListModel::KindRole).toInt()) == PlanBlock::Kind::focus;
    if (focus && event->type() == QEvent::MouseButtonRelease && m_startFocus &&
        startRect(option.rect).contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        m_startFocus(index.row());
        return true;
    }
    return PaintedRowDelegate::editorEvent(event, model, option, index);
}

// ---- lists -------------------------------------------------------------------------------------

StaffRowList::StaffRowList(const QString& objectName, std::function<void(int row)> primary, const QString& primaryName,
                           std::function<void(int row)> secondary, const QString& secondaryName, QWidget* parent)
    : QListView(parent) {
    setObjectName(objectName);
    setFrameShape(QFrame::NoFrame);
    // The list is as tall as all its rows together, so there is nothing to scroll and the page
    // around it does the scrolling.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (primary) {
        auto* run = new QAction(primaryName, this);
        run->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
        // The shortcut works only while this list has the focus. With a wider context, two lists
        // in one window would both claim Return and Qt would treat it as ambiguous.
        run->setShortcutContext(Qt::WidgetShortcut);
        connect(run, &QAction::triggered, this, [this, primary] {
            // Without a current row, as in an empty list, Return does nothing.
            if (currentIndex().isValid()) primary(currentIndex().row());
        });
        addAction(run);
    }
    // Single selection is set above, so the first of the selected rows is the only one.
    if (secondary)
        addDeleteAction(
            this, [secondary](const QList<int>& rows) { secondary(rows.first()); }, secondaryName);
    addRowMenu(this);
}

// Heights are measured with the delegate in place at this moment, so the row delegate has to be
// set before the model. Later changes refit the list only when the model announces them with a
// reset.
void StaffRowList::setModel(QAbstractItemModel* model) {
    QListView::setModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, &StaffRowList::fitToRows);
    fitToRows();
}

// Each row's height comes from the delegate, so three plan rows give 3 * 44 = 132. The frame adds
// nothing while the frame shape is NoFrame.
QSize StaffRowList::sizeHint() const {
    int height = 0;
    if (model())
        for (int row = 0; row < model()->rowCount(); ++row) height += sizeHintForRow(row);
    return QSize(QListView::sizeHint().width(), height + 2 * frameWidth());
}

void StaffRowList::fitToRows() {
    doItemsLayout();  // the rows show at once, not after the view's delayed layout
    setFixedHeight(sizeHint().height());
    if (parentWidget()) setVisible(model() && model()->rowCount() > 0);
}

// A list built without a parent has only taken its height so far. Gaining a parent, for instance
// through a layout, is the moment its visibility can be settled too.
void StaffRowList::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    if (event->type() == QEvent::ParentChange && parentWidget()) fitToRows();
}

#include "moc_StaffRows.cpp"
