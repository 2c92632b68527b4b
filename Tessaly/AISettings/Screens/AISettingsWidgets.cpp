/*
 * Provides the shared widgets, label helpers and item delegates of the AI settings screens. The
 * widgets paint rounded shapes in their own paintEvent, while the delegates read what they draw
 * from model roles and keep no state between rows. A delegate's sizeHint() and paint() have to
 * agree on fonts and margins, since the hint reserves exactly the room that paint() divides up.
 * fitListToContents() builds on those hints to give a list view a fixed height, so that the page
 * around it scrolls and the list does not.
 */
#include "Tessaly/AISettings/Screens/AISettingsWidgets.h"

#include "Tessaly/AISettings/LLMSettingsComponents.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/SymbolTable.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace ts::aisettings {

namespace design = ts::design;

namespace {

// A symbol is drawn as text: materialIconName() turns its name into the string that symbolFont()
// renders, centred in the rectangle. The save and restore keep the symbol's font and pen from
// leaking into the caller's next drawText().
void drawSymbol(QPainter* painter, const QRectF& rect, const QString& symbol, const QColor& color, double size) {
    painter->save();
    painter->setFont(design::symbolFont(size));
    painter->setPen(color);
    painter->drawText(rect, Qt::AlignCenter, design::materialIconName(symbol));
    painter->restore();
}

// fillPath() uses just the given colour, so the painter's current pen and brush neither matter nor
// change. A radius of half the height turns the rectangle into a capsule.
void fillRounded(QPainter* painter, const QRectF& rect, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter->fillPath(path, color);
}

// Runs a function whenever the watched widget is resized.
class ResizeWatcher : public QObject {
public:
    // The watcher becomes a child of the widget it watches, so it is deleted with it and callers
    // need not keep the pointer.
    ResizeWatcher(QWidget* watched, std::function<void()> onResize)
        : QObject(watched), m_onResize(std::move(onResize)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) m_onResize();
        // False lets the event go on to the widget, which still has to handle its own resize.
        return false;
    }

private:
    std::function<void()> m_onResize;
};

// The font must be the one the text is then painted with, otherwise the cut falls in the wrong
// place.
QString elided(const QFont& font, const QString& text, int width) {
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

}  // namespace

StatusBadge::StatusBadge(DiagnosticStatus status, QWidget* parent) : QWidget(parent), m_status(status) {
    // With a fixed policy a layout gives the badge exactly its sizeHint(), so the capsule hugs the
    // text.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void StatusBadge::setStatus(DiagnosticStatus status) {
    m_status = status;
    setAccessibleName(text());
    // The new text can be wider or narrower than the old one, so the layout has to ask for
    // sizeHint() again; update() alone would repaint at the old size.
    updateGeometry();
    update();
}

// Measures with the same font that paintEvent() uses. The extra 16 and 8 pixels are 8 on each side
// and 4 above and below: text of 50 by 14 gives a badge of 66 by 22, painted with a corner radius
// of 11.
QSize StatusBadge::sizeHint() const {
    const QFontMetrics metrics(design::designFont(11, QFont::Bold));
    return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 8};
}

void StatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = statusColor(m_status, design::secondaryLabel(palette()));
    // One colour serves both parts: at 12% opacity for the capsule and at full strength for the
    // text.
    fillRounded(&painter, rect(), height() / 2.0, ts::design::withAlpha(color, 0.12));
    painter.setFont(design::designFont(11, QFont::Bold));
    painter.setPen(color);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

SettingsCard::SettingsCard(const QString& title, const QString& symbol, int spacing, QWidget* parent)
    : design::TSCard(16, parent) {
    m_body = new QVBoxLayout(this);
    m_body->setSpacing(spacing);
    m_heading = new QHBoxLayout;
    m_symbol = new design::SymbolLabel(symbol);
    m_symbol->setPointSize(18);
    m_symbol->setColor(design::brandPrimary());
    auto* label = new QLabel(title);
    // Plain text keeps a title that contains markup characters from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(design::scaledFont(15, QFont::DemiBold));
    m_heading->addWidget(m_symbol);
    m_heading->addWidget(label);
    // The stretch keeps symbol and title at the left, so widgets that are later added to heading()
    // end up at the right edge.
    m_heading->addStretch();
    m_body->addLayout(m_heading);
}

void SettingsCard::setTint(const QColor& tint) {
    if (tint == m_tint) return;
    m_tint = tint;
    update();
}

// The tint goes on after the base class has painted the card, so it lies over the face. Child
// widgets are painted after their parent, which keeps the content above the tint. The inset of 1
// pixel leaves the card's outermost edge untinted.
void SettingsCard::paintEvent(QPaintEvent* event) {
    design::TSCard::paintEvent(event);
    if (!m_tint.isValid()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRounded(&painter, QRectF(rect()).adjusted(1, 1, -1, -1), 16, m_tint);
}

TintedRow::TintedRow(const QColor& color, double opacity, double radius, QWidget* parent)
    : QWidget(parent), m_fill(ts::design::withAlpha(color, opacity)), m_radius(radius) {
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(8, 8, 8, 8);
    m_row->setSpacing(6);
}

void TintedRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRounded(&painter, rect(), m_radius, m_fill);
}

QLabel* plainText(const QString& value, double size, QFont::Weight weight) {
    auto* label = new QLabel(value);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(design::scaledFont(size, weight));
    return label;
}

// Both roles are set because labels take their text colour from WindowText and buttons from
// ButtonText. Starting from the widget's own palette keeps its other colours.
void tint(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setFont(design::scaledFont(12));
    QPalette palette = label->palette();
    // The secondary colour is worked out from the label's palette at this moment and then stored
    // as a fixed colour.
    palette.setColor(QPalette::WindowText, design::secondaryLabel(palette));
    label->setPalette(palette);
    return label;
}

// Call this after the view has its model and view mode: both are looked at once, here, to decide
// which signals and resizes lead to a new fit. A model set later would not be followed.
void fitListToContents(QListView* view) {
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    view->viewport()->setAutoFillBackground(false);
    const auto fit = [view] {
        // Lays the items out first, so that the measuring below does not work on an outdated
        // layout.
        view->doItemsLayout();
        int height = 0;
        const int rows = view->model() ? view->model()->rowCount() : 0;
        if (view->viewMode() == QListView::IconMode) {
            const QSize grid = view->gridSize();
            // The two max() calls guard against a view that has no width yet and a grid without a
            // size, which would otherwise give zero columns or a division by zero. A width of 460
            // and a grid width of 150 give 3 columns.
            const int columns = std::max(1, view->width() / std::max(1, grid.width()));
            // Rounds up to whole grid rows: 7 items in 3 columns give (7 + 2) / 3 = 3 rows, and
            // with a grid height of 112 that makes 336 pixels.
            height = ((rows + columns - 1) / columns) * grid.height();
        } else {
            // Spacing counts above and below each row: three rows of 40 with a spacing of 2 add up
            // to 132, and the fixed height becomes 136.
            for (int row = 0; row < rows; ++row) height += view->sizeHintForRow(row) + view->spacing() * 2;
        }
        view->setFixedHeight(height + 4);
    };
    // In icon mode the number of columns follows from the width, so a resize can change the height
    // needed. The height does not enter the sum, so the resize that the fit itself causes gives
    // the same result again. In list mode the sum does not use the width, and no watcher is made.
    if (view->viewMode() == QListView::IconMode) new ResizeWatcher(view->viewport(), fit);
    if (QAbstractItemModel* model = view->model()) {
        // The view is the context object of these connections, so they end when it is destroyed,
        // even if the model lives on. Changed data in existing rows does not lead to a new fit.
        QObject::connect(model, &QAbstractItemModel::modelReset, view, fit);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, view, fit);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, fit);
    }
    fit();
}

// ---- Provider tile ----

QSize ProviderTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {150, 112}; }

void ProviderTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The margin of 4 leaves room for the focus ring, which is drawn 2 pixels outside the tile. A
    // cell of 150 by 112 holds a tile of 142 by 104.
    const QRectF tile = QRectF(option.rect).adjusted(4, 4, -4, -4);
    const bool selected = index.data(ProviderGridModel::selectedRole).toBool();
    const QColor primary = design::brandPrimary();
    fillRounded(painter, tile, 12,
                selected ? ts::design::withAlpha(primary, 0.1) : design::groupedBackground(option.palette));
    if (selected) {
        QPainterPath outline;
        // A pen 2 pixels wide paints 1 pixel to each side of its path, so moving the path in by 1
        // keeps the outline inside the tile.
        outline.addRoundedRect(tile.adjusted(1, 1, -1, -1), 12, 12);
        painter->setPen(QPen(primary, 2));
        painter->drawPath(outline);
    }
    if (option.state & QStyle::State_HasFocus) {
        QPainterPath focus;
        focus.addRoundedRect(tile.adjusted(-2, -2, 2, 2), 14, 14);
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1, Qt::DashLine));
        painter->drawPath(focus);
    }

    // A square of 44 centred across the tile, hence half of it, 22, to the left of the centre. The
    // name and the "Free" capsule are placed downwards from its bottom edge.
    const QRectF icon(tile.center().x() - 22, tile.top() + 10, 44, 44);
    fillRounded(painter, icon, 12, selected ? primary : ts::design::withAlpha(primary, 0.1));
    drawSymbol(painter, icon, index.data(ProviderGridModel::symbolRole).toString(), selected ? Qt::white : primary, 24);
    if (index.data(ProviderGridModel::checkRole).toBool()) {
        // The check sits on the icon's upper right corner and sticks out by 4 pixels to the right
        // and above.
        const QRectF check(icon.right() - 8, icon.top() - 4, 12, 12);
        painter->setPen(Qt::NoPen);
        painter->setBrush(design::systemGreen());
        painter->drawEllipse(check);
        drawSymbol(painter, check, QStringLiteral("checkmark"), Qt::white, 9);
    }

    const QFont nameFont = design::scaledFont(12, QFont::Medium);
    painter->setFont(nameFont);
    painter->setPen(design::primaryLabel(option.palette));
    const QRectF name(tile.left() + 6, icon.bottom() + 6, tile.width() - 12, QFontMetrics(nameFont).height());
    painter->drawText(name, Qt::AlignCenter,
                      elided(nameFont, index.data(Qt::DisplayRole).toString(), int(name.width())));

    if (index.data(ProviderGridModel::freeRole).toBool()) {
        const QFont freeFont = design::scaledFont(9);
        const QString free = QStringLiteral("Free");
        const QFontMetrics metrics(freeFont);
        // The capsule is the text width plus 4 pixels on each side, centred on the tile: a text of
        // 20 makes it 28 wide, starting 14 left of the centre.
        const QRectF capsule(tile.center().x() - (metrics.horizontalAdvance(free) + 8) / 2.0, name.bottom() + 4,
                             metrics.horizontalAdvance(free) + 8, metrics.height() + 2);
        fillRounded(painter, capsule, capsule.height() / 2, ts::design::withAlpha(design::systemGreen(), 0.2));
        painter->setFont(freeFont);
        painter->setPen(design::systemGreen());
        painter->drawText(capsule, Qt::AlignCenter, free);
    }
    painter->restore();
}

// ---- Answer order row ----

QSize RouteRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The 10 spare pixels match paint(): 4 above the name, 1 between the two lines and 5 below the
    // detail.
    return {200, QFontMetrics(design::scaledFont(13)).height() + QFontMetrics(design::scaledFont(11)).height() + 10};
}

void RouteRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const QColor primary = design::brandPrimary();
    const QRectF number(row.left(), row.center().y() - 11, 22, 22);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ts::design::withAlpha(primary, 0.15));
    painter->drawEllipse(number);
    painter->setFont(design::scaledFont(12, QFont::Bold));
    painter->setPen(design::primaryLabel(option.palette));
    // The position comes from the row index, not from the model's data, so the numbers stay 1, 2,
    // 3 whatever order the rows take.
    painter->drawText(number, Qt::AlignCenter, QString::number(index.row() + 1));
    drawSymbol(painter, QRectF(number.right() + 10, number.top(), 22, 22),
               index.data(AnswerOrderModel::symbolRole).toString(), primary, 18);
    // The 42 pixels are a gap of 10, the symbol's 22 and another gap of 10. For a row that starts
    // at 0 the circle ends at 22 and the text starts at 64.
    const int textLeft = int(number.right()) + 42;
    const QFont nameFont = design::scaledFont(13, QFont::Medium);
    const QFont detailFont = design::scaledFont(11);
    const int nameHeight = QFontMetrics(nameFont).height();
    painter->setFont(nameFont);
    painter->drawText(QRect(textLeft, row.top() + 4, row.right() - textLeft, nameHeight),
                      Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    painter->setFont(detailFont);
    painter->setPen(design::secondaryLabel(option.palette));
    const QRect detail(textLeft, row.top() + 5 + nameHeight, row.right() - textLeft, QFontMetrics(detailFont).height());
    painter->drawText(detail, Qt::AlignLeft | Qt::AlignVCenter,
                      elided(detailFont, index.data(AnswerOrderModel::detailRole).toString(), detail.width()));
    painter->restore();
}

// ---- Catalogue row ----

QSize CatalogRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {200, QFontMetrics(design::scaledFont(12)).height() + QFontMetrics(design::scaledFont(11)).height() + 10};
}

// Both paint() and editorEvent() use this rectangle, so the area that reacts to a click is the one
// where the symbol is drawn.
QRect CatalogRowDelegate::linkRect(const QRect& row) { return QRect(row.right() - 22, row.center().y() - 10, 20, 20); }

void CatalogRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    drawSymbol(painter, QRectF(row.left(), row.center().y() - 10, 20, 20),
               index.data(CatalogRowsModel::symbolRole).toString(),
               index.data(CatalogRowsModel::colorRole).value<QColor>(), 16);
    painter->setFont(design::scaledFont(13));
    painter->setPen(design::primaryLabel(option.palette));
    painter->drawText(QRect(row.left() + 28, row.top(), row.width() / 2, row.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    const bool hasPage = index.data(CatalogRowsModel::pageRole).toUrl().isValid();
    // With a link, 30 pixels are kept free at the right; the link's rectangle begins 22 from the
    // edge, so 8 remain as a gap. Without one the count and age move out to the edge.
    const int right = row.right() - (hasPage ? 30 : 0);
    const QFont countFont = design::scaledFont(12);
    const QFont ageFont = design::scaledFont(11);
    const int countHeight = QFontMetrics(countFont).height();
    painter->setFont(countFont);
    painter->drawText(QRect(row.left(), row.top() + 4, right - row.left(), countHeight),
                      Qt::AlignRight | Qt::AlignVCenter, index.data(CatalogRowsModel::countRole).toString());
    painter->setFont(ageFont);
    painter->setPen(design::secondaryLabel(option.palette));
    painter->drawText(
        QRect(row.left(), row.top() + 5 + countHeight, right - row.left(), QFontMetrics(ageFont).height()),
        Qt::AlignRight | Qt::AlignVCenter, index.data(CatalogRowsModel::ageRole).toString());
    if (hasPage) drawSymbol(painter, linkRect(row), QStringLiteral("arrow.up.right.square"), design::systemBlue(), 14);
    painter->restore();
}

// Handles the link without creating an editor: a mouse release inside linkRect() hands the page to
// the desktop and returns true to mark the event as used. Other events go to the base class. QUrl
// keeps schemes in lower case, so the two comparisons also match an address written with capitals.
bool CatalogRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QUrl page = index.data(CatalogRowsModel::pageRole).toUrl();
        // Only web pages open from here.
        if (page.isValid() && (page.scheme() == u"https" || page.scheme() == u"http") &&
            linkRect(option.rect).contains(mouse->position().toPoint())) {
            QDesktopServices::openUrl(page);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// ---- Found model server ----

QSize DiscoveredServerDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Of the 18 spare pixels, 4 are the gap that paint() leaves around the patch and 1 separates
    // the two lines. The other 13 end up half above and half below the centred text.
    return {200, QFontMetrics(design::scaledFont(12, QFont::Medium)).height() +
                     QFontMetrics(design::scaledFont(11)).height() + 18};
}

void DiscoveredServerDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row = QRectF(option.rect).adjusted(0, 2, 0, -2);
    fillRounded(painter, row, 8, design::groupedBackground(option.palette));
    if (option.state & QStyle::State_HasFocus) {
        QPainterPath focus;
        focus.addRoundedRect(row.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1, Qt::DashLine));
        painter->drawPath(focus);
    }
    const bool reachable = index.data(DiscoveredServersModel::reachableRole).toBool();
    const QRectF dot(row.left() + 8, row.center().y() - 4, 8, 8);
    painter->setPen(Qt::NoPen);
    painter->setBrush(reachable ? design::systemGreen() : design::systemRed());
    painter->drawEllipse(dot);
    const double left = dot.right() + 8;
    // Room for the check mark is kept free on inactive rows too, so names are cut at the same
    // place whether or not a server is active.
    const double right = row.right() - 28;
    const QFont nameFont = design::scaledFont(12, QFont::Medium);
    const QFont detailFont = design::scaledFont(11);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int detailHeight = QFontMetrics(detailFont).height();
    // Centres the block of name, 1 pixel gap and detail on the patch.
    const double top = row.center().y() - (nameHeight + 1 + detailHeight) / 2.0;
    painter->setFont(nameFont);
    painter->setPen(design::primaryLabel(option.palette));
    const QRectF name(left, top, right - left, nameHeight);
    painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                      elided(nameFont, index.data(DiscoveredServersModel::nameRole).toString(), int(name.width())));
    painter->setFont(detailFont);
    painter->setPen(design::secondaryLabel(option.palette));
    const QRectF detail(left, name.bottom() + 1, right - left, detailHeight);
    painter->drawText(
        detail, Qt::AlignLeft | Qt::AlignVCenter,
        elided(detailFont, index.data(DiscoveredServersModel::detailRole).toString(), int(detail.width())));
    if (index.data(DiscoveredServersModel::activeRole).toBool())
        drawSymbol(painter, QRectF(row.right() - 26, row.center().y() - 9, 18, 18),
                   QStringLiteral("checkmark.circle.fill"), design::systemGreen(), 14);
    painter->restore();
}

}  // namespace ts::aisettings

#include "moc_AISettingsWidgets.cpp"
