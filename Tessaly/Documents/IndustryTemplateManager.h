#pragma once
// The industry templates offered to the rest of the application: a fresh build of the
// built-in catalogue without the certificate, real-estate and healthcare templates,
// every field completed with a sample value.
#include "Tessaly/Documents/IndustryTemplate.h"

#include <QList>
#include <QObject>

class IndustryTemplateManager : public QObject {
    Q_OBJECT
public:
    // A section of a template as the run of fields from `first` through `last` (both
    // included, counted from 0).
    struct SectionRange {
        QString title;
        qsizetype first = 0;
        qsizetype last = 0;
    };

    // Empty until the first load.
    explicit IndustryTemplateManager(QObject* parent = nullptr);

    const QList<IndustryTemplate>& templates() const { return m_templates; }
    // Builds the catalogue anew (new field and section ids) and publishes it in one change.
    void loadTemplates();

    // The forty built-in templates in catalogue order, every field and section with a new id.
    static QList<IndustryTemplate> builtInTemplates();
    // One section per range, in order, each with a new id and the ids of its run of
    // fields. A range outside the field list is a fault of the catalogue's data: it is
    // logged and gives no section.
    static QList<TemplateSection> makeSections(const QList<SectionRange>& ranges,
                                               const QList<TemplateFieldDefinition>& fields);

Q_SIGNALS:
    void templatesChanged();

private:
    QList<IndustryTemplate> m_templates;
};
