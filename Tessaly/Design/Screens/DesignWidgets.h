#pragma once
// Widgets and fonts of the shared look: symbols drawn from the Material Icons font,
// fonts by design, the card treatment, the capsule badge and the statistic card.
#include "Tessaly/Design/DesignSystem.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <algorithm>
#include <functional>

class DisplaySettingsManager;
class QBoxLayout;
class QLayout;
class QBrush;
class QPainter;
class QPushButton;

namespace ts::design {

// `color` at the opacity `alpha` (0 to 1): a wash, a faded stroke, a tinted fill.
QColor withAlpha(QColor color, double alpha);

// Empties `layout` of its items from `from` on, all but the last `keepAtEnd`. Each widget
// leaves the window at once (it is found no more) and is freed once control is back in the
// event loop (a button of a row may be emitting the click that rebuilds the rows); inner
// layouts are emptied and freed the same way.
void clearLayout(QLayout* layout, int from = 0, int keepAtEnd = 0);

// A list's Delete, one way for every list: the Delete and Backspace keys while the list has
// the focus, Edit › Delete (the action is named "deleteRows"), and the row's context menu,
// which selects the row under the pointer first and lists the list's actions (added before
// or after this one). `remove` gets the selected rows in the order shown; never none.
QAction* addDeleteAction(class QAbstractItemView* list, std::function<void(const QList<int>& rows)> remove,
                         const QString& text = QStringLiteral("Delete"));
// The row's context menu alone: it selects the row under the pointer first and lists the
// list's actions (once per list; addDeleteAction adds it).
void addRowMenu(class QAbstractItemView* list);

// A font of the given pixel size, weight and design.
QFont designFont(double size, QFont::Weight weight = QFont::Normal, FontDesign design = FontDesign::standard);
// The font that draws symbols by ligature name (the font is loaded on first use).
QFont symbolFont(double size);
// Loads the symbol font now (reading and indexing its file) rather than at its first use.
void loadSymbolFont();
// The platform's text-size factor: the application font against a 10-point body text.
double platformTextSizeFactor();
// TSScaledFont: size grows with the platform's text size, capped at 1.4 × size.
QFont scaledFont(double size, QFont::Weight weight = QFont::Normal, FontDesign design = FontDesign::standard);
// The window's content zoom (View › Zoom In and Out): the text styles' sizes are
// multiplied by it. 1 unless the window sets it.
double contentZoom();
void setContentZoom(double zoom);

// Text for a button, menu item or tab shown as it stands: each "&" is doubled, so none
// turns into a keyboard mnemonic. (Labels take plain text with Qt::PlainText.)
QString literalText(const QString& text);

// The text styles screens name, as desktop sizes (headline is semibold).
enum class TextStyle { title, title2, title3, headline, body, subheadline, caption, caption2 };
QFont textStyleFont(TextStyle style, QFont::Weight weight = QFont::Normal);
// A label that keeps the heights it gave for the widths a layout asked about, until what
// they depend on changes: as a screen is built, its layouts ask a wrapped label the same
// few widths many times, and each answer lays the text out anew.
class TextLabel : public QLabel {
public:
    using QLabel::QLabel;
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Inputs {
        QString text;
        QFont font;
        int margin = 0, indent = 0;
        QMargins contents;
        Qt::Alignment alignment;
        bool wordWrap = false;
        Qt::TextFormat format = Qt::AutoText;
        bool operator==(const Inputs&) const = default;
    };
    mutable Inputs m_inputs;
    mutable QList<std::pair<int, int>> m_heights;  // (width, height), the latest last
};

// A word-wrapped plain-text label (a TextLabel) in a text style.
QLabel* plainTextLabel(const QString& text, TextStyle style, QFont::Weight weight = QFont::Normal);

// Draws a design symbol (or a ligature of the symbol font) of `size` pixels centred in
// `rect`, as text drawn with Qt::AlignCenter would be, filled with `brush`.
void drawSymbol(QPainter& painter, const QRectF& rect, QStringView symbol, double size, const QBrush& brush);
void drawSymbolLigature(QPainter& painter, const QRectF& rect, const QString& ligature, double size,
                        const QBrush& brush);
// What a symbol icon's picture is drawn from.
struct SymbolIconKey {
    QString symbol;
    QColor color;
    int size = 24;
};
// An icon that draws a design symbol in one colour. Its picture is drawn once a process
// for each symbol, colour and size, and kept.
QIcon symbolIcon(const QString& symbol, const QColor& color, int size = 24);
QIcon symbolIcon(const SymbolIconKey& icon);
// The icons whose pictures are kept so far, and dropping them all (they are drawn again as
// they are asked for).
QList<SymbolIconKey> keptSymbolIcons();
void forgetSymbolIcons();
// A borderless button of a symbol, named `name`, with `label` as its tool tip and accessible name.
class QToolButton* iconButton(const QString& name, const QString& symbol, const QColor& color, const QString& label,
                              int size);
// A flat "‹ TEXT" button that leads back to the screen named TEXT (also Alt+Left).
QPushButton* backButton(const QString& text);
// A screen's top line: the back button to BACK (none when empty, returned) and the title centred.
QPushButton* addTitleBar(QBoxLayout* column, const QString& title, const QString& back);

// A design symbol drawn by ligature in a colour or a gradient brush.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    explicit SymbolLabel(QString symbol = {}, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }
    QString ligature() const;
    void setPointSize(double size);  // the glyph's pixel size
    double glyphSize() const { return m_size; }
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    // Paints with a gradient over the widget's rectangle (wins over the colour).
    void setGradient(std::function<QLinearGradient(const QRectF&)> gradient);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The square a symbol of `size` pixels takes.
    static int sideFor(double size);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_symbol;
    double m_size = 18;
    QColor m_color;
    std::function<QLinearGradient(const QRectF&)> m_gradient;
};

// Paints a card's face over `rect`: its background with 16-point rounded corners and a
// faint border, in `palette`'s colours. On whole pixel ratios the face is pieced from a
// picture of its corners and sides, made once per colours, around a plain fill.
void paintCardFace(QPainter& painter, const QRect& rect, const QPalette& palette);

// The card treatment: padding, card background, 16-point rounded corners, a faint
// border and a soft shadow.
class TSCard : public QFrame {
    Q_OBJECT
public:
    explicit TSCard(double padding = 16, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The capsule badge: 11 × f semibold text in a colour, on the colour at 12 %.
class TSBadge : public QLabel {
    Q_OBJECT
public:
    TSBadge(const QString& text, const QColor& color, DisplaySettingsManager& settings, QWidget* parent = nullptr);
    BadgeMetrics metrics() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void restyle();
    QColor m_color;
    DisplaySettingsManager& m_settings;
};

// A symbol and a value side by side over a caption, each line centred, as the stat
// cards and the briefing's counts show them. Painted by one widget: a screen shows many.
struct StatFace {
    QString symbol;
    double symbolSize = 11;  // the glyph's pixel size
    QString value;
    QFont valueFont;
    QColor color;  // of the symbol and the value
    QString caption;
    QFont captionFont;
    int spacing = 4;  // between the symbol and the value, and above the caption

    QSize size() const;
    // Paints the face centred in `area`, the caption in `captionColor`.
    void paint(QPainter& painter, const QRect& area, const QColor& captionColor) const;

private:
    struct Layout {
        int side;  // the symbol's square
        QSize number, label;
        int rowHeight() const { return std::max(side, number.height()); }
        int rowWidth(int spacing) const { return side + spacing + number.width(); }
        int height(int spacing) const { return rowHeight() + spacing + label.height(); }
    };
    Layout layout() const;
};

// The statistic card: a symbol and a bold value over a secondary label, on a card.
class TSStatCard : public TSCard {
    Q_OBJECT
public:
    TSStatCard(const QString& value, const QString& label, const QString& icon, const QColor& color,
               DisplaySettingsManager& settings, QWidget* parent = nullptr);
    StatCardMetrics metrics() const;
    QString valueText() const { return m_face.value; }
    QString labelText() const { return m_face.caption; }
    QFont valueFont() const { return m_face.valueFont; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    DisplaySettingsManager& m_settings;
    StatFace m_face;
};

// The colours a painted row draws its content in. A selected row draws every part of it
// (titles, details, symbols, accent colours) in the palette's highlighted text, so the
// row reads on the selection.
struct RowInk {
    QPalette palette;
    bool selected = false;
    QColor primary() const;
    QColor secondary() const;
    // An accent (a priority, a category, a state) as it stands, or the highlighted text.
    QColor accent(const QColor& color) const;
};

// The ring that marks the row or control with the keyboard focus, however the focus came:
// 2 pixels in the accent made readable on the palette's backgrounds, or in the selection's
// text on a selected row.
void paintFocusRing(QPainter& painter, const QRectF& rect, const QPalette& palette, bool onSelection,
                    double radius = 6);

// A delegate that paints its row's content itself over the style's item background
// (selection, hover), and rings the current row while its list has the focus.
class PaintedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void paintBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The ink of the row the option describes.
    static RowInk ink(const QStyleOptionViewItem& option);
};

}  // namespace ts::design
