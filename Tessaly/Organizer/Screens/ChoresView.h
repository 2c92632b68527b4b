#pragma once
// The household chore chart: what is due now and what comes up, whose turn it is, ticks
// by the person whose turn it is or by someone else, the effort points of the last 30
// days, and the ways to add chores, edit the members and share the chart.
#include <QDateTime>
#include <QWidget>
#include <functional>

class ChoreStore;
class HouseholdRowsModel;
class QAction;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QToolButton;
struct Chore;
namespace life_ui {
class ListSection;
}

class ChoresView : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static constexpr int effortDays = 30;

    // The store and the clock are the application's unless given.
    explicit ChoresView(ChoreStore* store = nullptr, Clock clock = {}, QWidget* parent = nullptr);

    // The chore of a row of "Due now" (due) or "Coming up".
    const Chore* choreAt(bool due, int row) const;
    // Marks the chore done by `who` (nobody: whose turn it is) now.
    void markDone(const Chore& chore, const std::optional<QString>& who = std::nullopt);
    // The row's menu: Mark Done, "Done by …" (two or more assignees), Edit, Delete.
    QMenu* rowMenu(const Chore& chore, QWidget* parent);
    // "Done by <name>" for each assignee.
    QMenu* doneByMenu(const Chore& chore, QWidget* parent);
    class ChoreEditor* editChore(const Chore& chore);
    class ChoreEditor* newChore();
    class MembersEditor* editMembers();
    // The share dialogs of the menu's two share entries.
    void shareChart();
    void sendChores();
    QMenu* menu() const { return m_menu; }

private:
    void refresh();
    QDateTime now() const;
    QListView* makeChoreList(bool due, HouseholdRowsModel* model, const QString& name);

    ChoreStore& m_store;
    Clock m_clock;
    QMenu* m_menu;
    QAction* m_shareChart;
    QAction* m_sendChores;
    QWidget* m_intro;
    life_ui::ListSection* m_introSection;
    QPushButton* m_membersButton;
    life_ui::ListSection* m_dueSection;
    life_ui::ListSection* m_upcomingSection;
    life_ui::ListSection* m_effortSection;
    HouseholdRowsModel* m_dueModel;
    HouseholdRowsModel* m_upcomingModel;
    HouseholdRowsModel* m_effortModel;
    QList<Chore> m_due;
    QList<Chore> m_upcoming;
};
