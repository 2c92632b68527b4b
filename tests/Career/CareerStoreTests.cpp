/*
 * Checks the career records and the CareerManager that holds them in lists. The record tests
 * encode and decode single values and pin down which fields may be missing, null or unknown. The
 * manager tests fill a SecureStore with encoded lists, build a manager on it and compare its
 * lists, including the derived ones for active applications and upcoming interviews. Data put into
 * the store later reaches an existing manager only when it reads again, through the store's
 * reloaders or a background load.
 */
#include "Tessaly/Career/CareerManager.h"
#include "tests/Design/StoreFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace career_store_tests {

namespace {

// Takes hours and seconds but no minutes, which stay 0.
QDateTime careerUtc(int y, int m, int d, int h = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, 0, s), Qt::UTC);
}

QJsonObject objectOf(const QByteArray& bytes) { return QJsonDocument::fromJson(bytes).object(); }

// A JSON document holds an array or an object at its top. Any other value would come out here as
// an empty object.
QByteArray bytesOf(const QJsonValue& value) {
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

const QString kId = QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF");

// Both dates get the same value, so a list sorted by either one has the same order.
JobApplication application(const char* company, ApplicationStatus status, const QDateTime& applied) {
    JobApplication a;
    a.company = QString::fromLatin1(company);
    a.position = QStringLiteral("Engineer");
    a.status = status;
    a.dateApplied = applied;
    a.lastUpdated = applied;
    return a;
}

// Each call makes new ids, so the interviews differ even when their dates are equal.
Interview interview(const QDateTime& date, InterviewStatus status = InterviewStatus::scheduled) {
    Interview i;
    i.id = QUuid::createUuid();
    i.applicationId = QUuid::createUuid();
    i.date = date;
    i.status = status;
    return i;
}

QStringList companies(const QList<JobApplication>& list) {
    QStringList out;
    for (const JobApplication& a : list) out.append(a.company);
    return out;
}

template <typename T>
void store(SecureStore& s, const QString& key, const QList<T>& list) {
    // Goes straight to the store, so a manager that already exists keeps its old list until it
    // reads again.
    s.setData(ts::json::encode(list).value(), key);
}

}  // namespace

TEST(CareerRecords, AnApplicationReadsLenientlyWithItsDefaults) {
    // An application without a date gets the current time. The clock is read on both sides of the
    // decoding, so any moment between the two is accepted.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto minimal = ts::json::decode<JobApplication>(R"({"id":")" + kId.toLatin1() +
                                                          R"(","company":"Acme","position":"Engineer"})");
    const QDateTime after = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->status, ApplicationStatus::saved);
    EXPECT_FALSE(minimal->isRemote);
    EXPECT_TRUE(minimal->jobDescription.isEmpty() && minimal->location.isEmpty() && minimal->notes.isEmpty() &&
                minimal->prepNotes.isEmpty());
    EXPECT_TRUE(minimal->dateApplied >= before && minimal->dateApplied <= after);
    // The missing lastUpdated takes the value of dateApplied, not a second look at the clock,
    // which could differ slightly.
    EXPECT_EQ(minimal->lastUpdated, minimal->dateApplied);
    EXPECT_TRUE(minimal->followUpDates.isEmpty() && minimal->interviewIds.isEmpty());
    EXPECT_FALSE(minimal->salary || minimal->resumeUsed || minimal->coverLetterUsed || minimal->contactName ||
                 minimal->contactEmail || minimal->applicationURL || minimal->source);

    struct Case {
        const char* name;
        QJsonObject extra;                        // merged into id, company and position
        std::optional<ApplicationStatus> status;  // none: unreadable
        // Names a key to take out after the merge; the empty default removes nothing.
        const char* drop = "";
    };
    // Leniency covers what is absent or null in fields that have a default. An unknown status, a
    // wrong type, or a required field that is missing or null makes the whole record unreadable.
    // The status is stored as its display text, so "Phone Interview" is read and the case name
    // "applied" is not.
    const QList<Case> cases{
        {"null status", {{"status", QJsonValue::Null}}, ApplicationStatus::saved},
        {"display text", {{"status", "Phone Interview"}}, ApplicationStatus::phoneInterview},
        {"case name", {{"status", "applied"}}, std::nullopt},
        {"wrong type", {{"isRemote", "yes"}}, std::nullopt},
        {"null optional",
         {{"salary", QJsonValue::Null}, {"status", "Offer Received"}},
         ApplicationStatus::offerReceived},
        {"no company", {}, std::nullopt, "company"},
        {"null position", {{"position", QJsonValue::Null}}, std::nullopt},
    };
    for (const Case& c : cases) {
        QJsonObject object{{"id", kId}, {"company", "Acme"}, {"position", "Engineer"}};
        for (auto it = c.extra.begin(); it != c.extra.end(); ++it) object.insert(it.key(), it.value());
        // Looks at the first character: for the empty default it is the terminating zero, so the
        // step is skipped.
        if (*c.drop) object.remove(QString::fromLatin1(c.drop));
        const auto read = ts::json::decode<JobApplication>(bytesOf(object));
        // A case without an expected status must fail to decode, and one with a status must
        // succeed.
        EXPECT_EQ(read.has_value(), c.status.has_value()) << c.name;
        if (read && c.status) {
            EXPECT_EQ(read->status, *c.status) << c.name;
        }
    }

    const auto applied = ts::json::decode<JobApplication>(R"({"id":")" + kId.toLatin1() +
                                                          R"(","company":"A","position":"P","dateApplied":86400})");
    ASSERT_TRUE(applied);
    // Dates are seconds since the start of 2001 in UTC, so 86400 is 2 January. With a date given,
    // lastUpdated follows that date and not the current time.
    EXPECT_EQ(applied->lastUpdated, careerUtc(2001, 1, 2));
}

TEST(CareerRecords, WritingLeavesOutAbsentOptionalsAndKeepsTheRest) {
    JobApplication a = application("Acme", ApplicationStatus::applied, careerUtc(2001, 1, 2));
    const QJsonObject written = objectOf(ts::json::encode(a).value());
    EXPECT_EQ(written.value("dateApplied"), 86400);
    EXPECT_EQ(written.value("status"), QStringLiteral("Applied"));
    // An unset optional leaves no key at all, so it can be told from a text that is set but empty.
    for (const char* key :
         {"salary", "resumeUsed", "coverLetterUsed", "contactName", "contactEmail", "applicationURL", "source"})
        EXPECT_FALSE(written.contains(QLatin1String(key))) << key;
    // Fields that aren't optional are written even when they are empty.
    for (const char* key : {"jobDescription", "location", "notes", "prepNotes", "followUpDates", "interviewIds"})
        EXPECT_TRUE(written.contains(QLatin1String(key))) << key;
    EXPECT_EQ(ts::json::decode<JobApplication>(ts::json::encode(a).value()), a);

    // The helper sets none of the four optional texts, so their keys must be missing and must read
    // back as unset.
    Interview bare = interview(careerUtc(2024, 5, 6, 10));
    const QJsonObject interviewJSON = objectOf(ts::json::encode(bare).value());
    for (const char* key : {"interviewerName", "location", "meetingLink", "feedback"})
        EXPECT_FALSE(interviewJSON.contains(QLatin1String(key))) << key;
    const auto back = ts::json::decode<Interview>(ts::json::encode(bare).value());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->date, bare.date);
    EXPECT_FALSE(back->interviewerName || back->location || back->meetingLink || back->feedback);

    EXPECT_EQ(ts::enumFromRaw<ApplicationStatus>(QStringLiteral("Phone Interview")), ApplicationStatus::phoneInterview);
    // The match is exact: other case, the enumerator's name and a leading blank are all refused.
    for (const char* raw : {"phone interview", "phoneInterview", " Phone Interview"})
        EXPECT_FALSE(ts::enumFromRaw<ApplicationStatus>(QString::fromLatin1(raw))) << raw;
}

TEST(CareerRecords, ResumesAreReadStrictlyAndEqualById) {
    Resume resume;
    resume.id = QUuid::createUuid();
    resume.name = QStringLiteral("Main");
    resume.lastModified = careerUtc(2024, 1, 1);
    resume.projects.append(ResumeProject{QUuid::createUuid(), QStringLiteral("Site"), QStringLiteral("d"), {}, {}});
    resume.education.append(Education{QUuid::createUuid(),
                                      QStringLiteral("U"),
                                      QStringLiteral("BSc"),
                                      QStringLiteral("CS"),
                                      careerUtc(2010, 6, 1),
                                      std::nullopt,
                                      std::nullopt,
                                      {}});
    // Starts from a complete encoded resume and then alters one key at a time, so a failure can be
    // traced to that key.
    QJsonObject json = objectOf(ts::json::encode(resume).value());
    EXPECT_EQ(json.value("template"), QStringLiteral("Professional"));
    // Qt's JSON containers hand out copies. The changed degree has to be put back into the array,
    // and the array into the resume, or the null would never reach the decoder.
    QJsonArray education = json.value("education").toArray();
    QJsonObject degree = education[0].toObject();
    degree.insert("gpa", QJsonValue::Null);
    education[0] = degree;
    json.insert("education", education);
    const auto read = ts::json::decode<Resume>(bytesOf(json));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->projects[0].url);
    EXPECT_FALSE(read->education[0].gpa);
    // One missing list rejects the whole resume, whereas an application without its lists is read
    // with empty ones.
    json.remove("languages");
    EXPECT_FALSE(ts::json::decode<Resume>(bytesOf(json)));

    // The copy keeps the id, and equality and hash go by that alone. Comparing two resumes
    // therefore says nothing about their contents; check the fields for that.
    Resume renamed = resume;
    renamed.name = QStringLiteral("Other");
    EXPECT_EQ(renamed, resume);
    EXPECT_EQ(qHash(renamed), qHash(resume));
}

TEST(CareerManager, ListsDerivedListsAndTheOneWrite) {
    design_test::ProtectedStore s;
    // The managers get a clock that returns this variable by reference, so assigning to it moves
    // their time.
    QDateTime now = careerUtc(2024, 3, 10, 12);
    {
        CareerManager empty(s.store, [&] { return now; });
        EXPECT_TRUE(empty.jobApplications().isEmpty() && empty.resumes().isEmpty() &&
                    empty.activeApplications().isEmpty() && empty.upcomingInterviews().isEmpty());
        // Building a manager and asking for its lists must leave the store untouched, with no
        // empty lists written under the keys.
        for (const QString& key :
             {CareerManager::resumesKey, CareerManager::coverLettersKey, CareerManager::applicationsKey,
              CareerManager::savedJobsKey, CareerManager::interviewsKey, CareerManager::networkingKey})
            EXPECT_FALSE(s.store.data(key)) << key.toStdString();
    }
    const JobApplication a = application("A", ApplicationStatus::applied, careerUtc(2024, 3, 1));
    const JobApplication b = application("B", ApplicationStatus::interview, careerUtc(2024, 3, 5));
    const JobApplication c = application("C", ApplicationStatus::accepted, careerUtc(2024, 3, 9));
    // Has the same date as B and is stored after it, to show that equal dates keep their stored
    // order.
    const JobApplication tie = application("Tie", ApplicationStatus::screening, careerUtc(2024, 3, 5));
    JobApplication twin = application("Twin", ApplicationStatus::saved, careerUtc(2024, 2, 1));
    twin.id = a.id;  // a second record with A's id
    store(s.store, CareerManager::applicationsKey, QList<JobApplication>{a, b, c, tie, twin});
    // One interview a minute ahead but cancelled, one exactly now and one a second ahead, stored
    // out of order on purpose.
    store(s.store, CareerManager::interviewsKey,
          QList<Interview>{interview(now.addSecs(60), InterviewStatus::cancelled), interview(now),
                           interview(now.addSecs(1))});

    CareerManager career(s.store, [&] { return now; });
    // Newest first: B and Tie of 5 March, A of 1 March, Twin of 1 February. C has the latest date
    // but is left out because it is accepted.
    EXPECT_EQ(companies(career.activeApplications()),
              (QStringList{QStringLiteral("B"), QStringLiteral("Tie"), QStringLiteral("A"), QStringLiteral("Twin")}));
    const QList<Interview> upcoming = career.upcomingInterviews();
    ASSERT_EQ(upcoming.size(), 2);  // the one at this very moment is not upcoming
    EXPECT_EQ(upcoming[0].date, now.addSecs(1));
    // The order is soonest first, 1 second before 60, and a cancelled interview still counts as
    // upcoming.
    EXPECT_EQ(upcoming[1].status, InterviewStatus::cancelled);
    now = now.addSecs(3600);  // cached: the passed interviews stay until the next change
    EXPECT_EQ(career.upcomingInterviews().size(), 2);

    // Gets the writes of the setup out of the way before counting starts.
    s.store.flush();
    int writes = 0;
    // The comparison adds 1 for the applications key and 0 for any other, so writes to other lists
    // don't disturb the count.
    s.store.setBeforeFileWriteForTesting([&](const QString& key) { writes += key == CareerManager::applicationsKey; });
    JobApplication unknown = a;
    unknown.id = QUuid::createUuid();
    // An id that is not in the list is ignored: nothing is added and no write is queued.
    career.updateApplication(unknown);
    EXPECT_FALSE(s.store.hasPending(CareerManager::applicationsKey));

    JobApplication rejected = a;
    rejected.status = ApplicationStatus::rejected;
    career.updateApplication(rejected);
    s.store.flush();
    // One update leads to one file write of the list.
    EXPECT_EQ(writes, 1);
    // A drops out as rejected, while Twin stays although it has the same id.
    EXPECT_EQ(companies(career.activeApplications()),
              (QStringList{QStringLiteral("B"), QStringLiteral("Tie"), QStringLiteral("Twin")}));
    EXPECT_EQ(career.jobApplications()[0].status, ApplicationStatus::rejected);
    EXPECT_EQ(career.jobApplications()[4].status, ApplicationStatus::saved);  // only the first is replaced
    // The clock is an hour on, past both interviews at 12:00:01 and 12:01:00. Changing an
    // application is enough to refresh this list too.
    EXPECT_TRUE(career.upcomingInterviews().isEmpty());                       // recomputed after the change
}

TEST(CareerManager, ABadListIsEmptyAloneAndARestoreReloadsEverything) {
    design_test::ProtectedStore s;
    // The first record is fine and the second lacks its company. They share an id, but the missing
    // key is what makes the list undecodable.
    QJsonArray applications{QJsonObject{{"id", kId}, {"company", "Acme"}, {"position", "P"}},
                            QJsonObject{{"id", kId}, {"position", "No company"}}};
    const QByteArray bad = bytesOf(applications);
    s.store.setData(bad, CareerManager::applicationsKey);
    NetworkingContact ann;
    ann.id = QUuid::createUuid();
    ann.name = QStringLiteral("Ann");
    store(s.store, CareerManager::networkingKey, QList<NetworkingContact>{ann});

    CareerManager career(s.store);
    // The good record is dropped along with the bad one, because a list is decoded as a whole. The
    // contacts under their own key are not affected.
    EXPECT_TRUE(career.jobApplications().isEmpty());
    ASSERT_EQ(career.networkingContacts().size(), 1);
    // The bytes stay in place and no copy is made under another key, so the user's data lasts
    // until something writes this list.
    EXPECT_EQ(s.store.data(CareerManager::applicationsKey), bad);
    EXPECT_FALSE(s.store.data(CareerManager::applicationsKey + QStringLiteral(".unreadable")));

    // A restore: new bytes under every key, then the reloaders.
    applications.removeLast();
    // With the bad record removed, the same key now holds a list that decodes.
    s.store.setData(bytesOf(applications), CareerManager::applicationsKey);
    Resume resume;
    resume.id = QUuid::createUuid();
    resume.lastModified = careerUtc(2024, 1, 3);
    store(s.store, CareerManager::resumesKey, QList<Resume>{resume});
    CoverLetter letter;
    letter.lastModified = careerUtc(2024, 1, 1);
    SavedJob job;
    job.savedDate = careerUtc(2024, 1, 2);
    store(s.store, CareerManager::coverLettersKey, QList<CoverLetter>{letter});
    // The same job twice: the manager doesn't merge duplicates, so two are expected below.
    store(s.store, CareerManager::savedJobsKey, QList<SavedJob>{job, job});
    store(s.store, CareerManager::interviewsKey,
          QList<Interview>{interview(QDateTime::currentDateTimeUtc().addDays(1))});
    // An empty list is a valid value and has to replace Ann, unlike a key that could not be read.
    s.store.setData(QByteArray("[]"), CareerManager::networkingKey);
    // Taken between the new bytes and the reload, to show that writing to the store alone doesn't
    // change the manager.
    const int activeBefore = int(career.activeApplications().size());
    // The test registers nothing itself; the manager's own reloader is what makes it read its
    // lists again.
    s.store.runReloaders();
    EXPECT_EQ(activeBefore, 0);
    EXPECT_EQ(career.jobApplications().size(), 1);
    EXPECT_EQ(career.activeApplications().size(), 1);
    EXPECT_EQ(career.resumes().size(), 1);
    EXPECT_EQ(career.coverLetters().size(), 1);
    EXPECT_EQ(career.savedJobs().size(), 2);
    // This manager was given no clock, so the interview is placed a day ahead of the real time.
    EXPECT_EQ(career.upcomingInterviews().size(), 1);
    EXPECT_TRUE(career.networkingContacts().isEmpty());
}

// The application's store reads on a worker and publishes on the main thread.
TEST(CareerManager, ABackgroundReadPublishesOnTheMainThread) {
    design_test::ProtectedStore s;
    // Built before the contact is stored, so it starts without it and can only get it through the
    // background read.
    CareerManager career(s.store);
    NetworkingContact ann;
    ann.id = QUuid::createUuid();
    ann.name = QStringLiteral("Ann");
    store(s.store, CareerManager::networkingKey, QList<NetworkingContact>{ann});
    // Connected before the read starts, so its signal can't be missed.
    QSignalSpy loaded(&career, &CareerManager::loaded);
    career.loadInBackground();
    EXPECT_TRUE(career.isLoading());
    ASSERT_TRUE(ts::test::waitUntil([&] { return loaded.count() == 1; }));
    // By the time the signal has been seen, loading is over and the lists can be used.
    EXPECT_FALSE(career.isLoading());
    ASSERT_EQ(career.networkingContacts().size(), 1);
    EXPECT_EQ(career.networkingContacts()[0].name, QStringLiteral("Ann"));
}

}  // namespace career_store_tests
