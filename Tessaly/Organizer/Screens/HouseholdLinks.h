#pragma once
// The household screens' links: "tessaly://household/chores" (".../members" opens the
// members editor over it), "tessaly://household/lists", "tessaly://household/things",
// "tessaly://household/brain-dump", "tessaly://quick-add" and "tessaly://medications"
// ("/new" opens the editor on a new medication).
class QWidget;

void registerHouseholdLinks(QWidget* root);
// The household screens, each in its own window over the root's window.
class ChoresView* openChores(QWidget* root);
class ListsView* openLists(QWidget* root);
class ThingsView* openThings(QWidget* root);
class BrainDumpSheet* openBrainDump(QWidget* root);
class MedicationsView* openMedications(QWidget* root);
class QuickAddSheet* openQuickAdd(QWidget* root);
