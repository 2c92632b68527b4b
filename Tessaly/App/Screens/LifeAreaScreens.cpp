/*
 * Maps a life area to a newly built screen widget, so that callers need none of the screens' own
 * headers.
 */
#include "Tessaly/App/Screens/LifeAreaScreens.h"

#include "Tessaly/Connections/Screens/AddEmailAccountSheet.h"
#include "Tessaly/Connections/Screens/ConnectedAppsView.h"
#include "Tessaly/Connections/Screens/SocialHandleDialog.h"
#include "Tessaly/Connections/Screens/SocialHubView.h"
#include "Tessaly/Organizer/Screens/BudgetPlannerView.h"
#include "Tessaly/Organizer/Screens/ChoresView.h"
#include "Tessaly/Organizer/Screens/ListsViews.h"
#include "Tessaly/Organizer/Screens/MedicationViews.h"
#include "Tessaly/Organizer/Screens/RecurringChargesView.h"
#include "Tessaly/Organizer/Screens/RenewalsView.h"
#include "Tessaly/Organizer/Screens/ThingsViews.h"
#include "Tessaly/Organizer/Screens/WeekendPlannerView.h"
#include "Tessaly/Sources/Screens/SourceScreens.h"
#include "Tessaly/Travel/Screens/TravelViews.h"

// Each call builds another widget and keeps no reference to it. The widget has no parent, so the
// caller must give it one or delete it. A null result has to be checked for before use.
QWidget* makeLifeAreaScreen(LifeArea area) {
    switch (area) {
    case LifeArea::medications: return new MedicationsView;
    case LifeArea::travel: return new TravelHubView;
    case LifeArea::budgetPlanner: return new BudgetPlannerView;
    case LifeArea::weekend: return new WeekendPlannerView;
    case LifeArea::renewals: return new RenewalsView;
    case LifeArea::recurringCharges: return new RecurringChargesView;
    case LifeArea::calendars: return new CalendarFeedsView;
    case LifeArea::chores: return new ChoresView;
    case LifeArea::thingsRegistry: return new ThingsView;
    case LifeArea::lists: return new ListsView;
    case LifeArea::sources: return new SourcesHubView;
    case LifeArea::emailCalendars: return new LifeConnectionsView;
    case LifeArea::social: return new SocialHubView;
    // These areas have no screen made here. They are listed rather than left to a default, so a
    // compiler that checks switches can point out a newly added area.
    case LifeArea::habits:
    case LifeArea::wellness:
    case LifeArea::lifeAdmin:
    case LifeArea::autopilot: return nullptr;
    }
    // Reached only by a value that matches no case.
    return nullptr;
}
