/*
 * Lists pending captures with an Add and a trash button on each row, and turns clicks and keys
 * into adding or discarding. The buttons are painted, not widgets: paint and editorEvent take
 * their rectangles from the same two functions, so a click lands on what was drawn. Mouse and
 * keyboard both end in addRow and deleteRow. Adding consumes the capture only after the apply
 * function answers true, while deleting consumes it directly.
 */
#include "Tessaly/Sync/Screens/ShareCaptureSheet.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// kRowHeight is a minimum; sizeHint goes beyond it for large fonts.
constexpr int kRowHeight = 60;
constexpr int kMargin = 12;
constexpr int kIconWidth = 24;
constexpr int kButtonHeight = 26;

void paintButton(QPainter* p, const QRect& rect, const QString& text, const QIcon& icon, bool prominent,
                 const QStyleOptionViewItem& option) {
    QStyleOptionButton button;
    button.rect = rect;
    button.text = text;
    button.icon = icon;
    button.iconSize = QSize(16, 16);
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    button.palette = option.palette;
    if (prominent) {
        button.features |= QStyleOptionButton::DefaultButton;
        button.palette.setColor(QPalette::Button, option.palette.color(QPalette::Highlight));
        button.palette.setColor(QPalette::ButtonText, option.palette.color(QPalette::HighlightedText));
    }
    const QWidget* widget = option.widget;
    // The view's own style is preferred, so the painted buttons look like real ones beside them;
    // without a widget the application's style is used.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, p, widget);
}

// The title in at most two lines, the second elided.
void paintTitle(QPainter* p, const QRect& rect, const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    int lineCount = 0;
    qreal y = 0;
    const QFontMetrics metrics(font);
    while (lineCount < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width has to be set before the line's length is read, as it decides where the line
        // breaks.
        line.setLineWidth(rect.width());
        QString part = text.mid(line.textStart(), line.textLength());
        // When text remains after the second line, everything from that line's start is elided to
        // the width. If line two covers characters 40 to 79 of 100, characters 40 to 99 are passed
        // on, so the ellipsis shows that more follows. simplified() turns line breaks into spaces
        // first.
        if (lineCount == 1 && line.textStart() + line.textLength() < text.size())
            part = metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, rect.width());
        lines.append(part.trimmed());
        ++lineCount;
        y += line.height();
    }
    layout.endLayout();
    p->setFont(font);
    int top = rect.top();
    for (const QString& line : lines) {
        p->drawText(QRect(rect.left(), top, rect.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        // Steps by the font height, the same measure paint uses to reserve the title's space.
        top += metrics.height();
    }
}

}  // namespace

ShareCaptureRowDelegate::ShareCaptureRowDelegate(std::function<void(int)> add, std::function<void(int)> remove,
                                                 QObject* parent)
    : QStyledItemDelegate(parent), m_add(std::move(add)), m_remove(std::move(remove)) {}

QRect ShareCaptureRowDelegate::trashButtonRect(const QRect& row) {
    // QRect::right() is left + width - 1, hence the + 1. In a row from x 0 with width 360 the
    // button starts at 359 - 12 - 36 + 1 = 312 and ends at 347, leaving the 12 pixel margin.
    return QRect(row.right() - kMargin - 36 + 1, row.center().y() - kButtonHeight / 2, 36, kButtonHeight);
}

QRect ShareCaptureRowDelegate::addButtonRect(const QRect& row) {
    const QRect trash = trashButtonRect(row);
    // Placed from the trash button: with that at 312, this one starts at 240 and ends at 303, 8
    // pixels before it.
    return QRect(trash.left() - 8 - 64, trash.top(), 64, kButtonHeight);
}

QSize ShareCaptureRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const QFontMetrics title(ts::design::textStyleFont(ts::design::TextStyle::body));
    const QFontMetrics kind(ts::design::textStyleFont(ts::design::TextStyle::caption2));
    Q_UNUSED(index);
    // Room for two title lines, the kind line, a gap of 2 and 8 above and below. Heights of 20 and
    // 14 give 40 + 14 + 2 + 16 = 72. The title itself is not consulted, so all rows get the same
    // height, which the list's uniform item sizes depend on.
    return QSize(360, std::max(kRowHeight, 2 * title.height() + kind.height() + 2 + 2 * 8));
}

void ShareCaptureRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    p->save();
    if (option.state & QStyle::State_Selected)
        p->fillRect(option.rect, option.palette.color(QPalette::Highlight).lighter(170));
    const QRect row = option.rect;
    const QColor secondary = ts::design::secondaryLabel(option.palette);
    const QIcon icon = ts::design::symbolIcon(index.data(ShareInboxModel::IconRole).toString(), secondary, kIconWidth);
    icon.paint(p, QRect(row.left() + kMargin, row.center().y() - kIconWidth / 2, kIconWidth, kIconWidth));

    const int textLeft = row.left() + kMargin + kIconWidth + 12;
    const QRect add = addButtonRect(row);
    // A row 360 wide leaves 240 - 12 - 48 = 180 for text. The floor of 40 keeps the width positive
    // in a very narrow row.
    const int textWidth = std::max(40, add.left() - 12 - textLeft);
    const QFont titleFont = ts::design::textStyleFont(ts::design::TextStyle::body);
    const QFont kindFont = ts::design::textStyleFont(ts::design::TextStyle::caption2);
    const QString title = index.data(Qt::DisplayRole).toString();
    const QFontMetrics tm(titleFont), km(kindFont);
    // A title wider than the text area reserves two lines, and the block of title and kind is then
    // centred on the row as a whole.
    const int titleLines = tm.horizontalAdvance(title) > textWidth ? 2 : 1;
    const int block = titleLines * tm.height() + 2 + km.height();
    const int top = row.center().y() - block / 2;
    p->setPen(ts::design::primaryLabel(option.palette));
    paintTitle(p, QRect(textLeft, top, textWidth, titleLines * tm.height()), title, titleFont);
    QColor tertiary = secondary;
    tertiary.setAlphaF(0.7);
    p->setPen(tertiary);
    p->setFont(kindFont);
    p->drawText(QRect(textLeft, top + titleLines * tm.height() + 2, textWidth, km.height()),
                Qt::AlignLeft | Qt::AlignVCenter, index.data(ShareInboxModel::KindTextRole).toString());

    paintButton(p, add, QStringLiteral("Add"), {}, true, option);
    paintButton(p, trashButtonRect(row), {}, ts::design::symbolIcon(QStringLiteral("trash"), secondary, 16), false,
                option);
    p->restore();
}

bool ShareCaptureRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    // Acts on release only; false leaves other events to the view's usual handling, such as
    // selection.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    // The position and option.rect are both in viewport coordinates, so they compare directly.
    const QPoint at = mouse->position().toPoint();
    if (addButtonRect(option.rect).contains(at)) {
        if (m_add) m_add(index.row());
        return true;
    }
    if (trashButtonRect(option.rect).contains(at)) {
        if (m_remove) m_remove(index.row());
        return true;
    }
    return false;
}

ShareCaptureSheet::ShareCaptureSheet(ShareInboxCoordinator& coordinator, Apply apply, QWidget* parent)
    : QWidget(parent), m_coordinator(coordinator), m_apply(std::move(apply)) {
    setObjectName(QStringLiteral("shareCaptureContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new ShareInboxModel(coordinator, this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("sharedItems"));
    m_list->setAccessibleName(QStringLiteral("Shared Items"));
    m_list->setModel(m_model);
    // The view does not take ownership of a delegate, so the list is passed as its parent to have
    // it deleted.
    m_list->setItemDelegate(
        new ShareCaptureRowDelegate([this](int row) { addRow(row); }, [this](int row) { deleteRow(row); }, m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view take one row's size for all, so sizeHint must not start to depend on the
    // index.
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    // The filter sees key presses before the list handles them itself.
    m_list->installEventFilter(this);
    layout->addWidget(m_list, 1);
    auto* footer = new QLabel(QStringLiteral("Nothing is imported until you click Add."));
    footer->setObjectName(QStringLiteral("sharedItemsFooter"));
    footer->setTextFormat(Qt::PlainText);
    footer->setWordWrap(true);
    footer->setFont(ts::design::textStyleFont(ts::design::TextStyle::caption));
    QPalette pal = footer->palette();
    pal.setColor(QPalette::WindowText, ts::design::secondaryLabel(palette()));
    footer->setPalette(pal);
    layout->addWidget(footer);
}

void ShareCaptureSheet::addRow(int row) {
    const PendingCapture* item = m_model->item(row);
    if (!item) return;
    const PendingCapture taken = *item;  // the model changes under the call
    // A capture still being added is ignored, so a double click does not apply it twice. The mark
    // is the id, not the row, because rows can shift while the answer is pending.
    if (!m_apply || m_adding.contains(taken.id())) return;
    m_adding.insert(taken.id());
    // With this as context, the callback is not run once the sheet is destroyed.
    QCoro::connect(m_apply(taken), this, [this, taken](bool added) {
        // Unmarked on either answer, so a capture that was not added stays listed and can be tried
        // again.
        m_adding.remove(taken.id());
        if (added) m_coordinator.consume(taken);
    });
}

void ShareCaptureSheet::deleteRow(int row) {
    const PendingCapture* item = m_model->item(row);
    if (!item) return;
    const PendingCapture thrown = *item;
    m_coordinator.consume(thrown);
}

bool ShareCaptureSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Without a current row this is -1, and the keys below are left to the list.
        const int row = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
        if (row >= 0 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            addRow(row);
            return true;
        }
        if (row >= 0 && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)) {
            deleteRow(row);
            return true;
        }
    }
    // Other keys, such as the arrows, go on to the list.
    return QWidget::eventFilter(watched, event);
}

#include "moc_ShareCaptureSheet.cpp"
