#pragma once
// One inbox message sorted by fixed keyword rules into a triage category, with the
// reason the user sees, a due date found in its text and a task to add.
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
    const QString& id() const { return message.id; }
    bool operator==(const EmailTriage&) const = default;

    static EmailTriage classify(const EmailMessage& message, const QDateTime& now);
};

// The meeting-link hosts that mark a call invitation: settings, tried after the words.
struct MeetingLinkHosts {
    QString zoom = QStringLiteral("zoom.us");
    QString teams = QStringLiteral("teams.microsoft.com");
    QString meet = QStringLiteral("meet.google.com");
};
// The hosts the triage uses; set before the first triage.
MeetingLinkHosts& meetingLinkHosts();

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
