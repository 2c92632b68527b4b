#pragma once
// The career coach's material: STAR stories, job offers being weighed, mock-interview
// practice sessions and the weekly application goal, kept sealed in "Career/coach.json".
// Every change of a list or the goal goes through one call that saves the whole store.
//
// The application's store reads on the worker pool. A change made while a read is out
// shows at once and is made again on what the read brings: a list's change record by
// record (by id), the goal as its value; nothing is written before the read is back.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Platform/BackgroundLoad.h"
#include "Tessaly/Platform/SealedRecordFile.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QUuid>
#include <optional>

struct STARStory {
    QUuid id = QUuid::createUuid();
    QString title;
    QString situation;
    QString task;
    QString action;
    QString result;
    QStringList skills;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    bool operator==(const STARStory&) const = default;
};
TS_JSON_FIELDS(STARStory, id, title, situation, task, action, result, skills, createdAt)

struct JobOffer {
    enum class Status { pending, accepted, declined, expired };
    QUuid id = QUuid::createUuid();
    QString company;
    QString role;
    double baseSalary = 0;
    double bonusPercent = 0;  // of baseSalary: 10 means 10 %
    double annualEquity = 0;
    double signingBonus = 0;
    double benefitsValue = 0;
    int ptoDays = 0;
    bool isRemote = false;
    int commuteMinutes = 0;
    int growth = 0;
    int culture = 0;
    double costOfLivingIndex = 0;
    std::optional<QDateTime> deadline;
    Status status = Status::pending;
    QString notes;
    bool operator==(const JobOffer&) const = default;

    // Base, bonus, equity, benefits and the signing bonus of the first year.
    double yearOneValue() const {
        return baseSalary + baseSalary * bonusPercent / 100 + annualEquity + benefitsValue + signingBonus;
    }
};

template <>
struct ts::EnumTable<JobOffer::Status> {
    using E = JobOffer::Status;
    static constexpr std::array cases{
        EnumCase<E>{E::pending, "Pending", "Pending"},
        EnumCase<E>{E::accepted, "Accepted", "Accepted"},
        EnumCase<E>{E::declined, "Declined", "Declined"},
        EnumCase<E>{E::expired, "Expired", "Expired"},
    };
};
TS_JSON_FIELDS(JobOffer, id, company, role, baseSalary, bonusPercent, annualEquity, signingBonus, benefitsValue,
               ptoDays, isRemote, commuteMinutes, growth, culture, costOfLivingIndex, deadline, status, notes)

struct PracticeAnswer {
    QUuid id = QUuid::createUuid();
    QString question;
    QString competency;
    QString answer;
    std::optional<int> score;  // absent until scored
    QString feedback;
    QString improvedAnswer;
    bool operator==(const PracticeAnswer&) const = default;
};
TS_JSON_FIELDS(PracticeAnswer, id, question, competency, answer, score, feedback, improvedAnswer)

struct PracticeSession {
    QUuid id = QUuid::createUuid();
    QString role;
    QString company;
    QDateTime date = QDateTime::currentDateTimeUtc();
    QList<PracticeAnswer> answers;
    bool operator==(const PracticeSession&) const = default;
};
TS_JSON_FIELDS(PracticeSession, id, role, company, date, answers)

class CareerCoachStore : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maximumStoredSessions = 50;
    static constexpr int defaultWeeklyGoal = 10;

    static CareerCoachStore& shared();
    // <data folder>/Career/coach.json
    static QString defaultPath();
    // Loads the file without saving, at once or on the worker pool when `inBackground`
    // (the application's store); an undecodable one is kept aside as
    // "coach.json.unreadable" and the store starts with its defaults. Read again when a
    // locked file opens and after a restore (through `reloads`).
    CareerCoachStore(QString path, ts::FileProtection& protection, SecureStore* reloads = nullptr,
                     QObject* parent = nullptr, bool inBackground = false);

    const QList<STARStory>& stories() const { return m_stories; }
    const QList<JobOffer>& offers() const { return m_offers; }
    // Newest first: a new session goes to the front, so the 50 written are the newest.
    const QList<PracticeSession>& sessions() const { return m_sessions; }
    int weeklyGoal() const { return m_weeklyGoal; }
    const QString& path() const { return m_file.path(); }
    // A background read is out: the values are what changed since, until it is back.
    bool isLoading() const { return m_load.isLoading(); }

    // Each replaces its value, announces the change and saves the whole store.
    void setStories(QList<STARStory> stories);
    void setOffers(QList<JobOffer> offers);
    void setSessions(QList<PracticeSession> sessions);
    void setWeeklyGoal(int goal);
    void addSession(PracticeSession session);

    // Writes the store (at most the first 50 sessions); nothing while a background read is
    // out. A failure is logged and memory keeps its values.
    void save();
    // Reads the file again, in the background when the store reads so; `changed` follows
    // once the values are in.
    void reload();

Q_SIGNALS:
    void changed();

private:
    void load();
    // Makes `records` the list; while a read is out, what that did to the list shown is
    // made again on the one it brings (records not listed there go first or last).
    template <typename Record>
    void replace(QList<Record>& list, QList<Record> records, bool newFirst);
    void commit();

    SealedRecordFile m_file;
    QList<STARStory> m_stories;
    QList<JobOffer> m_offers;
    QList<PracticeSession> m_sessions;
    int m_weeklyGoal = defaultWeeklyGoal;
    bool m_inBackground = false;
    BackgroundLoad m_load;
};
