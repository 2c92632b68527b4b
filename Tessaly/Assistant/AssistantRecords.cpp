/*
 * Creates conversations, holds the table of built-in skills and maps a search provider to the
 * account of its key. The skills are function-local statics, built on first use and then shared as
 * constants. A conversation stores just a skill id; skillForID() turns it back into a skill by
 * searching the built-in list and falling back to the default skill, which is not part of that
 * list.
 */
#include "Tessaly/Assistant/AssistantRecords.h"

// Both dates get the same moment, and title, messages, pin and attachment keep their member
// defaults. The skill id is not checked: an unknown one is stored as given and resolves to the
// default skill later.
AssistantConversation AssistantConversation::fresh(const QDateTime& now, QString skillID) {
    AssistantConversation c;
    c.id = QUuid::createUuid();
    c.created = now;
    c.updated = now;
    c.skillID = std::move(skillID);
    return c;
}

namespace {

// The members are filled by position, so the order here must follow the declaration order in
// AssistantSkill. Title, icon, summary and instructions are all strings, so a swapped pair would
// still compile.
AssistantSkill skill(const char* id, const char* title, const char* icon, const char* summary, const char* instructions,
                     bool writes, QStringList areas, QStringList starters) {
    return AssistantSkill{QString::fromUtf8(id),
                          QString::fromUtf8(title),
                          QString::fromUtf8(icon),
                          QString::fromUtf8(summary),
                          QString::fromUtf8(instructions),
                          writes,
                          std::move(areas),
                          std::move(starters)};
}

}  // namespace

// Ids are saved with conversations and messages, so renaming one here makes older records fall
// back to the default skill. The instructions go into the system text of a chat as written; Brain
// Dump names the SUGGEST line that chatSystem() defines, so a change to that marker must be made
// in both places.
const QList<AssistantSkill>& AssistantSkill::builtIns() {
    static const QList<AssistantSkill> skills{
        skill("braindump", "Brain Dump", "brain.head.profile", "Turns messy thoughts into tasks and reminders.",
              "Sort what the user wrote into clear tasks and reminders. Group related items, keep each title "
              "short, and offer each item as a SUGGEST line so the user can add it with one click.",
              true, {QStringLiteral("tasks"), QStringLiteral("reminders")},
              {QStringLiteral("Here's everything on my mind: "),
               QStringLiteral("I feel overwhelmed — help me sort my week"), QStringLiteral("What am I forgetting?"),
               QStringLiteral("Turn my overdue tasks into a plan")}),
        skill("planner", "Day Planner", "calendar.day.timeline.leading", "A realistic plan for today or this week.",
              "Build a realistic schedule from the user's tasks, meetings and reminders. Leave buffers, put "
              "hard work early and say what to move when the day is too full.",
              true, {QStringLiteral("plan"), QStringLiteral("tasks"), QStringLiteral("meetings")},
              {QStringLiteral("Plan my day"), QStringLiteral("Plan my weekend"),
               QStringLiteral("I have an hour — what should I do?"), QStringLiteral("Move what I can't finish today")}),
        skill("money", "Bills & Money", "banknote", "Bills, renewals, subscriptions and budget.",
              "Answer about spending, bills, renewals and subscriptions from the user's data. Give amounts and "
              "dates exactly as they appear; never guess figures.",
              true, {QStringLiteral("expenses"), QStringLiteral("bills")},
              {QStringLiteral("Which bills are due this week?"), QStringLiteral("Which subscriptions could I cancel?"),
               QStringLiteral("How did my spending look this month?"),
               QStringLiteral("Remind me before my next renewal")}),
        skill("home", "Home & Family", "house", "Chores, meals, shopping and packing.",
              "Help with chores, meals, shopping and packing. Prefer short checklists the user can act on.", true,
              {QStringLiteral("tasks")},
              {QStringLiteral("Make a weekly chore plan"), QStringLiteral("Plan 5 easy dinners and a shopping list"),
               QStringLiteral("Make a packing list for a 3-day trip"),
               QStringLiteral("Plan a spring clean in small steps")}),
        skill("habits", "Habits & Wellbeing", "leaf", "Habits, routines, sleep and energy.",
              "Coach the user kindly on habits, routines, sleep and energy. Suggest small, concrete steps.", false,
              {QStringLiteral("habits"), QStringLiteral("goals")},
              {QStringLiteral("How are my habits going?"), QStringLiteral("Build me a simple morning routine"),
               QStringLiteral("Help me sleep more consistently"), QStringLiteral("Break my goal into weekly steps")}),
        skill("letters", "Messages & Letters", "envelope.open", "Emails, complaints, requests and RSVPs.",
              "Write the message the user needs: a subject line when it is an e-mail, then the text, polite and "
              "to the point, ready to send. Use placeholders in square brackets for details you do not know.",
              false, {},
              {QStringLiteral("Write a complaint about a late delivery"),
               QStringLiteral("Ask my landlord to fix the heating"), QStringLiteral("Request a refund politely"),
               QStringLiteral("Reply to a party invitation")}),
    };
    return skills;
}

// Kept out of builtIns(), so a list that should show every skill has to add this one. Its id is
// the one a new conversation starts with, and its empty instructions leave the general chat rules
// to stand alone.
const AssistantSkill& AssistantSkill::defaultSkill() {
    static const AssistantSkill organizer = skill(
        "auto", "Organizer", "sparkles", "Answers, plans and reminds across everything in Tessaly.", "", false, {},
        {QStringLiteral("What do I need to remember today?"), QStringLiteral("Plan my day"),
         QStringLiteral("Which bills are due soon?"), QStringLiteral("Help me clear my overdue tasks"),
         QStringLiteral("Make a weekly chore plan for my household"),
         QStringLiteral("Remind me to call the dentist tomorrow")});
    return organizer;
}

// The comparison is exact and case-sensitive: "money" finds Bills & Money, while "Money", "auto"
// and an empty id all run through the loop and get the default. The result is a copy, so changing
// it leaves the shared table alone.
AssistantSkill AssistantSkill::skillForID(const QString& id) {
    for (const auto& s : builtIns())
        if (s.id == id) return s;
    return defaultSkill();
}

// Brave, Bing, SerpAPI and Google Custom Search share one account, so a key saved for one of them
// is also what the others look up. NewsAPI has its own, and arXiv and OpenAlex have none.
std::optional<QString> assistant::keyAccount(WebSearchProvider provider) {
    switch (provider) {
    case WebSearchProvider::newsAPI: return QStringLiteral("news_api_key");
    case WebSearchProvider::arXiv:
    case WebSearchProvider::openAlex: return std::nullopt;
    // A provider added to the enum lands here without a compile error: it counts as needing a key
    // and uses the shared account until it gets a case of its own.
    default: return QStringLiteral("web_search_api_key");
    }
}
