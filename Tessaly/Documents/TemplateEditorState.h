#pragma once
// The state of one template being filled in: the text of each field and the drawn
// signature of each signature field, keyed by field id, and whether a document is being
// made. It keeps no template: each operation is given the template value whose field
// ids it was filled from. Main thread only.
#include "Tessaly/Documents/IndustryTemplate.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUuid>

class TemplateEditorState : public QObject {
    Q_OBJECT
public:
    // A two-way view of one field's text.
    class Binding {
    public:
        Binding(TemplateEditorState* state, QUuid fieldId) : m_state(state), m_fieldId(fieldId) {}
        // The entry, or the empty text without one (no entry is made).
        QString value() const;
        // Inserts or replaces the entry; the empty text is stored too.
        void setValue(const QString& text) const;

    private:
        QPointer<TemplateEditorState> m_state;
        QUuid m_fieldId;
    };

    explicit TemplateEditorState(QObject* parent = nullptr);

    const QHash<QUuid, QString>& values() const { return m_values; }
    const QHash<QUuid, QImage>& signatures() const { return m_signatures; }
    bool isGenerating() const { return m_isGenerating; }

    void setSignature(const QUuid& fieldId, const QImage& image);
    void setGenerating(bool generating);

    // Gives each field without an entry its default, or the empty text; entries stay.
    void applyDefaults(const IndustryTemplate& forTemplate);
    Binding binding(const QUuid& fieldId) { return Binding(this, fieldId); }
    // Replaces the entry of every field that has a sample value (typed text included).
    void fillSampleValues(const IndustryTemplate& forTemplate);

Q_SIGNALS:
    void valuesChanged();
    void signaturesChanged();
    void isGeneratingChanged();

private:
    void setValue(const QUuid& fieldId, const QString& text);

    QHash<QUuid, QString> m_values;
    QHash<QUuid, QImage> m_signatures;
    bool m_isGenerating = false;
};
