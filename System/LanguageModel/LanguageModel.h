#pragma once
// The on-device language model: availability with its reason, context size, sessions
// with instructions and tools, plain and guided generation, and generation errors.
// A backend does the work; on Linux the default backend reports the model unavailable
// ("device not eligible"), so callers take their other roads.
#include "System/LanguageModel/GenerationSchema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace ts {

struct LanguageModelAvailability {
    enum class Reason { deviceNotEligible, turnedOff, modelNotReady, other };
    bool available = false;
    Reason reason = Reason::deviceNotEligible;  // meaningful only when unavailable

    static LanguageModelAvailability makeAvailable() { return {true, Reason::other}; }
    static LanguageModelAvailability unavailable(Reason reason) { return {false, reason}; }
    friend bool operator==(const LanguageModelAvailability& a, const LanguageModelAvailability& b) {
        return a.available == b.available && (a.available || a.reason == b.reason);
    }
};

// A failure of generation, as the model reports it.
class GenerationError : public std::exception {
public:
    enum class Kind {
        exceededContextWindowSize,
        assetsUnavailable,
        guardrailViolation,
        unsupportedGuide,
        unsupportedLanguageOrLocale,
        decodingFailure,
        rateLimited,
        concurrentRequests,
        refusal,
    };
    GenerationError(Kind kind, QString debugDescription = {});
    Kind kind() const { return m_kind; }
    const QString& debugDescription() const { return m_debug; }
    // The error's textual description: the case name and its debug description.
    QString description() const { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    Kind m_kind;
    QString m_debug;
    QString m_text;
    QByteArray m_utf8;
};

struct GenerationOptions {
    enum class Sampling { greedy, random };
    std::optional<Sampling> sampling;
    std::optional<double> temperature;
    std::optional<int> maximumResponseTokens;
};

// A tool the model may call while it answers: its arguments follow a schema, its
// output goes back to the model as text.
struct LanguageModelTool {
    QString name;
    QString description;
    GenerationSchema arguments;
    std::function<QCoro::Task<QString>(GeneratedContent arguments)> call;
};

struct TranscriptEntry {
    enum class Role { instructions, prompt, response, toolCall, toolOutput };
    Role role = Role::prompt;
    QString text;
    QString toolName;  // tool calls and outputs
};

// What a backend is asked for one response of a session.
struct LanguageModelRequest {
    QString instructions;
    QList<TranscriptEntry> history;  // earlier entries of the session, instructions excluded
    QString prompt;
    GenerationOptions options;
    QList<LanguageModelTool> tools;
    std::optional<GenerationSchema> schema;  // guided generation
    bool includeSchemaInPrompt = true;
    // Calls one of the session's tools (arguments checked against its schema) and
    // records the call and its output in the transcript.
    std::function<QCoro::Task<QString>(QString tool, QJsonValue arguments)> callTool;
};

class LanguageModelBackend {
public:
    virtual ~LanguageModelBackend() = default;
    virtual LanguageModelAvailability availability() const = 0;
    // The context size in tokens as the backend reports it; nothing when it reports none.
    virtual std::optional<int> contextSize() const = 0;
    // The answer text; for guided generation the JSON text of the value. Throws GenerationError.
    virtual QCoro::Task<QString> respond(LanguageModelRequest request) = 0;
};

// The backend used where no model is configured: unavailable, device not eligible.
class UnavailableLanguageModelBackend : public LanguageModelBackend {
public:
    LanguageModelAvailability availability() const override;
    std::optional<int> contextSize() const override { return std::nullopt; }
    QCoro::Task<QString> respond(LanguageModelRequest request) override;
};

class SystemLanguageModel {
public:
    // The default model of the system.
    static SystemLanguageModel& defaultModel();

    explicit SystemLanguageModel(std::shared_ptr<LanguageModelBackend> backend);

    LanguageModelAvailability availability() const { return m_backend->availability(); }
    bool isAvailable() const { return availability().available; }
    std::optional<int> contextSize() const { return m_backend->contextSize(); }

    std::shared_ptr<LanguageModelBackend> backend() const { return m_backend; }
    // Replaces the backend (tests; a configured local model). Null restores the default.
    void setBackend(std::shared_ptr<LanguageModelBackend> backend);

private:
    std::shared_ptr<LanguageModelBackend> m_backend;
};

// One conversation with the model. Each respond adds the prompt and the answer to the
// transcript; a second respond while one is under way throws concurrentRequests.
// The session may be destroyed while a response is under way.
class LanguageModelSession {
public:
    explicit LanguageModelSession(SystemLanguageModel& model = SystemLanguageModel::defaultModel(),
                                  QList<LanguageModelTool> tools = {}, QString instructions = {});

    const QString& instructions() const;
    bool isResponding() const;
    QList<TranscriptEntry> transcript() const;

    // Plain generation: the answer text.
    QCoro::Task<QString> respond(QString prompt, GenerationOptions options = {});
    // Guided generation: a value that satisfies the schema, or GenerationError.
    QCoro::Task<GeneratedContent> respond(QString prompt, GenerationSchema schema, bool includeSchemaInPrompt = true,
                                          GenerationOptions options = {});

private:
    struct State;
    static QCoro::Task<QString> run(std::shared_ptr<State> state, LanguageModelRequest request);
    std::shared_ptr<State> m_state;
};

}  // namespace ts
