#pragma once
// The texts a painting draws, in order: a paint device whose engine keeps every text item
// and draws nothing. A painted row or widget is read back as the words it shows.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace ts::test {

class PaintedText : public QPaintDevice {
public:
    explicit PaintedText(QSize size) : m_size(size), m_engine(std::make_unique<Engine>()) {}
    ~PaintedText() override = default;

    const QStringList& texts() const { return m_engine->texts; }
    QPaintEngine* paintEngine() const override { return m_engine.get(); }

    // What the widget paints of itself (children left out).
    static QStringList of(QWidget& widget) {
        PaintedText device(widget.size());
        widget.render(&device, {}, {}, QWidget::DrawWindowBackground);
        return device.texts();
    }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
    };
    QSize m_size;
    std::unique_ptr<Engine> m_engine;
};

}  // namespace ts::test
