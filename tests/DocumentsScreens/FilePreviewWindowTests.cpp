// The Files preview window keeps inside the screen's work area, a large picture included.
#include "Tessaly/Design/Screens/WindowFitting.h"
#include "Tessaly/Documents/Screens/CorvaneFilesView.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <memory>
#include <gtest/gtest.h>

TEST(FilePreviewWindow, ALargePictureFitsTheWorkArea) {
    // Held to the end of the test, because the fitting has to be in place before the window below
    // is built and shown.
    std::unique_ptr<QObject> fitting(ts::design::fitWindowsToScreen());
    const QString path = QDir(ts::test::homeFolder()).filePath(QStringLiteral("tall.png"));
    // At 1400 pixels the picture is taller than the work area allowed below (under 860), so
    // showing it at full size would push the window off the screen.
    QImage picture(900, 1400, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(path));

    FilePreviewWindow window({path}, 0);
    QSignalSpy loaded(&window, &FilePreviewWindow::loaded);
    window.show();
    // The size is only worth checking once the picture is in; an empty window could fit by itself.
    ASSERT_TRUE(ts::test::waitUntil([&] { return loaded.count() > 0; }, 20000));
    QCoreApplication::processEvents();
    const QRect area = window.screen()->availableGeometry();
    // On a screen with 860 or more usable pixels the checks below could pass without fitting, so
    // the test stops here.
    ASSERT_LT(area.height(), 860) << "the test screen is smaller than the window";
    EXPECT_TRUE(area.contains(window.frameGeometry())) << window.frameGeometry().height();
    EXPECT_LE(window.minimumSizeHint().height(), area.height());
    // The picture is drawn at the room the window gives it.
    const QLabel* shown = window.findChild<QLabel*>(QStringLiteral("previewImage"));
    ASSERT_TRUE(shown);
    const QPixmap pixmap = shown->pixmap();
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_LE(pixmap.height(), shown->height());
    EXPECT_LE(pixmap.width(), shown->width());
    ts::test::saveScreenshot(window, QStringLiteral("file-preview-fitted"));
}
