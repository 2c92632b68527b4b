#pragma once
// The links of the money and planning screens: "tessaly://renewals", "renewals/new" (the
// editor on a new renewal), "recurring-charges", "budget-planner",
// "weekend-planner", "trip-prep/<trip id>" and "organize". Each opens its screen in its own window beside
// ROOT's, in its initial state.
class QWidget;
class BudgetPlannerView;
class RecurringChargesView;
class RenewalsView;

void registerOrganizerMoneyLinks(QWidget* root);

RenewalsView* openRenewals(QWidget* parent);
RecurringChargesView* openRecurringCharges(QWidget* parent);
BudgetPlannerView* openBudgetPlanner(QWidget* parent);
