// The Travel window walks its own undo stack by the keys, as the main window does.
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Travel/Screens/TravelViews.h"
#include "tests/Travel/TravelFixture.h"

#include <QApplication>
#include <QTest>

using namespace travel_fixture;

namespace travel_window_keys_tests {

// The window is made with new and has no parent, so the tear-down deletes it, and the view goes
// with it as its child.
struct TravelWindowKeys : TravelFixture {
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) delete w;
        TravelFixture::TearDown();
    }
};

TEST_F(TravelWindowKeys, CtrlZAndCtrlShiftZUndoAndRedoAPackedItem) {
    std::unique_ptr<TravelAgent> agent = makeAgent();
    Trip trip = makeTrip(QStringLiteral("Kyoto"), berlinTime(2026, 7, 1, 9), berlinTime(2026, 7, 8, 9));
    trip.packingList = {
        PackingItem{QUuid::createUuid(), QStringLiteral("Rail pass"), PackingCategory::documents, false, 1}};
    agent->addTrip(trip);
    auto* window = new QWidget(nullptr, Qt::Window);  // as the Travel window is made
    // The stack belongs to the window and is in place before the view is created inside it.
    ts::design::makeUndoStack(window);
    auto* view = new TripDetailView(*agent, trip.id, window);
    window->show();
    // Qt delivers shortcuts by active window and focus, so both are set before any key is sent.
    QApplication::setActiveWindow(window);
    view->setFocus();
    // Reads the agent's trip afresh at each call, so undo and redo are checked in the data, not
    // just on the page.
    const auto packed = [&] { return agent->trips().first().packingList.first().isPacked; };
    view->togglePacking(0);
    ASSERT_TRUE(packed());
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(packed());
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(packed());
}

}  // namespace travel_window_keys_tests
