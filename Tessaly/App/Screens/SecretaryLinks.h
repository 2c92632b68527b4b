#pragma once
// Links to the screens of the Planner and Finance sections:
//   tessaly://planner[/all-tasks]                           All Tasks
//   tessaly://planner[/tasks|/meetings|/reminders][/new]   a secretary list, or its add sheet over it
//   tessaly://finance[/overview|/flex|/progress]           the finance view, on that segment
//   tessaly://finance/expenses[/new]                        the expenses, or the add-expense sheet
// Scheme and host are compared in lower case. Other links are left alone.
#include <QUrl>

class AppRouter;
class QWidget;

// Shows the screen the link names inside `root` (the root view) and gives true; false
// for any other link.
bool openSecretaryLink(const QUrl& url, AppRouter& router, QWidget* root);
