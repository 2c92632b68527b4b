#pragma once
// The orchestration object the agent engine holds beside the shared client facade: a
// response cache, a circuit breaker, a safety guard, a cost tracker and five published
// counters. It has no operations: every field keeps its initial value and no request
// passes through it.
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

class LLMClient;

struct LLMResult {
    QString content;
    qint64 tokensUsed = 0;
    double estimatedCost = 0;
    bool fromCache = false;
    qint64 retries = 0;
};

struct ResponseCache {
    struct CachedEntry {
        LLMResult result;
        QDateTime timestamp;
    };

    QHash<QString, CachedEntry> store;
    int maxEntries = 200;
};

struct CircuitBreaker {
    enum class BreakerState { closed, open, halfOpen };

    int failureCount = 0;
    std::optional<QDateTime> lastFailureTime;
    BreakerState state = BreakerState::closed;
    int failureThreshold = 5;
    double resetTimeout = 60;  // seconds
    int halfOpenMaxAttempts = 2;
    int halfOpenAttempts = 0;
};

struct SafetyGuard {};
struct CostTracker {};

class LLMOrchestrator : public QObject {
    Q_OBJECT
public:
    // The one orchestrator; its facade is the shared LLMClient (created when needed).
    static LLMOrchestrator& shared();

    int activeTasks() const { return m_activeTasks; }
    qint64 totalTokensUsed() const { return m_totalTokensUsed; }
    double totalCostEstimate() const { return m_totalCostEstimate; }
    int cacheHits() const { return m_cacheHits; }
    bool circuitBreakerOpen() const { return m_circuitBreakerOpen; }

    LLMClient& llm() const { return m_llm; }
    const ResponseCache& cache() const { return m_cache; }
    const CircuitBreaker& breaker() const { return m_breaker; }
    const SafetyGuard& safety() const { return m_safety; }
    const CostTracker& costTracker() const { return m_costTracker; }

private:
    explicit LLMOrchestrator(LLMClient& llm);

    int m_activeTasks = 0;
    qint64 m_totalTokensUsed = 0;
    double m_totalCostEstimate = 0;
    int m_cacheHits = 0;
    bool m_circuitBreakerOpen = false;
    LLMClient& m_llm;
    ResponseCache m_cache;
    CircuitBreaker m_breaker;
    const SafetyGuard m_safety{};
    const CostTracker m_costTracker{};
};
