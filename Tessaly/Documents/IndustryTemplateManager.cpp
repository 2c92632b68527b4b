/*
 * Builds the filtered catalogue on request and hands it to readers of templates().
 */
#include "Tessaly/Documents/IndustryTemplateManager.h"

#include "Tessaly/Documents/TemplateSampleValues.h"

IndustryTemplateManager::IndustryTemplateManager(QObject* parent) : QObject(parent) {}

void IndustryTemplateManager::loadTemplates() {
    using C = IndustryTemplateCategory;
    // Filled aside, so templates() keeps its old list until the whole new one is ready.
    QList<IndustryTemplate> kept;
    for (const auto& t : builtInTemplates()) {
        if (t.category == C::certificates || t.category == C::real_estate || t.category == C::healthcare) continue;
        kept.append(TemplateSampleValues::withSampleValues(t));
    }
    m_templates = std::move(kept);
    Q_EMIT templatesChanged();
}
