// The signature canvas driven by mouse and pen events.
#include "Tessaly/Documents/Screens/SignatureCanvasView.h"
#include "tests/Support/TestSupport.h"

#include <QApplication>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace signature_canvas_test {

// Fixture with a shown canvas of 300 by 100. Canvas coordinates in the tests are logical pixels
// within that size.
struct SignatureCanvas : testing::Test {
    SignatureCanvasView canvas;
    // One entry for each callback, in order. An entry without a value means the canvas called back
    // but had no image to give.
    QList<std::optional<QImage>> images;

    void SetUp() override {
        canvas.resize(300, 100);
        canvas.setOnSignatureChange([this](std::optional<QImage> image) { images.append(std::move(image)); });
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    }

    // Needs at least one point. The first is the press, the others are moves, and the release
    // repeats the last point, so three points give two segments and not three.
    void stroke(const QList<QPoint>& points) {
        QTest::mousePress(&canvas, Qt::LeftButton, {}, points.first());
        for (const QPoint& p : points.mid(1)) QTest::mouseMove(&canvas, p);
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, points.last());
    }

    // The path's segments as (from, to) pairs.
    QList<QLineF> segments() const {
        QList<QLineF> out;
        const QPainterPath& path = canvas.path();
        // Starts at 1 because each line needs the element before it. Two strokes of three and two
        // points are stored as move, line, line, move, line: elements 1, 2 and 4 give segments,
        // and the move at 3 keeps the strokes apart.
        for (int i = 1; i < path.elementCount(); ++i)
            if (path.elementAt(i).isLineTo()) out.append(QLineF(path.elementAt(i - 1), path.elementAt(i)));
        return out;
    }

    static int alphaAt(const QImage& image, QPoint point) {
        // pixel() counts device pixels while the tests think in canvas points. At a ratio of 2,
        // point (40, 40) is read at pixel (80, 80).
        const qreal ratio = image.devicePixelRatio();
        return qAlpha(image.pixel(int(point.x() * ratio), int(point.y() * ratio)));
    }
};

}  // namespace signature_canvas_test

using signature_canvas_test::SignatureCanvas;

TEST_F(SignatureCanvas, ATapCallsBackOnceAndDrawsNothing) {
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_TRUE(canvas.path().isEmpty());
    // A tap still counts as a finished stroke: it calls back with a real image, which is
    // transparent where the tap was.
    ASSERT_EQ(images.size(), 1);
    ASSERT_TRUE(images.first());
    EXPECT_EQ(alphaAt(*images.first(), QPoint(40, 40)), 0);
}

TEST_F(SignatureCanvas, StrokesStayApartAndEachEndCallsBackWithTheWholeSignature) {
    stroke({{20, 20}, {60, 30}, {100, 20}});
    ASSERT_EQ(images.size(), 1);  // once per stroke, not per move
    stroke({{150, 70}, {250, 70}});
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(segments(), (QList<QLineF>{{QPointF(20, 20), QPointF(60, 30)},
                                         {QPointF(60, 30), QPointF(100, 20)},
                                         {QPointF(150, 70), QPointF(250, 70)}}));
    ASSERT_TRUE(images.last());
    const QImage& image = *images.last();
    EXPECT_GT(alphaAt(image, QPoint(80, 25)), 0);   // first stroke
    EXPECT_GT(alphaAt(image, QPoint(200, 70)), 0);  // second stroke
    // (125, 45) lies halfway between the first stroke's end (100, 20) and the second's start (150,
    // 70), so a line wrongly joining them would colour it.
    EXPECT_EQ(alphaAt(image, QPoint(125, 45)), 0);  // nothing joins them
    EXPECT_EQ(qGray(image.pixel(200, 70)), 0);
    ts::test::saveScreenshot(canvas, QStringLiteral("signature-canvas-two-strokes"));

    // Without a callback a finished stroke renders nothing to anyone.
    canvas.setOnSignatureChange({});
    stroke({{10, 90}, {30, 90}});
    EXPECT_EQ(images.size(), 2);
}

TEST_F(SignatureCanvas, MovesWithoutAPressDrawNothing) {
    QTest::mouseMove(&canvas, QPoint(30, 30));
    QTest::mouseMove(&canvas, QPoint(90, 60));
    EXPECT_TRUE(canvas.path().isEmpty());
    // No last point may be kept from hovering, or a later move could draw a line from it.
    EXPECT_FALSE(canvas.lastPoint());
    // Nor does hovering between two strokes.
    stroke({{20, 20}, {40, 20}});
    QTest::mouseMove(&canvas, QPoint(200, 80));
    EXPECT_EQ(segments().size(), 1);
    EXPECT_TRUE(images.size() == 1);
}

TEST_F(SignatureCanvas, APenStrokes) {
    const QPointingDevice* device = QPointingDevice::primaryPointingDevice();
    // The pen's position is given both in the canvas and on the screen. The button argument names
    // what changed, so it is NoButton for a move, while `buttons` is what is held afterwards, so
    // it is NoButton for the release.
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QTabletEvent event(type, device, at, canvas.mapToGlobal(at), 0.5, 0, 0, 0, 0, 0, {},
                           type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, buttons);
        QApplication::sendEvent(&canvas, &event);
        // Qt turns a pen event from the system that nobody accepts into a mouse event, so
        // accepting it keeps one pen stroke from being handled a second time as a mouse stroke.
        EXPECT_TRUE(event.isAccepted());
    };
    send(QEvent::TabletPress, {10, 10}, Qt::LeftButton);
    send(QEvent::TabletMove, {50, 50}, Qt::LeftButton);
    send(QEvent::TabletRelease, {50, 50}, Qt::NoButton);
    EXPECT_EQ(segments(), (QList<QLineF>{{QPointF(10, 10), QPointF(50, 50)}}));
    EXPECT_EQ(images.size(), 1);
}

TEST_F(SignatureCanvas, ImagesFollowTheDevicePixelRatio) {
    // 300 by 100 points at a ratio of 2 make 600 by 200 pixels, and the image carries the ratio so
    // that it is still drawn at 300 by 100.
    const auto doubled = canvas.renderImage(2.0);
    ASSERT_TRUE(doubled);
    EXPECT_EQ(doubled->size(), QSize(600, 200));
    EXPECT_EQ(doubled->devicePixelRatio(), 2.0);
    EXPECT_TRUE(doubled->hasAlphaChannel());
    // Without an argument the canvas uses its own ratio, whatever the test screen has: at 1.5 this
    // would be 450 by 150.
    const auto own = canvas.renderImage();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->size(), (QSizeF(300, 100) * canvas.devicePixelRatioF()).toSize());

    // A canvas without area has no image to render. The end of a stroke still calls back, with an
    // empty optional, so receivers have to handle both.
    canvas.resize(0, 0);
    EXPECT_FALSE(canvas.renderImage());
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(0, 0));
    ASSERT_EQ(images.size(), 1);
    EXPECT_FALSE(images.first());
}
