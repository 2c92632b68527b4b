#pragma once
// One inbox message sorted into a triage category, as the inbox digest lists it.
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Connections/EmailMessage.h"

#include <optional>

struct EmailTriage {
    enum class Category { needsReply, deadline, bill, career, meeting, noise, fyi };
    EmailMessage message;
    Category category = Category::fyi;
    QString reason;
    std::optional<QDateTime> dueDate;
    std::optional<QString> suggestedTask;
    bool operator==(const EmailTriage&) const = default;
};

template <>
struct ts::EnumTable<EmailTriage::Category> {
    using E = EmailTriage::Category;
    static constexpr std::array cases{
        EnumCase<E>{E::needsReply, "Needs a reply", "Needs a reply"},
        EnumCase<E>{E::deadline, "Deadlines", "Deadlines"},
        EnumCase<E>{E::bill, "Bills & payments", "Bills & payments"},
        EnumCase<E>{E::career, "Career", "Career"},
        EnumCase<E>{E::meeting, "Meetings & invites", "Meetings & invites"},
        EnumCase<E>{E::noise, "Newsletters & promos", "Newsletters & promos"},
        EnumCase<E>{E::fyi, "FYI", "FYI"},
    };
};
