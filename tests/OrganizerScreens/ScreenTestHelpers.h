#pragma once
// What the organizer screen tests share: finding named controls, reading a list's rows,
// keys in an active window and pictures once the layout has settled.
#include "tests/Support/TestSupport.h"

#include <QApplication>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

namespace organizer_screens_test {

template <typename W>
W* named(QObject& parent, const QString& name) {
    W* w = parent.findChild<W*>(name);
    EXPECT_TRUE(w) << name.toStdString();
    return w;
}

inline QListView* list(QObject& parent, const char* name) {
    return named<QListView>(parent, QString::fromLatin1(name));
}

// One role of every row.
inline QStringList column(QListView* view, int role = Qt::DisplayRole) {
    QStringList out;
    for (int i = 0; i < view->model()->rowCount(); ++i) out << view->model()->index(i, 0).data(role).toString();
    return out;
}

// Whether the widget would be shown with its window.
inline bool shown(QWidget* widget) { return widget && widget->isVisibleTo(widget->window()); }

// A key on a widget with the focus in its shown, active window (where shortcuts work).
inline void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* top = widget->window();
    if (!top->isVisible()) top->show();
    QApplication::setActiveWindow(top);
    widget->setFocus();
    QTest::keyClick(widget, key, modifiers);
}

// A picture of the screen, to look at, once its layout has caught up with the last change;
// each nested layout takes its own round of posted layout requests.
inline void snap(QWidget& widget, const QString& name) {
    for (int round = 0; round < 4; ++round) QApplication::processEvents();
    ts::test::saveScreenshot(widget, name);
}

}  // namespace organizer_screens_test
