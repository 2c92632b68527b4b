/*
 * Replays queued steps in place of a model: respond() records the request, checks availability and
 * then runs the oldest step, while the scoped object swaps the fake into the default model and
 * later restores the earlier backend.
 */
#include "System/LanguageModel/FakeLanguageModel.h"

namespace ts {

void FakeLanguageModelBackend::answer(QString text) {
    step([text](LanguageModelRequest) -> QCoro::Task<QString> { co_return text; });
}

void FakeLanguageModelBackend::fail(GenerationError error) {
    step([error](LanguageModelRequest) -> QCoro::Task<QString> {
        throw error;
        // The unreachable co_return makes the lambda a coroutine, so the error arrives through the
        // awaited task.
        co_return QString();
    });
}

void FakeLanguageModelBackend::callToolThenAnswer(QString tool, QJsonValue arguments, QString format) {
    step([tool, arguments, format](LanguageModelRequest request) -> QCoro::Task<QString> {
        const QString output = co_await request.callTool(tool, arguments);
        co_return format.arg(output);
    });
}

QCoro::Task<QString> FakeLanguageModelBackend::respond(LanguageModelRequest request) {
    requests.append(request);
    if (!availabilityValue.available)
        throw GenerationError(GenerationError::Kind::assetsUnavailable, QStringLiteral("the model is unavailable"));
    if (m_steps.empty())
        throw GenerationError(GenerationError::Kind::refusal, QStringLiteral("no scripted answer is left"));
    // Held in this frame because the step's coroutine reads its captures through the closure,
    // which must outlive every suspension.
    Step next = std::move(m_steps.front());
    m_steps.pop_front();
    co_return co_await next(std::move(request));
}

ScopedFakeLanguageModel::ScopedFakeLanguageModel()
    : m_fake(std::make_shared<FakeLanguageModelBackend>()), m_previous(SystemLanguageModel::defaultModel().backend()) {
    SystemLanguageModel::defaultModel().setBackend(m_fake);
}

ScopedFakeLanguageModel::~ScopedFakeLanguageModel() { SystemLanguageModel::defaultModel().setBackend(m_previous); }

}  // namespace ts
