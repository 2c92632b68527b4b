/*
 * Names the usage events, keeps the recorded ones in order and gives each event its text form.
 * track() adds an Entry and trims the queue, eventQueue() lends the list out for reading and
 * removeAll() empties it. The table after the class supplies the snake_case texts, so a new event
 * needs both an enumerator and a row there. The queue has no lock of its own, so calls on one
 * instance must not overlap between threads.
 */
#pragma once
// Local usage events: a short in-memory queue (the newest 100) and one log line per
// event. Nothing is stored, sent or shown; the queue ends with the process.
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

class TSAnalytics {
public:
    enum class Event {
        appLaunched,
        appBackgrounded,
        onboardingCompleted,
        resumeCreated,
        resumeExported,
        atsOptimizationUsed,
        coverLetterGenerated,
        jobApplicationAdded,
        interviewScheduled,
        interviewPrepUsed,
        contractImported,
        contractAnalyzed,
        clauseExplained,
        contractSigned,
        counterProposalGenerated,
        writingTemplateUsed,
        freeformWritingUsed,
        taskCreated,
        meetingCreated,
        reminderCreated,
        dailyBriefingViewed,
        documentScanned,
        documentImported,
        proDocCreated,
        aiQueryMade,
        aiProviderChanged,
        profileUpdated,
    };
    using Properties = QMap<QString, QString>;
    // The date is in UTC and is taken inside track(), so callers cannot supply their own.
    struct Entry {
        Event event;
        Properties properties;
        QDateTime date;
    };

    // track() trims after appending, so the list holds one more for a moment but not once the call
    // has returned.
    static constexpr int maxQueueSize = 100;

    static TSAnalytics& shared();
    // Public, so a separate instance with its own queue can exist beside shared().
    TSAnalytics() = default;

    // Appends the event, keeps the newest 100 and logs "Event: <raw> [<pairs>]".
    void track(Event event, const Properties& properties = {});
    void removeAll() { m_eventQueue.clear(); }
    // This refers to the live list, which later track() or removeAll() calls change; take a copy
    // to keep a snapshot.
    const QList<Entry>& eventQueue() const { return m_eventQueue; }

    // The properties as the log line writes them: [:] when empty, else ["k": "v", ...].
    static QString propertiesText(const Properties& properties);

private:
    QList<Entry> m_eventQueue;
};

template <>
struct ts::EnumTable<TSAnalytics::Event> {
    using E = TSAnalytics::Event;
    // The array takes its size from the rows, so the declaration itself does not notice an
    // enumerator without a row.
    static constexpr std::array cases{
        EnumCase<E>{E::appLaunched, "app_launched"},
        EnumCase<E>{E::appBackgrounded, "app_backgrounded"},
        EnumCase<E>{E::onboardingCompleted, "onboarding_completed"},
        EnumCase<E>{E::resumeCreated, "resume_created"},
        EnumCase<E>{E::resumeExported, "resume_exported"},
        EnumCase<E>{E::atsOptimizationUsed, "ats_optimization_used"},
        EnumCase<E>{E::coverLetterGenerated, "cover_letter_generated"},
        EnumCase<E>{E::jobApplicationAdded, "job_application_added"},
        EnumCase<E>{E::interviewScheduled, "interview_scheduled"},
        EnumCase<E>{E::interviewPrepUsed, "interview_prep_used"},
        EnumCase<E>{E::contractImported, "contract_imported"},
        EnumCase<E>{E::contractAnalyzed, "contract_analyzed"},
        EnumCase<E>{E::clauseExplained, "clause_explained"},
        EnumCase<E>{E::contractSigned, "contract_signed"},
        EnumCase<E>{E::counterProposalGenerated, "counter_proposal_generated"},
        EnumCase<E>{E::writingTemplateUsed, "writing_template_used"},
        EnumCase<E>{E::freeformWritingUsed, "freeform_writing_used"},
        EnumCase<E>{E::taskCreated, "task_created"},
        EnumCase<E>{E::meetingCreated, "meeting_created"},
        EnumCase<E>{E::reminderCreated, "reminder_created"},
        EnumCase<E>{E::dailyBriefingViewed, "daily_briefing_viewed"},
        EnumCase<E>{E::documentScanned, "document_scanned"},
        EnumCase<E>{E::documentImported, "document_imported"},
        EnumCase<E>{E::proDocCreated, "pro_doc_created"},
        EnumCase<E>{E::aiQueryMade, "ai_query_made"},
        EnumCase<E>{E::aiProviderChanged, "ai_provider_changed"},
        EnumCase<E>{E::profileUpdated, "profile_updated"},
    };
};
