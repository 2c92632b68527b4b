#pragma once
// The delegate that paints every row of the source screens from the roles in
// SourceScreens.h: symbol, title, secondary lines, new-item dot and unread capsule.
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Sources/Screens/SourceScreens.h"

class QHBoxLayout;

namespace sources_ui {

class SourceRowDelegate : public ts::design::PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A list view that shows all of its rows (the screen scrolls instead), painted by the delegate.
QListView* rowList(const QString& objectName);
// Makes the list as tall as its rows.
void fitHeight(QListView* list);
// A section header label.
QLabel* sectionHeader(const QString& text);
// A section of its own: HEADER over a painted list of MODEL named LIST_NAME (returned in
// *list); its column takes further rows.
QWidget* listSection(const QString& header, const QString& listName, QStandardItemModel* model, QListView** list);
// A frameless scroll area added to PAGE; returns the column of its body.
QVBoxLayout* scrolledColumn(QVBoxLayout* page);
// Fills SCREEN with a stack whose first page it returns (the pushed detail screens go on
// top); the page starts with a line holding the screen's TITLE, returned in *top.
QWidget* stackedScreen(QWidget* screen, QStackedWidget** stack, const QString& title, QHBoxLayout** top);
// A secondary-colour caption, such as a section's footer.
QLabel* footerLabel(const QString& text, const QString& objectName = {});

}  // namespace sources_ui
