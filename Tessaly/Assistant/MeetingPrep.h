#pragma once
// Meeting preparation: the dossier of a secretary meeting built from the user's own data,
// the meeting's context text for the AI, and the state of the preparation sheet (the
// dossier rebuilt at every load, the brief generated once, its failure, Delete).
#include "Tessaly/Assistant/TodayAIFeatures.h"
#include "Tessaly/ChiefOfStaff/MeetingDossier.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

class CorvaneAIClient;
class CareerManager;
class ConnectionsHub;
class MeetingRecordStore;
class PersonalCRM;
struct CRMContact;
class SecretaryManager;
struct NetworkingContact;

// Where a dossier's data come from, read at each build.
struct MeetingPrepSources {
    std::function<QList<CRMContact>()> crm;  // the personal CRM's contacts
    std::function<QList<SecretaryContact>()> contacts;
    std::function<QList<NetworkingContact>()> networking;  // the career store's contacts
    std::function<QList<SecretaryTask>()> tasks;
    std::function<QList<EmailMessage>()> messages;  // the connected mail inbox
    std::function<QList<MeetingRecord>()> records;  // the recorded meetings
    std::function<QDateTime()> now;

    // The secretary's contacts and tasks and, with a career store, a CRM and the
    // meeting record store and the connections hub, their contacts, the recorded meetings
    // and the connected inbox.
    static MeetingPrepSources of(SecretaryManager& secretary, CareerManager* career = nullptr,
                                 PersonalCRM* crm = nullptr, MeetingRecordStore* meetings = nullptr,
                                 ConnectionsHub* connections = nullptr);
};

// The meeting's dossier as of now.
MeetingDossier meetingDossier(const Meeting& meeting, const MeetingPrepSources& sources);
// The meeting lines, then the dossier's prompt text when the dossier is not empty.
QString meetingPrepContext(const Meeting& meeting, const MeetingPrepSources& sources);

namespace meeting_prep {
QString instructions();
// Role, company, "relationship <health>" and "last contact <relative date>", joined by " · ".
QString detailLine(const PersonCard& person, const QDateTime& now);
// The e-mail row: the sender's name (or address when it has none), ": " and the subject.
QString emailLine(const EmailMessage& message);
QString lastTimeHeader(const MeetingDossier::LastTime& lastTime);
// True when some attendee matched a person.
bool showsAttendees(const MeetingDossier& dossier);
}  // namespace meeting_prep

class MeetingPrepModel : public QObject {
    Q_OBJECT
public:
    MeetingPrepModel(Meeting meeting, CorvaneAIClient& ai, MeetingPrepSources sources, QObject* parent = nullptr);

    const Meeting& meeting() const { return m_meeting; }
    const MeetingDossier& dossier() const { return m_dossier; }
    const std::optional<AIMeetingPrep>& prep() const { return m_prep; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    // The error is mended in AI Settings (nothing connected, cloud AI not allowed, ...).
    bool errorNeedsAISettings() const { return m_errorNeedsAISettings; }
    QDateTime now() const { return m_sources.now ? m_sources.now() : QDateTime::currentDateTimeUtc(); }

    // Rebuilds the dossier and, when there is no brief yet, generates one.
    QCoro::Task<void> load();
    // The text "Copy Brief" copies: title, objective, talking points and questions.
    QString briefText() const;
    void copyBrief() const;
    void deletePrep();

Q_SIGNALS:
    void changed();

private:
    Meeting m_meeting;
    CorvaneAIClient& m_ai;
    MeetingPrepSources m_sources;
    MeetingDossier m_dossier;
    std::optional<AIMeetingPrep> m_prep;
    bool m_loading = false;
    std::optional<QString> m_error;
    bool m_errorNeedsAISettings = false;
};
