/*
 * Supplies the fonts, symbols, list helpers and painted widgets that screens share. A symbol goes
 * from its name to a ligature, then to an outline kept in memory that is scaled into place;
 * symbolIcon() keeps finished pictures on top of that. Fonts end in designFont(), and scaledFont()
 * first applies the platform's text size and the content zoom. A TSCard paints its face from a
 * kept picture while a graphics effect adds the shadow, and TSStatCard paints a StatFace over it.
 * The outlines are guarded by a mutex; the card faces and the content zoom belong to the UI
 * thread.
 */
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/PictureTable.h"
#include "Tessaly/Design/SymbolTable.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <vector>

namespace ts::design {

QColor withAlpha(QColor color, double alpha) {
    // The clamp keeps a computed opacity within the range setAlphaF() accepts: 1.3 becomes 1.
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

// The callback gets each selected row once, in ascending order: three selected cells in row 4 and
// one in row 2 give {2, 4}. A caller that removes rows one at a time should go from the last to
// the first, or the later numbers shift.
QAction* addDeleteAction(QAbstractItemView* list, std::function<void(const QList<int>& rows)> remove,
                         const QString& text) {
    auto* action = new QAction(text, list);
    action->setObjectName(QStringLiteral("deleteRows"));
    action->setShortcuts({QKeySequence::Delete, QKeySequence(Qt::Key_Backspace)});
    // The keys act only while the list itself has the focus, so Backspace in an editor opened
    // inside a row still edits text.
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, list, [list, remove = std::move(remove)] {
        if (!list->selectionModel()) return;
        QList<int> rows;
        for (const QModelIndex& index : list->selectionModel()->selectedIndexes())
            if (!rows.contains(index.row())) rows << index.row();
        std::sort(rows.begin(), rows.end());
        if (!rows.isEmpty()) remove(rows);
    });
    list->addAction(action);
    // The icon is drawn at the first request for a menu, not when the list is built. Slots run in
    // the order of connection, so this one is connected before addRowMenu() adds the handler that
    // blocks in exec().
    QObject::connect(list, &QWidget::customContextMenuRequested, action, [action] {
        if (action->icon().isNull()) action->setIcon(symbolIcon(QStringLiteral("trash"), systemRed(), 16));
    });
    addRowMenu(list);
    return action;
}

void addRowMenu(QAbstractItemView* list) {
    // The property makes further calls do nothing, so a list with several actions still opens one
    // menu. The menu reads the list's actions when it opens, so later ones appear too.
    if (list->property("hasRowMenu").toBool()) return;
    list->setProperty("hasRowMenu", true);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, list, [list](const QPoint& at) {
        const QModelIndex index = list->indexAt(at);
        if (!index.isValid() || !list->selectionModel()) return;
        // A click on an unselected row selects that row first, while a click inside the selection
        // keeps it, so the action applies to all the selected rows.
        if (!list->selectionModel()->isSelected(index)) {
            list->setCurrentIndex(index);
            list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        QMenu menu(list);
        menu.setObjectName(QStringLiteral("rowMenu"));
        menu.addActions(list->actions());
        // The position is in the viewport's coordinates, as scroll areas report it. exec() returns
        // after the menu closes, so the menu can live on the stack.
        menu.exec(list->viewport()->mapToGlobal(at));
    });
}

// Removes the items between the first `from` and the last `keepAtEnd`. With 5 items, from 1 and
// keepAtEnd 1, it takes index 1 three times, as the rest move down, and leaves the first and the
// last.
void clearLayout(QLayout* layout, int from, int keepAtEnd) {
    if (!layout) return;
    while (layout->count() > from + keepAtEnd) {
        QLayoutItem* item = layout->takeAt(from);
        if (!item) break;
        if (QWidget* widget = item->widget()) {
            // Hidden and detached, the widget is gone from the screen at once. Its deletion waits
            // for the event loop, because the call may come from one of that widget's own signals.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // Deleting a layout does not delete the widgets in it, so a nested one is emptied first.
        if (QLayout* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

namespace {

QString familyFor(FontDesign design) {
    switch (design) {
    case FontDesign::serif: return QStringLiteral("DejaVu Serif");
    case FontDesign::monospaced: return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    case FontDesign::rounded:  // no rounded face is installed: the system face stands in
    case FontDesign::standard: break;
    }
    return QApplication::font().family();
}

// The font file is registered on the first call only. If it can't be loaded the family list is
// empty, and the constant name is used in the hope that the system has that family.
QString loadedSymbolFamily() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kSymbolFontFile));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString::fromLatin1(kSymbolFontFamily) : families.first();
    }();
    return family;
}

// QFont rejects pixel sizes of 0 or less, so the result is at least 1: 11.5 gives 12 and 0.3 gives
// 1.
int pixels(double size) { return std::max(1, int(std::lround(size))); }

// A symbol's outline at kOutlineSize pixels, baseline at 0, its advance and the font's
// ascent and descent at that size.
struct SymbolOutline {
    QPainterPath path;
    double advance = 0, ascent = 0, descent = 0;
};
constexpr double kOutlineSize = 64;

// Symbols are drawn from outlines taken from the font at one size when first drawn, kept
// for the session and scaled: each further size of the font would cost a font set-up of
// its own (a fontconfig match and the shaping tables).
SymbolOutline symbolOutline(const QString& ligature) {
    static std::mutex mutex;
    static QHash<QString, SymbolOutline> outlines;
    // Lookup and creation share one lock, so two threads don't build the same outline. The result
    // is returned by value because a later insertion may move the hash's entries; copying a path
    // shares its data.
    const std::lock_guard lock(mutex);
    if (const auto found = outlines.constFind(ligature); found != outlines.cend()) return *found;
    const QFont font = symbolFont(kOutlineSize);
    const QFontMetricsF metrics(font);
    SymbolOutline made;
    made.path.addText(QPointF(0, 0), font, ligature);
    made.advance = metrics.horizontalAdvance(ligature);
    made.ascent = metrics.ascent();
    made.descent = metrics.descent();
    return *outlines.insert(ligature, std::move(made));
}

}  // namespace

void drawSymbolLigature(QPainter& painter, const QRectF& rect, const QString& ligature, double size,
                        const QBrush& brush) {
    const SymbolOutline outline = symbolOutline(ligature);
    // The size is rounded as a font's would be, so a symbol matches text of the same size: 16
    // gives a scale of 0.25.
    const double scale = pixels(size) / kOutlineSize;
    // Centred as one line of text is: the advance across, ascent and descent down.
    const double x = rect.left() + (rect.width() - outline.advance * scale) / 2;
    // This is the baseline, not the top. With a height of 20, a scaled ascent of 15 and a descent
    // of 5 it lies 15 below the top, and the line fills the rectangle exactly.
    const double y = rect.top() + (rect.height() + (outline.ascent - outline.descent) * scale) / 2;
    const QPainterPath path = QTransform(scale, 0, 0, scale, x, y).map(outline.path);
    // The caller's hint is put back afterwards, so what it draws next is unaffected.
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, brush);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

void drawSymbol(QPainter& painter, const QRectF& rect, QStringView symbol, double size, const QBrush& brush) {
    drawSymbolLigature(painter, rect, materialIconName(symbol), size, brush);
}

QFont designFont(double size, QFont::Weight weight, FontDesign design) {
    QFont font(familyFor(design));
    font.setPixelSize(pixels(size));
    font.setWeight(weight);
    // The hint steers Qt to another fixed-width face if the named family is not available.
    if (design == FontDesign::monospaced) font.setStyleHint(QFont::Monospace);
    return font;
}

// Lets a caller choose when to pay for loading; the family is kept inside loadedSymbolFamily().
void loadSymbolFont() { loadedSymbolFamily(); }

QFont symbolFont(double size) {
    QFont font(loadedSymbolFamily());
    font.setPixelSize(pixels(size));
    return font;
}

double platformTextSizeFactor() {
    const QFont app = QApplication::font();
    const double points = app.pointSizeF();
    // An application font of 10 points counts as 1, so 12 points give 1.2. A font set in pixels
    // reports -1 points and also gives 1.
    return points > 0 ? points / 10.0 : 1.0;
}

namespace {
double theContentZoom = 1.0;  // the UI thread's
}  // namespace

double contentZoom() { return theContentZoom; }
// Zero or a negative zoom resets to 1, so fonts can't collapse. The zoom is read when a font is
// made, so fonts made earlier keep their size.
void setContentZoom(double zoom) { theContentZoom = zoom > 0 ? zoom : 1.0; }

QFont scaledFont(double size, QFont::Weight weight, FontDesign design) {
    return designFont(scaledFontSize(size, platformTextSizeFactor()) * theContentZoom, weight, design);
}

QString literalText(const QString& text) {
    QString out = text;
    // Qt reads a single ampersand in button and menu texts as a shortcut mark; "R&D" becomes
    // "R&&D" and shows as "R&D".
    return out.replace(u'&', QStringLiteral("&&"));
}

// Layouts ask for the same few widths again and again, and measuring wrapped text is slow, so up
// to eight answers are remembered. They hold for one set of inputs.
int TextLabel::heightForWidth(int width) const {
    const Inputs now{text(), font(), margin(), indent(), contentsMargins(), alignment(), wordWrap(), textFormat()};
    // The inputs are compared here because a setter such as setText() sends no change event that
    // would clear the heights.
    if (!(now == m_inputs)) {
        m_inputs = now;
        m_heights.clear();
    }
    for (const auto& [known, height] : std::as_const(m_heights))
        if (known == width) return height;
    const int height = QLabel::heightForWidth(width);
    // At eight entries the oldest makes room for the new one.
    if (m_heights.size() == 8) m_heights.removeFirst();
    m_heights.append({width, height});
    return height;
}

void TextLabel::changeEvent(QEvent* event) {
    // A style or palette may change the metrics without changing the font asked for.
    m_heights.clear();
    QLabel::changeEvent(event);
}

QLabel* plainTextLabel(const QString& text, TextStyle style, QFont::Weight weight) {
    auto* label = new TextLabel(text);
    // Markup in the text is shown as typed and not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(textStyleFont(style, weight));
    return label;
}

QFont textStyleFont(TextStyle style, QFont::Weight weight) {
    switch (style) {
    case TextStyle::title: return scaledFont(24, weight);
    case TextStyle::title2: return scaledFont(19, weight);
    case TextStyle::title3: return scaledFont(17, weight);
    // Normal counts as no particular weight here and becomes DemiBold; any other weight is kept.
    case TextStyle::headline: return scaledFont(14, weight == QFont::Normal ? QFont::DemiBold : weight);
    case TextStyle::body: return scaledFont(14, weight);
    case TextStyle::subheadline: return scaledFont(13, weight);
    case TextStyle::caption: return scaledFont(11.5, weight);
    case TextStyle::caption2: return scaledFont(10.5, weight);
    }
    // Reached only by a value outside the enumeration, which gets the size of body text.
    return scaledFont(14, weight);
}

QToolButton* iconButton(const QString& name, const QString& symbol, const QColor& color, const QString& label,
                        int size) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(symbolIcon(symbol, color, size));
    button->setIconSize(QSize(size, size));
    button->setAutoRaise(true);
    // The button has no text of its own, so the label serves both the pointer and screen readers.
    button->setToolTip(label);
    button->setAccessibleName(label);
    return button;
}

namespace {

// Symbol icons' pictures, at twice their size, by symbol, colour and size: a few hundred at
// the sizes the screens use take a few megabytes.
PictureTable& symbolIconPictures() {
    static PictureTable table(256);
    return table;
}

// Joins name, ARGB colour in hex and size, as in "trash|ff0000ff|16". keptSymbolIcons() splits
// this form again, so both must change together, and a symbol's name must not contain the bar.
QString symbolIconId(const SymbolIconKey& key) {
    return key.symbol + u'|' + QString::number(key.color.rgba(), 16) + u'|' + QString::number(key.size);
}

QImage symbolIconPicture(const SymbolIconKey& key) {
    return symbolIconPictures().picture(symbolIconId(key), [&] {
        // A size of 16 gives an image of 32 by 32 pixels. With the ratio of 2 set below, the
        // drawing code goes on using coordinates from 0 to 16.
        QImage made(key.size * 2, key.size * 2, QImage::Format_ARGB32_Premultiplied);
        made.setDevicePixelRatio(2);
        made.fill(Qt::transparent);
        QPainter p(&made);
        drawSymbol(p, QRectF(0, 0, key.size, key.size), key.symbol, key.size, key.color);
        p.end();
        return made;
    });
}

}  // namespace

QIcon symbolIcon(const QString& symbol, const QColor& color, int size) { return symbolIcon({symbol, color, size}); }

QIcon symbolIcon(const SymbolIconKey& icon) { return QIcon(QPixmap::fromImage(symbolIconPicture(icon))); }

QList<SymbolIconKey> keptSymbolIcons() {
    QList<SymbolIconKey> icons;
    // Rebuilds each key from its id: the name, the colour read as base 16, then the size. Each key
    // can be passed to symbolIcon() to get the same picture.
    for (const QString& id : symbolIconPictures().keys())
        icons.append({id.section(u'|', 0, 0), QColor::fromRgba(id.section(u'|', 1, 1).toUInt(nullptr, 16)),
                      id.section(u'|', 2, 2).toInt()});
    return icons;
}

void forgetSymbolIcons() { symbolIconPictures().clear(); }

QPushButton* backButton(const QString& text) {
    auto* b = new QPushButton(symbolIcon(QStringLiteral("chevron.left"), brandPrimary(), 16), text);
    b->setObjectName(QStringLiteral("back"));
    b->setFlat(true);
    b->setShortcut(QKeySequence(QStringLiteral("Alt+Left")));
    b->setToolTip(QStringLiteral("Back to %1 (Alt+Left)").arg(text));
    return b;
}

// Returns the back button for the caller to connect, or null when `back` is empty and the bar
// holds just the title.
QPushButton* addTitleBar(QBoxLayout* column, const QString& title, const QString& back) {
    auto* top = new QHBoxLayout;
    QPushButton* button = back.isEmpty() ? nullptr : backButton(back);
    if (button) top->addWidget(button);
    top->addStretch();
    top->addWidget(plainTextLabel(title, TextStyle::headline));
    top->addStretch();
    // Room as wide as the button at the other end keeps the title in the middle of the bar and not
    // of what the button leaves.
    if (button) top->addSpacing(button->sizeHint().width());
    column->addLayout(top);
    return button;
}

// ---- SymbolLabel ---------------------------------------------------------------

SymbolLabel::SymbolLabel(QString symbol, QWidget* parent) : QWidget(parent), m_symbol(std::move(symbol)) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void SymbolLabel::setSymbol(const QString& symbol) {
    m_symbol = symbol;
    update();
}

QString SymbolLabel::ligature() const { return materialIconName(m_symbol); }

void SymbolLabel::setPointSize(double size) {
    m_size = size;
    updateGeometry();
    update();
}

void SymbolLabel::setColor(const QColor& color) {
    m_color = color;
    update();
}

void SymbolLabel::setGradient(std::function<QLinearGradient(const QRectF&)> gradient) {
    m_gradient = std::move(gradient);
    update();
}

// The square is 1.2 times the symbol's size, so 20 gives 24. StatFace measures with it too, so a
// painted symbol takes the same room as a SymbolLabel.
int SymbolLabel::sideFor(double size) { return pixels(size * 1.2); }

QSize SymbolLabel::sizeHint() const {
    const int side = sideFor(m_size);
    return {side, side};
}

void SymbolLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A gradient wins over a colour; with neither set, the palette's text colour is used, so the
    // symbol follows the theme.
    const QBrush brush = m_gradient ? QBrush(m_gradient(QRectF(rect())))
                                    : QBrush(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    drawSymbolLigature(p, QRectF(rect()), ligature(), m_size, brush);
}

// ---- TSCard ------------------------------------------------------------------

namespace {

// One pass of a box blur over the alpha of `image` (premultiplied black) along x (or y),
// on the raw pixels: the picture is made while the first frame waits for it.
void boxBlur(QImage& image, int radius, bool alongX) {
    const int w = image.width(), h = image.height();
    const int lines = alongX ? h : w, length = alongX ? w : h;
    // Rows may be padded, so the step from one row to the next is taken from the bytes per line
    // and not from the width.
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb* const pixels = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype step = alongX ? 1 : stride;
    std::vector<int> alpha(static_cast<size_t>(length));
    for (int line = 0; line < lines; ++line) {
        QRgb* const first = pixels + (alongX ? line * stride : line);
        // The line is copied before it is overwritten; otherwise the window would read values that
        // are already blurred.
        for (int at = 0; at < length; ++at) alpha[size_t(at)] = qAlpha(first[at * step]);
        for (int at = 0; at < length; ++at) {
            int sum = 0;
            // Positions past an end repeat the pixel there, so the window holds 2 * radius + 1
            // samples everywhere: 9 at a radius of 4.
            for (int k = -radius; k <= radius; ++k) sum += alpha[size_t(std::clamp(at + k, 0, length - 1))];
            first[at * step] = qRgba(0, 0, 0, sum / (2 * radius + 1));
        }
    }
}

// The card's soft shadow as a nine-part picture: a blurred rounded square whose middle
// rows and columns stretch to any card size. Made once.
const QImage& cardShadowImage() {
    static const QImage image = [] {
        const int blur = int(CardMetrics::shadowBlur), corner = int(CardMetrics::cornerRadius);
        // Two edges of corner plus blur and one pixel between them to stretch. A corner of 10 and
        // a blur of 6 would give 2 * 16 + 1 = 33.
        const int side = 2 * (corner + blur) + 1;
        QImage made(side, side, QImage::Format_ARGB32_Premultiplied);
        made.fill(Qt::transparent);
        {
            // The inner block ends the painter before boxBlur() works on the raw pixels.
            QPainter p(&made);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, int(std::lround(255 * CardMetrics::shadowOpacity))));
            // The square is inset by the blur on each side, which leaves the blur room to spread.
            p.drawRoundedRect(QRectF(blur, blur, side - 2 * blur, side - 2 * blur), corner, corner);
        }
        // Three box passes each way come close to the Gaussian of the blur radius.
        for (int pass = 0; pass < 3; ++pass) {
            // Three passes of a third of the blur reach at most the blur itself, so the shadow
            // fades out inside the picture's margin.
            boxBlur(made, blur / 3, true);
            boxBlur(made, blur / 3, false);
        }
        return made;
    }();
    return image;
}

// Draws the card's shadow from the picture above, then the card itself straight onto
// the painter: a repaint of the card costs no blur.
class CardShadowEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    // Covers both the card and its shifted shadow; anything drawn outside this rectangle could be
    // cut off or left behind when the card moves.
    QRectF boundingRectFor(const QRectF& rect) const override {
        const double blur = CardMetrics::shadowBlur, dy = CardMetrics::shadowOffsetY;
        return rect.united(rect.adjusted(-blur, -blur + dy, blur, blur + dy));
    }

protected:
    void draw(QPainter* painter) override {
        const QRectF card = sourceBoundingRect(Qt::LogicalCoordinates);
        const int blur = int(CardMetrics::shadowBlur), corner = int(CardMetrics::cornerRadius);
        const QRectF area =
            card.adjusted(-blur, -blur + CardMetrics::shadowOffsetY, blur, blur + CardMetrics::shadowOffsetY);
        const QImage& shadow = cardShadowImage();
        // The middle is one pixel wide, since the side was made as two edges and one more.
        const int edge = corner + blur, side = shadow.width(), middle = side - 2 * edge;
        // On an area narrower or lower than two edges the corner pieces would overlap, so the card
        // is drawn without a shadow.
        if (area.width() >= 2 * edge && area.height() >= 2 * edge) {
            const double xs[] = {area.left(), area.left() + edge, area.right() - edge, area.right()};
            const double ys[] = {area.top(), area.top() + edge, area.bottom() - edge, area.bottom()};
            const int us[] = {0, edge, edge + middle, side};
            // The middle lies under the card's opaque face: drawing it would blend a
            // whole card's area for nothing.
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    if (row != 1 || column != 1)
                        painter->drawImage(QRectF(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1])),
                                           shadow,
                                           QRectF(QPointF(us[column], us[row]), QPointF(us[column + 1], us[row + 1])));
        }
        drawSource(painter);
    }
};

// The face as the rounded path draws it: a costly fill on every row of a large card.
void paintCardPath(QPainter& p, const QRectF& area, const QColor& background, const QColor& border) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = area.adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath path;
    path.addRoundedRect(r, CardMetrics::cornerRadius, CardMetrics::cornerRadius);
    p.fillPath(path, background);
    p.setPen(QPen(border, CardMetrics::borderWidth));
    p.drawPath(path);
    p.restore();
}

// From the face's edge to where its sides run straight, and the length of straight side
// its picture holds, in points.
constexpr int kFaceEdge = int(CardMetrics::cornerRadius) + 2;
constexpr int kFaceRun = 64;
// A corner radius of 12 would give an edge of 14 and a side of 2 * 14 + 64 = 92.
constexpr int kFaceSide = 2 * kFaceEdge + kFaceRun;

// The face of a card a run longer than its two corners, at a whole pixel ratio: its
// corners are the card's, and its straight runs repeat along any card's sides.
const QImage& cardFaceImage(const QColor& background, const QColor& border, int ratio) {
    struct Face {
        QRgb background, border;
        int ratio;
        QImage image;
    };
    // Pictures are kept by both colours and the pixel ratio, so a change of theme or screen adds
    // one, and the earlier ones remain for a change back.
    static std::deque<Face> made;  // painting happens on the UI thread only; a deque keeps the pictures in place
    for (const Face& face : made)
        if (face.background == background.rgba() && face.border == border.rgba() && face.ratio == ratio)
            return face.image;
    QImage image(kFaceSide * ratio, kFaceSide * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        paintCardPath(p, QRectF(0, 0, kFaceSide, kFaceSide), background, border);
    }
    made.push_back({background.rgba(), border.rgba(), ratio, std::move(image)});
    return made.back().image;
}

}  // namespace

// Draws a card from pieces of the kept face: four corners, repeated runs along the sides and a
// plain fill inside. When the pieces can't be copied pixel for pixel, it draws the rounded path
// instead.
void paintCardFace(QPainter& p, const QRect& rect, const QPalette& palette) {
    const QColor background = cardBackground(palette);
    QColor border = primaryLabel(palette);
    border.setAlphaF(float(CardMetrics::borderOpacity));
    const qreal ratio = p.device() ? p.device()->devicePixelRatio() : 1.0;
    const int whole = int(std::lround(ratio));
    const int e = kFaceEdge;
    // Copying needs a whole pixel ratio, a painter that is at most shifted, and room for two edges
    // and a pixel between them. A ratio of 1.25 rounds to 1, differs by 0.25 and so takes the
    // path.
    if (whole < 1 || std::abs(ratio - whole) > 1e-6 || p.transform().type() > QTransform::TxTranslate ||
        rect.width() < 2 * e + 1 || rect.height() < 2 * e + 1) {
        paintCardPath(p, rect, background, border);
        return;
    }
    // Pieces are copied at their size, never scaled: a scaled copy is far slower, and
    // short pieces keep each copy small.
    const QImage& face = cardFaceImage(background, border, whole);
    // `far` is where the trailing edge starts in the picture; `right` and `bottom` are where it
    // starts on the card.
    const int far = kFaceSide - e, w = rect.width(), h = rect.height();
    const int left = rect.left(), top = rect.top(), right = left + w - e, bottom = top + h - e;
    const auto copy = [&](int x, int y, int fromX, int fromY, int width, int height) {
        // The target is in logical units but the source in the image's own pixels, hence the
        // factor on the source alone.
        p.drawImage(QRectF(x, y, width, height), face,
                    QRectF(fromX * whole, fromY * whole, width * whole, height * whole));
    };
    copy(left, top, 0, 0, e, e);
    copy(right, top, far, 0, e, e);
    copy(left, bottom, 0, far, e, e);
    copy(right, bottom, far, far, e, e);
    for (int x = left + e; x < right; x += kFaceRun) {
        // The last piece is cut to what is left: a straight side of 200 takes runs of 64, 64, 64
        // and 8.
        const int run = std::min(kFaceRun, right - x);
        copy(x, top, e, 0, run, e);
        copy(x, bottom, e, far, run, e);
    }
    for (int y = top + e; y < bottom; y += kFaceRun) {
        const int run = std::min(kFaceRun, bottom - y);
        copy(left, y, 0, e, e, run);
        copy(right, y, far, e, e, run);
    }
    // Inside the edges the face is one colour without border, so a plain fill completes it.
    p.fillRect(QRect(left + e, top + e, w - 2 * e, h - 2 * e), background);
}

TSCard::TSCard(double padding, QWidget* parent) : QFrame(parent) {
    const int inset = pixels(padding);
    // The padding is kept as contents margins, which a layout on the card respects. TSStatCard
    // passes 0 and sets its own margins in restyle().
    setContentsMargins(inset, inset, inset, inset);
    setGraphicsEffect(new CardShadowEffect(this));
}

void TSCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCardFace(p, rect(), palette());
}

// ---- TSBadge -----------------------------------------------------------------

TSBadge::TSBadge(const QString& text, const QColor& color, DisplaySettingsManager& settings, QWidget* parent)
    : QLabel(text, parent), m_color(color), m_settings(settings) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    restyle();
    connect(&settings, &DisplaySettingsManager::changed, this, &TSBadge::restyle);
}

// Worked out from the settings at each call, so there is no stored copy to go stale.
BadgeMetrics TSBadge::metrics() const { return badgeMetrics(m_settings.fontScale(), m_settings.zoomLevel()); }

// Runs once from the constructor and again at each change of the settings. Font, insets and text
// colour are set together, then the layout is told that the size may differ.
void TSBadge::restyle() {
    const BadgeMetrics m = metrics();
    setFont(designFont(m.fontSize, QFont::DemiBold, m_settings.fontDesign()));
    const int h = pixels(m.horizontalInset), v = pixels(m.verticalInset);
    setContentsMargins(h, v, h, v);
    QPalette pal = palette();
    QColor fill = m_color;
    fill.setAlphaF(float(m.backgroundOpacity));
    // The fill is translucent, so the text is matched to what the eye sees behind it: the fill
    // blended over the card's background.
    pal.setColor(QPalette::WindowText, readableOn(readableText(m_color, pal), composite(fill, cardBackground(pal))));
    setPalette(pal);
    updateGeometry();
}

QSize TSBadge::sizeHint() const { return QLabel::sizeHint(); }

void TSBadge::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before QLabel opens its own on the same widget to draw
        // the text over the pill.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_color;
        fill.setAlphaF(float(metrics().backgroundOpacity));
        // Half the height as radius makes both ends full half circles.
        const double radius = height() / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    QLabel::paintEvent(event);
}

// ---- TSStatCard ----------------------------------------------------------------

namespace {

// The size a plain-text label of one line gives its text.
QSize lineSize(const QFont& font, const QString& text) {
    // Word wrap is not asked for, so a long text is measured at its full width and not folded at
    // the box's edge.
    return QFontMetrics(font).boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, text).size();
}

}  // namespace

// size() and paint() both measure through this, so the room asked for and the places painted
// agree.
StatFace::Layout StatFace::layout() const {
    return {SymbolLabel::sideFor(symbolSize), lineSize(valueFont, value), lineSize(captionFont, caption)};
}

QSize StatFace::size() const {
    const Layout l = layout();
    // The face is as wide as the wider of its two lines, the symbol with its value or the caption.
    return {std::max(l.rowWidth(spacing), l.label.width()), l.height(spacing)};
}

void StatFace::paint(QPainter& painter, const QRect& area, const QColor& captionColor) const {
    const Layout l = layout();
    // In an area lower than the face the offset is held at 0, so painting starts at the top edge
    // and not above it.
    const int top = area.top() + std::max(0, (area.height() - l.height(spacing)) / 2);
    // An odd pixel left over goes to the left, as a row of two stretches gives it.
    const int left = area.left() + (std::max(0, area.width() - l.rowWidth(spacing)) + 1) / 2;
    drawSymbolLigature(painter, QRectF(left, top, l.side, l.rowHeight()), materialIconName(symbol), symbolSize, color);
    painter.setPen(color);
    painter.setFont(valueFont);
    painter.drawText(QRect(left + l.side + spacing, top, l.number.width(), l.rowHeight()),
                     Qt::AlignLeft | Qt::AlignVCenter, value);
    painter.setPen(captionColor);
    painter.setFont(captionFont);
    // The caption is centred over the whole area and not over the row, since it may be the wider
    // of the two.
    painter.drawText(QRect(area.left(), top + l.rowHeight() + spacing, area.width(), l.label.height()), Qt::AlignCenter,
                     caption);
}

TSStatCard::TSStatCard(const QString& value, const QString& label, const QString& icon, const QColor& color,
                       DisplaySettingsManager& settings, QWidget* parent)
    : TSCard(0, parent), m_settings(settings) {
    m_face.symbol = icon;
    m_face.value = value;
    m_face.color = color;
    m_face.caption = label;
    // The card paints its texts and has no labels to read, so the caption becomes its name and the
    // value its description.
    setAccessibleName(label);
    setAccessibleDescription(value);
    // Cards in a row share its room.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Fills in the fonts and spacing that sizeHint() and painting need, so it runs before the card
    // is first laid out.
    restyle();
    connect(&settings, &DisplaySettingsManager::changed, this, &TSStatCard::restyle);
}

StatCardMetrics TSStatCard::metrics() const {
    return statCardMetrics(m_settings.fontScale(), m_settings.iconScale(), m_settings.zoomLevel());
}

void TSStatCard::restyle() {
    const StatCardMetrics m = metrics();
    const FontDesign d = m_settings.fontDesign();
    const int h = pixels(m.horizontalInset), v = pixels(m.verticalInset);
    setContentsMargins(h, v, h, v);
    m_face.spacing = pixels(m.spacing);
    m_face.symbolSize = m.iconSize;
    m_face.valueFont = designFont(m.valueSize, QFont::Bold, d);
    m_face.captionFont = designFont(m.labelSize, QFont::Normal, d);
    // The new size concerns the layout, and update() is needed as well because a restyle may
    // change the look without changing the size.
    updateGeometry();
    update();
}

QSize TSStatCard::sizeHint() const {
    const QMargins m = contentsMargins();
    // Adding the margins makes the contents rectangle, which is what paint() gets, just large
    // enough for the face.
    return m_face.size().grownBy(m);
}

void TSStatCard::paintEvent(QPaintEvent* event) {
    // The card's face is painted first and its painter has ended by the time the next one opens.
    TSCard::paintEvent(event);
    QPainter p(this);
    m_face.paint(p, contentsRect(), secondaryLabel(palette()));
}

void PaintedRowDelegate::paintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // initStyleOption() has just filled in the row's text. It is removed so that the style draws
    // the background and selection alone, and the row's own painting goes on top.
    base.text.clear();
    base.features &= ~QStyleOptionViewItem::HasDisplay;
    base.state &= ~QStyle::State_HasFocus;  // the style's ring shows only after a Tab
    const QWidget* widget = option.widget;
    (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);
    // The inset of 1.5 keeps the ring inside the row, as its pen of 2 reaches 1 beyond the line it
    // follows.
    if (option.state & QStyle::State_HasFocus)
        paintFocusRing(*painter, QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5), option.palette,
                       option.state & QStyle::State_Selected);
}

void paintFocusRing(QPainter& painter, const QRectF& rect, const QPalette& palette, bool onSelection, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // On a selected row the highlight colour would vanish into the background, so the ring takes
    // the colour of selected text.
    const QColor ring = onSelection ? palette.color(QPalette::HighlightedText)
                                    : readableText(palette.color(QPalette::Highlight), palette);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

// Pairs the palette with the selection state, so code that paints a row can ask for a colour by
// role without testing the selection itself.
RowInk PaintedRowDelegate::ink(const QStyleOptionViewItem& option) {
    return {option.palette, bool(option.state & QStyle::State_Selected)};
}

QColor RowInk::primary() const { return selected ? palette.color(QPalette::HighlightedText) : primaryLabel(palette); }

QColor RowInk::secondary() const {
    if (!selected) return secondaryLabel(palette);
    QColor c = palette.color(QPalette::HighlightedText);
    // 210 of 255 is about 82 % opacity, which sets secondary text apart from primary text on the
    // highlight.
    c.setAlpha(210);
    return c;
}

// A selected row drops the accent for its primary text colour, since an arbitrary colour may not
// stand out on the highlight.
QColor RowInk::accent(const QColor& color) const { return selected ? primary() : readableText(color, palette); }

}  // namespace ts::design

#include "moc_DesignWidgets.cpp"
