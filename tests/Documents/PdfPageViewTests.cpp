// The page view bridge: the controller follows the view's page without keeping it alive,
// and the coordinator removes exactly its own observer when it goes away.
#include "Tessaly/Documents/Screens/PdfPageView.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace pdf_page_view_tests {

TEST(PdfPageView, ControllerFollowsPagesAndOutlivesTheView) {
    const QString pdf = QDir(ts::test::homeFolder()).filePath(QStringLiteral("three.pdf"));
    ASSERT_TRUE(ts::test::makeGhostscriptPdf(pdf, 3));
    PDFViewController controller;
    PdfPageViewCoordinator coordinator;
    auto* view = new PdfPageView;
    bindPdfPageView(*view, controller, coordinator);
    EXPECT_EQ(controller.pdfView, view);
    ASSERT_TRUE(coordinator.token);
    view->load(pdf);
    ASSERT_TRUE(ts::test::waitUntil([&] { return controller.pageCount() == 3; }));
    view->goToPage(2);
    ASSERT_TRUE(ts::test::waitUntil([&] { return controller.currentPage() == 2; }));
    view->goToPage(7);  // no such page
    delete view;
    EXPECT_TRUE(controller.pdfView.isNull());
    EXPECT_EQ(controller.currentPage(), 2);
    EXPECT_EQ(controller.pageCount(), 3);
}

TEST(PdfPageView, CoordinatorRemovesOnlyItsOwnObserver) {
    PdfPageView view;
    int mine = 0, other = 0;
    QObject::connect(&view, &PdfPageView::pageChanged, [&](int) { ++other; });
    {
        PdfPageViewCoordinator empty;  // no token: touches nothing
    }
    {
        PdfPageViewCoordinator coordinator;
        coordinator.token = QObject::connect(&view, &PdfPageView::pageChanged, [&](int) { ++mine; });
        Q_EMIT view.pageChanged(1);
    }
    Q_EMIT view.pageChanged(2);
    EXPECT_EQ(mine, 1);
    EXPECT_EQ(other, 2);
}

}  // namespace pdf_page_view_tests
