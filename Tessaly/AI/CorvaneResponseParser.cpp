/*
 * Turns a provider's reply body into answer text and token counts, or throws CorvaneAIRequestError
 * when there is no usable text. For OpenAI-compatible providers parseReply first tries a
 * single-pass reader that builds no JSON tree; when that gives up, and for the other families, the
 * body is decoded to a QJsonObject. On that path the provider's error is checked first, then the
 * family's text is picked out, cleaned of think blocks and trimmed. The quick reader reports no
 * errors of its own: it hands over a finished answer or nothing, which leaves the hard cases to
 * the full path.
 */
#include "Tessaly/AI/CorvaneResponseParser.h"

#include "Tessaly/AI/CorvaneRequestBuilder.h"
#include "Tessaly/AI/CorvaneWireJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUtf8StringView>
#include <QVarLengthArray>
#include <string_view>

namespace corvane {

namespace {

using wire::decodeObject;
using wire::objectsIn;

QString anthropicText(const QJsonObject& reply) {
    QStringList texts;
    for (const QJsonObject& block : objectsIn(reply.value(QStringLiteral("content")))) {
        const QJsonValue type = block.value(QStringLiteral("type"));
        // A block without a type member counts as text. A type that is present but not a string
        // converts to an empty string, so that block is skipped.
        if (type.isUndefined() || type.toString() == u"text")
            texts.append(wire::stringIn(block, QLatin1String("text")));
    }
    return texts.join(u'\n');
}

QString xaiText(const QJsonObject& reply) {
    const QJsonValue direct = reply.value(QStringLiteral("output_text"));
    // A string here wins even when it is empty; the output list is then not looked at.
    if (direct.isString()) return direct.toString();
    QString text;
    // Parts of several message items are joined without a separator, unlike the Anthropic blocks,
    // which get a newline between them.
    for (const QJsonObject& item : objectsIn(reply.value(QStringLiteral("output")))) {
        if (item.value(QStringLiteral("type")).toString() != u"message") continue;
        for (const QJsonObject& part : objectsIn(item.value(QStringLiteral("content"))))
            if (part.value(QStringLiteral("type")).toString() == u"output_text")
                text += wire::stringIn(part, QLatin1String("text"));
    }
    return text;
}

QString openAIText(const QJsonObject& reply) {
    const auto choices = objectsIn(reply.value(QStringLiteral("choices")));
    if (choices.isEmpty()) return {};
    const QJsonValue content =
        choices.first().value(QStringLiteral("message")).toObject().value(QStringLiteral("content"));
    // Content comes either as one string or as a list of parts, whose texts are run together
    // below.
    if (content.isString()) return content.toString();
    QString text;
    for (const QJsonObject& part : objectsIn(content)) text += wire::stringIn(part, QLatin1String("text"));
    return text;
}

QString rawText(const QJsonObject& reply, CorvaneProvider provider) {
    switch (bodyFamily(provider)) {
    case BodyFamily::anthropicMessages: return anthropicText(reply);
    case BodyFamily::geminiGenerateContent: return geminiReplyText(reply).value_or(QString());
    case BodyFamily::xaiResponses: return xaiText(reply);
    case BodyFamily::ollamaChat:
        return wire::stringIn(reply.value(QStringLiteral("message")).toObject(), QLatin1String("content"));
    case BodyFamily::openAIChat: return openAIText(reply);
    }
    return {};
}

// Looks for a top-level stop_reason first, then for the finish_reason of the first choice.
// replyText asks for it once the text has turned out empty.
std::optional<QString> stopReason(const QJsonObject& reply) {
    const QJsonValue top = reply.value(QStringLiteral("stop_reason"));
    if (top.isString()) return top.toString();
    const auto choices = objectsIn(reply.value(QStringLiteral("choices")));
    if (choices.isEmpty()) return std::nullopt;
    const QJsonValue finish = choices.first().value(QStringLiteral("finish_reason"));
    if (finish.isString()) return finish.toString();
    return std::nullopt;
}

// A count that is missing or not an integer reads 0.
qint64 tokenCount(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble()) return 0;
    const double d = v.toDouble();
    const qint64 i = v.toInteger();
    // The comparison rejects fractions: 12.0 gives 12, while for 12.5 toInteger falls back to 0,
    // which differs from 12.5, so the count is 0.
    return static_cast<double>(i) == d ? i : 0;
}

}  // namespace

QString replyBudgetMessage() {
    return QStringLiteral("The model used its whole reply budget on reasoning \u2014 raise Max Output Tokens");
}

// Pairs the first opening tag with the nearest closing tag after it and cuts both with what lies
// between. In "<think>a</think>Hi" start is 0 and end is 8, so 8 + 8 - 0 = 16 characters go and
// "Hi" stays. An opening tag that is not closed stays in the text. The tags must match exactly, in
// lower case.
QString removeThinkBlocks(QString text) {
    if (!text.contains(u'<')) return text;
    const QString open = QStringLiteral("<think>");
    const QString close = QStringLiteral("</think>");
    for (;;) {
        const qsizetype start = text.indexOf(open);
        if (start < 0) break;
        const qsizetype end = text.indexOf(close, start + open.size());
        if (end < 0) break;
        text.remove(start, end + close.size() - start);
    }
    return text;
}

namespace {

// A reader for the usual chat reply, {"choices":[{"message":{"content":"..."}}],"usage":{...}},
// that gives up (nullopt) on anything it is not sure to read as QJsonDocument does: then the
// reply is parsed by QJsonDocument.
class QuickChatReply {
public:
    // The reader keeps bare pointers into the body and copies nothing, so the body must outlive
    // it.
    explicit QuickChatReply(const QByteArray& body) : m_p(body.constData()), m_end(body.constData() + body.size()) {}

    std::optional<ParsedReply> read() {
        space();
        if (!topObject()) return std::nullopt;
        space();
        // Anything but white space after the closing brace means the body is not one JSON object,
        // and without content there is no answer to return.
        if (m_p != m_end || !m_content) return std::nullopt;
        QString text = removeThinkBlocks(*m_content).trimmed();
        // An empty answer is left to the full path, where replyText chooses between the reply
        // budget message and an unreadable reply.
        if (text.isEmpty()) return std::nullopt;
        std::optional<CorvaneTokenUsage> usage;
        // A usage object without counts still yields usage 0/0; a reply with no usage member
        // yields none, as tokenUsage does.
        if (m_usage) usage = CorvaneTokenUsage{m_promptTokens, m_completionTokens};
        return ParsedReply{std::move(text), usage};
    }

private:
    void space() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r')) ++m_p;
    }
    // A failed take moves past white space at most, so the caller can go on to try another
    // character or read a value at the same place.
    bool take(char c) {
        space();
        if (m_p == m_end || *m_p != c) return false;
        ++m_p;
        return true;
    }

    using Text = QVarLengthArray<char16_t, 256>;

    // The bytes of a string between its quotes.
    struct Span {
        const char* begin = nullptr;
        const char* end = nullptr;
        bool ascii = true;
        QByteArrayView bytes() const { return QByteArrayView(begin, end - begin); }
    };
    enum class Scan { plain, escaped, bad };

    // Looks at a string from its opening quote. plain: no escape and no raw control
    // character, `span` holds its bytes (not yet checked as UTF-8 unless ASCII) and the
    // reader is past it; escaped: the reader stays at the opening quote (stringInto decodes
    // it); bad: no string, or one cut off or holding a raw control character.
    Scan scan(Span& span) {
        space();
        if (m_p == m_end || *m_p != '"') return Scan::bad;
        bool ascii = true;
        for (const char* p = m_p + 1; p < m_end; ++p) {
            // Must be unsigned: where char is signed, a byte from 0x80 up would be negative and
            // pass for a control character below.
            const unsigned char c = *p;
            if (c == '"') {
                span = Span{m_p + 1, p, ascii};
                m_p = p + 1;
                return Scan::plain;
            }
            // Returns at the first escape without looking further; a missing end quote or a
            // control character after it is then found by stringInto.
            if (c == '\\') return Scan::escaped;
            if (c < 0x20) return Scan::bad;
            ascii = ascii && c < 0x80;
        }
        return Scan::bad;
    }

    // A string appended to `out`; escapes of surrogates, raw control characters and bytes
    // that are not UTF-8 are given up on.
    bool stringInto(Text& out) {
        if (!take('"')) return false;
        // Unescaped bytes are not copied one at a time: run marks where the pending stretch
        // starts, and flush appends everything from there to m_p.
        const char* run = m_p;
        bool plain = true;
        // Must be called while m_p is just past the stretch, on the quote or backslash that ends
        // it. Neither byte occurs inside a multi-byte UTF-8 character, so a stretch never splits a
        // valid one.
        auto flush = [&] {
            if (plain) {
                for (const char* c = run; c < m_p; ++c) out.append(char16_t(static_cast<unsigned char>(*c)));
                return true;
            }
            const QByteArrayView bytes(run, m_p - run);
            // Checked first because fromUtf8 would quietly put replacement characters in place of
            // bad bytes.
            if (!QUtf8StringView(bytes).isValidUtf8()) return false;
            const QString decoded = QString::fromUtf8(bytes);
            out.append(reinterpret_cast<const char16_t*>(decoded.utf16()), decoded.size());
            plain = true;
            return true;
        };
        while (m_p < m_end) {
            const unsigned char c = *m_p;
            if (c == '"') {
                if (!flush()) return false;
                ++m_p;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) plain = false;
            if (c != '\\') {
                ++m_p;
                continue;
            }
            // The pending stretch has to go out before the escape's character, or the text would
            // come out in the wrong order.
            if (!flush()) return false;
            if (++m_p == m_end) return false;
            switch (*m_p++) {
            case '"': out.append(u'"'); break;
            case '\\': out.append(u'\\'); break;
            case '/': out.append(u'/'); break;
            case 'b': out.append(u'\b'); break;
            case 'f': out.append(u'\f'); break;
            case 'n': out.append(u'\n'); break;
            case 'r': out.append(u'\r'); break;
            case 't': out.append(u'\t'); break;
            case 'u': {
                if (m_end - m_p < 4) return false;
                char16_t u = 0;
                for (int i = 0; i < 4; ++i) {
                    const char h = *m_p++;
                    int d;
                    if (h >= '0' && h <= '9')
                        d = h - '0';
                    else if (h >= 'a' && h <= 'f')
                        d = h - 'a' + 10;
                    else if (h >= 'A' && h <= 'F')
                        d = h - 'A' + 10;
                    else
                        return false;
                    u = char16_t(u * 16 + d);
                }
                if (QChar::isSurrogate(u)) return false;
                out.append(u);
                break;
            }
            default: return false;
            }
            // The next stretch starts behind the escape, so its source characters are not copied
            // as text.
            run = m_p;
        }
        return false;
    }

    std::optional<QString> string() {
        Span span;
        switch (scan(span)) {
        case Scan::plain:
            // ASCII bytes mean the same in Latin-1, so no UTF-8 decoding or check is needed.
            if (span.ascii) return QString::fromLatin1(span.bytes());
            if (!QUtf8StringView(span.bytes()).isValidUtf8()) return std::nullopt;
            return QString::fromUtf8(span.bytes());
        case Scan::escaped: {
            Text text;
            if (!stringInto(text)) return std::nullopt;
            return QString(reinterpret_cast<const QChar*>(text.data()), text.size());
        }
        case Scan::bad: break;
        }
        return std::nullopt;
    }

    // A string read and dropped.
    bool skipString() {
        // Dropped strings are checked as strictly as kept ones: a bad byte or escape in an ignored
        // member must still make the reader give up, not let a malformed body through.
        Span span;
        switch (scan(span)) {
        case Scan::plain: return span.ascii || QUtf8StringView(span.bytes()).isValidUtf8();
        case Scan::escaped: {
            Text dropped;
            return stringInto(dropped);
        }
        case Scan::bad: break;
        }
        return false;
    }

    // A number without fraction or exponent of at most 15 digits (others are given up on).
    std::optional<qint64> integer() {
        space();
        const char* start = m_p;
        if (m_p < m_end && *m_p == '-') ++m_p;
        const char* digits = m_p;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9') ++m_p;
        const qsizetype n = m_p - digits;
        // Fifteen digits stay below 2^53, so the value is exact as a double too and the sum below
        // cannot overflow. A lone minus sign or a leading zero, as in 012, is not JSON.
        if (n == 0 || n > 15 || (n > 1 && *digits == '0')) return std::nullopt;
        // Forms such as 12.0 or 1e3 may still be whole numbers; tokenCount decides that on the
        // full path.
        if (m_p < m_end && (*m_p == '.' || *m_p == 'e' || *m_p == 'E')) return std::nullopt;
        qint64 v = 0;
        for (const char* d = digits; d < m_p; ++d) v = v * 10 + (*d - '0');
        return *start == '-' ? -v : v;
    }

    // Does not check what follows the word. In "nullx" the x is caught by the caller, which finds
    // neither a comma nor a closing bracket there.
    bool word(const char* w) {
        space();
        const qsizetype n = qstrlen(w);
        if (m_end - m_p < n || qstrncmp(m_p, w, n) != 0) return false;
        m_p += n;
        return true;
    }

    // Any value, read and dropped.
    bool skip(int depth = 0) {
        // Bounds the recursion, so a deeply nested reply cannot use up the stack here.
        if (depth > 64) return false;
        space();
        if (m_p == m_end) return false;
        switch (*m_p) {
        case '"': return skipString();
        case 't': return word("true");
        case 'f': return word("false");
        case 'n': return word("null");
        case '[':
            ++m_p;
            // The empty array is settled first so that the loop can demand a value after each
            // comma: in "[1,]" skip meets the bracket, number finds no digit, and the reader gives
            // up.
            if (take(']')) return true;
            do {
                if (!skip(depth + 1)) return false;
            } while (take(','));
            return take(']');
        case '{': return object([](QuickChatReply& r, std::string_view, int d) { return r.skip(d); }, depth + 1);
        default: return number();
        }
    }

    // Any number of the JSON grammar with an exponent of at most two digits.
    bool number() {
        space();
        if (m_p < m_end && *m_p == '-') ++m_p;
        auto digits = [&] {
            const char* start = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9') ++m_p;
            return m_p - start;
        };
        const char* first = m_p;
        const qsizetype whole = digits();
        // A single 0 may start a number, as in 0.5, but 01 is not JSON.
        if (whole == 0 || (whole > 1 && *first == '0')) return false;
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (digits() == 0) return false;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-')) ++m_p;
            const qsizetype n = digits();
            // A longer exponent can leave the range of a double, as 1e400 does, so it goes to the
            // full parser.
            if (n == 0 || n > 2) return false;
        }
        return true;
    }

    // An object whose members go to field(reader, key, depth); a key seen twice, or one with
    // an escape or a non-ASCII character (keys are compared as they are written), is given
    // up on.
    template <typename F>
    bool object(F field, int depth) {
        if (!take('{')) return false;
        if (take('}')) return true;
        // Views into the body, searched linearly. Each object has its own list, so the same key
        // may recur at another level.
        QVarLengthArray<std::string_view, 8> seen;
        do {
            Span span;
            if (scan(span) != Scan::plain || !span.ascii) return false;
            const std::string_view key(span.begin, span.end - span.begin);
            for (const std::string_view& known : seen)
                if (known == key) return false;
            if (!take(':')) return false;
            seen.append(key);
            // The callback must read exactly one value and stop behind it; the comma or brace is
            // expected right there.
            if (!field(*this, key, depth)) return false;
        } while (take(','));
        return take('}');
    }

    bool topObject() {
        return object(
            [](QuickChatReply& r, std::string_view key, int d) {
                // The mere presence of either key, even with a null value, hands the reply to the
                // full path, which judges errors and stop reasons.
                if (key == "error" || key == "stop_reason") return false;
                if (key == "choices") return r.choices(d);
                if (key == "usage") return r.usage(d);
                return r.skip(d);
            },
            0);
    }

    // Takes the answer from the first choice alone. Its other members and the later choices are
    // read just to make sure that the JSON is well formed.
    bool choices(int depth) {
        if (!take('[')) return false;
        space();
        if (m_p == m_end || *m_p != '{') return false;
        if (!object(
                [](QuickChatReply& r, std::string_view key, int d) {
                    if (key != "message") return r.skip(d);
                    return r.object(
                        [](QuickChatReply& r, std::string_view key, int d) {
                            if (key != "content") return r.skip(d);
                            r.space();
                            // Null content or a list of parts is not handled here; openAIText
                            // deals with those shapes.
                            if (r.m_p == r.m_end || *r.m_p != '"') return false;
                            r.m_content = r.string();
                            return r.m_content.has_value();
                        },
                        d + 1);
                },
                depth + 1))
            return false;
        while (take(','))
            if (!skip(depth + 1)) return false;
        return take(']');
    }

    bool usage(int depth) {
        space();
        if (m_p == m_end || *m_p != '{') return false;
        // Set before the members are read, which does no harm: if one of them fails, read returns
        // nothing and the flag is never used.
        m_usage = true;
        return object(
            [](QuickChatReply& r, std::string_view key, int d) {
                // Picks the counter this key fills; a null pointer marks a member to be dropped.
                qint64* count = key == "prompt_tokens"       ? &r.m_promptTokens
                                : key == "completion_tokens" ? &r.m_completionTokens
                                                             : nullptr;
                if (!count) return r.skip(d);
                r.space();
                // A number has to pass integer or the reader gives up, so 12.5 is judged by
                // tokenCount instead of being guessed at.
                if (r.m_p < r.m_end && (*r.m_p == '-' || (*r.m_p >= '0' && *r.m_p <= '9'))) {
                    const auto v = r.integer();
                    if (!v) return false;
                    *count = *v;
                    return true;
                }
                return r.skip(d);  // not a number: counts as 0
            },
            depth + 1);
    }

    // Moves forward only; the one look ahead, in scan, uses a pointer of its own.
    const char* m_p;
    const char* const m_end;
    std::optional<QString> m_content;
    bool m_usage = false;
    qint64 m_promptTokens = 0, m_completionTokens = 0;
};

}  // namespace

// Nothing here means "not sure", not "bad reply": the caller has to parse the body in full before
// it reports an error.
std::optional<ParsedReply> quickChatReply(const QByteArray& body) { return QuickChatReply(body).read(); }

namespace {

QString replyText(const QJsonObject& reply, CorvaneProvider provider) {
    // Comes before the text, so a reply that carries both an error and some text is reported as an
    // error.
    if (const auto error = providerErrorMessage(reply)) throw CorvaneAIRequestError::providerError(*error);

    const QString text = removeThinkBlocks(rawText(reply, provider)).trimmed();
    if (!text.isEmpty()) return text;

    // Reached when nothing is left to show, for example a closed think block alone with
    // finish_reason "length", which gives the budget message. An answer cut short that still has
    // text has already been returned.
    const auto reason = stopReason(reply);
    if (reason && (*reason == u"max_tokens" || *reason == u"length"))
        throw CorvaneAIRequestError::providerError(replyBudgetMessage());
    throw CorvaneAIRequestError::unreadable();
}

std::optional<CorvaneTokenUsage> tokenUsage(const QJsonObject& object, CorvaneProvider provider) {
    const QJsonObject* const reply = &object;
    auto fromContainer = [&](const char* container, const char* input,
                             const char* output) -> std::optional<CorvaneTokenUsage> {
        const QJsonValue c = reply->value(QLatin1String(container));
        // No container means no usage at all, while an empty one counts as 0/0.
        if (!c.isObject()) return std::nullopt;
        return CorvaneTokenUsage{tokenCount(c.toObject(), input), tokenCount(c.toObject(), output)};
    };

    switch (bodyFamily(provider)) {
    case BodyFamily::anthropicMessages:
    case BodyFamily::xaiResponses: return fromContainer("usage", "input_tokens", "output_tokens");
    case BodyFamily::geminiGenerateContent:
        return fromContainer("usageMetadata", "promptTokenCount", "candidatesTokenCount");
    case BodyFamily::ollamaChat:
        // These counts sit at the top level of the reply, with no container whose absence could be
        // noticed, so usage is reported even when both are missing and read 0.
        return CorvaneTokenUsage{tokenCount(*reply, "prompt_eval_count"), tokenCount(*reply, "eval_count")};
    case BodyFamily::openAIChat: return fromContainer("usage", "prompt_tokens", "completion_tokens");
    }
    return std::nullopt;
}

}  // namespace

QString parseReplyText(const QByteArray& body, CorvaneProvider provider) {
    const auto reply = decodeObject(body);
    if (!reply) throw CorvaneAIRequestError::unreadable();
    return replyText(*reply, provider);
}

// Does not throw: a body that cannot be decoded simply has no usage, and a provider error in it is
// not looked at.
std::optional<CorvaneTokenUsage> parseTokenUsage(const QByteArray& body, CorvaneProvider provider) {
    const auto reply = decodeObject(body);
    if (!reply) return std::nullopt;
    return tokenUsage(*reply, provider);
}

ParsedReply parseReply(const QByteArray& body, CorvaneProvider provider) {
    // The quick reader knows just the choices/usage shape, so the other families go straight to
    // the full parse.
    if (bodyFamily(provider) == BodyFamily::openAIChat)
        if (auto quick = quickChatReply(body)) return std::move(*quick);
    const auto reply = decodeObject(body);
    if (!reply) throw CorvaneAIRequestError::unreadable();
    // Braces evaluate from left to right: replyText throws for an error or empty reply before the
    // counts are read.
    return ParsedReply{replyText(*reply, provider), tokenUsage(*reply, provider)};
}

std::optional<QString> providerErrorMessage(const QJsonObject& reply) {
    const QJsonValue error = reply.value(QStringLiteral("error"));
    // An empty string is still an error here, since the optional is set; null, like a number or a
    // boolean, falls through to the next line and is none.
    if (error.isString()) return error.toString();
    if (!error.isObject()) return std::nullopt;
    const QJsonObject o = error.toObject();
    const QJsonValue message = o.value(QStringLiteral("message"));
    if (message.isString()) return message.toString();
    // No message: the whole object as compact JSON (keys and values).
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Joins the parts of the first candidate. Returns nothing both when there is no candidate and when
// the parts leave no text; rawText turns that into an empty string.
std::optional<QString> geminiReplyText(const QJsonObject& reply) {
    const auto candidates = objectsIn(reply.value(QStringLiteral("candidates")));
    if (candidates.isEmpty()) return std::nullopt;
    const QJsonObject content = candidates.first().value(QStringLiteral("content")).toObject();
    QString text;
    for (const QJsonObject& part : objectsIn(content.value(QStringLiteral("parts")))) {
        const QJsonValue thought = part.value(QStringLiteral("thought"));
        // Leaves the model's reasoning out of the answer. The flag has to be the boolean true; a
        // part without it is kept.
        if (thought.isBool() && thought.toBool()) continue;
        text += wire::stringIn(part, QLatin1String("text"));
    }
    if (text.isEmpty()) return std::nullopt;
    return text;
}

}  // namespace corvane
