/*
 * Ties each root section to its raw name, label and symbol name, so that generic enum helpers can
 * list and show the sections.
 */
#pragma once
// The five visible root sections of the window, in sidebar order.
#include "System/Foundation/RawEnum.h"

enum class RootSection { today, tasks, life, money, assistant };

template <>
struct ts::EnumTable<RootSection> {
    using S = RootSection;
    // Tabs are added in this order, and ContentView converts between tab index and section by
    // position.
    static constexpr std::array cases{
        EnumCase<S>{S::today, "today", "Today", "sun.max"},
        EnumCase<S>{S::tasks, "tasks", "Planner", "checklist"},
        EnumCase<S>{S::life, "life", "Life", "heart"},
        EnumCase<S>{S::money, "money", "Finance", "dollarsign.circle"},
        EnumCase<S>{S::assistant, "assistant", "Assistant", "sparkles"},
    };
};
