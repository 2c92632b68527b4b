#pragma once
// Every suggestion of the chief of staff that waits for an OK, in one section per agent
// (inbox, calendar, career, health, money, people, tasks, connected). Each row approves
// or puts off its suggestion; "Approve all tasks & reminders" (also Ctrl+Shift+A and the
// screen's menu) takes every task and reminder suggestion at once and leaves calendar
// changes, rescheduling and application moves for a separate OK. Refresh (F5) has the
// chief of staff look again.
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QPushButton;
class ResultLine;
class StaffRowList;

class ApprovalsView : public QWidget {
    Q_OBJECT
public:
    // BACK names the screen the back button returns to; none: no back button.
    explicit ApprovalsView(ChiefOfStaff& staff, const QString& back = {}, std::function<QDateTime()> clock = {},
                           QWidget* parent = nullptr);

    QWidget* emptyState() const { return m_empty; }
    QWidget* approveAllSection() const { return m_approveAllSection; }
    QPushButton* approveAllButton() const { return m_approveAll; }
    QAction* approveAllAction() const { return m_approveAllAction; }
    QAction* refreshAction() const { return m_refreshAction; }
    ResultLine* message() const { return m_message; }
    // The section of an agent (its header and rows), shown while it has suggestions.
    QWidget* section(StaffAgentID agent) const { return m_sections.value(int(agent)); }
    StaffRowList* rows(StaffAgentID agent) const { return m_rows.value(int(agent)); }
    // The agents whose sections show, top to bottom.
    QList<StaffAgentID> shownSections() const;

    void approveAll();
    void refresh();

Q_SIGNALS:
    void backRequested();

private:
    void refreshContent();

    ChiefOfStaff& m_staff;
    std::function<QDateTime()> m_clock;
    QWidget* m_empty;
    QWidget* m_approveAllSection;
    QPushButton* m_approveAll;
    QAction* m_approveAllAction;
    QAction* m_refreshAction;
    QHash<int, QWidget*> m_sections;
    QHash<int, StaffRowList*> m_rows;
    ResultLine* m_message;
};

// "tessaly://approvals", "tessaly://memory" and "tessaly://planner-settings" open those
// screens in a window of their own over the given window.
void registerChiefOfStaffLinks(QWidget* root);
