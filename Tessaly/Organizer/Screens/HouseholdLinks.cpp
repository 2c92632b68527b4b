/*
 * Opens the household screens and ties them to the app's links. Screens go through
 * openScreenWindow(), which reuses a window that is already open, while the two sheets are created
 * anew on each call. registerHouseholdLinks() registers handlers that pick a screen from the
 * link's path and call these same functions.
 */
#include "Tessaly/Organizer/Screens/HouseholdLinks.h"

#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Organizer/Screens/BrainDumpSheet.h"
#include "Tessaly/Organizer/Screens/ChoresView.h"
#include "Tessaly/Organizer/Screens/HouseholdScreenParts.h"
#include "Tessaly/Organizer/Screens/ListsViews.h"
#include "Tessaly/Organizer/Screens/MedicationViews.h"
#include "Tessaly/Organizer/Screens/QuickAddSheet.h"
#include "Tessaly/Organizer/Screens/ThingsViews.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>

// The view is looked up inside the window, because the window may be one opened earlier and not
// the one the function here would make.
ChoresView* openChores(QWidget* root) {
    QDialog* window = household_ui::openScreenWindow(root, QStringLiteral("choresWindow"), QStringLiteral("Chores"),
                                                     [] { return static_cast<QWidget*>(new ChoresView); });
    return window->findChild<ChoresView*>();
}

ListsView* openLists(QWidget* root) {
    QDialog* window = household_ui::openScreenWindow(root, QStringLiteral("listsWindow"), QStringLiteral("Lists"),
                                                     [] { return static_cast<QWidget*>(new ListsView); });
    return window->findChild<ListsView*>();
}

ThingsView* openThings(QWidget* root) {
    QDialog* window =
        household_ui::openScreenWindow(root, QStringLiteral("thingsWindow"), QStringLiteral("Where Is It?"),
                                       [] { return static_cast<QWidget*>(new ThingsView); });
    return window->findChild<ThingsView*>();
}

// The null store and empty clock leave the choice to the sheet. A null root gives a sheet without
// a parent.
BrainDumpSheet* openBrainDump(QWidget* root) {
    auto* sheet = new BrainDumpSheet(nullptr, {}, root ? root->window() : nullptr);
    sheet->open();
    return sheet;
}

MedicationsView* openMedications(QWidget* root) {
    QDialog* window =
        household_ui::openScreenWindow(root, QStringLiteral("medicationsWindow"), QStringLiteral("Medications"),
                                       [] { return static_cast<QWidget*>(new MedicationsView); });
    return window->findChild<MedicationsView*>();
}

QuickAddSheet* openQuickAdd(QWidget* root) {
    auto* sheet = new QuickAddSheet(nullptr, {}, root ? root->window() : nullptr);
    sheet->open();
    return sheet;
}

void registerHouseholdLinks(QWidget* root) {
    // The handlers can outlive the root widget. The guarded pointer then turns null, and the open
    // functions accept that.
    QPointer<QWidget> guard(root);
    ts::app::registerScreenLink(QStringLiteral("household"), [guard](const QUrl& url) {
        // Lower case makes the match ignore case, and skipping empty parts drops the leading
        // slash: "/Chores/Members" becomes "chores" and "members".
        const QStringList path = url.path().toLower().split(u'/', Qt::SkipEmptyParts);
        const QString screen = path.value(0);
        if (screen == u"lists") {
            openLists(guard);
        } else if (screen == u"things") {
            openThings(guard);
        } else if (screen == u"brain-dump") {
            openBrainDump(guard);
        } else if (screen == u"members" || (screen == u"chores" && path.value(1) == u"members")) {
            openChores(guard)->editMembers();
        } else {
            // A link with no path or an unknown one ends up here and opens the chores.
            openChores(guard);
        }
    });
    ts::app::registerScreenLink(QStringLiteral("medications"), [guard](const QUrl& url) {
        MedicationsView* view = openMedications(guard);
        // value(0) is empty when there is no path, so a bare link just shows the medications.
        if (url.path().toLower().split(u'/', Qt::SkipEmptyParts).value(0) == u"new") view->addManually();
    });
    ts::app::registerScreenLink(QStringLiteral("quick-add"), [guard](const QUrl&) { openQuickAdd(guard); });
}
