/*
 * Paints and assembles the pieces that widget views are built from, and swaps them for grey blocks
 * when their content must not show. The drawn pieces keep just their score or family and work out
 * colours, fractions and geometry afresh on each paint, so a palette change needs no extra state.
 * Clicks on the surface end in activate(), which hands the link to the host's WidgetActions.
 * Redaction works on a finished view: redactAll() gathers the parts and redact() trades each for a
 * RedactedBlock in the same layout place.
 */
#include "TessalyWidgets/WidgetViewParts.h"

#include "Tessaly/Design/DesignSystem.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace tessaly_widgets {

QColor scoreColor(qint64 percent) {
    if (percent >= 75) return ts::design::systemGreen();
    if (percent >= 50) return ts::design::systemOrange();
    return ts::design::systemRed();
}

// Widened before multiplying: 18 of 25 becomes 72, orange, and 19 becomes 76, green.
QColor pillarColor(int score) { return scoreColor(qint64(score) * 4); }

WidgetSurface::WidgetSurface(WidgetFamily family, WidgetActions& actions, QWidget* parent)
    : QFrame(parent), m_family(family), m_actions(actions) {
    setFixedSize(familySize(family));
    // paintEvent() fills just the rounded shape, so the corners outside it can stay see-through
    // when the surface is a window.
    setAttribute(Qt::WA_TranslucentBackground);
}

void WidgetSurface::activate() {
    // Tests whether a link was set, not whether it has content: an empty URL still reaches the
    // host, while no link does nothing.
    if (m_link) m_actions.openLink(*m_link);
}

void WidgetSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const bool accessory = m_family == WidgetFamily::accessoryCircular;
    // Half a pixel in on each side keeps the thin outline from being cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (accessory)
        path.addEllipse(r);
    else
        path.addRoundedRect(r, 20, 20);
    painter.fillPath(path, ts::design::cardBackground(palette()));
    painter.setPen(QPen(ts::design::secondaryLabel(palette()).lighter(160), 0.5));
    painter.drawPath(path);
}

void WidgetSurface::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release, so dragging off the surface before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) activate();
    QFrame::mouseReleaseEvent(event);
}

ScoreRing::ScoreRing(int score, double lineWidth, int side, QWidget* parent)
    : QWidget(parent), m_score(score), m_lineWidth(lineWidth) {
    setFixedSize(side, side);
    setObjectName(QStringLiteral("lifeRing"));
    // The number is painted rather than held in a label, so assistive tools learn it from this
    // name.
    setAccessibleName(QStringLiteral("Life Score %1").arg(score));
}

void ScoreRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen straddles its path, so half its width would fall outside; a width of 8 gives an inset
    // of 5.
    const double inset = m_lineWidth / 2 + 1;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QColor track = ts::design::secondaryLabel(palette());
    track.setAlphaF(0.25);
    painter.setPen(QPen(track, m_lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(ring);
    // Limits the arc, not the text: a score of 120 draws a full ring and still prints 120.
    const double fraction = std::clamp(double(m_score) / 100.0, 0.0, 1.0);
    // Angles are in sixteenths of a degree and negative spans run clockwise: 82 gives -4723. At
    // zero the track stays bare, without a mark from the round cap.
    if (fraction > 0) {
        painter.setPen(QPen(color(), m_lineWidth, Qt::SolidLine, Qt::RoundCap));
        // From the top, clockwise.
        painter.drawArc(ring, 90 * 16, -int(std::lround(fraction * 360 * 16)));
    }
    QFont number = ts::design::textStyleFont(ts::design::TextStyle::title2, QFont::Bold);
    const QString text = QString::number(m_score);
    const double room = ring.width() - 2 * m_lineWidth;
    // Shrinks to 60 % to fit.
    for (double scale = 1.0; scale >= 0.6; scale -= 0.05) {
        if (QFontMetricsF(number).horizontalAdvance(text) <= room) break;
        // The steps compound: 20 points becomes 19, then 18.05. Text still too wide after the last
        // step is drawn at that size.
        number.setPointSizeF(number.pointSizeF() * 0.95);
    }
    const QFont caption = ts::design::textStyleFont(ts::design::TextStyle::caption2);
    const double numberHeight = QFontMetricsF(number).height();
    const double captionHeight = QFontMetricsF(caption).height();
    const double top = ring.center().y() - (numberHeight + captionHeight) / 2;
    painter.setPen(ts::design::primaryLabel(palette()));
    painter.setFont(number);
    painter.drawText(QRectF(ring.left(), top, ring.width(), numberHeight), Qt::AlignCenter, text);
    painter.setPen(ts::design::secondaryLabel(palette()));
    painter.setFont(caption);
    painter.drawText(QRectF(ring.left(), top + numberHeight, ring.width(), captionHeight), Qt::AlignCenter,
                     QStringLiteral("Life"));
}

PillarBar::PillarBar(int score, QWidget* parent) : QWidget(parent), m_score(score) {
    setMinimumHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PillarBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(0, (height() - 6) / 2.0, width(), 6);
    QColor track = ts::design::secondaryLabel(palette());
    track.setAlphaF(0.2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(bar, 3, 3);
    // 21 of 25 fills 0.84 of the width, 50.4 of 60 pixels; scores outside 0 to 25 stop at an empty
    // or full bar.
    const double fraction = std::clamp(double(m_score) / 25.0, 0.0, 1.0);
    painter.setBrush(color());
    painter.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * fraction, bar.height()), 3, 3);
}

RedactedBlock::RedactedBlock(QSize size, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("redacted"));
    // The minimum keeps a block visible even for an empty label, whose size may be zero.
    setFixedSize(size.expandedTo({12, 8}));
}

void RedactedBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor grey = ts::design::secondaryLabel(palette());
    grey.setAlphaF(0.3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(grey);
    // A round part (the score ring) stays a disc; text becomes a bar.
    if (width() == height() && width() > 30) {
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        return;
    }
    // A tall part gets a thin centred bar: in a height of 40, the bar is 12 high and starts at 14.
    const double h = std::min<double>(height(), 12);
    painter.drawRoundedRect(QRectF(0, (height() - h) / 2, width(), h), 4, 4);
}

QLabel* styledLabel(const QString& text, ts::design::TextStyle style, QFont::Weight weight, bool secondary) {
    QLabel* label = ts::design::plainTextLabel(text, style, weight);
    if (secondary) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, ts::design::secondaryLabel(p));
        label->setPalette(p);
    }
    return label;
}

QWidget* symbolText(const QString& symbol, const QString& text, ts::design::TextStyle style, QFont::Weight weight,
                    const QColor& color) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* icon = new ts::design::SymbolLabel(symbol);
    const QFont font = ts::design::textStyleFont(style, weight);
    // Sizing the symbol by the font's line height keeps it in step with the text beside it.
    icon->setPointSize(QFontMetricsF(font).height());
    QLabel* label = styledLabel(text, style, weight);
    label->setWordWrap(false);  // one line
    if (color.isValid()) {
        icon->setColor(color);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, color);
        label->setPalette(p);
    }
    layout->addWidget(icon);
    layout->addWidget(label);
    layout->addStretch(1);
    return row;
}

QWidget* redact(QWidget* root, QWidget* part) {
    QSize size = part->sizeHint();
    // A plain painted widget such as ScoreRing has no size hint, so its actual size is used; being
    // square, its block can then be drawn as a disc.
    if (!size.isValid()) size = part->size();
    size = size.expandedTo(part->minimumSize()).boundedTo(root->size().isEmpty() ? QSize(400, 400) : root->size());
    auto* block = new RedactedBlock(size);
    QWidget* parent = part->parentWidget();
    if (parent && parent->layout()) {
        // The layout hands back the part's old item, which is ours to delete.
        if (QLayoutItem* old = parent->layout()->replaceWidget(part, block, Qt::FindChildrenRecursively)) {
            delete old;
            // Deleting the layout item does not delete its widget, so the part goes separately.
            // Callers must drop pointers to it and use the returned block.
            delete part;
            return block;
        }
    }
    // The block never entered a layout, so nothing else owns it; the part is hidden instead and
    // returned.
    delete block;
    part->hide();
    return part;
}

void redactAll(QWidget* root) {
    // Collected before any replacement, because redact() changes the tree being searched. Matched
    // parts must not nest, as deleting one also deletes its children.
    QList<QWidget*> parts;
    for (QWidget* child : root->findChildren<QWidget*>())
        if (qobject_cast<QLabel*>(child) || qobject_cast<QPushButton*>(child) || qobject_cast<ScoreRing*>(child) ||
            qobject_cast<PillarBar*>(child) || qobject_cast<ts::design::SymbolLabel*>(child))
            parts << child;
    for (QWidget* part : parts) redact(root, part);
}

}  // namespace tessaly_widgets
