#pragma once
#include "Tessaly/Navigation/RootSection.h"

#include <QColor>

// Today: the brand colour; Planner blue, Life pink, Finance green, Assistant indigo.
QColor sectionTint(RootSection section);
