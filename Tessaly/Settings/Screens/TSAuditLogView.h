#pragma once
// The audit log sheet: the entries of the security audit log in the order the manager
// keeps them (action and date over the detail), or an empty state, with Done and, while
// there are entries, Clear, which empties the stored log after a confirmation. It reads
// and clears the log; it never adds to it.
#include <QDialog>
#include <QMessageBox>
#include <QPointer>

class AuditLogModel;
class QListView;
class QPushButton;
class QStackedWidget;
class TSSecurityManager;

class TSAuditLogView : public QDialog {
    Q_OBJECT
public:
    explicit TSAuditLogView(TSSecurityManager& security, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* doneButton() const { return m_done; }
    bool showsEmptyState() const;
    // The "Clear Audit Log?" question while it is shown.
    QMessageBox* clearConfirmation() const { return m_confirm; }

    void askToClear();

private:
    void refresh();

    TSSecurityManager& m_security;
    AuditLogModel* m_model;
    QStackedWidget* m_pages;
    QListView* m_list;
    QPushButton* m_clear;
    QPushButton* m_done;
    QPointer<QMessageBox> m_confirm;
};
