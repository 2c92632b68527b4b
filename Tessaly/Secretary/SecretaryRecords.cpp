/*
 * Turns a task priority, task category or expense category into a colour name, each overload
 * handing its own constant table to one shared linear lookup.
 */
#include "Tessaly/Secretary/SecretaryRecords.h"

namespace {

// The first row equal to the value wins, so row order doesn't matter while values are unique:
// TaskPriority::urgent passes three rows and gives "red".
template <typename E, std::size_t N>
QString lookUp(E value, const std::array<std::pair<E, const char*>, N>& table) {
    for (const auto& [v, name] : table)
        if (v == value) return QString::fromLatin1(name);
    // A value without a row gets this silently, and low, general and supplies are "gray" too, so
    // the result can't reveal a forgotten row when an enumerator is added.
    return QStringLiteral("gray");
}

}  // namespace

QString colorName(TaskPriority priority) {
    using E = TaskPriority;
    static constexpr std::array table{std::pair{E::low, "gray"}, std::pair{E::medium, "blue"},
                                      std::pair{E::high, "orange"}, std::pair{E::urgent, "red"}};
    return lookUp(priority, table);
}

QString colorName(TaskCategory category) {
    using E = TaskCategory;
    static constexpr std::array table{std::pair{E::general, "gray"},    std::pair{E::work, "blue"},
                                      std::pair{E::personal, "green"},  std::pair{E::meeting, "purple"},
                                      std::pair{E::followUp, "orange"}, std::pair{E::deadline, "red"},
                                      std::pair{E::call, "teal"},       std::pair{E::email, "indigo"}};
    return lookUp(category, table);
}

QString colorName(ExpenseCategory category) {
    using E = ExpenseCategory;
    // The row for other is needed: without it the lookup would fall back to "gray" instead of
    // "secondary".
    static constexpr std::array table{std::pair{E::travel, "blue"},     std::pair{E::meals, "orange"},
                                      std::pair{E::supplies, "gray"},   std::pair{E::software, "purple"},
                                      std::pair{E::equipment, "green"}, std::pair{E::entertainment, "pink"},
                                      std::pair{E::other, "secondary"}};
    return lookUp(category, table);
}
