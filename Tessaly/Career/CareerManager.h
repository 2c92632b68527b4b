#pragma once
// The career store: resumes, cover letters, job applications, saved jobs, interviews
// and networking contacts, each list read from the protected store under its own
// "career_*" key at creation and on every reload. Nothing adds or removes records here;
// the one write replaces a job application (the chief of staff moves one to another
// status). A list whose stored value cannot be read is empty and its bytes stay as they
// are. The active applications and the upcoming interviews are cached until the next
// load or replacement.
#include "Tessaly/Career/CareerRecords.h"
#include "Tessaly/Career/JobApplication.h"
#include "Tessaly/Platform/BackgroundLoad.h"
#include "Tessaly/Platform/SecureStore.h"

#include <QObject>
#include <functional>
#include <optional>

// The value stored under the key, or nothing when there is none or it does not decode
// as T; nothing is kept aside and nothing is logged.
template <typename T>
std::optional<T> loadSecureValue(const QString& key, SecureStore& store = SecureStore::shared()) {
    const std::optional<QByteArray> bytes = store.data(key);
    if (!bytes) return std::nullopt;
    return ts::json::decode<T>(*bytes);
}

class CareerManager : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    inline static const QString resumesKey = QStringLiteral("career_resumes");
    inline static const QString coverLettersKey = QStringLiteral("career_cover_letters");
    inline static const QString applicationsKey = QStringLiteral("career_applications");
    inline static const QString savedJobsKey = QStringLiteral("career_saved_jobs");
    inline static const QString interviewsKey = QStringLiteral("career_interviews");
    inline static const QString networkingKey = QStringLiteral("career_networking");

    // The application's store: it reads its lists on a worker (at creation and on every
    // reload) and publishes them on the main thread, so the window never waits for them.
    static CareerManager& shared();
    // Loads the lists and registers the reload closure.
    explicit CareerManager(SecureStore& store, Clock clock = {}, QObject* parent = nullptr);
    bool isLoading() const { return m_load.isLoading(); }

    const QList<Resume>& resumes() const { return m_resumes; }
    const QList<CoverLetter>& coverLetters() const { return m_coverLetters; }
    const QList<JobApplication>& jobApplications() const { return m_jobApplications; }
    const QList<SavedJob>& savedJobs() const { return m_savedJobs; }
    const QList<Interview>& interviews() const { return m_interviews; }
    const QList<NetworkingContact>& networkingContacts() const { return m_networkingContacts; }

    // Applications that are not closed, latest date applied first (ties in list order).
    const QList<JobApplication>& activeApplications() const;
    // Interviews dated strictly after the moment of computation, earliest first, whatever
    // their status.
    const QList<Interview>& upcomingInterviews() const;

    // Replaces the first application with the same id as stored (no match: nothing),
    // saves the applications and clears both caches. Callers set the status, notes and
    // lastUpdated themselves.
    void updateApplication(const JobApplication& application);
    // Re-reads all six lists and clears both caches.
    void load();
    // The same on a worker; the lists are published on the main thread when read.
    void loadInBackground();

Q_SIGNALS:
    void changed();
    // A background read was published.
    void loaded();

private:
    struct Lists;
    static Lists read(SecureStore& store);
    void publish(Lists lists);
    void readLists(bool inBackground);
    void saveApplications();
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

    SecureStore& m_store;
    Clock m_clock;
    QList<Resume> m_resumes;
    QList<CoverLetter> m_coverLetters;
    QList<JobApplication> m_jobApplications;
    QList<SavedJob> m_savedJobs;
    QList<Interview> m_interviews;
    QList<NetworkingContact> m_networkingContacts;
    mutable std::optional<QList<JobApplication>> m_activeApplications;
    mutable std::optional<QList<Interview>> m_upcomingInterviews;
    bool m_background = false;
    BackgroundLoad m_load;
};
