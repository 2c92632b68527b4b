#pragma once
// The screens of the life areas that live outside the life role, for the areas grid.
#include "Tessaly/Life/LifeAreas.h"

class QWidget;

// The area's screen in its initial state over the shared stores; none for the areas the
// life hub opens itself.
QWidget* makeLifeAreaScreen(LifeArea area);
