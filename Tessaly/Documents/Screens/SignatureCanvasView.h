#pragma once
// A surface the user signs on with the pointer or a pen. The strokes are kept as one
// vector path, drawn black 2 points wide with round caps; after each stroke the owner
// gets an image of the whole signature drawn so far.
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>

class SignatureCanvasView : public QWidget {
    Q_OBJECT
public:
    using SignatureChange = std::function<void(std::optional<QImage>)>;

    explicit SignatureCanvasView(QWidget* parent = nullptr);

    // Called when a stroke ends; may be replaced or cleared at any time.
    void setOnSignatureChange(SignatureChange callback) { m_onSignatureChange = std::move(callback); }
    const QPainterPath& path() const { return m_path; }
    std::optional<QPointF> lastPoint() const { return m_lastPoint; }

    // The canvas as it looks now at the widget's device pixel ratio, on a transparent
    // background unless the widget fills its own; none for an empty widget.
    std::optional<QImage> renderImage();
    std::optional<QImage> renderImage(qreal devicePixelRatio);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void strokeBegan(QPointF point);
    void strokeMoved(QPointF point);
    void strokeEnded();

    SignatureChange m_onSignatureChange;
    QPainterPath m_path;
    std::optional<QPointF> m_lastPoint;
};
