/*
 * Builds the tile page once and from then on only refills its tiles. The constructor turns the
 * sections computed from the context into titles, tiles and one flow layout per section, then ties
 * store signals to a refresh that computes the sections again and hands the new data to the
 * existing tiles. Tiles paint themselves from that data, and a click, Return or the context menu
 * all end in the same clicked signal, which the grid passes on with the tile's area. The flow
 * layout measures and places with one shared routine, so the height it reports matches the rows it
 * sets.
 */
#include "Tessaly/Life/Screens/LifeAreasGrid.h"

#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

constexpr int kInset = 12;
constexpr int kBadge = 36;
constexpr int kGap = 8;
// Fixed whatever the fonts: 12 inset, 36 badge and 8 gap put the title at y = 56, leaving 56 px
// for the title, a 4 px gap and two status lines.
constexpr int kTileHeight = 112;

QFont titleFont() { return textStyleFont(TextStyle::subheadline, QFont::DemiBold); }
QFont statusFont() { return textStyleFont(TextStyle::caption); }

// `text` in `font` broken into at most `lines` lines of `width`, the last elided.
QStringList wrapped(const QString& text, const QFont& font, int width, int lines) {
    QStringList out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (out.size() < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width has to be set before textLength() is read, since it decides where the line
        // breaks.
        line.setLineWidth(width);
        // The last permitted line takes all the text still left, not just its own share, so the
        // ellipsis appears exactly when the rest does not fit.
        if (out.size() == lines - 1) {
            out << QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

}  // namespace

// ---- LifeAreaTileButton -------------------------------------------------------------------

LifeAreaTileButton::LifeAreaTileButton(LifeAreaTile tile, QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Read before the move below empties the parameter. The name is set only here, so later
    // setTile calls are expected to keep the same area.
    setObjectName(QStringLiteral("area.") + LifeAreas::key(tile.area));
    setTile(std::move(tile));
}

void LifeAreaTileButton::setTile(LifeAreaTile tile) {
    m_tile = std::move(tile);
    // The painting uses m_tile, not text(); the text and the accessible strings must be renewed
    // along with it, or they would go on describing the previous state.
    setText(m_tile.title);
    setAccessibleName(m_tile.title + QStringLiteral(", ") + m_tile.status);
    setAccessibleDescription(m_tile.needsAttention ? QStringLiteral("Needs attention") : QString());
    setToolTip(m_tile.status);
    update();
}

QSize LifeAreaTileButton::sizeHint() const { return {200, kTileHeight}; }
QSize LifeAreaTileButton::minimumSizeHint() const { return {160, kTileHeight}; }

void LifeAreaTileButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    // Half a pixel in on each side, so the antialiased edge stays inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, 14, 14);
    QColor fill = cardBackground(pal);
    if (isDown()) fill = fill.darker(108);
    p.fillPath(cardPath, fill);
    if (hasFocus()) {
        // A 2 px pen centred 1 px inside the card covers the outermost 2 px without spilling over;
        // radius 13 is the card's 14 less that 1 px, which keeps the corners concentric.
        p.setPen(QPen(pal.color(QPalette::Highlight), 2));
        p.drawRoundedRect(card.adjusted(1, 1, -1, -1), 13, 13);
    }

    const QColor tint = namedColor(m_tile.color, pal);
    const QRectF badge(kInset, kInset, kBadge, kBadge);
    QLinearGradient gradient(badge.topLeft(), badge.bottomLeft());
    gradient.setColorAt(0, tint.lighter(115));
    gradient.setColorAt(1, tint);
    QPainterPath badgePath;
    badgePath.addRoundedRect(badge, 9, 9);
    p.fillPath(badgePath, gradient);
    drawSymbol(p, badge, m_tile.symbol, 20, Qt::white);

    // Chosen against the fill as painted, so a pressed tile's darker card counts too.
    const QColor orange = readableOn(systemOrange(), fill);
    if (m_tile.needsAttention) {
        // Centred on the badge's height: 12 + (36 - 22) / 2 = 19, and both centres lie at y = 30.
        const QRectF mark(width() - kInset - 22, kInset + (kBadge - 22) / 2.0, 22, 22);
        drawSymbol(p, mark, u"exclamationmark.circle.fill", 20, orange);
    }

    const int textWidth = width() - 2 * kInset;
    int y = kInset + kBadge + kGap;
    p.setFont(titleFont());
    p.setPen(primaryLabel(pal));
    const QFontMetrics titleMetrics(titleFont());
    p.drawText(QRect(kInset, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(m_tile.title, Qt::ElideRight, textWidth));
    y += titleMetrics.height() + kGap / 2;
    p.setFont(statusFont());
    p.setPen(m_tile.needsAttention ? orange : secondaryLabel(pal));
    const QFontMetrics statusMetrics(statusFont());
    for (const QString& line : wrapped(m_tile.status, statusFont(), textWidth, 2)) {
        p.drawText(QRect(kInset, y, textWidth, statusMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += statusMetrics.height();
    }
}

void LifeAreaTileButton::keyPressEvent(QKeyEvent* event) {
    // QAbstractButton clicks on Space by itself but not on Return, so that is handled before the
    // base class sees the event.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    // Left and Right step through the tiles as Tab does.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        focusNextPrevChild(event->key() == Qt::Key_Right);
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void LifeAreaTileButton::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* open = menu.addAction(QStringLiteral("Open %1").arg(literalText(m_tile.title)));
    open->setObjectName(QStringLiteral("openArea"));
    // Goes through click(), so the menu reaches the same clicked handlers as the mouse and
    // keyboard.
    connect(open, &QAction::triggered, this, &QAbstractButton::click);
    menu.exec(event->globalPos());
}

// ---- TileFlowLayout -----------------------------------------------------------------------

TileFlowLayout::TileFlowLayout(QWidget* parent, int minimumColumn, int spacing)
    : QLayout(parent), m_minimumColumn(minimumColumn), m_spacing(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// Frees the layout items only; the widgets belong to their parent widget.
TileFlowLayout::~TileFlowLayout() { qDeleteAll(m_items); }

// n columns need n * minimum + (n - 1) * spacing; adding one spacing to both sides gives this
// division. With 160 and 12, 503 px gives 515 / 172 = 2 columns and 504 px gives 3. The floor of 1
// also keeps layOut from dividing by zero.
int TileFlowLayout::columnsFor(int width, int minimumColumn, int spacing) {
    return std::max(1, (width + spacing) / (minimumColumn + spacing));
}

void TileFlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* TileFlowLayout::takeAt(int index) {
    // Callers empty a layout by taking items until they get null, so an index out of range must
    // not reach QList::takeAt. The caller owns the item returned.
    if (index < 0 || index >= m_items.size()) return nullptr;
    return m_items.takeAt(index);
}

int TileFlowLayout::rowHeight() const {
    int height = 0;
    for (QLayoutItem* item : m_items) height = std::max(height, item->sizeHint().height());
    return height;
}

// Prefers two columns: 332 px with the default sizes.
QSize TileFlowLayout::sizeHint() const {
    return {2 * m_minimumColumn + m_spacing, heightForWidth(2 * m_minimumColumn + m_spacing)};
}

QSize TileFlowLayout::minimumSize() const { return {m_minimumColumn, heightForWidth(m_minimumColumn)}; }

int TileFlowLayout::heightForWidth(int width) const { return layOut(QRect(0, 0, width, 0), false); }

void TileFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    layOut(rect, true);
}

int TileFlowLayout::layOut(const QRect& rect, bool apply) const {
    // Without this, zero rows would give a height of minus one spacing.
    if (m_items.isEmpty()) return 0;
    const int columns = columnsFor(rect.width(), m_minimumColumn, m_spacing);
    const double column = double(rect.width() - (columns - 1) * m_spacing) / columns;
    const int row = rowHeight();
    const int rows = int((m_items.size() + columns - 1) / columns);
    if (apply)
        for (int i = 0; i < m_items.size(); ++i) {
            // Both edges are rounded from the exact column step instead of adding up rounded
            // widths, so gaps stay exact and the remainder is spread. For 345 px and two columns
            // the step is 178.5: the tiles are 166 and 167 wide, 12 apart, and end at 345.
            const int x = rect.x() + int((i % columns) * (column + m_spacing));
            const int nextX = rect.x() + int((i % columns + 1) * (column + m_spacing)) - m_spacing;
            const int y = rect.y() + (i / columns) * (row + m_spacing);
            m_items.at(i)->setGeometry(QRect(x, y, nextX - x, row));
        }
    // Five items in two columns make (5 + 1) / 2 = 3 rows, or 3 * 112 + 2 * 12 = 360 px for tiles
    // of 112.
    return rows * row + (rows - 1) * m_spacing;
}

// ---- LifeAreasGrid ------------------------------------------------------------------------

LifeAreasGrid::LifeAreasGrid(LifeScreenContext context, QWidget* parent)
    : QScrollArea(parent), m_context(std::move(context)) {
    setObjectName(QStringLiteral("LifeAreasGrid"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("lifeAreasPage"));
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, groupedBackground(pal));
    page->setPalette(pal);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(20);
    // The preferences are dereferenced unchecked, so the context must supply them; the hub and the
    // life admin may be null.
    m_picker = new LifeSegmentPicker(*m_context.preferences);
    column->addWidget(m_picker);
    for (const LifeAreaSection& section : currentSections()) {
        auto* box = new QVBoxLayout;
        box->setSpacing(8);
        auto* title = new QLabel(section.title.toUpper());
        title->setObjectName(QStringLiteral("areaSectionTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setFont(scaledFont(13, QFont::DemiBold));
        QPalette tp = title->palette();
        tp.setColor(QPalette::WindowText, secondaryLabel(tp));
        title->setPalette(tp);
        m_titles << title;
        box->addWidget(title);
        auto* flow = new TileFlowLayout;
        for (const LifeAreaTile& t : section.tiles) {
            auto* tile = new LifeAreaTileButton(t);
            // Copied for the lambda, because t refers to a list that is gone once the
            // constructor's loop ends.
            const LifeArea area = t.area;
            connect(tile, &QAbstractButton::clicked, this, [this, area] { Q_EMIT openAreaRequested(area); });
            m_tiles << tile;
            flow->addWidget(tile);
        }
        box->addLayout(flow);
        // Titles and tiles were created without a parent; attaching the box to the page's layout
        // gives them one.
        column->addLayout(box);
    }
    column->addStretch();
    setWidget(page);

    // Connected last, when every tile exists. Passing this as the context object ends the
    // connections with the grid.
    const auto redraw = [this] { refresh(); };
    if (m_context.hub) connect(m_context.hub, &TessalyIntelligenceHub::refreshed, this, redraw);
    if (m_context.lifeAdmin) connect(m_context.lifeAdmin, &LifeAdminAgent::billsChanged, this, redraw);
    if (m_context.areas.observe) m_context.areas.observe(this, redraw);
}

QList<LifeAreaSection> LifeAreasGrid::currentSections() const {
    // Taken once, so the readings and the sections are judged at the same moment.
    const QDateTime now = m_context.now();
    LifeAreaReadings readings = m_context.areas.read ? m_context.areas.read(now) : LifeAreaReadings{};
    // Must follow the read: the store's own count replaces whatever the reading held.
    if (m_context.lifeAdmin) readings.overdueBills = int(m_context.lifeAdmin->overdueBills().size());
    // Default states stand in for a missing hub, so the sections can still be computed.
    static const LifeTodayState noToday;
    static const LifeSnapshot noSnapshot;
    return LifeAreas::sections(m_context.hub ? m_context.hub->lifeToday() : noToday,
                               m_context.hub ? m_context.hub->lifeSnapshot() : noSnapshot, readings, now);
}

// Matches tiles by running position across all sections, so sections() has to return the same
// areas in the same order as when the grid was built. Tiles beyond those built are ignored.
void LifeAreasGrid::refresh() {
    qsizetype i = 0;
    for (const LifeAreaSection& section : currentSections())
        for (const LifeAreaTile& t : section.tiles)
            if (i < m_tiles.size()) m_tiles.at(i++)->setTile(t);
}

// Null when no tile shows the area.
LifeAreaTileButton* LifeAreasGrid::tile(LifeArea area) const {
    for (LifeAreaTileButton* t : m_tiles)
        if (t->tile().area == area) return t;
    return nullptr;
}

#include "moc_LifeAreasGrid.cpp"
