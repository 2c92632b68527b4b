/*
 * Draws and lays out the reusable parts of the onboarding screens: progress pills, a gradient
 * button, rounded panels, selectable cards, feature rows, chips and connection rows. Fonts,
 * symbols and most row spacing go through the caller's DisplayScaler, while corner radii and tile
 * sides stay fixed numbers. State setters store a value and then schedule a repaint or switch
 * child widgets; the paint handlers work from that stored state and the current size or palette.
 * Child widgets are created without a parent and gain one when their layout is attached to the
 * row.
 */
#include "Tessaly/Design/Screens/OnboardingWidgets.h"

#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ts::design {

// ---- StepIndicator -------------------------------------------------------------

StepIndicator::StepIndicator(int pageCount, QWidget* parent) : QWidget(parent), m_pageCount(pageCount) {
    setObjectName(QStringLiteral("stepIndicator"));
    setPage(0);
}

// The page is zero-based, since painting compares it with the loop index. A repaint is enough
// here: one pill is long and the rest short whichever page is current, so the total width stays
// the same.
void StepIndicator::setPage(int page) {
    m_page = page;
    setAccessibleName(onboarding::stepText(page, m_pageCount));
    update();
}

// One pill of 20, the others of 8, and a gap of 6 between neighbours. Six pages give 20 + 5 * 8 +
// 5 * 6 = 90. The numbers must match those in paintEvent.
QSize StepIndicator::sizeHint() const { return {20 + (m_pageCount - 1) * 8 + (m_pageCount - 1) * 6, 8}; }

void StepIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    double x = 0;
    const double y = (height() - 8) / 2.0;
    for (int i = 0; i < m_pageCount; ++i) {
        const double w = i == m_page ? 20 : 8;
        // Pages already passed keep the brand colour, so only the width marks the current one.
        // With six pages and page 2, the pills start at 0, 14, 28, 54, 68 and 82, and the last
        // ends at 90.
        p.setBrush(i <= m_page ? brandPrimary() : ts::design::withAlpha(QColor(Qt::gray), 0.3));
        p.drawRoundedRect(QRectF(x, y, w, 8), 4, 4);
        x += w + 6;
    }
}

// ---- GradientCapsuleButton ------------------------------------------------------

GradientCapsuleButton::GradientCapsuleButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setCursor(Qt::PointingHandCursor);
}

// Replaces the style's drawing completely, so the focus ring, the pressed look and the text all
// have to be painted here.
void GradientCapsuleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The focus pen is 2 wide and centred on the path, so half of it falls outside; the inset of 1
    // keeps that half from being clipped.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, brandGradient(r));
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawPath(capsule);
    }
    // Shaded before the text is drawn, so the label stays pure white while the button is held
    // down.
    if (isDown()) p.fillPath(capsule, QColor(0, 0, 0, 40));
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- RoundedPanel ---------------------------------------------------------------

RoundedPanel::RoundedPanel(double radius, QWidget* parent) : QWidget(parent), m_radius(radius) {}

void RoundedPanel::setFill(const QColor& color) {
    m_fill = color;
    update();
}

void RoundedPanel::setStroke(const QColor& color, double width) {
    m_stroke = color;
    m_strokeWidth = width;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A stroke straddles its path, so moving the path in by half the width keeps the whole line
    // inside the widget: a width of 2 insets by 1, a width of 0 by nothing.
    const double inset = m_strokeWidth / 2;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // The width has to be tested as well as the colour, because Qt draws a pen of width 0 as a
    // one-pixel line rather than as none.
    p.setPen(m_strokeWidth > 0 && m_stroke.isValid() ? QPen(m_stroke, m_strokeWidth) : QPen(Qt::NoPen));
    // An invalid fill means the card colour, looked up at each paint so that it follows the
    // current palette.
    p.setBrush(m_fill.isValid() ? m_fill : cardBackground(palette()));
    p.drawRoundedRect(r, m_radius, m_radius);
}

// The returned tile has no parent; the caller takes it over, normally by adding it to a layout.
// The side is fixed in pixels and only the symbol size is given to the scaler.
RoundedPanel* symbolTile(const QString& symbol, const QColor& tint, int side, double radius, double symbolSize,
                         DisplayScaler& scaler) {
    auto* tile = new RoundedPanel(radius);
    tile->setFill(ts::design::withAlpha(tint, 0.12));
    tile->setFixedSize(side, side);
    auto* layout = new QHBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new SymbolLabel(symbol);
    glyph->setColor(tint);
    scaler.symbol(glyph, symbolSize);
    layout->addWidget(glyph, 0, Qt::AlignCenter);
    tile->setAccessibleName(QString());
    return tile;
}

// ---- SelectableCard -------------------------------------------------------------

SelectableCard::SelectableCard(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Created here because sizeHint reads the row even when no content has been set.
    m_row = new QHBoxLayout(this);
}

// Meant to run once and before setMarks: both append to the same row, so the call order is the
// order from left to right, and a second call would add the content again.
void SelectableCard::setContent(QWidget* leading, const QString& title, QFont::Weight titleWeight,
                                const QString& detail, DisplayScaler& scaler) {
    scaler.layout(m_row, 12, QMarginsF(12, 12, 12, 12));
    m_row->addWidget(leading);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = plainLabel(title);
    scaler.font(titleLabel, 15, titleWeight);
    auto* detailLabel = plainLabel(detail, true);
    scaler.font(detailLabel, 12);
    texts->addWidget(titleLabel);
    texts->addWidget(detailLabel);
    // Attaching the column also makes the card the parent of both labels. The stretch of 1 hands
    // them the spare width, which pushes a later mark to the far edge.
    m_row->addLayout(texts, 1);
}

void SelectableCard::setMarks(QString on, QString off, DisplayScaler& scaler) {
    m_on = std::move(on);
    m_off = std::move(off);
    m_mark = new SymbolLabel;
    m_mark->setObjectName(QStringLiteral("mark"));
    scaler.symbol(m_mark, 20);
    m_row->addWidget(m_mark);
    // Picks up a check state that was set before the marks existed.
    refreshMark();
}

void SelectableCard::refreshMark() {
    // Cards that never call setMarks have no mark, yet their check state can still change.
    if (!m_mark) return;
    m_mark->setSymbol(isChecked() ? m_on : m_off);
    m_mark->setColor(isChecked() ? brandPrimary() : secondaryLabel(palette()));
}

void SelectableCard::checkStateSet() {
    refreshMark();
    update();
}

QSize SelectableCard::sizeHint() const { return m_row->sizeHint(); }

void SelectableCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(cardBackground(palette()));
    p.drawRoundedRect(r, 12, 12);
    // The selection outline takes precedence over the focus ring, as both follow the same path. A
    // checked card that isn't outlined still shows focus.
    if (isChecked() && m_outlined) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(brandPrimary(), 2));
        p.drawRoundedRect(r, 12, 12);
    } else if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::Highlight), 1));
        p.drawRoundedRect(r, 12, 12);
    }
    // Comes last to tint the outline too. Child labels paint after their parent, so their text
    // stays above the shade.
    if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 20));
        p.drawRoundedRect(r, 12, 12);
    }
}

// ---- OnboardingFeatureRow -------------------------------------------------------

OnboardingFeatureRow::OnboardingFeatureRow(const QString& icon, const QString& title, const QString& description,
                                           const QColor& color, DisplayScaler& scaler, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("featureRow"));
    setAccessibleName(title + QStringLiteral(", ") + description);
    auto* row = new QHBoxLayout(this);
    row->setAlignment(Qt::AlignTop);
    scaler.layout(row, 12);
    // Top alignment keeps the tile level with the title when the description runs over several
    // lines.
    row->addWidget(symbolTile(icon, color, 36, 8, 20, scaler), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    scaler.layout(column, 2);
    auto* titleLabel = plainLabel(title);
    titleLabel->setObjectName(QStringLiteral("featureTitle"));
    scaler.font(titleLabel, 15, QFont::DemiBold);
    auto* detail = plainLabel(description, true);
    detail->setObjectName(QStringLiteral("featureDescription"));
    scaler.font(detail, 12);
    column->addWidget(titleLabel);
    column->addWidget(detail);
    row->addLayout(column, 1);
}

// ---- Chip -------------------------------------------------------------------------

Chip::Chip(const QString& symbol, const QString& text, const QColor& color, DisplayScaler& scaler, QWidget* parent)
    : QWidget(parent), m_color(color) {
    setAccessibleName(text);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(4);
    auto* glyph = new SymbolLabel(symbol);
    glyph->setColor(color);
    scaler.symbol(glyph, 15);
    auto* label = plainLabel(text);
    // Keeps the text on one line, so the chip grows in width instead of height.
    label->setWordWrap(false);
    setTextColor(label, color);
    scaler.font(label, 15, QFont::Medium);
    row->addWidget(glyph);
    row->addWidget(label);
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ts::design::withAlpha(m_color, 0.12));
    // Half the current height as radius gives round ends at any font size; a chip 30 high gets a
    // radius of 15.
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
}

// ---- ConnectionRow ------------------------------------------------------------------

ConnectionRow::ConnectionRow(const QString& key, const QString& symbol, const QColor& tint, const QString& title,
                             const QString& subtitle, DisplayScaler& scaler, QWidget* parent)
    : RoundedPanel(12, parent), m_title(title) {
    // The key becomes part of three object names, so one row's parts can be looked up separately:
    // a key of "mail" gives "connection.mail", "connect.mail" and "connected.mail".
    setObjectName(QStringLiteral("connection.") + key);
    auto* row = new QHBoxLayout(this);
    scaler.layout(row, 12, QMarginsF(12, 12, 12, 12));
    row->addWidget(symbolTile(symbol, tint, 32, 8, 18, scaler));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* titleLabel = plainLabel(title);
    scaler.font(titleLabel, 15, QFont::Medium);
    auto* subtitleLabel = plainLabel(subtitle, true);
    scaler.font(subtitleLabel, 12);
    column->addWidget(titleLabel);
    column->addWidget(subtitleLabel);
    row->addLayout(column, 1);
    m_button = new QPushButton(QStringLiteral("Connect"));
    m_button->setObjectName(QStringLiteral("connect.") + key);
    m_button->setAccessibleName(QStringLiteral("Connect ") + title);
    // The click is only passed on; the row keeps showing the button until its owner calls
    // setConnected(true).
    connect(m_button, &QPushButton::clicked, this, &ConnectionRow::connectRequested);
    m_check = new SymbolLabel(QStringLiteral("checkmark.circle.fill"));
    m_check->setObjectName(QStringLiteral("connected.") + key);
    m_check->setColor(systemGreen());
    m_check->setAccessibleName(title + QStringLiteral(" connected"));
    scaler.symbol(m_check, 20);
    row->addWidget(m_button);
    row->addWidget(m_check);
    // Must follow both addWidget calls. setConnected uses the button and the check mark, and
    // showing a widget that has no parent yet would open it as a separate window.
    setConnected(false);
}

// Exactly one of the two is shown, and the hidden one takes no room in the row.
void ConnectionRow::setConnected(bool connected) {
    m_connected = connected;
    m_button->setVisible(!connected);
    m_check->setVisible(connected);
}

}  // namespace ts::design

#include "moc_OnboardingWidgets.cpp"
