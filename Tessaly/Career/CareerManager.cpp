#include "Tessaly/Career/CareerManager.h"

#include <QPointer>
#include <algorithm>

CareerManager& CareerManager::shared() {
    static auto* instance = new CareerManager(SecureStore::shared());
    return *instance;
}

CareerManager::CareerManager(SecureStore& store, Clock clock, QObject* parent)
    : QObject(parent), m_store(store), m_clock(std::move(clock)) {
    load();
    m_store.registerReloader([self = QPointer<CareerManager>(this)] {
        if (self) self->load();
    });
}

void CareerManager::load() {
    m_resumes = loadSecureValue<QList<Resume>>(resumesKey, m_store).value_or(QList<Resume>());
    m_coverLetters = loadSecureValue<QList<CoverLetter>>(coverLettersKey, m_store).value_or(QList<CoverLetter>());
    m_jobApplications =
        loadSecureValue<QList<JobApplication>>(applicationsKey, m_store).value_or(QList<JobApplication>());
    m_savedJobs = loadSecureValue<QList<SavedJob>>(savedJobsKey, m_store).value_or(QList<SavedJob>());
    m_interviews = loadSecureValue<QList<Interview>>(interviewsKey, m_store).value_or(QList<Interview>());
    m_networkingContacts =
        loadSecureValue<QList<NetworkingContact>>(networkingKey, m_store).value_or(QList<NetworkingContact>());
    m_activeApplications.reset();
    m_upcomingInterviews.reset();
    Q_EMIT changed();
}

const QList<JobApplication>& CareerManager::activeApplications() const {
    if (!m_activeApplications) {
        QList<JobApplication> active;
        for (const JobApplication& application : m_jobApplications)
            if (!isClosed(application.status)) active.append(application);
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
        for (const Interview& interview : m_interviews)
            if (interview.date > now()) upcoming.append(interview);
        std::stable_sort(upcoming.begin(), upcoming.end(),
                         [](const Interview& a, const Interview& b) { return a.date < b.date; });
        m_upcomingInterviews = std::move(upcoming);
    }
    return *m_upcomingInterviews;
}

void CareerManager::updateApplication(const JobApplication& application) {
    const auto it = std::find_if(m_jobApplications.begin(), m_jobApplications.end(),
                                 [&](const JobApplication& stored) { return stored.id == application.id; });
    if (it == m_jobApplications.end()) return;
    *it = application;
    saveApplications();
    m_activeApplications.reset();
    m_upcomingInterviews.reset();
    Q_EMIT changed();
}

void CareerManager::saveApplications() {
    // An application that cannot be encoded (a date that is no number) is not written.
    if (const auto bytes = ts::json::encode(m_jobApplications)) m_store.setData(*bytes, applicationsKey);
}
