/*
 * Turns a model-list reply into picker ids in three stages. The reply is first read by one of
 * three readers: one for Ollama, one for Gemini, and one for the remaining providers, which
 * filters whole entries, sorts them by creation and then filters the ids. The result then loses
 * non-chat models and duplicates, whichever reader made it. Last, the recommended models that
 * survived are moved to the front. Values of an unexpected JSON type are skipped or given a
 * default, so an odd entry does not spoil the rest of the list.
 */
#include "Tessaly/AI/CorvaneModelList.h"

#include "Tessaly/AI/CorvaneWireJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>

namespace corvane {

namespace {

using P = CorvaneProvider;

using wire::objectsIn;

double createdOf(const QJsonObject& entry) {
    const QJsonValue v = entry.value(QStringLiteral("created"));
    return v.isDouble() ? v.toDouble() : 0;
}

// The leading run of digits and dots after "gemini-", as a number; 0 when empty or
// not a valid number (such as "2.5.1").
double geminiVersion(const QString& id) {
    // Skips the seven characters of "gemini-", so callers pass only ids with that prefix.
    // "gemini-2.5-pro" leaves "2.5-pro", whose first three characters give 2.5; "gemini-pro" has
    // no leading digits, gives 0 and sorts after the numbered ones.
    const QString rest = id.mid(7);
    qsizetype n = 0;
    while (n < rest.size() && ((rest.at(n) >= u'0' && rest.at(n) <= u'9') || rest.at(n) == u'.')) ++n;
    bool ok = false;
    const double v = rest.left(n).toDouble(&ok);
    return ok ? v : 0;
}

QStringList ollamaIds(const QJsonObject& root) {
    QStringList names;
    for (const QJsonObject& entry : objectsIn(root.value(QStringLiteral("models")))) {
        const QJsonValue name = entry.value(QStringLiteral("name"));
        if (name.isString()) names.append(name.toString());
    }
    // Ascending by Unicode scalar values.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    return names;
}

QStringList geminiIds(const QJsonObject& root) {
    QStringList ids;
    for (const QJsonObject& entry : objectsIn(root.value(QStringLiteral("models")))) {
        const QJsonValue methods = entry.value(QStringLiteral("supportedGenerationMethods"));
        // Only a proper array of strings can rule a model out. If the field is missing, is not an
        // array or holds a non-string, the entry is kept, because its methods are then unknown.
        bool stringArray = methods.isArray();
        bool generates = false;
        for (const QJsonValue& m : methods.toArray()) {
            if (!m.isString())
                stringArray = false;
            else if (m.toString() == u"generateContent")
                generates = true;
        }
        if (stringArray && !generates) continue;
        const QJsonValue name = entry.value(QStringLiteral("name"));
        if (!name.isString()) continue;
        // Names arrive as "models/gemini-2.5-pro"; the prefix test below and the recommended ids
        // need the bare id.
        const QString id = name.toString().remove(QStringLiteral("models/"));
        if (id.startsWith(u"gemini-")) ids.append(id);
    }
    std::sort(ids.begin(), ids.end(), geminiModelOrder);
    return ids;
}

bool keepEntry(P provider, const QJsonObject& entry) {
    const QJsonValue type = entry.value(QStringLiteral("type"));
    switch (provider) {
    case P::lmStudio: {
        // An entry without a type counts as a language model; one with any other type string is
        // dropped.
        const QString t = type.isString() ? type.toString() : QStringLiteral("llm");
        return t == u"llm" || t == u"vlm" || t == u"model";
    }
    case P::mistral: return isMistralChatModel(entry);
    case P::togetherAI: return !type.isString() || type.toString() == u"chat";
    default: return true;
    }
}

QStringList filterIds(P provider, const QStringList& ids) {
    QStringList out;
    switch (provider) {
    // The letter "o" alone lets through more than the reasoning models: "omni-moderation-latest"
    // passes here and is dropped later by isNonChatModel.
    case P::openAI:
        for (const QString& id : ids)
            if (id.startsWith(u"gpt-") || id.startsWith(u'o')) out.append(id);
        return out;
    case P::xai:
        for (const QString& id : ids)
            if (id.startsWith(u"grok")) out.append(id);
        return out;
    // Two passes put the free models first and keep the incoming order within each group: "a/x",
    // "b/y:free" becomes "b/y:free", "a/x". The "openrouter/" exclusion applies only to ids that
    // are not free.
    case P::openRouter:
        for (const QString& id : ids)
            if (id.endsWith(u":free")) out.append(id);
        for (const QString& id : ids)
            if (!id.endsWith(u":free") && !id.startsWith(u"openrouter/")) out.append(id);
        return out;
    default: return ids;
    }
}

QStringList listIds(const QJsonDocument& doc, P provider) {
    QList<QJsonObject> entries;
    // Some replies are a bare array and others wrap it in "data"; any other shape leaves no
    // entries.
    if (doc.isArray()) {
        entries = objectsIn(doc.array());
    } else if (doc.isObject()) {
        entries = objectsIn(doc.object().value(QStringLiteral("data")));
    }
    // Type, capabilities and creation time are lost once entries become ids, so this filter and
    // the sort must come first.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [provider](const QJsonObject& e) { return !keepEntry(provider, e); }),
                  entries.end());
    // The stable sort keeps the provider's own order among entries with equal or missing creation
    // times.
    std::stable_sort(entries.begin(), entries.end(), newerCreatedFirst);
    QStringList ids;
    for (const QJsonObject& entry : entries) {
        const QJsonValue id = entry.value(QStringLiteral("id"));
        if (id.isString()) ids.append(id.toString());
    }
    return filterIds(provider, ids);
}

}  // namespace

bool geminiModelOrder(const QString& a, const QString& b) {
    const double va = geminiVersion(a);
    const double vb = geminiVersion(b);
    if (va != vb) return va > vb;
    return a.toUcs4() < b.toUcs4();
}

bool newerCreatedFirst(const QJsonObject& a, const QJsonObject& b) { return createdOf(a) > createdOf(b); }

bool isMistralChatModel(const QJsonObject& entry) {
    const QJsonValue archived = entry.value(QStringLiteral("archived"));
    if (archived.isBool() && archived.toBool()) return false;
    const QJsonValue capabilities = entry.value(QStringLiteral("capabilities"));
    // An explicit completion_chat flag decides; without a boolean there, a model that is not
    // archived is kept.
    if (capabilities.isObject()) {
        const QJsonValue chat = capabilities.toObject().value(QStringLiteral("completion_chat"));
        if (chat.isBool()) return chat.toBool();
    }
    return true;
}

bool isNonChatModel(const QString& id) {
    static const char* const kWords[] = {
        "whisper",    "tts",         "transcribe",  "realtime",       "live",     "audio",    "image", "embed",
        "moderation", "guard",       "contributor", "safeguard",      "orpheus",  "dall-e",   "sora",  "veo",
        "lyria",      "imagen",      "rerank",      "search-preview", "omni",     "banana",   "ocr",   "voxtral",
        "codestral",  "shieldstral", "imagine",     "cyber",          "rosalind", "daybreak",
    };
    // Words match anywhere in the id, so "gpt-4o-audio-preview" is dropped for "audio". A word
    // added to the list applies to every provider, and a short one can also hit inside an
    // unrelated name.
    const QString lower = id.toLower();
    for (const char* word : kWords)
        if (lower.contains(QLatin1String(word))) return true;
    return false;
}

QStringList parseModelList(const QByteArray& body, CorvaneProvider provider) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) return {};
    const QJsonObject root = doc.isObject() ? doc.object() : QJsonObject();

    QStringList raw;
    if (provider == P::ollamaLocal)
        raw = ollamaIds(root);
    else if (provider == P::googleGemini)
        raw = geminiIds(root);
    else
        raw = listIds(doc, provider);

    QStringList ids;
    QSet<QString> seen;
    for (const QString& id : raw) {
        // The "tool-use" test is case-sensitive, unlike the word list.
        if (isNonChatModel(id) || id.contains(u"tool-use") || seen.contains(id)) continue;
        seen.insert(id);
        ids.append(id);
    }

    // Recommended models that the provider lists move to the front, in their order.
    QStringList front;
    for (const QString& recommended : recommendedModels(provider))
        if (ids.contains(recommended) && !front.contains(recommended)) front.append(recommended);
    // With ids a, b, c and recommended c, x, the loop above gives c, since x is not listed, and
    // this one adds a and b.
    for (const QString& id : ids)
        if (!front.contains(id)) front.append(id);
    return front;
}

}  // namespace corvane
