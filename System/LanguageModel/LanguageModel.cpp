/*
 * Runs conversations between a session and a replaceable model backend. A session takes its
 * backend from the model when constructed and keeps its data in a shared state, which the running
 * coroutines hold as well. Both respond() overloads build a request and pass it to run(), which
 * allows one request at a time, adds instructions, history and tools, and awaits the backend. The
 * backend may call tools through the request while it works. The structured overload then parses
 * the text and checks it against the schema.
 */
#include "System/LanguageModel/LanguageModel.h"

#include "System/Foundation/RawEnum.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace ts {

// The specialisation has to be declared ahead of any code that would instantiate the table for
// this enum.
template <>
struct EnumTable<GenerationError::Kind> {
    using K = GenerationError::Kind;
    static constexpr std::array cases{
        EnumCase<K>{K::exceededContextWindowSize, "exceededContextWindowSize"},
        EnumCase<K>{K::assetsUnavailable, "assetsUnavailable"},
        EnumCase<K>{K::guardrailViolation, "guardrailViolation"},
        EnumCase<K>{K::unsupportedGuide, "unsupportedGuide"},
        EnumCase<K>{K::unsupportedLanguageOrLocale, "unsupportedLanguageOrLocale"},
        EnumCase<K>{K::decodingFailure, "decodingFailure"},
        EnumCase<K>{K::rateLimited, "rateLimited"},
        EnumCase<K>{K::concurrentRequests, "concurrentRequests"},
        EnumCase<K>{K::refusal, "refusal"},
    };
};

GenerationError::GenerationError(Kind kind, QString debugDescription)
    : m_kind(kind), m_debug(std::move(debugDescription)) {
    m_text = rawValue(kind) + QStringLiteral("(Context(debugDescription: \"") + m_debug + QStringLiteral("\"))");
    m_utf8 = m_text.toUtf8();
}

LanguageModelAvailability UnavailableLanguageModelBackend::availability() const {
    return LanguageModelAvailability::unavailable(LanguageModelAvailability::Reason::deviceNotEligible);
}

QCoro::Task<QString> UnavailableLanguageModelBackend::respond(LanguageModelRequest) {
    throw GenerationError(GenerationError::Kind::assetsUnavailable,
                          QStringLiteral("no on-device model is configured on this system"));
    // Never reached, but it makes the function a coroutine, so the error is delivered through the
    // task instead of being thrown at the call.
    co_return QString();
}

SystemLanguageModel::SystemLanguageModel(std::shared_ptr<LanguageModelBackend> backend)
    : m_backend(std::move(backend)) {
    // A null backend is replaced here and in setBackend(), so m_backend is never null and sessions
    // can call it without a check.
    if (!m_backend) m_backend = std::make_shared<UnavailableLanguageModelBackend>();
}

SystemLanguageModel& SystemLanguageModel::defaultModel() {
    static SystemLanguageModel model(nullptr);
    return model;
}

void SystemLanguageModel::setBackend(std::shared_ptr<LanguageModelBackend> backend) {
    m_backend = backend ? std::move(backend) : std::make_shared<UnavailableLanguageModelBackend>();
}

// Marks a session as responding for as long as it lives (in a coroutine frame).
struct LanguageModelRespondingGuard {
    // A reference into the session state, so whoever creates the guard must keep that state alive
    // longer than the guard.
    bool& flag;
    explicit LanguageModelRespondingGuard(bool& f) : flag(f) { flag = true; }
    ~LanguageModelRespondingGuard() { flag = false; }
};

struct LanguageModelSession::State {
    std::shared_ptr<LanguageModelBackend> backend;
    QList<LanguageModelTool> tools;
    QString instructions;
    QList<TranscriptEntry> transcript;
    bool responding = false;
};

LanguageModelSession::LanguageModelSession(SystemLanguageModel& model, QList<LanguageModelTool> tools,
                                           QString instructions)
    : m_state(std::make_shared<State>()) {
    // The backend is fixed at this point: a later setBackend() on the model affects new sessions
    // only.
    m_state->backend = model.backend();
    m_state->tools = std::move(tools);
    m_state->instructions = std::move(instructions);
    if (!m_state->instructions.isEmpty())
        m_state->transcript.append({TranscriptEntry::Role::instructions, m_state->instructions, {}});
}

const QString& LanguageModelSession::instructions() const { return m_state->instructions; }
bool LanguageModelSession::isResponding() const { return m_state->responding; }
QList<TranscriptEntry> LanguageModelSession::transcript() const { return m_state->transcript; }

namespace {

// The transcript pointer leads into the session state, which keepAlive holds in this coroutine's
// frame until the tool finishes. The tools are taken by value so that the iterator found below
// stays valid while the call is suspended.
QCoro::Task<QString> callTool(std::shared_ptr<void> keepAlive, QList<LanguageModelTool> tools,
                              QList<TranscriptEntry>* transcript, QString name, QJsonValue arguments) {
    const auto it = std::find_if(tools.begin(), tools.end(), [&](const auto& t) { return t.name == name; });
    if (it == tools.end())
        throw GenerationError(GenerationError::Kind::decodingFailure, QStringLiteral("no tool named \"%1\"").arg(name));
    // Arguments come from the model, so they are checked before the tool runs; a rejected call
    // leaves no transcript entry.
    if (auto bad = GeneratedContent::violation(it->arguments, arguments))
        throw GenerationError(GenerationError::Kind::decodingFailure, *bad);
    GeneratedContent content(arguments);
    transcript->append({TranscriptEntry::Role::toolCall, content.jsonString(), name});
    QString output = co_await it->call(content);
    transcript->append({TranscriptEntry::Role::toolOutput, output, name});
    (void)keepAlive;
    co_return output;
}

}  // namespace

// Takes the state by shared pointer instead of using a session member, so the answer can finish
// after the session object is gone.
QCoro::Task<QString> LanguageModelSession::run(std::shared_ptr<State> state, LanguageModelRequest request) {
    if (state->responding)
        throw GenerationError(GenerationError::Kind::concurrentRequests,
                              QStringLiteral("the session is already responding"));
    // Set up after the check above, so a rejected second request does not clear the flag of the
    // first. The destructor clears it on success and on an exception alike.
    LanguageModelRespondingGuard guard(state->responding);
    request.instructions = state->instructions;
    // Instructions already travel in their own field and would otherwise be sent twice.
    for (const auto& e : state->transcript)
        if (e.role != TranscriptEntry::Role::instructions) request.history.append(e);
    request.tools = state->tools;
    // The request holds the session weakly: a backend that keeps its requests would
    // otherwise keep the session, and the session the backend, for ever.
    request.callTool = [weak = std::weak_ptr<State>(state)](QString name, QJsonValue arguments) {
        const std::shared_ptr<State> alive = weak.lock();
        if (!alive)
            throw GenerationError(GenerationError::Kind::concurrentRequests,
                                  QStringLiteral("the session's answer has ended"));
        return callTool(alive, alive->tools, &alive->transcript, std::move(name), std::move(arguments));
    };
    // Copied because the request is moved into the backend, while the transcript still needs the
    // prompt afterwards.
    const QString prompt = request.prompt;
    const std::shared_ptr<LanguageModelBackend> backend = state->backend;
    QString answer = co_await backend->respond(std::move(request));
    // Reached only when the backend succeeds, so a failed request adds neither its prompt nor a
    // response to the later history.
    state->transcript.append({TranscriptEntry::Role::prompt, prompt, {}});
    state->transcript.append({TranscriptEntry::Role::response, answer, {}});
    co_return answer;
}

QCoro::Task<QString> LanguageModelSession::respond(QString prompt, GenerationOptions options) {
    LanguageModelRequest request;
    request.prompt = std::move(prompt);
    request.options = options;
    return run(m_state, std::move(request));
}

QCoro::Task<GeneratedContent> LanguageModelSession::respond(QString prompt, GenerationSchema schema,
                                                            bool includeSchemaInPrompt, GenerationOptions options) {
    // Checked before the model is asked, so an unusable schema costs no request and leaves the
    // transcript unchanged.
    if (auto unsupported = schema.unsupportedGuide())
        throw GenerationError(GenerationError::Kind::unsupportedGuide, *unsupported);
    LanguageModelRequest request;
    request.prompt = std::move(prompt);
    request.options = options;
    request.schema = schema;
    request.includeSchemaInPrompt = includeSchemaInPrompt;
    const QString text = co_await run(m_state, std::move(request));

    QJsonParseError parseError;
    // Text around the object, other than white space, makes parsing fail; a valid array or plain
    // value is refused by the object test.
    const QJsonDocument doc = QJsonDocument::fromJson(text.trimmed().toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        throw GenerationError(GenerationError::Kind::decodingFailure,
                              QStringLiteral("the answer is not a JSON object: ") + parseError.errorString());
    const QJsonValue value(doc.object());
    // By now run() has recorded the prompt and answer, so they stay in the transcript even when
    // this check throws.
    if (auto bad = GeneratedContent::violation(schema, value))
        throw GenerationError(GenerationError::Kind::decodingFailure, *bad);
    co_return GeneratedContent(value);
}

}  // namespace ts
