/*
 * Lays out and paints the settings row, its plain label form and the collapsible section header
 * without child widgets. Sizes come from two metrics functions fed with the display manager's font
 * and icon scales, and are worked out again on each use, so no cached size can go stale. When the
 * display settings change, followDisplay makes a widget ask for a new layout and repaint. Size
 * hints and paint code repeat the same sums of padding, tile, spacing and text, so a change to one
 * needs the same change in the other.
 */
#include "Tessaly/Settings/Screens/TSSettingsRows.h"

#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QTextLayout>
#include <cmath>

using namespace ts::design;

namespace {
// The paddings are plain pixels and do not grow with the display scales.
constexpr double kVerticalPadding = 7;
constexpr double kHorizontalPadding = 4;

// Rounds up, so a fractional text width or height never loses its last pixel to the integer size
// hint.
int px(double v) { return int(std::ceil(v)); }

// Hover and press shading, and the focus frame, for a row drawn as a button.
void paintButtonState(QPainter& p, const QAbstractButton& button) {
    // A pressed button is usually under the mouse as well; the press decides and gives the
    // stronger shade, 12 % against 5 %.
    if (button.isDown() || button.underMouse()) {
        QColor shade = primaryLabel(button.palette());
        shade.setAlphaF(button.isDown() ? 0.12f : 0.05f);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawRoundedRect(QRectF(button.rect()), 8, 8);
    }
    if (button.hasFocus()) {
        p.setPen(QPen(button.palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        // A 2-pixel pen is centred on its outline, so the inset of 1 keeps the whole frame inside
        // the widget.
        p.drawRoundedRect(QRectF(button.rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}

// Null selects the shared manager. The widgets keep the reference for life, so a manager passed in
// must outlive them.
DisplaySettingsManager& displayOr(DisplaySettingsManager* display) {
    return display ? *display : DisplaySettingsManager::shared();
}

// Rows grow and shrink with the display settings.
void followDisplay(QWidget* widget, DisplaySettingsManager& display) {
    // The widget is the context object, so the connection ends when it is destroyed and the
    // captured pointer is not used afterwards. The repaint is asked for separately because a new
    // scale or font may leave the widget's size as it was.
    QObject::connect(&display, &DisplaySettingsManager::changed, widget, [widget] {
        widget->updateGeometry();
        widget->update();
    });
}
}  // namespace

// Text follows the font scale F; the tile and the symbols, the trailing one included, follow the
// icon scale I. With F = 1.2 and I = 1.5 the title is 18, the tile 42 and the trailing symbol 21.
// Radius and spacings keep the struct's own values.
SettingsRowMetrics settingsRowMetrics(double f, double i) {
    SettingsRowMetrics m;
    m.tileSide = 28 * i;
    m.tileSymbol = 15 * i;
    m.titleSize = 15 * f;
    m.subtitleSize = 11 * f;
    m.trailingSize = 14 * i;
    return m;
}

// The icon column is not scaled: at I = 1.5 the icon grows to 24 inside a column of unchanged
// width.
CollapsibleHeaderMetrics collapsibleHeaderMetrics(double f, double i) {
    CollapsibleHeaderMetrics m;
    m.iconSize = 16 * i;
    m.titleSize = 16 * f;
    return m;
}

// Breaks the text into at most MAXLINES lines for drawing one by one. Empty text or a limit below
// 1 gives no lines.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int maxLines) {
    QStringList lines;
    if (text.isEmpty() || maxLines < 1) return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where possible and inside a word that alone is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A row squeezed to no width still gets a positive line width to lay out with.
        line.setLineWidth(std::max(1.0, width));
        // With a limit of 2, the first pass adds a normal line; on the second the list holds 1 = 2
        // - 1 lines, so everything from there on goes into one elided line. Text that fits in
        // fewer lines never gets here.
        if (lines.size() == maxLines - 1) {
            // The last line takes the rest, cut to the width.
            QString rest = text.mid(line.textStart());
            // The rest is drawn as a single line, so its line breaks become spaces.
            rest.replace(u'\n', u' ');
            lines << QFontMetricsF(font).elidedText(rest.trimmed(), Qt::ElideRight, width);
            break;
        }
        // Trimming drops the space at which the line was broken.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    // Pairs with beginLayout, which is why the loop is left by break and not by return.
    layout.endLayout();
    return lines;
}

void paintSettingsTile(QPainter& p, const QRectF& rect, const QString& icon, const QColor& color,
                       const SettingsRowMetrics& m) {
    // Only the left edge and the vertical centre of RECT count; the side comes from the metrics.
    // In a rectangle from 0 to 50, a tile of 28 starts at 25 - 14 = 11.
    const QRectF tile(rect.left(), rect.center().y() - m.tileSide / 2, m.tileSide, m.tileSide);
    QPainterPath path;
    path.addRoundedRect(tile, m.tileRadius, m.tileRadius);
    p.fillPath(path, color);
    drawSymbol(p, tile, icon, m.tileSymbol, QColor(Qt::white));
}

// The row.

TSSettingsRow::TSSettingsRow(QString icon, QColor iconColor, QString title, std::optional<QString> subtitle,
                             std::optional<QString> trailing, QColor trailingColor, DisplaySettingsManager* display,
                             QWidget* parent)
    : QAbstractButton(parent),
      m_display(displayOr(display)),
      m_icon(std::move(icon)),
      m_iconColor(std::move(iconColor)),
      m_title(std::move(title)),
      m_subtitle(std::move(subtitle)),
      m_trailing(std::move(trailing)),
      m_trailingColor(trailingColor.isValid() ? trailingColor : secondaryLabel(palette())) {
    // The button's text is set for users of text(); painting reads m_title.
    setText(m_title);
    setAccessibleName(m_title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint when the mouse enters or leaves, which the hover shade relies on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    followDisplay(this, m_display);
}

void TSSettingsRow::setSubtitle(std::optional<QString> subtitle) {
    m_subtitle = std::move(subtitle);
    setAccessibleDescription(m_subtitle.value_or(QString()));
    // A new subtitle can change the number of lines and with it the row's height, so the layout
    // must ask again.
    updateGeometry();
    update();
}

void TSSettingsRow::setTrailing(std::optional<QString> trailing, QColor color) {
    m_trailing = std::move(trailing);
    // An invalid colour, such as a default QColor, selects the secondary text colour, taken from
    // the palette at the moment of the call.
    m_trailingColor = color.isValid() ? color : secondaryLabel(palette());
    update();
}

void TSSettingsRow::setShowsChevron(bool shows) {
    m_chevron = shows;
    update();
}

SettingsRowMetrics TSSettingsRow::metrics() const {
    return settingsRowMetrics(m_display.fontScale(), m_display.iconScale());
}

QFont TSSettingsRow::titleFont() const {
    return designFont(metrics().titleSize, QFont::Normal, m_display.fontDesign());
}

QFont TSSettingsRow::subtitleFont() const {
    return designFont(metrics().subtitleSize, QFont::Normal, m_display.fontDesign());
}

// What remains for the text after padding, tile and spacing, and after the trailing symbol or
// chevron if there is one. With scales of 1 and a spacing of 12, a width of 320 leaves 320 - 8 -
// 28 - 12 = 272, and a trailing symbol takes 12 + 16.8 more, leaving 243.2. The result never falls
// below 20, however narrow the row.
double TSSettingsRow::textWidth(int width) const {
    const SettingsRowMetrics m = metrics();
    double w = width - 2 * kHorizontalPadding - m.tileSide - m.spacing;
    if (m_trailing || m_chevron) w -= m.spacing + m.trailingSize * 1.2;
    return std::max(20.0, w);
}

QStringList TSSettingsRow::subtitleLinesFor(int width) const {
    if (!m_subtitle) return {};
    return wrappedLines(*m_subtitle, subtitleFont(), textWidth(width), 2);
}

QStringList TSSettingsRow::subtitleLines() const { return subtitleLinesFor(width()); }

// The taller of text block and tile decides: at an icon scale of 1 a row is at least 28 + 14 = 42
// high. A subtitle that is set but empty still takes one line.
int TSSettingsRow::heightForWidth(int width) const {
    const SettingsRowMetrics m = metrics();
    double text = QFontMetricsF(titleFont()).height();
    if (m_subtitle)
        text += m.textSpacing +
                QFontMetricsF(subtitleFont()).lineSpacing() * std::max<qsizetype>(1, subtitleLinesFor(width).size());
    return px(std::max(text, m.tileSide) + 2 * kVerticalPadding);
}

// Only the title widens the hint; the subtitle wraps instead. The height is measured at a width of
// at least 320, even when the hint itself is narrower.
QSize TSSettingsRow::sizeHint() const {
    const SettingsRowMetrics m = metrics();
    const int w =
        px(2 * kHorizontalPadding + m.tileSide + m.spacing + QFontMetricsF(titleFont()).horizontalAdvance(m_title) +
           ((m_trailing || m_chevron) ? m.spacing + m.trailingSize * 1.2 : 0));
    return {std::max(w, 240), heightForWidth(std::max(w, 320))};
}

void TSSettingsRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Painted first, so the shade lies under the tile and the text.
    paintButtonState(p, *this);
    const SettingsRowMetrics m = metrics();
    const QRectF inner =
        QRectF(rect()).adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding);
    paintSettingsTile(p, inner, m_icon, m_iconColor, m);

    const double x = inner.left() + m.tileSide + m.spacing;
    const double w = textWidth(width());
    const QFont title = titleFont();
    const QFontMetricsF titleMetrics(title);
    const QStringList lines = subtitleLines();
    const QFont subtitle = subtitleFont();
    const QFontMetricsF subtitleMetrics(subtitle);
    double textHeight = titleMetrics.height();
    // The same sum as in heightForWidth, so the block of title and subtitle sits centred in the
    // height the row asked for.
    if (m_subtitle) textHeight += m.textSpacing + subtitleMetrics.lineSpacing() * std::max<qsizetype>(1, lines.size());
    double y = inner.center().y() - textHeight / 2;
    p.setFont(title);
    p.setPen(primaryLabel(palette()));
    p.drawText(QRectF(x, y, w, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(m_title, Qt::ElideRight, w));
    y += titleMetrics.height() + m.textSpacing;
    if (m_subtitle) {
        p.setFont(subtitle);
        p.setPen(secondaryLabel(palette()));
        for (const QString& line : lines) {
            p.drawText(QRectF(x, y, w, subtitleMetrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += subtitleMetrics.lineSpacing();
        }
    }
    // The width of 1.2 times the symbol is the one textWidth sets aside.
    const QRectF end(inner.right() - m.trailingSize * 1.2, inner.top(), m.trailingSize * 1.2, inner.height());
    // A trailing symbol takes the place of the chevron; the two share one space and are never
    // drawn together.
    if (m_trailing)
        drawSymbol(p, end, *m_trailing, m.trailingSize, m_trailingColor);
    else if (m_chevron)
        drawSymbol(p, end, u"chevron.right", m.trailingSize * 0.9, secondaryLabel(palette()));
}

// The label.

TSSettingsRowLabel::TSSettingsRowLabel(QString icon, QColor iconColor, QString title, DisplaySettingsManager* display,
                                       QWidget* parent)
    : QWidget(parent),
      m_display(displayOr(display)),
      m_icon(std::move(icon)),
      m_iconColor(std::move(iconColor)),
      m_title(std::move(title)) {
    setAccessibleName(m_title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    followDisplay(this, m_display);
}

SettingsRowMetrics TSSettingsRowLabel::metrics() const {
    return settingsRowMetrics(m_display.fontScale(), m_display.iconScale());
}

QFont TSSettingsRowLabel::titleFont() const {
    return designFont(metrics().titleSize, QFont::Normal, m_display.fontDesign());
}

// There is no padding on the right: paintEvent gives the title all the width left after the tile,
// so at this size it has its full advance plus 2 pixels and is not elided.
QSize TSSettingsRowLabel::sizeHint() const {
    const SettingsRowMetrics m = metrics();
    const QFontMetricsF fm(titleFont());
    return {px(kHorizontalPadding + m.tileSide + m.spacing + fm.horizontalAdvance(m_title) + 2),
            px(std::max(m.tileSide, fm.height()) + 2 * kVerticalPadding)};
}

// Leaves 40 pixels for the title, which is then cut with an ellipsis; the height stays that of the
// full hint.
QSize TSSettingsRowLabel::minimumSizeHint() const {
    const SettingsRowMetrics m = metrics();
    return {px(kHorizontalPadding + m.tileSide + m.spacing + 40), sizeHint().height()};
}

void TSSettingsRowLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SettingsRowMetrics m = metrics();
    // The vertical padding is left out because tile and text are both centred in the full height.
    const QRectF inner = QRectF(rect()).adjusted(kHorizontalPadding, 0, 0, 0);
    paintSettingsTile(p, inner, m_icon, m_iconColor, m);
    const double x = inner.left() + m.tileSide + m.spacing;
    const QFont font = titleFont();
    p.setFont(font);
    // The label takes the text colour of the control it labels.
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const double w = inner.right() - x;
    p.drawText(QRectF(x, inner.top(), w, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(m_title, Qt::ElideRight, w));
}

// The header.

TSCollapsibleHeader::TSCollapsibleHeader(QString icon, QColor iconColor, QString title, DisplaySettingsManager* display,
                                         QWidget* parent)
    : QAbstractButton(parent),
      m_display(displayOr(display)),
      m_icon(std::move(icon)),
      m_iconColor(std::move(iconColor)),
      m_title(std::move(title)) {
    setText(m_title);
    setAccessibleName(m_title);
    // Checked means open: a click toggles the state, and the chevron is drawn from it.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followDisplay(this, m_display);
}

CollapsibleHeaderMetrics TSCollapsibleHeader::metrics() const {
    return collapsibleHeaderMetrics(m_display.fontScale(), m_display.iconScale());
}

// The final 40 covers what paintEvent takes at the right: 14 for the chevron, 8 before it and 4 of
// extra inset, which leaves the title 14 to spare. At an icon scale of 1 the height is at least
// 19.2 + 18, rounded up to 38.
QSize TSCollapsibleHeader::sizeHint() const {
    const CollapsibleHeaderMetrics m = metrics();
    const QFontMetricsF fm(designFont(m.titleSize, QFont::DemiBold, m_display.fontDesign()));
    return {px(kHorizontalPadding * 2 + m.iconColumn + 12 + fm.horizontalAdvance(m_title) + 40),
            px(std::max(m.iconSize * 1.2, fm.height()) + 2 * 9)};
}

void TSCollapsibleHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintButtonState(p, *this);
    const CollapsibleHeaderMetrics m = metrics();
    const QRectF inner = QRectF(rect()).adjusted(kHorizontalPadding, 0, -kHorizontalPadding - 4, 0);
    // The icon gets the whole column and not its own width, so titles of headers with different
    // icons start at the same place.
    drawSymbol(p, QRectF(inner.left(), inner.top(), m.iconColumn, inner.height()), m_icon, m.iconSize, m_iconColor);
    const QFont font = designFont(m.titleSize, QFont::DemiBold, m_display.fontDesign());
    p.setFont(font);
    p.setPen(primaryLabel(palette()));
    const double x = inner.left() + m.iconColumn + 12;
    // The same in width and symbol size at any display scale.
    const double chevron = 14;
    p.drawText(QRectF(x, inner.top(), inner.right() - x - chevron - 8, inner.height()),
               Qt::AlignLeft | Qt::AlignVCenter, m_title);
    // The disclosure indicator: down while open.
    drawSymbol(p, QRectF(inner.right() - chevron, inner.top(), chevron, inner.height()),
               isChecked() ? u"chevron.down" : u"chevron.right", chevron, secondaryLabel(palette()));
}

#include "moc_TSSettingsRows.cpp"
