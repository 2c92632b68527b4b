/*
 * Builds the schemas and copy texts of the day plan, the meeting brief and the weekly review, and
 * generates their values by one of two routes. A request goes to the on-device model, guided by
 * the schema, when that model is available and the prompt fits; otherwise it goes to the engine,
 * whose answer is cut down to its JSON object. Either way the Reply returns to generateStructured,
 * which decodes it into the wanted type. Property names in the schemas match the struct fields, so
 * the two change together. The briefing cache stands apart: one process-wide entry and a function
 * that derives its key.
 */
#include "Tessaly/Assistant/TodayAIFeatures.h"

#include "System/Foundation/Calendar.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/AI/TSAppleIntelligence.h"
#include "Tessaly/Assistant/AIProductivityService.h"
#include "Tessaly/Assistant/AssistantPrompts.h"
#include "Tessaly/Platform/TextSanitizer.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

using V = ts::GenerationValueType;
using P = ts::GenerationSchema::Property;

P text(const char* name, std::optional<QString> guide = std::nullopt, QList<ts::GenerationGuide> guides = {}) {
    return P{QString::fromLatin1(name), std::move(guide), V::string(), std::move(guides)};
}
P list(const char* name) { return P{QString::fromLatin1(name), std::nullopt, V::arrayOf(V::string()), {}}; }

// No items give an empty string, so a heading put before it stays with nothing under it. There is
// no line break after the last item.
QString bullets(const QStringList& items) {
    QStringList lines;
    for (const QString& item : items) lines << QStringLiteral("\u2022 ") + item;
    return lines.join(u'\n');
}

}  // namespace

ts::GenerationSchema AITimeBlock::schema() {
    return {
        QStringLiteral("AITimeBlock"),
        std::nullopt,
        {text("start", QStringLiteral("Start time in 24-hour HH:mm format")),
         text("end", QStringLiteral("End time in 24-hour HH:mm format")),
         text("title", QStringLiteral("Task, meeting, or buffer")),
         text("category", QStringLiteral("One of Focus, Meeting, Admin, Break, Buffer"),
              {ts::GenerationGuide::anyOf({QStringLiteral("Focus"), QStringLiteral("Meeting"), QStringLiteral("Admin"),
                                           QStringLiteral("Break"), QStringLiteral("Buffer")})})}};
}

ts::GenerationSchema AIDayPlan::schema() {
    return {QStringLiteral("AIDayPlan"),
            std::nullopt,
            {text("overview"), list("priorities"),
             P{QStringLiteral("blocks"), std::nullopt, V::arrayOf(V::objectOf(AITimeBlock::schema())), {}},
             list("warnings")}};
}

// A block reads like "• 09:00–09:30  Standup (Meeting)". The Priorities and Schedule headings stay
// even when their lists are empty.
QString AIDayPlan::plainText() const {
    QStringList lines{overview, QString(), QStringLiteral("Priorities:")};
    for (const QString& p : priorities) lines << QStringLiteral("\u2022 ") + p;
    lines << QString() << QStringLiteral("Schedule:");
    for (const AITimeBlock& b : blocks)
        lines << QStringLiteral("\u2022 ") + b.start + QStringLiteral("–") + b.end + QStringLiteral("  ") + b.title +
                     QStringLiteral(" (") + b.category + u')';
    // Warnings are the one optional section: with none, the blank line and the heading go too.
    if (!warnings.isEmpty()) {
        lines << QString() << QStringLiteral("Warnings:");
        for (const QString& w : warnings) lines << QStringLiteral("\u2022 ") + w;
    }
    return lines.join(u'\n');
}

ts::GenerationSchema AIMeetingPrep::schema() {
    return {QStringLiteral("AIMeetingPrep"),
            std::nullopt,
            {text("objective"), list("context"), list("talkingPoints"), list("questions"), list("risks")}};
}

QString AIWeeklyReview::plainText() const {
    QStringList lines{summary, QString(), QStringLiteral("Wins:")};
    for (const QString& w : wins) lines << QStringLiteral("\u2022 ") + w;
    lines << QString() << QStringLiteral("Needs attention:");
    for (const QString& c : concerns) lines << QStringLiteral("\u2022 ") + c;
    lines << QString() << QStringLiteral("Next week:");
    for (const QString& p : nextWeekPriorities) lines << QStringLiteral("\u2022 ") + p;
    lines << QString() << QStringLiteral("Wellbeing: ") + wellbeingSuggestion;
    return lines.join(u'\n');
}

QString AIMeetingPrep::plainText() const {
    QString out = QStringLiteral("Objective: ") + objective;
    out += QStringLiteral("\n\nContext:\n") + bullets(context);
    out += QStringLiteral("\n\nTalking Points:\n") + bullets(talkingPoints);
    out += QStringLiteral("\n\nQuestions:\n") + bullets(questions);
    if (!risks.isEmpty()) out += QStringLiteral("\n\nRisks:\n") + bullets(risks);
    return out;
}

ts::GenerationSchema AIWeeklyReview::schema() {
    return {QStringLiteral("AIWeeklyReview"),
            std::nullopt,
            {text("summary"), list("wins"), list("concerns"), list("nextWeekPriorities"), text("wellbeingSuggestion")}};
}

bool structured::takesOnDeviceRoute(const QString& prompt, const QString& instructions) {
    return ts::SystemLanguageModel::defaultModel().isAvailable() &&
           TSAppleIntelligence::fits(prompt, instructions, false);
}

QCoro::Task<structured::Reply> structured::generate(ts::GenerationSchema schema, QString prompt, QString instructions,
                                                    CorvaneAIClient& engine) {
    // The route is chosen once, before anything is sent. An error from the on-device session goes
    // to the caller as it is; there is no second try through the engine.
    if (takesOnDeviceRoute(prompt, instructions)) {
        ts::LanguageModelSession session(ts::SystemLanguageModel::defaultModel(), {}, instructions);
        Reply reply;
        reply.onDevice = true;
        reply.content = co_await session.respond(prompt, schema, true, ts::GenerationOptions{});
        co_return reply;
    }
    CorvaneAIClient::Request request;
    // The schema is not sent on this route. The lead goes in front of the prompt, and the shape of
    // the answer is first checked when generateStructured decodes it.
    request.prompt = sanitizeUserText(assistant::prompts::structuredLead() + prompt);
    request.system = instructions;
    CorvaneAIResponse response;
    // Cancellation is caught first so that it keeps its own type; the second handler would pass it
    // through LLMError::bridge like a failure.
    try {
        response = co_await engine.ask(request);
    } catch (const ts::CancelledError&) {
        throw ts::CancelledError();
    } catch (...) {
        std::rethrow_exception(LLMError::bridge(std::current_exception()));
    }
    // A model may wrap its JSON in prose or a code fence, so only the object is kept. An answer
    // without one is a parse error.
    const auto cut = cutJSONObject(response.text);
    if (!cut) throw LLMError::parseError();
    co_return Reply{false, {}, cut->toUtf8()};
}

// Shorter than AIMeetingPrep::plainText: the context and the risks are left out, and the meeting's
// title leads.
QString meetingBriefText(const AIMeetingPrep& prep, const QString& meetingTitle) {
    return QStringLiteral("# ") + meetingTitle + QStringLiteral("\nObjective: ") + prep.objective +
           QStringLiteral("\n\nTalking points:\n") + bullets(prep.talkingPoints) + QStringLiteral("\n\nQuestions:\n") +
           bullets(prep.questions);
}

qint64 briefingCacheKey(const QString& context, const QDateTime& now) {
    // A per-run seed: keys are compared only within one run.
    static const QByteArray seed = QByteArray::number(QRandomGenerator::global()->generate64());
    // Splitting gives at least one piece even for an empty context, so removeFirst has something
    // to remove. Contexts that differ only in their first line get the same key.
    QStringList pieces = context.split(u'\n');
    pieces.removeFirst();
    const QString rest = pieces.join(u'\n');
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(seed);
    // Hashing the start of the day makes a key from yesterday fail to match today, even when the
    // context is the same.
    hash.addData(QByteArray::number(ts::Calendar::startOfDay(now).toMSecsSinceEpoch()));
    // The separator keeps the day's digits apart from a context that begins with digits: 100 then
    // "5" would otherwise hash like 1005 then nothing.
    hash.addData(QByteArrayView("|"));
    hash.addData(rest.toUtf8());
    const QByteArray digest = hash.result();
    qint64 key = 0;
    // Packs the first eight digest bytes, highest first: 0x12 then 0x34 gives 0x1234 after two
    // steps. The key may come out negative.
    for (int i = 0; i < 8; ++i) key = (key << 8) | quint8(digest[i]);
    return key;
}

// Returns a reference to the one entry, so callers both read and replace it here. It is empty
// until something is stored, and a new briefing overwrites the last.
std::optional<BriefingCacheEntry>& briefingCache() {
    static std::optional<BriefingCacheEntry> entry;
    return entry;
}
