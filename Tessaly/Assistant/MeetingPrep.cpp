/*
 * Gathers what is known about a meeting and has the AI turn it into a brief. MeetingPrepSources
 * wraps the stores in functions, meetingDossier() calls them to build the dossier, and
 * meetingPrepContext() puts the meeting's own lines in front of it to form the prompt.
 * MeetingPrepModel::load() drives this: it refreshes the dossier first, then awaits the brief, and
 * announces progress through changed().
 */
#include "Tessaly/Assistant/MeetingPrep.h"

#include "System/Foundation/Errors.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/AI/CorvaneAIError.h"
#include "Tessaly/Agents/PersonalCRM.h"
#include "Tessaly/Career/CareerManager.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Meetings/MeetingRecordStore.h"
#include "Tessaly/Platform/ProtectedClipboard.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QPointer>
#include <algorithm>

MeetingPrepSources MeetingPrepSources::of(SecretaryManager& secretary, CareerManager* career, PersonalCRM* crm,
                                          MeetingRecordStore* meetings, ConnectionsHub* connections) {
    // The functions may outlive the stores, so they capture QPointers, which turn null when the
    // store is deleted; the function then returns an empty list.
    QPointer<SecretaryManager> store(&secretary);
    MeetingPrepSources sources;
    sources.contacts = [store] { return store ? store->contacts() : QList<SecretaryContact>(); };
    // Without the store the function stays empty, and calling an empty std::function throws, which
    // is why meetingDossier() tests every source before the call.
    if (career)
        sources.networking = [careerStore = QPointer<CareerManager>(career)] {
            return careerStore ? careerStore->networkingContacts() : QList<NetworkingContact>();
        };
    if (crm)
        sources.crm = [crmStore = QPointer<PersonalCRM>(crm)] {
            return crmStore ? crmStore->contacts() : QList<CRMContact>();
        };
    if (meetings)
        sources.records = [recordings = QPointer<MeetingRecordStore>(meetings)] {
            return recordings ? recordings->records() : QList<MeetingRecord>();
        };
    sources.tasks = [store] { return store ? store->tasks() : QList<SecretaryTask>(); };
    if (connections)
        sources.messages = [hub = QPointer<ConnectionsHub>(connections)] {
            return hub ? hub->messages() : QList<EmailMessage>();
        };
    return sources;
}

MeetingDossier meetingDossier(const Meeting& meeting, const MeetingPrepSources& sources) {
    const QDateTime now = sources.now ? sources.now() : QDateTime::currentDateTimeUtc();
    // Fetched once and used twice, so the people directory and the dossier are built from the same
    // messages.
    const QList<EmailMessage> messages = sources.messages ? sources.messages() : QList<EmailMessage>();
    const QList<PersonCard> people =
        PersonCard::buildDirectory(sources.crm ? sources.crm() : QList<CRMContact>(),
                                   sources.networking ? sources.networking() : QList<NetworkingContact>(),
                                   sources.contacts ? sources.contacts() : QList<SecretaryContact>(), messages, now);
    return MeetingDossier::build(meeting.title, meeting.attendees, people, messages,
                                 sources.tasks ? sources.tasks() : QList<SecretaryTask>(),
                                 sources.records ? sources.records() : QList<MeetingRecord>(), meeting.startTime);
}

QString meetingPrepContext(const Meeting& meeting, const MeetingPrepSources& sources) {
    // The duration is in seconds and the cast drops the fraction: 2700 gives 45 minutes, 100 gives
    // 1.
    QStringList lines{
        QStringLiteral("MEETING: ") + meeting.title,
        QStringLiteral("WHEN: ") +
            ts::Formatters::dateTime(meeting.startTime, ts::DateStyle::Abbreviated, ts::TimeStyle::Short) +
            QStringLiteral(" for ") + QString::number(qint64(meeting.duration / 60)) + QStringLiteral(" minutes"),
        QStringLiteral("ATTENDEES: ") + meeting.attendees.join(QStringLiteral(", ")),
        QStringLiteral("AGENDA: ") + meeting.agenda.value_or(QStringLiteral("Not provided")),
        QStringLiteral("NOTES: ") + meeting.notes.value_or(QStringLiteral("None")),
    };
    const MeetingDossier dossier = meetingDossier(meeting, sources);
    if (!dossier.isEmpty()) lines.append(dossier.promptText());
    return lines.join(u'\n');
}

namespace meeting_prep {

QString instructions() {
    return QStringLiteral(
        "You are an executive meeting-preparation assistant. Use only the supplied meeting, contact, career and task "
        "context. Be practical and concise. If facts are missing, put them in questions rather than inventing them.");
}

QString detailLine(const PersonCard& person, const QDateTime& now) {
    QStringList parts{person.role, person.company,
                      QStringLiteral("relationship ") + ts::rawValue(person.health).toLower()};
    if (person.lastContact)
        parts.append(QStringLiteral("last contact ") + ts::Formatters::relativeDate(*person.lastContact, now));
    // Drops an empty role or company, so that no separator is left standing next to nothing.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString emailLine(const EmailMessage& message) {
    return (message.fromName.isEmpty() ? message.fromAddress : message.fromName) + QStringLiteral(": ") +
           message.subject;
}

QString lastTimeHeader(const MeetingDossier::LastTime& lastTime) {
    return QStringLiteral("Last Time \u00B7 ") + ts::Formatters::date(lastTime.date, ts::DateStyle::Abbreviated);
}

bool showsAttendees(const MeetingDossier& dossier) {
    return std::any_of(dossier.attendees.begin(), dossier.attendees.end(),
                       [](const MeetingDossier::Attendee& a) { return a.person.has_value(); });
}

}  // namespace meeting_prep

// The AI client is held by reference and must outlive the model.
MeetingPrepModel::MeetingPrepModel(Meeting meeting, CorvaneAIClient& ai, MeetingPrepSources sources, QObject* parent)
    : QObject(parent), m_meeting(std::move(meeting)), m_ai(ai), m_sources(std::move(sources)) {}

QCoro::Task<void> MeetingPrepModel::load() {
    // The model may be deleted while the coroutine waits. The guard is tested after the await, on
    // both the normal and the failure path, before a member is touched.
    QPointer<MeetingPrepModel> self(this);
    m_dossier = meetingDossier(m_meeting, m_sources);
    // A repeated call still shows the fresh dossier but starts no second request. After a failure
    // m_prep is unset, so a later call tries again.
    if (m_prep || m_loading) {
        Q_EMIT changed();
        co_return;
    }
    m_loading = true;
    m_error.reset();
    m_errorNeedsAISettings = false;
    Q_EMIT changed();
    const QString context = meetingPrepContext(m_meeting, m_sources);
    try {
        AIMeetingPrep prep = co_await generateStructured<AIMeetingPrep>(context, meeting_prep::instructions(), m_ai);
        if (!self) co_return;
        m_prep = std::move(prep);
    } catch (...) {
        if (!self) co_return;
        m_error = ts::errorDescription(std::current_exception());
        m_errorNeedsAISettings = corvane::needsAISettings(std::current_exception());
    }
    // Reached after success and after failure; if the flag stayed set, load() would start no
    // further request.
    m_loading = false;
    Q_EMIT changed();
}

QString MeetingPrepModel::briefText() const { return m_prep ? meetingBriefText(*m_prep, m_meeting.title) : QString(); }

void MeetingPrepModel::copyBrief() const { copyToPasteboard(briefText()); }

// Clearing the brief lets the next load() generate a new one. While a request runs there is no
// stored brief, so the call does nothing.
void MeetingPrepModel::deletePrep() {
    if (!m_prep) return;
    m_prep.reset();
    Q_EMIT changed();
}

#include "moc_MeetingPrep.cpp"
