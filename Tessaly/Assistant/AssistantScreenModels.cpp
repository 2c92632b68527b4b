/*
 * Turns assistant records into what the screens display. Two list models follow the engine and the
 * conversation store through their signals: the message model keeps just the ids and reads
 * contents from the engine on demand, while the conversation model keeps a filtered copy of the
 * records. The free functions hold no state of their own; they derive labels, symbols and
 * visibility from the values passed in. Replies pass through markdownHtml, which handles blocks
 * and calls inlineHtml for the text inside them.
 */
#include "Tessaly/Assistant/AssistantScreenModels.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"
#include "Tessaly/AI/CorvaneRoute.h"
#include "Tessaly/Assistant/AssistantConversationStore.h"
#include "Tessaly/Assistant/AssistantEngine.h"
#include "Tessaly/Assistant/AssistantText.h"

#include <QLocale>
#include <QRegularExpression>

// ---- messages ---------------------------------------------------------------------------

AssistantMessageListModel::AssistantMessageListModel(AssistantEngine& engine, QObject* parent)
    : QAbstractListModel(parent), m_engine(engine) {
    // Records the starting conversation and ids without signals, so that the first sync() has
    // something to compare with.
    m_conversation = engine.conversation().id;
    for (const auto& m : engine.conversation().messages) m_ids << m.id;
    connect(&engine, &AssistantEngine::conversationChanged, this, &AssistantMessageListModel::sync);
    // Processing adds or removes no rows, but what a row shows can depend on it, as showsFollowUps
    // does, so the existing rows are asked to repaint.
    connect(&engine, &AssistantEngine::processingChanged, this, [this] {
        if (!m_ids.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_ids.size()) - 1));
    });
}

// Chooses the smallest safe update by comparing ids. Going from [a, b] to [a, b, c] inserts row 2
// and keeps the view's scroll position and selection; going to [a, c], or to another conversation,
// resets the model.
void AssistantMessageListModel::sync() {
    const auto& messages = m_engine.conversation().messages;
    QList<QUuid> ids;
    for (const auto& m : messages) ids << m.id;
    const bool sameConversation = m_engine.conversation().id == m_conversation;
    // The old ids must be an exact prefix of the new ones. The size test alone would miss a
    // replaced message, and an unchanged list also counts as grown, with nothing to insert.
    const bool grew = sameConversation && ids.size() >= m_ids.size() && ids.mid(0, m_ids.size()) == m_ids;
    if (!grew) {
        beginResetModel();
        m_conversation = m_engine.conversation().id;
        m_ids = ids;
        endResetModel();
        return;
    }
    if (ids.size() > m_ids.size()) {
        // m_ids must change between the begin and end calls, because rowCount() reads it and views
        // expect the old count before and the new one after.
        beginInsertRows({}, int(m_ids.size()), int(ids.size()) - 1);
        m_ids = ids;
        endInsertRows();
    }
    // Runs even when no row was added, since a message can change its content under the same id.
    // It covers the earlier rows too: the former last row is no longer last after an insert.
    if (!m_ids.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_ids.size()) - 1));
}

int AssistantMessageListModel::rowCount(const QModelIndex& parent) const {
    // Counts m_ids, not the engine's messages, so the count changes only together with the model
    // signals. A valid parent has no children because this is a flat list.
    return parent.isValid() ? 0 : int(m_ids.size());
}

AssistantMessage AssistantMessageListModel::message(int row) const {
    // value() returns a default message for a row out of range instead of asserting.
    return m_engine.conversation().messages.value(row);
}

QVariant AssistantMessageListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const auto& messages = m_engine.conversation().messages;
    // checkIndex tests against m_ids, but the contents come from the engine. If its list has
    // already shrunk and sync() hasn't run yet, a row can pass the first test and still lie beyond
    // the end.
    if (index.row() >= messages.size()) return {};
    const AssistantMessage& m = messages[index.row()];
    switch (role) {
    // The displayed text leaves out the action lines; MessageRole still hands over the whole
    // message with its content unchanged.
    case Qt::DisplayRole: return AssistantActionParser::stripActionLines(m.content);
    case Qt::AccessibleTextRole: return plainReplyText(m.content);
    case MessageRole: return QVariant::fromValue(m);
    case IsLastRole: return index.row() == messages.size() - 1;
    case IsUserRole: return m.role == AssistantMessage::Role::user;
    case IdRole: return m.id;
    default: return {};
    }
}

QHash<int, QByteArray> AssistantMessageListModel::roleNames() const {
    // Starts from the inherited names so that the standard roles keep theirs.
    auto names = QAbstractListModel::roleNames();
    names.insert(MessageRole, "message");
    names.insert(IsLastRole, "isLast");
    names.insert(IsUserRole, "isUser");
    names.insert(IdRole, "id");
    return names;
}

// ---- conversations -------------------------------------------------------------------------

AssistantConversationListModel::AssistantConversationListModel(AssistantConversationStore& store, QObject* parent)
    : QAbstractListModel(parent), m_store(store) {
    m_rows = searchConversations(store.conversations(), m_query);
    connect(&store, &AssistantConversationStore::changed, this, &AssistantConversationListModel::reload);
}

void AssistantConversationListModel::setQuery(const QString& query) {
    // An unchanged query returns early, because a reset would cost the view its selection and
    // scroll position for nothing.
    if (query == m_query) return;
    m_query = query;
    reload();
}

// The filter is run again over the whole store. Titles, order and matches can all change at once,
// so a reset is used rather than working out single row moves.
void AssistantConversationListModel::reload() {
    beginResetModel();
    m_rows = searchConversations(m_store.conversations(), m_query);
    endResetModel();
}

int AssistantConversationListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AssistantConversationListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    // The reference points into m_rows, which is replaced only in reload(); the index was checked
    // against the same list, so no second range test is needed.
    const AssistantConversation& c = m_rows[index.row()];
    const AssistantSkill skill = AssistantSkill::skillForID(c.skillID);
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return c.title.isEmpty() ? QStringLiteral("New chat") : c.title;
    case IdRole: return c.id;
    case PreviewRole: return c.messages.isEmpty() ? QString() : plainReplyText(c.messages.last().content);
    case MetaRole: {
        // Without a clock set through setNow, the current UTC time is used. A fixed clock gives
        // repeatable relative dates.
        QString meta = ts::Formatters::relativeDate(c.updated, m_now ? m_now() : QDateTime::currentDateTimeUtc());
        // The "auto" skill is left out, so such a chat shows just its date.
        if (skill.id != u"auto") meta += QStringLiteral("  · ") + skill.title;
        return meta;
    }
    case PinnedRole: return c.pinned;
    // The pin takes the place of the skill's icon, so a pinned row doesn't show its skill here;
    // the meta line still names it.
    case SymbolRole: return c.pinned ? QStringLiteral("pin.fill") : skill.icon;
    case AttachmentRole: return c.attachment.has_value();
    default: return {};
    }
}

// Tells an empty store from a search without matches by looking at the query: with no search text,
// no rows means no saved chats.
std::optional<std::pair<QString, QString>> AssistantConversationListModel::emptyState() const {
    if (!m_rows.isEmpty()) return std::nullopt;
    if (m_query.isEmpty())
        return std::pair{QStringLiteral("No Conversations Yet"),
                         QStringLiteral("Your chats are saved here, privately on this computer.")};
    return std::pair{QStringLiteral("No Matches"), QStringLiteral("Try other words.")};
}

// ---- texts and rules ------------------------------------------------------------------------

namespace assistant::ui {

QString hubTitle(const AssistantConversation& c) {
    // Needs both a message and a title; a titled conversation without messages still shows
    // "Assistant".
    return !c.messages.isEmpty() && !c.title.isEmpty() ? c.title : QStringLiteral("Assistant");
}

// An attachment alone is enough, since a fresh chat would then differ from the current one even
// before a message is sent.
bool newChatEnabled(const AssistantConversation& c) { return !c.messages.isEmpty() || c.attachment.has_value(); }

QString toolsLabel(qsizetype proposals) {
    return proposals == 0 ? QStringLiteral("Tools") : QStringLiteral("Tools, %1 suggestions to approve").arg(proposals);
}

QString greeting(const QDateTime& now, const QString& firstName) {
    // Hours 0 to 11 are morning, 12 to 17 afternoon and 18 to 23 evening, so 17:59 is still
    // afternoon and 02:00 already counts as morning.
    const int hour = ts::Calendar::components(now).hour;
    QString text = hour < 12   ? QStringLiteral("Good morning")
                   : hour < 18 ? QStringLiteral("Good afternoon")
                               : QStringLiteral("Good evening");
    if (!firstName.isEmpty()) text += QStringLiteral(", ") + firstName;
    return text;
}

QString welcomeSubtitle(const AssistantSkill& skill) {
    return skill.id == u"auto" ? QStringLiteral(
                                     "Tell me what's on your mind — I'll turn it into a plan, tasks and "
                                     "reminders.")
                               : skill.summary;
}

QString proposalsLinkText(qsizetype n) {
    // Each arg() fills the lowest placeholder left: the count, then the plural ending. 1 gives "1
    // suggestion waiting", 3 gives "3 suggestions waiting".
    return QStringLiteral("%1 suggestion%2 waiting for your OK").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

QString attentionPrompt(const QString& title, const QString& detail) {
    return QStringLiteral("Help me with this: ") + title + QStringLiteral(" — ") + detail;
}

// The trailing space is part of the test: "Plan my week: " fills the draft, while "Plan my week:"
// doesn't.
bool starterFillsDraft(const QString& starter) { return starter.endsWith(QStringLiteral(": ")); }

bool readinessCardShown(bool onDeviceAvailable, bool providersConnected, bool demoMode) {
    return !onDeviceAvailable && !providersConnected && !demoMode;
}

// The reason is used only where an on-device model is supported. The added sentence starts with a
// space, so the reason is expected to be a complete sentence.
QString readinessText(const std::optional<QString>& reason, bool onDeviceSupported) {
    if (!onDeviceSupported)
        return QStringLiteral(
            "No AI provider is connected. Connect one in AI Settings, or turn on Demo Mode to try every feature.");
    return reason.value_or(QStringLiteral("On-Device Intelligence isn't available.")) +
           QStringLiteral(" Connect a provider, or turn on Demo Mode to try every feature.");
}

bool canSend(const QString& draft) { return !draft.trimmed().isEmpty(); }

// An attachment wins over the skill, and a chosen skill wins over the general text.
QString composerPlaceholder(const AssistantConversation& c) {
    if (c.attachment) return QStringLiteral("Ask about ") + c.attachment->name + QStringLiteral("…");
    const AssistantSkill skill = AssistantSkill::skillForID(c.skillID);
    if (skill.id != u"auto") return QStringLiteral("Ask ") + skill.title + QStringLiteral("…");
    return QStringLiteral("Ask or tell Tessaly anything…");
}

QString attachmentSizeLine(const AssistantAttachment& a) {
    // A truncated attachment isn't counted; the 24 is fixed in this label and doesn't come from
    // the text.
    if (a.truncated) return QStringLiteral("First %1k characters attached").arg(24);
    // Counts graphemes, so a combined emoji is one character, and groups the digits by the default
    // locale, such as 12,345 in English.
    return QLocale().toString(ts::graphemeCount(a.text)) + QStringLiteral(" characters attached");
}

QList<AssistantSourceRef> visibleSources(const AssistantMessage& m) { return m.sources.mid(0, kMaximumSources); }

qsizetype pendingSuggestions(const AssistantMessage& m) {
    // Suggestions already created no longer count, so the number falls as the user accepts them.
    return std::count_if(m.suggestions.begin(), m.suggestions.end(), [](const auto& s) { return !s.created; });
}

// With a single suggestion pending, adding all would do the same as adding that one.
bool showsAddAll(const AssistantMessage& m) { return pendingSuggestions(m) >= 2; }

bool showsFollowUps(const AssistantMessage& m, bool isLast, bool processing) {
    return isLast && !processing && !m.followUps.isEmpty();
}

// isError is optional, and a message without it counts as a normal reply.
bool showsActionBar(const AssistantMessage& m) { return !m.content.isEmpty() && !m.isError.value_or(false); }

QString suggestionDueText(int days) {
    if (days == 0) return QStringLiteral("Today");
    if (days == 1) return QStringLiteral("Tomorrow");
    return QStringLiteral("In %1 days").arg(days);
}

QString actionRecordText(const AssistantActionRecord& r) {
    return (r.undone ? QStringLiteral("Undone ") : QStringLiteral("Added ")) + r.kind + QStringLiteral(": ") + r.title;
}

std::optional<QString> actionRecordDate(const AssistantActionRecord& r) {
    // An undone action shows no date even if its record still has one.
    if (!r.date || r.undone) return std::nullopt;
    // Reminders show a time as well; the other kinds show the date alone.
    return r.kind == u"reminder" ? ts::Formatters::dateTime(*r.date, ts::DateStyle::Abbreviated, ts::TimeStyle::Short)
                                 : ts::Formatters::date(*r.date, ts::DateStyle::Abbreviated);
}

// Tests only how the note begins, so text after the route's name doesn't matter, but changing the
// start of the notes would change the symbol.
QString routeSymbol(const QString& note) {
    return note.startsWith(CorvaneRoute::apple().name()) ? QStringLiteral("lock.shield")
                                                         : QStringLiteral("arrow.triangle.branch");
}

namespace {
struct RewriteText {
    AssistantRewrite rewrite;
    const char* title;
    const char* symbol;
    const char* prompt;
};
// The enum value, not the position, finds an entry, so the order is free except for the first one,
// which is also the fallback.
constexpr RewriteText kRewrites[] = {
    {AssistantRewrite::shorter, "Shorter", "text.badge.minus",
     "Rewrite your last answer to be about half as long. Keep every fact."},
    {AssistantRewrite::detailed, "More detailed", "text.badge.plus",
     "Expand your last answer with more specifics and concrete steps. Don't invent facts."},
    {AssistantRewrite::formal, "More formal", "briefcase", "Rewrite your last answer in a formal, professional tone."},
    {AssistantRewrite::friendly, "Warmer", "face.smiling", "Rewrite your last answer in a warmer, friendlier tone."},
    {AssistantRewrite::bullets, "As bullet points", "list.bullet",
     "Rewrite your last answer as concise bullet points."},
    {AssistantRewrite::simpler, "Simpler words", "textformat.size.smaller",
     "Rewrite your last answer in plain, simple words a non-expert would understand."},
};
const RewriteText& rewriteText(AssistantRewrite r) {
    for (const auto& t : kRewrites)
        if (t.rewrite == r) return t;
    // Reached by a value without an entry. Returning the first one keeps the reference valid, as
    // the table has static storage.
    return kRewrites[0];
}
}  // namespace

QString rewriteTitle(AssistantRewrite r) { return QString::fromUtf8(rewriteText(r).title); }
QString rewriteSymbol(AssistantRewrite r) { return QString::fromUtf8(rewriteText(r).symbol); }
QString rewritePrompt(AssistantRewrite r) { return QString::fromUtf8(rewriteText(r).prompt); }

// Overdue steps count as today: an offset of -2 or 0 gives "Today", 1 gives "In 1 day" and 3 gives
// "In 3 days". With 30 minutes, the last becomes "In 3 days · 30 min".
QString stepDueLine(const PlanStep& step) {
    const QString due = step.dueOffsetDays <= 0 ? QStringLiteral("Today")
                                                : QStringLiteral("In %1 day%2")
                                                      .arg(step.dueOffsetDays)
                                                      .arg(step.dueOffsetDays == 1 ? QString() : QStringLiteral("s"));
    return due + QStringLiteral(" · %1 min").arg(step.estimatedMinutes);
}

QString stepSymbol(const PlanStep& step) {
    // The calendar is tested first, so a step that asks for both an event and a reminder shows the
    // calendar.
    if (step.addToCalendar) return QStringLiteral("calendar");
    if (step.createReminder) return QStringLiteral("bell");
    return QStringLiteral("checkmark.circle");
}

QString confidenceTint(int c) { return c < 70 ? QStringLiteral("orange") : QStringLiteral("green"); }

QString scoreTint(int s) {
    // The tests run upwards, so each needs only its upper bound: 49 is red, 50 and 79 are orange,
    // 80 is green.
    if (s < 50) return QStringLiteral("red");
    if (s < 80) return QStringLiteral("orange");
    return QStringLiteral("green");
}

// Builds plain text with the title first and a blank line between messages. Action lines are
// removed from both speakers' messages, while markdown marks stay as typed.
QString transcript(const AssistantConversation& c) {
    QStringList parts;
    for (const auto& m : c.messages)
        parts << (m.role == AssistantMessage::Role::user ? QStringLiteral("You: ") : QStringLiteral("Tessaly: ")) +
                     AssistantActionParser::stripActionLines(m.content);
    return c.title + QStringLiteral("\n\n") + parts.join(QStringLiteral("\n\n"));
}

// This is an allow list, so file: and javascript: addresses are refused, and so is an address
// without a scheme, such as example.com.
bool isOpenableLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto");
}

// Copies the text between tokens escaped and wraps each token in its tag. For "a **b** < c" the
// token spans positions 2 to 7, which gives "a ", then a bold b, then the rest with its < escaped.
// Groups 1, 2, 5, 8 and 11 tell the kinds apart; the others hold the inner text, so adding a group
// to the pattern shifts the numbers used below.
QString inlineHtml(const QString& text, const QString& accent) {
    // Tokens: code spans first (their content is literal), then links, strong, emphasis, strike.
    static const QRegularExpression token(QStringLiteral(
        R"((`[^`]+`)|(\[([^\]]+)\]\(([^)\s]+)\))|(\*\*([^*]+)\*\*|__([^_]+)__)|(\*([^*\s][^*]*)\*|_([^_\s][^_]*)_)|(~~([^~]+)~~))"));
    QString html;
    qsizetype at = 0;
    auto it = token.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        html += text.mid(at, m.capturedStart() - at).toHtmlEscaped();
        at = m.capturedEnd();
        // A group that took no part in the match has length 0. The code span loses its two
        // backticks and isn't parsed further, so asterisks inside it stay as they are.
        if (m.capturedLength(1)) {
            html += QStringLiteral("<code style=\"color:%1\">").arg(accent) +
                    m.captured(1).mid(1, m.capturedLength(1) - 2).toHtmlEscaped() + QStringLiteral("</code>");
        } else if (m.capturedLength(2)) {
            const QUrl url(m.captured(4));
            // The label may contain emphasis of its own. The recursion ends because the inner text
            // is shorter than its token.
            const QString label = inlineHtml(m.captured(3), accent);
            // All three values go into one arg() call, which doesn't search inserted text for
            // placeholders. With chained calls, a %20 in the encoded address could be taken for
            // one. An address that may not be opened leaves just its label.
            html += isOpenableLink(url) ? QStringLiteral("<a style=\"color:%1\" href=\"%2\">%3</a>")
                                              .arg(accent, url.toString(QUrl::FullyEncoded).toHtmlEscaped(), label)
                                        : label;
        } else if (m.capturedLength(5)) {
            // Only one of the two groups matched, the asterisk or the underscore form; the other
            // is empty, so joining them yields the inner text.
            html += QStringLiteral("<b>") + inlineHtml(m.captured(6) + m.captured(7), accent) + QStringLiteral("</b>");
        } else if (m.capturedLength(8)) {
            html += QStringLiteral("<i>") + inlineHtml(m.captured(9) + m.captured(10), accent) + QStringLiteral("</i>");
        } else if (m.capturedLength(11)) {
            html += QStringLiteral("<s>") + inlineHtml(m.captured(12), accent) + QStringLiteral("</s>");
        }
    }
    // Adds what follows the last token, or the whole text when there was none.
    html += text.mid(at).toHtmlEscaped();
    return html;
}

// Appends the HTML of each parsed block in order. Text reaches the output through inlineHtml or
// toHtmlEscaped, and a new block kind must do the same, or markup in a reply would be taken as
// HTML.
QString markdownHtml(const QString& text, const QString& accent, const QString& codeBackground) {
    QString html;
    for (const MarkdownBlock& b : MarkdownBlock::parse(text)) {
        switch (b.kind) {
        case MarkdownBlock::Kind::heading:
            // Only level 1 is large; the deeper levels share the medium size.
            html +=
                QStringLiteral("<p style=\"margin-top:10px;font-weight:bold;font-size:%1\">%2</p>")
                    .arg(b.level == 1 ? QStringLiteral("large") : QStringLiteral("medium"), inlineHtml(b.text, accent));
            break;
        case MarkdownBlock::Kind::bullet:
            // The indent grows by 16 pixels a level: 0 at level 0, 32 at level 2. The number fills
            // %1 first, which leaves %2 to %4 for the call with three strings.
            html +=
                QStringLiteral("<p style=\"margin-left:%1px\"><span style=\"color:%2\">%3</span>&nbsp;&nbsp;%4</p>")
                    .arg(16 * b.level)
                    .arg(accent, b.level == 0 ? QStringLiteral("•") : QStringLiteral("◦"), inlineHtml(b.text, accent));
            break;
        case MarkdownBlock::Kind::numbered:
            html += QStringLiteral("<p><span style=\"color:%1\">%2.</span>&nbsp;&nbsp;%3</p>")
                        .arg(accent, b.number, inlineHtml(b.text, accent));
            break;
        case MarkdownBlock::Kind::quote:
            // Qt's rich text supports only part of CSS, so the bar beside a quote is a table cell
            // 3 pixels wide filled with the accent colour.
            html += QStringLiteral(
                        "<table style=\"margin-top:4px;margin-bottom:4px\" cellspacing=\"0\" cellpadding=\"0\">"
                        "<tr><td width=\"3\" bgcolor=\"%1\"></td><td style=\"padding-left:10px\"><i>%2</i></td>"
                        "</tr></table>")
                        .arg(accent, inlineHtml(b.text, accent));
            break;
        case MarkdownBlock::Kind::code:
            // Code is escaped but skips inlineHtml, so its markdown characters stay literal, and
            // the pre element keeps its line breaks and spaces.
            html += QStringLiteral(
                        "<table width=\"100%\" cellpadding=\"10\" cellspacing=\"0\" bgcolor=\"%1\"><tr><td>"
                        "<pre style=\"margin:0\">%2</pre></td></tr></table>")
                        .arg(codeBackground, b.text.toHtmlEscaped());
            break;
        case MarkdownBlock::Kind::table: {
            html += QStringLiteral(
                        "<table cellpadding=\"4\" cellspacing=\"0\" bgcolor=\"%1\" style=\"margin-top:4px;"
                        "margin-bottom:4px\">")
                        .arg(codeBackground);
            // Row 0 becomes the header with a line below it. Cells are joined with + after arg()
            // has run, so a %1 in a cell stays as it is. A table without rows yields an empty
            // table element.
            for (qsizetype r = 0; r < b.rows.size(); ++r) {
                html += QStringLiteral("<tr>");
                for (const QString& cell : b.rows[r])
                    html += r == 0 ? QStringLiteral("<th align=\"left\" style=\"border-bottom:1px solid gray\">") +
                                         inlineHtml(cell, accent) + QStringLiteral("</th>")
                                   : QStringLiteral("<td>") + inlineHtml(cell, accent) + QStringLiteral("</td>");
                html += QStringLiteral("</tr>");
            }
            html += QStringLiteral("</table>");
            break;
        }
        case MarkdownBlock::Kind::paragraph:
            html += QStringLiteral("<p>") + inlineHtml(b.text, accent) + QStringLiteral("</p>");
            break;
        case MarkdownBlock::Kind::rule: html += QStringLiteral("<hr/>"); break;
        }
    }
    return html;
}

}  // namespace assistant::ui

#include "moc_AssistantScreenModels.cpp"
