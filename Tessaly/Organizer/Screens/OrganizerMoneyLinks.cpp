/*
 * Ties link hosts to the screens they open: each registered handler calls screenWindow with the
 * screen's type and title. The three open functions can also be called directly, without a link.
 */
#include "Tessaly/Organizer/Screens/OrganizerMoneyLinks.h"

#include "Tessaly/Design/Screens/ScreenWindow.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Organizer/Screens/BudgetPlannerView.h"
#include "Tessaly/Organizer/Screens/OrganizeHubView.h"
#include "Tessaly/Organizer/Screens/RecurringChargesView.h"
#include "Tessaly/Organizer/Screens/RenewalsView.h"
#include "Tessaly/Organizer/Screens/TripPrepView.h"
#include "Tessaly/Organizer/Screens/WeekendPlannerView.h"

#include <QPointer>
#include <QUrl>

using ts::design::screenWindow;

RenewalsView* openRenewals(QWidget* parent) { return screenWindow<RenewalsView>(parent, QStringLiteral("Renewals")); }

RecurringChargesView* openRecurringCharges(QWidget* parent) {
    return screenWindow<RecurringChargesView>(parent, QStringLiteral("Recurring Charges"));
}

BudgetPlannerView* openBudgetPlanner(QWidget* parent) {
    return screenWindow<BudgetPlannerView>(parent, QStringLiteral("Budget Planner"));
}

void registerOrganizerMoneyLinks(QWidget* root) {
    // The handlers are kept after this call returns and may outlive ROOT; the guard then reads as
    // null instead of dangling.
    QPointer<QWidget> guard(root);
    ts::app::registerScreenLink(QStringLiteral("renewals"), [guard](const QUrl& url) {
        RenewalsView* view = openRenewals(guard);
        if (url.path() == u"/new") view->addRenewal();
    });
    ts::app::registerScreenLink(QStringLiteral("recurring-charges"),
                                [guard](const QUrl&) { openRecurringCharges(guard); });
    ts::app::registerScreenLink(QStringLiteral("budget-planner"), [guard](const QUrl&) { openBudgetPlanner(guard); });
    ts::app::registerScreenLink(QStringLiteral("weekend-planner"), [guard](const QUrl&) {
        screenWindow<WeekendPlannerView>(guard, QStringLiteral("Weekend Planner"));
    });
    // Trip links take an id, and their handler is registered by a function of its own.
    registerTripPrepLink(root);
    ts::app::registerScreenLink(QStringLiteral("organize"), [guard](const QUrl&) {
        screenWindow<OrganizeHubView>(guard, QStringLiteral("Organize"));
    });
}
