#pragma once
// The question the calendar store asks before Tessaly first reads the user's calendars or
// reminder lists: "Allow" grants, "Don't Allow" refuses (both kept, changed later in the
// privacy centre), and Escape or closing the window decides nothing, so the question
// comes again the next time.
#include "System/Calendar/CalendarStore.h"

#include <QCoro/QCoroTask>
#include <optional>

class QWidget;

// Asks over `parent`; nothing when the question was dismissed.
QCoro::Task<std::optional<bool>> askCalendarAccess(QWidget* parent, ts::calendar::EntityType type);

// Makes the shared calendar store ask over the window that asked: the open modal sheet
// or the active window, else `window`.
void installCalendarAccessPrompt(QWidget* window);
