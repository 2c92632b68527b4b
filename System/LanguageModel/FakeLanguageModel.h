#pragma once
// A scripted backend for tests: it reports the availability and context size it is
// given and answers each request with the next scripted step, recording every request.
#include "System/LanguageModel/LanguageModel.h"

#include <QList>
#include <deque>

namespace ts {

class FakeLanguageModelBackend : public LanguageModelBackend {
public:
    using Step = std::function<QCoro::Task<QString>(LanguageModelRequest)>;

    LanguageModelAvailability availabilityValue = LanguageModelAvailability::makeAvailable();
    std::optional<int> contextSizeValue;
    QList<LanguageModelRequest> requests;  // every request, in order

    // Answers the next request with the text.
    void answer(QString text);
    // Fails the next request with the error.
    void fail(GenerationError error);
    // Calls a tool of the session with the arguments, then answers with the tool's output
    // put into `format` at "%1".
    void callToolThenAnswer(QString tool, QJsonValue arguments, QString format);
    void step(Step step) { m_steps.push_back(std::move(step)); }
    qsizetype pendingSteps() const { return static_cast<qsizetype>(m_steps.size()); }

    LanguageModelAvailability availability() const override { return availabilityValue; }
    std::optional<int> contextSize() const override { return contextSizeValue; }
    QCoro::Task<QString> respond(LanguageModelRequest request) override;

private:
    std::deque<Step> m_steps;
};

// Installs a fake backend on the default model for the lifetime of the object.
class ScopedFakeLanguageModel {
public:
    ScopedFakeLanguageModel();
    ~ScopedFakeLanguageModel();
    FakeLanguageModelBackend& operator*() { return *m_fake; }
    FakeLanguageModelBackend* operator->() { return m_fake.get(); }

private:
    std::shared_ptr<FakeLanguageModelBackend> m_fake;
    std::shared_ptr<LanguageModelBackend> m_previous;
};

}  // namespace ts
