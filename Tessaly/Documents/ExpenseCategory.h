/*
 * Sets out a closed set of categories and specialises ts::EnumTable for it, so code written
 * against that table can read a category's strings from a compile-time array.
 */
#pragma once
// The category of an expense and of a work budget item: one vocabulary for both.
#include "System/Foundation/RawEnum.h"

#include <array>

enum class ExpenseCategory { travel, meals, supplies, software, equipment, entertainment, other };

template <>
struct ts::EnumTable<ExpenseCategory> {
    using E = ExpenseCategory;
    // The array takes its length from the rows, so a new category means an enumerator and a row,
    // with no count to update.
    static constexpr std::array cases{
        EnumCase<E>{E::travel, "Travel", "Travel", "airplane"},
        EnumCase<E>{E::meals, "Meals", "Meals", "fork.knife"},
        EnumCase<E>{E::supplies, "Supplies", "Supplies", "paperclip"},
        EnumCase<E>{E::software, "Software", "Software", "app.badge"},
        EnumCase<E>{E::equipment, "Equipment", "Equipment", "desktopcomputer"},
        EnumCase<E>{E::entertainment, "Entertainment", "Entertainment", "ticket"},
        EnumCase<E>{E::other, "Other", "Other", "ellipsis.circle"},
    };
};
