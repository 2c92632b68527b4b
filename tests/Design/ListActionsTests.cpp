#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// A list's Delete: its keys while the list has the focus, the selected rows in the order
// shown (never none), and a row's context menu that first selects the row it opens on.
TEST(ListActions, DeleteTakesTheSelectedRowsByKeyAndByTheRowsMenu) {
    QStringListModel model({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    QListView list;
    list.setModel(&model);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    QList<QList<int>> removed;
    auto* open = new QAction(QStringLiteral("Open"), &list);
    list.addAction(open);
    QAction* remove = ts::design::addDeleteAction(&list, [&](const QList<int>& rows) { removed << rows; });
    EXPECT_EQ(remove->objectName(), QStringLiteral("deleteRows"));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    remove->trigger();
    EXPECT_TRUE(removed.isEmpty()) << "nothing selected";
    list.selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select);
    list.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Delete);
    QTest::keyClick(&list, Qt::Key_Backspace);
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed.at(0), (QList<int>{0, 2}));

    QStringList shown;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions()) shown << a->text();
            menu->close();
        }
    });
    Q_EMIT list.customContextMenuRequested(list.visualRect(model.index(1, 0)).center());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Open"), QStringLiteral("Delete")}));
    EXPECT_EQ(list.selectionModel()->selectedRows(), (QModelIndexList{model.index(1, 0)}));
}

// Clearing a layout takes its widgets out of the window at once (from a given item, all but
// the last ones kept), inner layouts too.
TEST(ListActions, ClearLayoutTakesTheRowsOutAtOnce) {
    QWidget box;
    auto* column = new QVBoxLayout(&box);
    for (const char* name : {"first", "second", "third", "button"}) {
        auto* label = new QLabel(QString::fromLatin1(name));
        label->setObjectName(QString::fromLatin1(name));
        column->addWidget(label);
    }
    auto* inner = new QVBoxLayout;
    auto* nested = new QLabel(QStringLiteral("nested"));
    nested->setObjectName(QStringLiteral("nested"));
    inner->addWidget(nested);
    column->insertLayout(3, inner);
    ts::design::clearLayout(column, 1, 1);
    EXPECT_EQ(column->count(), 2);
    EXPECT_TRUE(box.findChild<QLabel*>(QStringLiteral("first")));
    EXPECT_TRUE(box.findChild<QLabel*>(QStringLiteral("button")));
    for (const char* gone : {"second", "third", "nested"})
        EXPECT_FALSE(box.findChild<QLabel*>(QString::fromLatin1(gone))) << gone;
    ts::design::clearLayout(column);
    EXPECT_EQ(column->count(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
