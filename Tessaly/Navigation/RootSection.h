#pragma once
// The five visible root sections of the window, in display order: raw value, title
// (display text) and symbol name. sectionTint (SectionTint.h) gives each section's tint.
#include "System/Foundation/RawEnum.h"

enum class RootSection { today, tasks, life, money, assistant };

template <>
struct ts::EnumTable<RootSection> {
    using S = RootSection;
    static constexpr std::array cases{
        EnumCase<S>{S::today, "today", "Today", "sun.max.fill"},
        EnumCase<S>{S::tasks, "tasks", "Planner", "checklist"},
        EnumCase<S>{S::life, "life", "Life", "heart.text.square.fill"},
        EnumCase<S>{S::money, "money", "Finance", "banknote.fill"},
        EnumCase<S>{S::assistant, "assistant", "Assistant", "sparkles"},
    };
};
