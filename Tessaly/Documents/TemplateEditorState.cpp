/*
 * Stores field texts and signatures by field id and signals after each write; applyDefaults()
 * fills gaps and fillSampleValues() overwrites, both through the same setValue().
 */
#include "Tessaly/Documents/TemplateEditorState.h"

QString TemplateEditorState::Binding::value() const {
    // The state may be destroyed before its binding: reading then gives the empty text, and
    // setValue() does nothing.
    if (!m_state) return {};
    return m_state->m_values.value(m_fieldId);
}

void TemplateEditorState::Binding::setValue(const QString& text) const {
    if (m_state) m_state->setValue(m_fieldId, text);
}

TemplateEditorState::TemplateEditorState(QObject* parent) : QObject(parent) {}

void TemplateEditorState::setValue(const QUuid& fieldId, const QString& text) {
    m_values.insert(fieldId, text);
    Q_EMIT valuesChanged();
}

void TemplateEditorState::setSignature(const QUuid& fieldId, const QImage& image) {
    m_signatures.insert(fieldId, image);
    Q_EMIT signaturesChanged();
}

void TemplateEditorState::setGenerating(bool generating) {
    if (m_isGenerating == generating) return;
    m_isGenerating = generating;
    Q_EMIT isGeneratingChanged();
}

void TemplateEditorState::applyDefaults(const IndustryTemplate& forTemplate) {
    // Tests for an entry, not for text, so a field the user cleared stays empty.
    for (const auto& field : forTemplate.fields)
        if (!m_values.contains(field.id)) setValue(field.id, field.defaultValue.value_or(QString()));
}

void TemplateEditorState::fillSampleValues(const IndustryTemplate& forTemplate) {
    for (const auto& field : forTemplate.fields)
        if (field.sampleValue) setValue(field.id, *field.sampleValue);
}
