#pragma once
// The roles assistive technologies read for controls that Qt would name by their class:
// a row of checkable buttons that switches pages (the sidebar, a segmented picker) is a
// tab list of tabs, not a set of check boxes.
#include <QList>

class QAbstractButton;
class QWidget;

namespace ts::design {

// `list` reads as a page tab list and each of `tabs` as a page tab, selected while it is
// checked.
void markAsTabs(QWidget* list, const QList<QAbstractButton*>& tabs);

}  // namespace ts::design
