/*
 * Maps a root section to its tint; a value that none of the cases names gets the brand colour
 * after the switch.
 */
#include "Tessaly/App/SectionTint.h"

#include "Tessaly/Design/DesignSystem.h"

QColor sectionTint(RootSection section) {
    using namespace ts::design;
    switch (section) {
    case RootSection::today: return brandPrimary();
    case RootSection::tasks: return systemBlue();
    case RootSection::life: return systemPink();
    case RootSection::money: return systemGreen();
    case RootSection::assistant: return systemIndigo();
    }
    return brandPrimary();
}
