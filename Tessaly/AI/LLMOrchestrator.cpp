/*
 * Creates the shared orchestrator on first use and ties it to the shared LLMClient.
 */
#include "Tessaly/AI/LLMOrchestrator.h"

#include "Tessaly/AI/LLMClient.h"

LLMOrchestrator& LLMOrchestrator::shared() {
    static LLMOrchestrator* orchestrator = new LLMOrchestrator(LLMClient::shared());
    return *orchestrator;
}

LLMOrchestrator::LLMOrchestrator(LLMClient& llm) : m_llm(llm) {}

#include "moc_LLMOrchestrator.cpp"
