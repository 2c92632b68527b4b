#pragma once
// The confirmation of a hand-off from a companion application: what arrived and from
// whom (as the link claims), and "Add" or "Cancel". Nothing is stored before "Add".
#include "Tessaly/App/IncomingHandoffModel.h"
#include "Tessaly/App/Screens/Placeholders.h"

class QListView;
class QPushButton;
class SecretaryManager;

class IncomingHandoffSheet : public SheetDialog {
    Q_OBJECT
public:
    // Adds into `secretary`, or into the shared secretary when none is given.
    IncomingHandoffSheet(const IncomingHandoff& handoff, SecretaryManager* secretary, QWidget* parent = nullptr);

    IncomingHandoffModel* model() const { return m_model; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return closeButton(); }

private:
    SecretaryManager* m_secretary;
    IncomingHandoffModel* m_model;
    QListView* m_list;
    QPushButton* m_add;
};
