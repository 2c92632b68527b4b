/*
 * Collects pointer and pen strokes into one path and hands the owner an image of it. Mouse and
 * tablet events both feed strokeBegan, strokeMoved and strokeEnded, so the two inputs draw alike.
 * The image comes from rendering the widget itself, which runs the same paintEvent as the screen.
 */
#include "Tessaly/Documents/Screens/SignatureCanvasView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>

namespace {
constexpr qreal kStrokeWidth = 2.0;
// Ink is black whatever the theme: the image goes onto documents.
constexpr Qt::GlobalColor kInk = Qt::black;
}  // namespace

SignatureCanvasView::SignatureCanvasView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("signatureCanvas"));
    setCursor(Qt::CrossCursor);
    setToolTip(tr("Sign here with the pointer or a pen"));
}

void SignatureCanvasView::strokeBegan(QPointF point) { m_lastPoint = point; }

// Each move adds its own short segment from the last point, and the round caps cover the joints. A
// press alone adds nothing to the path, and a move before the first press is ignored.
void SignatureCanvasView::strokeMoved(QPointF point) {
    if (!m_lastPoint) return;
    m_path.moveTo(*m_lastPoint);
    m_path.lineTo(point);
    m_lastPoint = point;
    update();
}

void SignatureCanvasView::strokeEnded() {
    // The owner gets nullopt when the widget has no area to render.
    if (m_onSignatureChange) m_onSignatureChange(renderImage());
}

void SignatureCanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    strokeBegan(event->position());
}

void SignatureCanvasView::mouseMoveEvent(QMouseEvent* event) {
    // Only a drag draws: a hover between strokes must not join them.
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    strokeMoved(event->position());
}

void SignatureCanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    strokeEnded();
}

// A pen is handled here, so Qt makes no mouse events of it.
void SignatureCanvasView::tabletEvent(QTabletEvent* event) {
    switch (event->type()) {
    case QEvent::TabletPress: strokeBegan(event->position()); break;
    case QEvent::TabletMove:
        // A hovering pen also sends moves, but with no button down; those must not draw.
        if (event->buttons() == Qt::NoButton) return event->ignore();
        strokeMoved(event->position());
        break;
    case QEvent::TabletRelease: strokeEnded(); break;
    default: return event->ignore();
    }
    event->accept();
}

void SignatureCanvasView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kInk, kStrokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(m_path);
}

std::optional<QImage> SignatureCanvasView::renderImage() { return renderImage(devicePixelRatioF()); }

std::optional<QImage> SignatureCanvasView::renderImage(qreal devicePixelRatio) {
    const QSize pixels = (QSizeF(size()) * devicePixelRatio).toSize();
    if (pixels.isEmpty() || devicePixelRatio <= 0) return std::nullopt;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // Makes the painter work in widget units: a 300 by 100 widget at ratio 2 fills all 600 by 200
    // pixels instead of their top left quarter.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    // Leaving out DrawWindowBackground keeps the palette's background colour from covering the
    // transparent fill.
    const RenderFlags flags =
        autoFillBackground() ? RenderFlags(DrawWindowBackground | DrawChildren) : RenderFlags(DrawChildren);
    render(&image, QPoint(), QRegion(), flags);
    return image;
}
