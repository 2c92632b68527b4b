#pragma once
// The household checklists: the lists with what is left on each and the templates that
// start new ones; one list's items to add, tick, delete, reorder, paste and share.
#include <QUuid>
#include <QWidget>

class HouseholdRowsModel;
class ListStore;
class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
struct OrganizerList;
namespace life_ui {
class EmptyState;
class ListSection;
}  // namespace life_ui

class ListDetailView : public QWidget {
    Q_OBJECT
public:
    // The store is the application's unless given.
    explicit ListDetailView(QUuid listID, ListStore* store = nullptr, QWidget* parent = nullptr);

    QUuid listID() const { return m_listID; }
    // The list as stored now; nothing once it is gone.
    std::optional<OrganizerList> list() const;
    // Adds the typed item (trimmed of spaces and tabs); nothing for a blank one.
    void addItem();
    void toggleItem(int row);
    void deleteItem(int row);
    void moveItem(int from, int to);
    void uncheckAll();
    void clearChecked();
    // The paste sheet; its text stays until it is added.
    QDialog* openPaste();
    void shareAsText();
    void sendList();
    QString pasted() const { return m_pasted; }

Q_SIGNALS:
    void backRequested();

private:
    void refresh();
    void put(const OrganizerList& list, const QString& text);
    void openPasteAction();

    QUuid m_listID;
    ListStore& m_store;
    QString m_pasted;
    QStackedWidget* m_pages;
    QLabel* m_title;
    QLineEdit* m_newItem;
    QPushButton* m_add;
    HouseholdRowsModel* m_items;
    QListView* m_itemList;
    QAction* m_send;
};

class ListsView : public QWidget {
    Q_OBJECT
public:
    // The store is the application's unless given.
    explicit ListsView(ListStore* store = nullptr, QWidget* parent = nullptr);

    // The new-list prompt ("Create" or "Cancel").
    QDialog* promptNewList();
    // Creates the list of a template (periodic or starter) by name.
    void addFromTemplate(const QString& name, bool periodic);
    // Shows a list's items in place of the lists.
    ListDetailView* openList(const QUuid& id);
    void showLists();
    ListDetailView* detail() const { return m_detail; }

private:
    void refresh();

    ListStore& m_store;
    QStackedWidget* m_pages;
    life_ui::ListSection* m_listsSection;
    HouseholdRowsModel* m_lists;
    QListView* m_listView;
    ListDetailView* m_detail = nullptr;
};
