/*
 * Paints two-line list rows and section headers, and builds the lists, labels and scrolling pages
 * that hold them. MoneyRowDelegate reads each row through the model roles named in RowRoles, where
 * a negative role switches that part of the row off. Its sizeHint() sets the row heights, which
 * fitHeight() adds up so that a list shows all its rows and the surrounding page does the
 * scrolling. The Track button is painted rather than being a widget, so paint() and editorEvent()
 * share one rectangle for it.
 */
#include "Tessaly/Organizer/Screens/MoneyRows.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/SymbolTable.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ts::design;

namespace money_ui {

namespace {
constexpr int rowHeight = 50;
constexpr int headerHeight = 30;

// A negative role means the model has no headers; a missing value also reads as false, giving an
// ordinary row.
bool isHeader(const QModelIndex& index, int role) { return role >= 0 && index.data(role).toBool(); }
}  // namespace

// An empty name means the primary text colour, so rows without a colour role still get a readable
// tone.
QColor designColor(const QString& name, const QPalette& palette) {
    if (name == u"secondary") return secondaryLabel(palette);
    if (name == u"primary" || name.isEmpty()) return primaryLabel(palette);
    return namedColor(name, palette);
}

MoneyRowDelegate::MoneyRowDelegate(RowRoles roles, QObject* parent) : PaintedRowDelegate(parent), m_roles(roles) {}

QSize MoneyRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {option.rect.width(), isHeader(index, m_roles.header) ? headerHeight : rowHeight};
}

// Used for both drawing and clicks, so the two cannot drift apart. It takes the full row, not the
// inset one: a 300 × 50 row at 0,0 has its right edge at 299 and centre at 24, so the button
// starts at 235,13 and is 56 × 22.
QRect MoneyRowDelegate::trackRect(const QRect& row) { return {row.right() - 8 - 56, row.center().y() - 11, 56, 22}; }

void MoneyRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect r = option.rect.adjusted(8, 4, -8, -4);
    // Headers are finished before paintBackground(), so they never get the background of an
    // ordinary row.
    if (isHeader(index, m_roles.header)) {
        p->save();
        p->setFont(textStyleFont(TextStyle::subheadline, QFont::DemiBold));
        p->setPen(secondaryLabel(option.palette));
        p->drawText(r, Qt::AlignLeft | Qt::AlignBottom, index.data().toString());
        p->restore();
        return;
    }
    paintBackground(p, option, index);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const RowInk ink = PaintedRowDelegate::ink(option);
    const QString colorName = m_roles.color >= 0 ? index.data(m_roles.color).toString() : QString();
    // A selected row uses the selection's own ink, because the row's named colour might not stand
    // out against the highlight.
    const QColor tone = ink.selected ? ink.primary() : designColor(colorName, option.palette);
    int left = r.left();
    if (m_roles.symbol >= 0) {
        p->setFont(symbolFont(20));
        p->setPen(tone);
        p->drawText(QRect(left, r.top(), 28, r.height()), Qt::AlignCenter,
                    materialIconName(index.data(m_roles.symbol).toString()));
        // The symbol takes 28 pixels plus a gap of 10. The column is reserved whenever the role
        // exists, so titles in one list line up.
        left += 38;
    }
    // The trailing part: a badge, "Tracked", or a "Track" button.
    QString trailing = m_roles.badge >= 0 ? index.data(m_roles.badge).toString() : QString();
    // A row can be tracked only if the model has the role and its value is false. Without the role
    // there is neither a button nor the word "Tracked".
    const bool trackable = m_roles.tracked >= 0 && !index.data(m_roles.tracked).toBool();
    // The word replaces any badge text, so a model with the tracked role does not show its badge.
    if (m_roles.tracked >= 0 && !trackable) trailing = QStringLiteral("Tracked");
    const QFont badgeFont = textStyleFont(TextStyle::caption, m_roles.tracked >= 0 ? QFont::Normal : QFont::Bold);
    int right = r.right();
    if (trackable) {
        const QRect b = trackRect(option.rect);
        QColor border = ink.selected ? ink.primary() : brandPrimary();
        border.setAlphaF(0.6f);
        p->setPen(QPen(border, 1));
        p->setBrush(Qt::NoBrush);
        // The half-pixel inset centres the one-pixel border on whole pixels; with antialiasing it
        // would otherwise blur across two.
        p->drawRoundedRect(QRectF(b).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        p->setFont(textStyleFont(TextStyle::caption, QFont::DemiBold));
        p->setPen(ink.accent(brandPrimary()));
        p->drawText(b, Qt::AlignCenter, QStringLiteral("Track"));
        right = b.left() - 8;
    } else if (!trailing.isEmpty()) {
        const int width = QFontMetrics(badgeFont).horizontalAdvance(trailing);
        p->setFont(badgeFont);
        p->setPen(m_roles.tracked >= 0 ? ink.secondary() : tone);
        p->drawText(QRect(r.right() - width, r.top(), width, r.height()), Qt::AlignRight | Qt::AlignVCenter, trailing);
        right = r.right() - width - 8;
    }
    const QFont title = textStyleFont(TextStyle::subheadline, QFont::DemiBold);
    const QFont caption = textStyleFont(TextStyle::caption);
    const QFontMetrics tm(title), cm(caption);
    // The text gets what the symbol and trailing part leave over. In a 300-pixel row with a symbol
    // and a Track button that is from 46 to 227, 181 pixels, and longer text is elided.
    const QRect text(left, r.top(), right - left, r.height());
    const QString detail = m_roles.detail >= 0 ? index.data(m_roles.detail).toString() : QString();
    // Title and detail are centred as one block with 2 pixels between them. With lines of 18 and
    // 15 pixels the block is 35 high, so it starts 3 pixels into the 42 left of a 50-pixel row;
    // without a detail the title is centred alone.
    const int height = detail.isEmpty() ? tm.height() : tm.height() + 2 + cm.height();
    const int y = text.top() + (text.height() - height) / 2;
    p->setFont(title);
    p->setPen(m_roles.titleInColor ? tone : ink.primary());
    p->drawText(QRect(text.left(), y, text.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                tm.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    if (!detail.isEmpty()) {
        p->setFont(caption);
        p->setPen(ink.secondary());
        p->drawText(QRect(text.left(), y + tm.height() + 2, text.width(), cm.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, cm.elidedText(detail, Qt::ElideRight, text.width()));
    }
    p->restore();
}

bool MoneyRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    // Rows already tracked, and models without the role, skip this test and get the base handling.
    if (event->type() == QEvent::MouseButtonRelease && m_roles.tracked >= 0 && !index.data(m_roles.tracked).toBool()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && trackRect(option.rect).contains(mouse->position().toPoint())) {
            Q_EMIT trackClicked(index);
            // Returning true marks the click as handled, so the base delegate does not act on the
            // same release.
            return true;
        }
    }
    return PaintedRowDelegate::editorEvent(event, model, option, index);
}

QListView* rowList(const QString& objectName, QAbstractItemModel* model, MoneyRowDelegate* delegate) {
    auto* list = new QListView;
    list->setObjectName(objectName);
    list->setModel(model);
    // A view does not take ownership of its delegate, so the list is made its parent here. Each
    // list therefore needs a delegate of its own. The model stays with the caller.
    delegate->setParent(list);
    list->setItemDelegate(delegate);
    list->setFrameShape(QFrame::NoFrame);
    // The list is as tall as its contents, so it needs no scroll bars of its own.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setUniformItemSizes(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    const auto fit = [list] { fitHeight(list); };
    // The height is fixed, so it has to be worked out again whenever the number of rows changes.
    // Using the list as context ends these connections when it is destroyed, even if the model
    // lives on.
    QObject::connect(model, &QAbstractItemModel::modelReset, list, fit);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, list, fit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, fit);
    fitHeight(list);
    return list;
}

// Adds up the rows one by one because headers and ordinary rows differ: a header and two rows give
// 30 + 50 + 50 = 130, plus the frame and 2 spare pixels. With no model or no rows the list is
// hidden, so it leaves no gap on the page.
void fitHeight(QListView* list) {
    int height = 0;
    QAbstractItemModel* model = list->model();
    for (int row = 0; model && row < model->rowCount(); ++row) height += list->sizeHintForRow(row);
    list->setFixedHeight(height + 2 * list->frameWidth() + 2);
    list->setVisible(model && model->rowCount() > 0);
}

QLabel* captionLabel(const QString& text, const QString& objectName) {
    QLabel* label = plainTextLabel(text, TextStyle::caption);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryLabel(palette));
    label->setPalette(palette);
    label->setObjectName(objectName);
    return label;
}

// Gives the screen its layout, so the screen must not have one yet. The returned column is inside
// the scroll area; callers add their content there, while the title stays fixed above it.
QVBoxLayout* scrollingPage(QWidget* screen, const QString& title, int spacing) {
    auto* page = new QVBoxLayout(screen);
    page->setContentsMargins(0, 0, 0, 0);
    auto* heading = plainTextLabel(title, TextStyle::title2, QFont::Bold);
    heading->setObjectName(QStringLiteral("screenTitle"));
    heading->setContentsMargins(16, 12, 16, 4);
    page->addWidget(heading);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the width of the scroll area, which is needed because the horizontal
    // scroll bar is switched off on the next line.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(spacing);
    scroll->setWidget(body);
    page->addWidget(scroll, 1);
    return column;
}

QLabel* headerLabel(const QString& text, const QString& objectName) {
    QLabel* label = plainTextLabel(text, TextStyle::subheadline, QFont::DemiBold);
    label->setObjectName(objectName);
    return label;
}

}  // namespace money_ui
