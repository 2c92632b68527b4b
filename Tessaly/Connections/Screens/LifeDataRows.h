#pragma once
// Layout pieces shared by the calendar insights and social hub screens: a scrolled
// column of titled sections whose lists show all of their rows.
#include <QString>

class QLabel;
class QLayout;
class QListView;
class QVBoxLayout;

namespace life_data_ui {

// The screen's title line.
QLabel* screenTitle(const QString& text);
// A frameless scroll area added to PAGE; returns the column of its body.
QVBoxLayout* scrolledColumn(QVBoxLayout* page);
// A section's header, named "header:<text>".
QLabel* sectionHeader(const QString& text);
// A list that shows all of its rows (the screen scrolls instead), with a custom context menu.
QListView* rowList(const QString& objectName);

}  // namespace life_data_ui
