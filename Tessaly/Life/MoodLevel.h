#pragma once
// The five-step mood scale of the wellness log and the journal, best first. The raw
// values are the stored form and the labels.
#include "System/Foundation/RawEnum.h"

enum class MoodLevel { great, good, okay, low, bad };

template <>
struct ts::EnumTable<MoodLevel> {
    using E = MoodLevel;
    static constexpr std::array cases{
        EnumCase<E>{E::great, "Great", "Great", "face.smiling.inverse"},
        EnumCase<E>{E::good, "Good", "Good", "face.smiling"},
        EnumCase<E>{E::okay, "Okay", "Okay", "minus.circle"},
        EnumCase<E>{E::low, "Low", "Low", "cloud"},
        EnumCase<E>{E::bad, "Bad", "Bad", "cloud.rain"},
    };
};

// great 5, good 4, okay 3, low 2, bad 1.
constexpr int moodScore(MoodLevel mood) { return 5 - static_cast<int>(mood); }
