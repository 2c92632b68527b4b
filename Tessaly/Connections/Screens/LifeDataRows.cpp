/*
 * Builds the title, headers, lists and scrolled column that screens are put together from. The
 * scroll area goes into the page here, while the caller places the other widgets in its own
 * layouts.
 */
#include "Tessaly/Connections/Screens/LifeDataRows.h"

#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QVBoxLayout>

namespace life_data_ui {

QLabel* screenTitle(const QString& text) {
    QLabel* label = ts::design::plainTextLabel(text, ts::design::TextStyle::title2, QFont::Bold);
    label->setObjectName(QStringLiteral("title"));
    return label;
}

QVBoxLayout* scrolledColumn(QVBoxLayout* page) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 4, 0, 16);
    column->setSpacing(6);
    // The body gets its layout before this call because QScrollArea does not show a body whose
    // layout is added later.
    scroll->setWidget(body);
    page->addWidget(scroll, 1);
    return column;
}

QLabel* sectionHeader(const QString& text) {
    QLabel* label = ts::design::plainTextLabel(text, ts::design::TextStyle::headline, QFont::DemiBold);
    label->setObjectName(QStringLiteral("header:") + text);
    label->setContentsMargins(0, 8, 0, 0);
    label->setWordWrap(false);  // one line: a wrapping label is laid out for a narrower width
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

// Nothing here sets the height, so the caller's layout has to give the list room for its rows. The
// custom menu policy only emits a signal, which the screen must connect to show a menu.
QListView* rowList(const QString& objectName) {
    auto* list = new QListView;
    list->setObjectName(objectName);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setFrameShape(QFrame::StyledPanel);
    list->setMouseTracking(true);
    return list;
}

}  // namespace life_data_ui
