#pragma once
// The painted rows of the money screens: a symbol in the row's colour, the title over a
// caption line, and a bold trailing badge or a "Track" button; header rows (a group's
// title) paint as a section header. The roles are the model's own.
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QListView>

class QAbstractItemModel;
class QVBoxLayout;

namespace money_ui {

struct RowRoles {
    int header = -1;  // bool: a section header row
    int detail = -1;
    int symbol = -1;
    int color = -1;  // design colour name of the symbol and badge
    int badge = -1;
    int tracked = -1;           // bool: "Tracked" in place of a "Track" button
    bool titleInColor = false;  // the title takes the row's colour too
};

class MoneyRowDelegate : public ts::design::PaintedRowDelegate {
    Q_OBJECT
public:
    explicit MoneyRowDelegate(RowRoles roles, QObject* parent = nullptr);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Where a row's "Track" button sits.
    static QRect trackRect(const QRect& row);

Q_SIGNALS:
    void trackClicked(const QModelIndex& index);

private:
    RowRoles m_roles;
};

// The design colour of a name ("secondary", "primary" or a system colour).
QColor designColor(const QString& name, const QPalette& palette);
// A list of painted rows that grows with them, inside a scrolling screen.
QListView* rowList(const QString& objectName, QAbstractItemModel* model, MoneyRowDelegate* delegate);
// Makes the list as tall as its rows.
void fitHeight(QListView* list);
// A section's secondary-colour footer or header line.
QLabel* captionLabel(const QString& text, const QString& objectName = {});
QLabel* headerLabel(const QString& text, const QString& objectName = {});

// Lays out SCREEN as its title over a scrolling body; returns the body's column, whose
// rows stand `spacing` apart.
QVBoxLayout* scrollingPage(QWidget* screen, const QString& title, int spacing = 10);

}  // namespace money_ui
