#pragma once
// Text helpers of the assistant: the action and suggestion lines of a reply, reply text
// made plain, markdown blocks, conversation titles and HTML reduced to text.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One "ACTION:" or "SUGGEST:" line of a reply, read leniently.
struct AssistantItemRequest {
    QString kind;  // "reminder" or a task kind; "task" when the line names none
    QString title;
    int daysFromNow = 0;
    QString priority;  // "medium" when the line names none
    bool operator==(const AssistantItemRequest&) const = default;
};

class AssistantActionParser {
public:
    // Drops every line that, trimmed of spaces and tabs and in capitals, begins with
    // "ACTION:" or "SUGGEST:", or with a back-quote followed by ACTION or SUGGEST.
    static QString stripActionLines(const QString& text);

    struct Parsed {
        QList<AssistantItemRequest> actions;
        QList<AssistantItemRequest> suggestions;
    };
    // The JSON objects of the action and suggestion lines; lines without a readable
    // object or without a title are skipped.
    static Parsed parse(const QString& text);
};

// Action lines removed, markdown marks removed, links reduced to their label, trimmed.
QString plainReplyText(const QString& text);

// The title a conversation gets from a text: its first line without "#", "*", "_", "`"
// and ">", trimmed, cut to 48 characters followed by "…", "New chat" when empty.
QString assistantTitleFromText(const QString& text);

struct MarkdownBlock {
    enum class Kind { heading, bullet, numbered, quote, code, table, paragraph, rule };
    Kind kind = Kind::paragraph;
    QString text;             // heading, bullet, numbered, quote, code, paragraph
    int level = 0;            // heading level 1…3; bullet indent 0…3
    QString number;           // numbered
    QList<QStringList> rows;  // table

    bool operator==(const MarkdownBlock&) const = default;
    static QList<MarkdownBlock> parse(const QString& text);
};
