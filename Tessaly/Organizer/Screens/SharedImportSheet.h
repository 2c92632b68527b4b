#pragma once
// What a received share link carries, a checklist or the household's chores, shown before
// it is added: "Add" stores it, "Don't Add" leaves everything as it was. Received names
// and items are shown as plain text.
#include "Tessaly/Organizer/OrganizerShareLink.h"

#include <QWidget>
#include <functional>

class ChoreStore;
class ListStore;
class QPushButton;

class SharedImportSheet : public QWidget {
    Q_OBJECT
public:
    // `done` ends the sheet (its presenter closes it); the stores are the application's
    // unless given.
    SharedImportSheet(SharedImport item, std::function<void()> done, ListStore* lists = nullptr,
                      ChoreStore* chores = nullptr, QWidget* parent = nullptr);
    const SharedImport& item() const { return m_item; }

private:
    void addToStores();

    SharedImport m_item;
    std::function<void()> m_done;
    ListStore& m_lists;
    ChoreStore& m_chores;
};
