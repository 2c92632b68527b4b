#pragma once
// The application's five areas: what links, Spotlight and other subsystems choose, and
// the area tag of AI plans, plan steps and cross-area findings.
#include "System/Foundation/RawEnum.h"

#include <QSet>

enum class TessalyTab { today, assistant, career, work, life };

template <>
struct ts::EnumTable<TessalyTab> {
    using T = TessalyTab;
    static constexpr std::array cases{
        EnumCase<T>{T::today, "Today", "Today"},    EnumCase<T>{T::assistant, "Assistant", "Assistant"},
        EnumCase<T>{T::career, "Career", "Career"}, EnumCase<T>{T::work, "Work", "Work"},
        EnumCase<T>{T::life, "Life", "Life"},
    };
};

inline size_t qHash(TessalyTab tab, size_t seed = 0) { return ::qHash(static_cast<int>(tab), seed); }

// The areas whose attention items the intelligence hub keeps: today and life.
inline const QSet<TessalyTab>& attentionTabs() {
    static const QSet<TessalyTab> tabs{TessalyTab::today, TessalyTab::life};
    return tabs;
}
