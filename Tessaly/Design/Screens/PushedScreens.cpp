/*
 * Pushes and pops titled pages over a root in a QStackedWidget. The caller's `pages` list mirrors
 * the pushed part, bottom to top, so both must change together. Each page carries its title and
 * screen as dynamic properties, which later calls read back.
 */
#include "Tessaly/Design/Screens/PushedScreens.h"

#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ts::design {

QPushButton* pushScreenPage(QStackedWidget* stack, QList<QWidget*>& pages, QWidget* screen, const QString& title,
                            const QString& rootTitle) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pushedPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(12, 8, 12, 0);
    // Read before the new page is appended, while the last entry is still the page below.
    const QString backTo = pages.isEmpty() ? rootTitle : pages.last()->property("title").toString();
    QPushButton* back = addTitleBar(column, title, backTo);
    column->addWidget(screen, 1);
    page->setProperty("title", title);
    page->setProperty("screen", QVariant::fromValue(static_cast<QObject*>(screen)));
    pages.append(page);
    stack->addWidget(page);
    stack->setCurrentWidget(page);
    screen->setFocus();
    return back;
}

void popScreenPage(QStackedWidget* stack, QList<QWidget*>& pages) {
    if (pages.isEmpty()) return;
    QWidget* page = pages.takeLast();
    // removeWidget does not delete the page. Deletion is deferred because the pop may run inside a
    // click of that page's own back button.
    stack->removeWidget(page);
    page->deleteLater();
    stack->setCurrentIndex(stack->count() - 1);
}

QWidget* topScreenPage(const QList<QWidget*>& pages) {
    if (pages.isEmpty()) return nullptr;
    return qobject_cast<QWidget*>(pages.last()->property("screen").value<QObject*>());
}

}  // namespace ts::design
