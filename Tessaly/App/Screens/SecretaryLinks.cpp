/*
 * Turns a planner or finance link into navigation: it splits the path into a screen and an
 * optional trailing "new", switches the router to the section, then finds the section's views
 * under the root and calls them. Unknown screens are refused before the router is touched, so a
 * false result leaves the window as it was. Once the section has been switched the answer is true,
 * even if a view is not found.
 */
#include "Tessaly/App/Screens/SecretaryLinks.h"

#include "Tessaly/App/Screens/Placeholders.h"
#include "Tessaly/Connections/Screens/MoneyOverviewView.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Organizer/Screens/OrganizerTasksRoot.h"
#include "Tessaly/Secretary/Screens/SecretaryLists.h"

#include <QCoreApplication>

namespace {

// The Planner's Tasks mode, which holds the secretary's screens.
void showFirstMode(QWidget* root, const QString& sectionName) {
    if (auto* section = root->findChild<OrganizerTasksRoot*>(sectionName)) section->showMode(0);
}

}  // namespace

bool openSecretaryLink(const QUrl& url, AppRouter& router, QWidget* root) {
    if (url.scheme().toLower() != u"tessaly") return false;
    const QString host = url.host().toLower();
    if (host != u"planner" && host != u"finance") return false;
    QStringList path = url.path().toLower().split(u'/', Qt::SkipEmptyParts);
    // "new" is taken off the end first, so "/expenses/new" becomes screen "expenses" with add set,
    // and a bare "/new" leaves an empty screen with add set.
    const bool add = !path.isEmpty() && path.last() == u"new";
    if (add) path.removeLast();
    const QString screen = path.value(0);

    if (host == u"finance") {
        static const QStringList segments{QStringLiteral("overview"), QStringLiteral("flex"),
                                          QStringLiteral("progress")};
        const qsizetype segment = segments.indexOf(screen);
        // indexOf gives -1 for a name that is not a segment; that is accepted just for "expenses"
        // and the empty path. The segment's position is the mode number, so "flex" becomes mode 1.
        if (!screen.isEmpty() && screen != u"expenses" && segment < 0) return false;
        if (segment >= 0 && add) return false;
        router.setSection(RootSection::money);
        auto* finance = root->findChild<MoneyOverviewView*>();
        if (!finance) return true;
        if (segment >= 0) {
            finance->setFinanceMode(int(segment));
            finance->showOverview();
        } else if (screen == u"expenses") {
            finance->showExpenses();
            auto* expenses = finance->findChild<ExpenseTrackerView*>();
            if (expenses && add) expenses->showAddExpense();
        } else {
            finance->showOverview();
        }
        return true;
    }
    // A bare planner link means All Tasks, but planner/new has add set and falls through to the
    // task list below, where its add sheet opens.
    if (screen == u"all-tasks" || (screen.isEmpty() && !add)) {
        if (add) return false;
        router.setSection(RootSection::tasks);
        showFirstMode(root, QStringLiteral("OrganizerTasksRoot"));
        if (auto* page = root->findChild<PlannerTasksPage*>()) page->showAllTasks();
        return true;
    }
    SecretaryListsView::List list = SecretaryListsView::List::tasks;
    if (screen == u"meetings")
        list = SecretaryListsView::List::meetings;
    else if (screen == u"reminders")
        list = SecretaryListsView::List::reminders;
    else if (!screen.isEmpty() && screen != u"tasks")
        return false;
    router.setSection(RootSection::tasks);
    showFirstMode(root, QStringLiteral("OrganizerTasksRoot"));
    if (auto* page = root->findChild<PlannerTasksPage*>()) page->showLists();
    // Must come after showLists: the page has no lists view until it is first shown, so an earlier
    // lookup could find nothing.
    auto* lists = root->findChild<SecretaryListsView*>();
    if (!lists) return true;
    lists->showList(list);
    if (!add) return true;
    switch (list) {
    case SecretaryListsView::List::tasks: lists->tasks()->showAddTask(); break;
    case SecretaryListsView::List::meetings: lists->meetings()->showAddMeeting(); break;
    case SecretaryListsView::List::reminders: lists->reminders()->showAddReminder(); break;
    }
    return true;
}
