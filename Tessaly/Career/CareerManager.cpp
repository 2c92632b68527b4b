/*
 * Keeps six career lists in memory, filled together from the protected store and handed out by
 * reference. Each read goes through readLists: read builds a Lists without touching the object,
 * publish moves it into the members and drops the two derived lists, and then changed is emitted.
 * updateApplication is the one edit, and it asks m_load first, because an edit made while a read
 * is out would be lost when publish replaces the lists.
 */
#include "Tessaly/Career/CareerManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>

struct CareerManager::Lists {
    QList<Resume> resumes;
    QList<CoverLetter> coverLetters;
    QList<JobApplication> jobApplications;
    QList<SavedJob> savedJobs;
    QList<Interview> interviews;
    QList<NetworkingContact> networkingContacts;
};

CareerManager& CareerManager::shared() {
    // Never deleted, so references taken from it stay good until the process ends.
    static auto* instance = new CareerManager(SecureStore::shared());
    return *instance;
}

CareerManager::CareerManager(SecureStore& store, Clock clock, QObject* parent)
    : QObject(parent), m_store(store), m_clock(std::move(clock)) {
    // The shared instance is made on the main thread while the window shows: it reads
    // in the background. Stores of tests read at once.
    m_background = &store == &SecureStore::shared() && QCoreApplication::instance();
    // m_background must be set by now; the closure below uses it again for later reloads.
    readLists(m_background);
    // The store keeps this closure; once the manager is gone the QPointer is null and a reload
    // does nothing.
    m_store.registerReloader([self = QPointer<CareerManager>(this)] {
        if (self) self->readLists(self->m_background);
    });
}

// Static and given only the store, so a worker can run it without touching the members. Each key
// falls back to an empty list by itself: one undecodable list does not cost the other five.
CareerManager::Lists CareerManager::read(SecureStore& store) {
    Lists lists;
    lists.resumes = loadSecureValue<QList<Resume>>(resumesKey, store).value_or(QList<Resume>());
    lists.coverLetters = loadSecureValue<QList<CoverLetter>>(coverLettersKey, store).value_or(QList<CoverLetter>());
    lists.jobApplications =
        loadSecureValue<QList<JobApplication>>(applicationsKey, store).value_or(QList<JobApplication>());
    lists.savedJobs = loadSecureValue<QList<SavedJob>>(savedJobsKey, store).value_or(QList<SavedJob>());
    lists.interviews = loadSecureValue<QList<Interview>>(interviewsKey, store).value_or(QList<Interview>());
    lists.networkingContacts =
        loadSecureValue<QList<NetworkingContact>>(networkingKey, store).value_or(QList<NetworkingContact>());
    return lists;
}

void CareerManager::publish(Lists lists) {
    m_resumes = std::move(lists.resumes);
    m_coverLetters = std::move(lists.coverLetters);
    m_jobApplications = std::move(lists.jobApplications);
    m_savedJobs = std::move(lists.savedJobs);
    m_interviews = std::move(lists.interviews);
    m_networkingContacts = std::move(lists.networkingContacts);
    // Both caches hold copies of records from the replaced lists.
    m_activeApplications.reset();
    m_upcomingInterviews.reset();
}

void CareerManager::load() { readLists(false); }

void CareerManager::loadInBackground() { readLists(true); }

void CareerManager::readLists(bool inBackground) {
    m_load.read(
        this, inBackground, [store = &m_store] { return read(*store); },
        [](CareerManager& self, Lists lists) { self.publish(std::move(lists)); },
        [inBackground](CareerManager& self, bool changedMeanwhile) {
            // Only the applications are written, being the only list that can be edited here.
            if (changedMeanwhile) self.saveApplications();
            Q_EMIT self.changed();
            // Comes after changed; a read made at once emits changed alone.
            if (inBackground) Q_EMIT self.loaded();
        });
}

// The reference points into the cache, so it holds only until the next publish or
// updateApplication.
const QList<JobApplication>& CareerManager::activeApplications() const {
    if (!m_activeApplications) {
        QList<JobApplication> active;
        for (const JobApplication& application : m_jobApplications)
            if (!isClosed(application.status)) active.append(application);
        // Dates of 3, 5 and 5 May come out as 5, 5, 3, the two equal ones in stored order.
        std::stable_sort(active.begin(), active.end(), [](const JobApplication& a, const JobApplication& b) {
            return a.dateApplied > b.dateApplied;
        });
        m_activeApplications = std::move(active);
    }
    return *m_activeApplications;
}

const QList<Interview>& CareerManager::upcomingInterviews() const {
    if (!m_upcomingInterviews) {
        QList<Interview> upcoming;
        // The clock counts only while the list is built; later calls return the same list until
        // the cache is cleared.
        for (const Interview& interview : m_interviews)
            if (interview.date > now()) upcoming.append(interview);
        std::stable_sort(upcoming.begin(), upcoming.end(),
                         [](const Interview& a, const Interview& b) { return a.date < b.date; });
        m_upcomingInterviews = std::move(upcoming);
    }
    return *m_upcomingInterviews;
}

void CareerManager::updateApplication(const JobApplication& application) {
    // While the lists are read, the application is looked for in what the read brings.
    if (m_load.keep([=, this] { updateApplication(application); })) return;
    const auto it = std::find_if(m_jobApplications.begin(), m_jobApplications.end(),
                                 [&](const JobApplication& stored) { return stored.id == application.id; });
    // An unknown id leaves before the save: nothing is written and no signal goes out.
    if (it == m_jobApplications.end()) return;
    *it = application;
    saveApplications();
    // Cleared after the copy above, since the argument may itself refer into the cached list.
    m_activeApplications.reset();
    m_upcomingInterviews.reset();
    Q_EMIT changed();
}

void CareerManager::saveApplications() {
    // An application that cannot be encoded (a date that is no number) is not written.
    if (const auto bytes = ts::json::encode(m_jobApplications)) m_store.setData(*bytes, applicationsKey);
}

#include "moc_CareerManager.cpp"
