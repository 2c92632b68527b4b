#pragma once
// Screens shown over a root on a stack, each as a page under a title bar whose back
// button leads to the page below.
#include <QList>
#include <QString>

class QPushButton;
class QStackedWidget;
class QWidget;

namespace ts::design {

// Puts `screen` on `stack` as a new page titled `title`; the back button names the page
// below (`rootTitle` for the root). Returns the back button, for the owner to connect.
QPushButton* pushScreenPage(QStackedWidget* stack, QList<QWidget*>& pages, QWidget* screen, const QString& title,
                            const QString& rootTitle);
// Takes the top page off (nothing when none is pushed).
void popScreenPage(QStackedWidget* stack, QList<QWidget*>& pages);
// The screen on the top page, or none.
QWidget* topScreenPage(const QList<QWidget*>& pages);

}  // namespace ts::design
