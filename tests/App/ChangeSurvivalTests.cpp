// A change that a store acknowledged survives a kill -9 right after: the change is made in
// a child process (the test program itself) as a screen or an intent makes it, on stores
// built as the application builds them (reading on a worker where the application's do),
// and once it is acknowledged (the call returned, or the intent answered, and the stores'
// reads are in) the child kills itself 0, 50, 100 or 300 ms later. The test then opens the
// store on the child's folder, as the next start would, and looks for the change. The kill
// points are only points: what was acknowledged must be there at every one of them.
#include "System/FileProtection/FileProtection.h"
#include "System/Intents/Intents.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Agents/AgentHistory.h"
#include "Tessaly/Agents/PersonalCRM.h"
#include "Tessaly/Agents/WorkflowEngine.h"
#include "Tessaly/Assistant/AssistantConversationStore.h"
#include "Tessaly/Capture/CaptureIntents.h"
#include "Tessaly/Career/CareerCoachStore.h"
#include "Tessaly/Career/CareerDocuments.h"
#include "Tessaly/Career/CareerManager.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/ChiefOfStaff/SurfaceServices.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Documents/BudgetTrackerViews.h"
#include "Tessaly/Documents/DocumentDraftManager.h"
#include "Tessaly/Documents/ProjectTrackerViews.h"
#include "Tessaly/Documents/TSFileManager.h"
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Life/SmartInboxAgent.h"
#include "Tessaly/Meetings/MeetingRecordStore.h"
#include "Tessaly/Organizer/BudgetPlan.h"
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/ListStore.h"
#include "Tessaly/Organizer/MedicationStore.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Organizer/ThingStore.h"
#include "Tessaly/Platform/BackgroundLoad.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/StoredValue.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Sources/SourceHub.h"
#include "Tessaly/Travel/TravelAgent.h"
#include "tests/Support/SecretaryRecordBuilders.h"
#include "tests/Support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

namespace change_survival_tests {

namespace {

// What a run keeps under its folder, as the application keeps it under its data folder.
struct Env {
    // Builds everything on files under `home`. The keychain is a file too, so the test can later
    // open what the child protected. `derivedWrites` is handed to the store as its scheduler; left
    // empty, the store is built as the application's.
    explicit Env(const QString& home, SecureStore::Scheduler derivedWrites = {})
        : home(home),
          preferences(QDir(home).filePath(QStringLiteral("config/preferences.json"))),
          keychain(std::make_shared<ts::FileKeychainBackend>(QDir(home).filePath(QStringLiteral("keychain.json")))),
          protection(keychain, QStringLiteral("app.test.dataprotection")),
          store(QDir(home).filePath(QStringLiteral("data/SecureData")), preferences, protection,
                std::move(derivedWrites)) {
        // Done here so that the key is ready before a case reads or writes through the store.
        protection.prepareKey();
    }
    // A path in the data folder, beside the store's own SecureData. An empty name gives the data
    // folder itself, which the meeting record case uses.
    QString file(const QString& name) const { return QDir(home).filePath(QStringLiteral("data/") + name); }

    // Members are initialised in this order, whatever the constructor's list says: the keychain
    // must exist before the protection, and both the preferences and the protection before the
    // store.
    QString home;
    ts::Preferences preferences;
    ts::Keychain keychain;
    ts::FileProtection protection;
    SecureStore store;  // with its own writer, as the application's
};

using Acknowledged = std::function<void()>;

// One change and the check for it, run in two different processes that share nothing but the
// folder and the token. A change that is refused does not call `acknowledged`, and the child then
// ends with a plain exit code instead of a kill.
struct Case {
    const char* name;
    // In the child: builds the store as the application does and makes the change with
    // `token` in it; `acknowledged` runs when the store (or the intent) says it is done.
    std::function<void(Env&, const QString& token, Acknowledged acknowledged)> change;
    // In the test: the store as the next start reads it holds the change.
    std::function<bool(Env&, const QString& token)> holds;
};

// Returns the pointer as it came and marks the object as one nobody deletes. With no destructor
// run in the child, a write that a store would make on its way out cannot hide a change that was
// not yet on disk.
template <typename T>
T* leaked(T* made) {
    return made;  // the child is killed with it
}

// False for an empty list, so a store that comes back with nothing fails its check.
template <typename List, typename Pick>
bool any(const List& list, Pick pick) {
    return std::any_of(list.begin(), list.end(), pick);
}

// An intent performed through a registry wired as the application's: it waits for the
// stores' reads before it changes anything and again before it answers.
struct Intents {
    // The background switches belong to the classes, not to single objects, so they are set before
    // the managers are built. The lambdas below keep `this`, so the object must outlive each
    // intent it performs; the cases create it through leaked().
    explicit Intents(Env& env) : env(env) {
        SecretaryManager::setLoadInBackground(true);
        ChiefOfStaff::setLoadInBackground(true);
        secretary = leaked(new SecretaryManager(env.store));
        chief = leaked(new ChiefOfStaff(env.store));
        wellness = leaked(new HealthWellnessAgent(env.store, env.preferences, {}, {}, nullptr, true));
        CaptureIntentSources sources;
        sources.secretary = [this]() -> SecretaryManager& { return *secretary; };
        sources.wellness = [this]() -> HealthWellnessAgent& { return *wellness; };
        registerCaptureIntents(registry, sources);
        PlanningIntentTargets targets;
        targets.chief = [this]() -> ChiefOfStaff& { return *chief; };
        registerPlanningIntents(registry, targets);
        // `this->env` is spelled out because a plain `env` would mean the constructor's parameter,
        // which the lambda does not capture.
        registry.setSettle(
            [this] { return settleBeforeChanges(this->env.protection, *secretary, *chief, this->env.store); });
    }
    // Starts the intent and returns; the result comes back through the application's event loop,
    // so the caller has to keep that loop turning. A refusal ends the child with code 3, which the
    // test sees as a normal exit and reports with the text printed here.
    void perform(const QString& name, QHash<QString, QString> values, Acknowledged acknowledged) {
        QCoro::connect(registry.perform(name, std::move(values)), QCoreApplication::instance(),
                       [acknowledged](ts::intents::Result result) {
                           if (result.ok()) return acknowledged();
                           std::fprintf(stderr, "refused: %s\n", qPrintable(result.text));
                           std::_Exit(3);
                       });
    }
    Env& env;
    ts::intents::Registry registry;
    SecretaryManager* secretary = nullptr;
    ChiefOfStaff* chief = nullptr;
    HealthWellnessAgent* wellness = nullptr;
};

// The stores read at once, on the run's folder.
bool secretaryHolds(Env& env, const std::function<bool(const SecretaryManager&)>& holds) {
    // holds() looks at the manager as soon as it is built, with no event loop turning, so the read
    // has to be finished when the constructor returns.
    SecretaryManager::setLoadInBackground(false);
    return holds(SecretaryManager(env.store));
}

// Taken once per process, so the child and the test have different values. That is why the checks
// go by the token or a count, and not by a date.
const QDateTime kWhen = QDateTime::currentDateTimeUtc();

// Built afresh in each process: the test passes the child an index only, and both sides find the
// same case because they are the same program. The order matters in one more way, as the first
// kIntentCases entries must be single intents.
QList<Case> cases() {
    QList<Case> out;
    // ---- intents, as `tessaly intent …` runs them in the running instance
    out << Case{"intent add-task",
                [](Env& env, const QString& token, Acknowledged ack) {
                    // The answer comes after this lambda has returned, so the Intents object
                    // cannot be a local one.
                    leaked(new Intents(env))
                        ->perform(QStringLiteral("add-task"), {{QStringLiteral("taskDescription"), token}}, ack);
                },
                [](Env& env, const QString& token) {
                    // Matches the whole token. For this case with a delay of 50 that is "intent
                    // add-task 50 ms", so a task from another run could not pass for it.
                    return secretaryHolds(env, [&](const SecretaryManager& s) {
                        return any(s.tasks(), [&](const SecretaryTask& t) { return t.title == token; });
                    });
                }};
    out << Case{"intent set-reminder",
                [](Env& env, const QString& token, Acknowledged ack) {
                    leaked(new Intents(env))
                        ->perform(QStringLiteral("set-reminder"), {{QStringLiteral("reminderText"), token}}, ack);
                },
                [](Env& env, const QString& token) {
                    return secretaryHolds(env, [&](const SecretaryManager& s) {
                        return any(s.reminders(), [&](const SecretaryReminder& r) { return r.title == token; });
                    });
                }};
    out << Case{"intent log-water",
                [](Env& env, const QString&, Acknowledged ack) {
                    // A glass count has no room for the token. The run's folder starts empty
                    // instead, so exactly one log with the amount 3 can only be this change.
                    leaked(new Intents(env))
                        ->perform(QStringLiteral("log-water"), {{QStringLiteral("glasses"), QStringLiteral("3")}}, ack);
                },
                [](Env& env, const QString&) {
                    const HealthWellnessAgent wellness(env.store, env.preferences);
                    return wellness.waterLogs().size() == 1 && wellness.waterLogs()[0].amount == 3;
                }};
    out << Case{"intent log-mood",
                [](Env& env, const QString&, Acknowledged ack) {
                    // The intent takes a word and the store keeps a level, so the check below also
                    // covers the step from "great" to MoodLevel::great.
                    leaked(new Intents(env))
                        ->perform(QStringLiteral("log-mood"), {{QStringLiteral("moodText"), QStringLiteral("great")}},
                                  ack);
                },
                [](Env& env, const QString&) {
                    const HealthWellnessAgent wellness(env.store, env.preferences);
                    return wellness.moodEntries().size() == 1 && wellness.moodEntries()[0].mood == MoodLevel::great;
                }};
    out << Case{
        "intent remember",
        [](Env& env, const QString& token, Acknowledged ack) {
            leaked(new Intents(env))->perform(QStringLiteral("remember"), {{QStringLiteral("fact"), token}}, ack);
        },
        [](Env& env, const QString& token) {
            // The chief of staff has a class-wide switch of its own; it is turned off here for the
            // same reason as the secretary's, to have the memory read once the constructor
            // returns.
            ChiefOfStaff::setLoadInBackground(false);
            const ChiefOfStaff chief(env.store);
            return any(chief.memory(), [&](const MemoryFact& f) { return f.text == token; });
        }};

    // Starts 400 intents without waiting for one before the next, so that many changes to two
    // stores are under way together. The case counts as acknowledged once the last of them has
    // answered.
    out << Case{
        "a burst of 200 facts and 200 glasses of water",
        [](Env& env, const QString& token, Acknowledged ack) {
            auto* intents = leaked(new Intents(env));
            // On the heap because the answers arrive after this lambda is gone. Each copy of `one`
            // holds the same pointer, so they all count on one number.
            auto* answered = leaked(new int(0));
            const auto one = [answered, ack] {
                // Equality, so that `ack` runs once, at the 400th answer: 200 facts and 200
                // glasses.
                if (++*answered == 400) ack();
            };
            for (int i = 0; i < 200; ++i) {
                // The number makes each fact a different text, from "#0" to "#199", so that none
                // is a repeat of another.
                intents->perform(QStringLiteral("remember"),
                                 {{QStringLiteral("fact"), token + QStringLiteral(" #%1").arg(i)}}, one);
                intents->perform(QStringLiteral("log-water"), {{QStringLiteral("glasses"), QStringLiteral("1")}}, one);
            }
        },
        [](Env& env, const QString& token) {
            ChiefOfStaff::setLoadInBackground(false);
            const ChiefOfStaff chief(env.store);
            const HealthWellnessAgent wellness(env.store, env.preferences);
            int facts = 0;
            // The texts differ after the token, so the facts are counted by their beginning.
            for (const MemoryFact& fact : chief.memory()) facts += fact.text.startsWith(token) ? 1 : 0;
            // Exact counts: 199 would mean a lost change, 201 one that was kept twice.
            return facts == 200 && wellness.waterLogs().size() == 200;
        }};

    // ---- changes the screens make, one store each
    out << Case{"secretary note",
                [](Env& env, const QString& token, Acknowledged ack) {
                    // From here on no intent is involved. The store is called as a screen calls
                    // it, and the return of the call is the acknowledgement.
                    SecretaryManager::setLoadInBackground(true);
                    QuickNote note;
                    note.id = QUuid::createUuid();
                    note.title = token;
                    note.createdAt = note.updatedAt = kWhen;
                    leaked(new SecretaryManager(env.store))->addNote(note);
                    ack();
                },
                [](Env& env, const QString& token) {
                    return secretaryHolds(env, [&](const SecretaryManager& s) {
                        return any(s.notes(), [&](const QuickNote& n) { return n.title == token; });
                    });
                }};
    out << Case{"secretary meeting",
                [](Env& env, const QString& token, Acknowledged ack) {
                    SecretaryManager::setLoadInBackground(true);
                    // Acknowledged only if the store took the meeting. Otherwise the child waits
                    // out its deadline of 60 s and ends with code 3.
                    if (leaked(new SecretaryManager(env.store))->addMeeting(ts::test::makeMeeting(token, kWhen))) ack();
                },
                [](Env& env, const QString& token) {
                    return secretaryHolds(env, [&](const SecretaryManager& s) {
                        return any(s.meetings(), [&](const Meeting& m) { return m.title == token; });
                    });
                }};
    out << Case{"task completed",
                [](Env& env, const QString& token, Acknowledged ack) {
                    // Needs a task that is already on disk. The first manager is a temporary that
                    // is gone at the end of its statement; the second is built on what it left, as
                    // after a restart.
                    const SecretaryTask task = ts::test::makeTask(token);
                    SecretaryManager(env.store).addTask(task);  // before this start
                    SecretaryManager::setLoadInBackground(true);
                    // Called straight after construction, when the background read may still be
                    // out. The change has to survive being made on a list that is not there yet.
                    leaked(new SecretaryManager(env.store))->toggleTaskCompletion(task.id);
                    ack();
                },
                [](Env& env, const QString& token) {
                    // The title alone would pass even if the completion was lost, since the task
                    // was stored before it. The flag is the change under test.
                    return secretaryHolds(env, [&](const SecretaryManager& s) {
                        return any(s.tasks(),
                                   [&](const SecretaryTask& t) { return t.title == token && t.isCompleted; });
                    });
                }};
    out << Case{"habit",
                [](Env& env, const QString& token, Acknowledged ack) {
                    Habit habit;
                    habit.name = token;
                    auto* habits = leaked(new HabitTracker(env.store, {}, {}, {}, nullptr, true));
                    // The result is read the other way round from addMeeting's: something returned
                    // means the habit was refused, nothing means it was added.
                    if (!habits->addHabit(habit)) ack();
                },
                [](Env& env, const QString& token) {
                    const HabitTracker habits(env.store);
                    return any(habits.habits(), [&](const Habit& h) { return h.name == token; });
                }};
    out << Case{"bill",
                [](Env& env, const QString& token, Acknowledged ack) {
                    Bill bill;
                    bill.name = token;
                    bill.amount = 42;
                    bill.dueDate = kWhen.addDays(3);
                    // As with addHabit, an empty result is the success.
                    if (!leaked(new LifeAdminAgent(env.store, {}, {}, {}, nullptr, true))->addBill(bill)) ack();
                },
                [](Env& env, const QString& token) {
                    const LifeAdminAgent admin(env.store);
                    return any(admin.bills(), [&](const Bill& b) { return b.name == token; });
                }};
    out << Case{"expense",
                [](Env& env, const QString& token, Acknowledged ack) {
                    Expense expense;
                    expense.id = QUuid::createUuid();
                    expense.title = token;
                    expense.amount = 12;
                    expense.date = kWhen;
                    // Here a true result is the success, unlike addBill in the case before.
                    if (leaked(new ExpenseTracker(env.store, {}, nullptr, true))->addExpense(expense)) ack();
                },
                [](Env& env, const QString& token) {
                    const ExpenseTracker expenses(env.store);
                    return any(expenses.expenses(), [&](const Expense& e) { return e.title == token; });
                }};
    out << Case{"budget plan",
                [](Env& env, const QString& token, Acknowledged ack) {
                    BudgetPlan plan;
                    plan.id = QUuid::createUuid();
                    plan.name = token;
                    plan.dateCreated = kWhen;
                    // No result to look at: for this and the other calls like it, returning is the
                    // whole acknowledgement.
                    leaked(new BudgetManager(env.store, true))->addPlan(plan);
                    ack();
                },
                [](Env& env, const QString& token) {
                    const BudgetManager budgets(env.store);
                    return any(budgets.plans(), [&](const BudgetPlan& p) { return p.name == token; });
                }};
    out << Case{"project milestone",
                [](Env& env, const QString& token, Acknowledged ack) {
                    Project project;
                    project.id = QUuid::createUuid();
                    project.name = QStringLiteral("Launch");
                    project.startDate = project.targetEndDate = project.dateCreated = kWhen;
                    // Puts the project straight into the store, as an earlier start would have
                    // left it. The manager built below then has to read it before the milestone
                    // can find its project.
                    saveStoredValue(QList<Project>{project}, ProjectManager::key, env.store);
                    Milestone milestone;
                    milestone.id = QUuid::createUuid();
                    milestone.name = token;
                    milestone.dueDate = kWhen;
                    leaked(new ProjectManager(env.store, true))->addMilestone(project.id, milestone);
                    ack();
                },
                [](Env& env, const QString& token) {
                    const ProjectManager projects(env.store);
                    // The emptiness test comes first because [0] on an empty list is not allowed.
                    // With both steps kept, the launch project is the only one in the folder.
                    return !projects.projects().isEmpty() &&
                           any(projects.projects()[0].milestones, [&](const Milestone& m) { return m.name == token; });
                }};
    out << Case{"imported document",
                [](Env& env, const QString& token, Acknowledged ack) {
                    // The file lies in the run's home, outside the data folder, as a file picked
                    // by the user would. It is named after the token because the document takes
                    // its name from it, without the ".txt".
                    const QString picked = QDir(env.home).filePath(token + QStringLiteral(".txt"));
                    ts::test::writeFileBytes(picked, "words");
                    if (leaked(new TSFileManager(env.store, true))->importDocument(picked, DocCategory::other)) ack();
                },
                [](Env& env, const QString& token) {
                    const TSFileManager files(env.store);
                    return any(files.documents(), [&](const ManagedDocument& d) { return d.name == token; });
                }};
    out << Case{"document draft",
                [](Env& env, const QString& token, Acknowledged ack) {
                    DocumentDraft draft;
                    draft.title = token;
                    // Drafts live in a folder of their own and not in the secure store, so this
                    // path and the one in the check must stay the same.
                    leaked(new DocumentDraftManager(env.file(QStringLiteral("Drafts")), true))->addDraft(draft);
                    ack();
                },
                [](Env& env, const QString& token) {
                    const DocumentDraftManager drafts(env.file(QStringLiteral("Drafts")));
                    return any(drafts.drafts(), [&](const DocumentDraft& d) { return d.title == token; });
                }};
    out << Case{"chore",
                [](Env& env, const QString& token, Acknowledged ack) {
                    Chore chore;
                    chore.title = token;
                    // The store has not seen this chore before, so the check also relies on
                    // update() adding one it does not know.
                    leaked(new ChoreStore(&env.store, true))->update(chore);
                    ack();
                },
                [](Env& env, const QString& token) {
                    const ChoreStore chores(&env.store);
                    return any(chores.chores(), [&](const Chore& c) { return c.title == token; });
                }};
    out << Case{"list",
                [](Env& env, const QString& token, Acknowledged ack) {
                    OrganizerList list;
                    list.name = token;
                    leaked(new ListStore(&env.store, true))->upsert(list);
                    ack();
                },
                [](Env& env, const QString& token) {
                    const ListStore lists(&env.store);
                    return any(lists.lists(), [&](const OrganizerList& l) { return l.name == token; });
                }};
    out << Case{"thing",
                [](Env& env, const QString& token, Acknowledged ack) {
                    Thing thing;
                    thing.name = token;
                    // The store is passed by address here, so it must outlive the ThingStore; Env
                    // is kept for the child's whole life.
                    leaked(new ThingStore(&env.store, true))->upsert(thing);
                    ack();
                },
                [](Env& env, const QString& token) {
                    const ThingStore things(&env.store);
                    return any(things.things(), [&](const Thing& t) { return t.name == token; });
                }};
    out << Case{"renewal",
                [](Env& env, const QString& token, Acknowledged ack) {
                    RenewalItem item;
                    item.name = token;
                    // An expiry 90 days ahead keeps the item current in both processes, however
                    // long the run takes.
                    item.expires = kWhen.addDays(90);
                    leaked(new RenewalStore(&env.store, true))->upsert(item);
                    ack();
                },
                [](Env& env, const QString& token) {
                    const RenewalStore renewals(&env.store);
                    return any(renewals.items(), [&](const RenewalItem& i) { return i.name == token; });
                }};
    out << Case{"monthly budget",
                [](Env& env, const QString& token, Acknowledged ack) {
                    MonthlyBudget budget;
                    // The token goes into a goal's name, so the check reaches into the budget's
                    // nested list and not just its top level.
                    budget.goals = {SavingsGoal{QUuid::createUuid(), token, 500, 0, kWhen.addDays(200)}};
                    if (leaked(new BudgetPlanStore(&env.store, true))->setBudget(budget)) ack();
                },
                [](Env& env, const QString& token) {
                    const BudgetPlanStore budget(&env.store);
                    return any(budget.budget().goals, [&](const SavingsGoal& g) { return g.name == token; });
                }};
    out << Case{"medication",
                [](Env& env, const QString& token, Acknowledged ack) {
                    SecureStore::setSharedForTesting(&env.store);  // the application's reads on a worker
                    Medication medication;
                    medication.name = token;
                    leaked(new MedicationStore(true, &env.store))->upsert(medication, false);
                    ack();
                },
                [](Env& env, const QString& token) {
                    // Takes back the shared store so that this one is not treated as the
                    // application's. The list is looked at right after construction, so its read
                    // must not go to a worker.
                    SecureStore::setSharedForTesting(nullptr);
                    const MedicationStore meds(true, &env.store);
                    return any(meds.meds(), [&](const Medication& m) { return m.name == token; });
                }};
    out << Case{"source",
                [](Env& env, const QString& token, Acknowledged ack) {
                    SecureStore::setSharedForTesting(&env.store);
                    auto* hub = leaked(new SourceHub(true, &env.store));
                    // Adding a source finishes later, so the acknowledgement hangs on its
                    // completion and not on the call's return. The source it yields is not needed.
                    QCoro::connect(hub->add(SourceKind::appLink, token, QStringLiteral("https://example.org/app")),
                                   QCoreApplication::instance(), [ack](DataSource) { ack(); });
                },
                [](Env& env, const QString& token) {
                    SecureStore::setSharedForTesting(nullptr);
                    const SourceHub hub(true, &env.store);
                    return any(hub.sources(), [&](const DataSource& s) { return s.name == token; });
                }};
    out << Case{"contact",
                [](Env& env, const QString& token, Acknowledged ack) {
                    auto* crm = leaked(new PersonalCRM(env.store, true));
                    CRMContact contact;
                    contact.name = token;
                    // setContacts replaces the whole list, so the new contact is added to what is
                    // there. Keeping the list is a call of its own, and the acknowledgement waits
                    // until save() has returned.
                    crm->setContacts(crm->contacts() + QList<CRMContact>{contact});
                    crm->save();
                    ack();
                },
                [](Env& env, const QString& token) {
                    const PersonalCRM crm(env.store);
                    return any(crm.contacts(), [&](const CRMContact& c) { return c.name == token; });
                }};
    out << Case{"job application",
                [](Env& env, const QString& token, Acknowledged ack) {
                    JobApplication application;
                    application.company = QStringLiteral("Acme");
                    application.dateApplied = application.lastUpdated = kWhen;
                    // Stored first without a position, as an earlier start would have left it. The
                    // same object, with the same id, then gets the token as its position, so
                    // finding the token proves the update and not this first save.
                    saveStoredValue(QList<JobApplication>{application}, CareerManager::applicationsKey, env.store);
                    SecureStore::setSharedForTesting(&env.store);
                    application.position = token;
                    leaked(new CareerManager(env.store))->updateApplication(application);
                    ack();
                },
                [](Env& env, const QString& token) {
                    SecureStore::setSharedForTesting(nullptr);
                    const CareerManager career(env.store);
                    return any(career.jobApplications(), [&](const JobApplication& a) { return a.position == token; });
                }};
    out << Case{"follow-up done",
                [](Env& env, const QString& token, Acknowledged ack) {
                    FollowUp followUp;
                    followUp.subject = token;
                    followUp.dueDate = kWhen;
                    // The follow-up is on disk, token and all, before the change. Only its
                    // completion is new, which is why the check asks for isCompleted as well.
                    saveStoredValue(QList<FollowUp>{followUp}, SmartInboxAgent::followUpsKey, env.store);
                    SecureStore::setSharedForTesting(&env.store);
                    leaked(new SmartInboxAgent(env.store))->completeFollowUp(followUp.id);
                    ack();
                },
                [](Env& env, const QString& token) {
                    SecureStore::setSharedForTesting(nullptr);
                    const SmartInboxAgent inbox(env.store);
                    return any(inbox.followUps(),
                               [&](const FollowUp& f) { return f.subject == token && f.isCompleted; });
                }};
    out << Case{
        "practice session",
        [](Env& env, const QString& token, Acknowledged ack) {
            PracticeSession session;
            session.role = token;
            // This store keeps a protected file of its own next to the secure store. The check can
            // open it because Env builds the same protection from the keychain file in the run's
            // folder.
            leaked(new CareerCoachStore(env.file(QStringLiteral("coach.json")), env.protection, nullptr, nullptr, true))
                ->addSession(session);
            ack();
        },
        [](Env& env, const QString& token) {
            const CareerCoachStore coach(env.file(QStringLiteral("coach.json")), env.protection);
            return any(coach.sessions(), [&](const PracticeSession& s) { return s.role == token; });
        }};
    out << Case{"career document",
                [](Env& env, const QString& token, Acknowledged ack) {
                    // The token is the second argument, the title the check looks for; the first
                    // is the document's text.
                    leaked(new CareerDocumentStore(env.file(QStringLiteral("documents.json")), env.protection))
                        ->fileGenerated(QStringLiteral("text"), token, kWhen);
                    ack();
                },
                [](Env& env, const QString& token) {
                    const CareerDocumentStore documents(env.file(QStringLiteral("documents.json")), env.protection);
                    return any(documents.documents(), [&](const CareerDocument& d) { return d.title == token; });
                }};
    out << Case{"life goal",
                [](Env& env, const QString& token, Acknowledged ack) {
                    LifeGoal goal;
                    goal.title = token;
                    goal.targetDate = kWhen.addDays(100);
                    goal.createdAt = kWhen;
                    // The target date lies 100 days ahead, and the goal counts as acknowledged
                    // only if upsert() reports that it was taken.
                    if (leaked(new LifeGoalStore(env.file(QStringLiteral("goals.json")), env.protection, nullptr,
                                                 nullptr, true))
                            ->upsert(goal))
                        ack();
                },
                [](Env& env, const QString& token) {
                    const LifeGoalStore goals(env.file(QStringLiteral("goals.json")), env.protection);
                    return any(goals.goals(), [&](const LifeGoal& g) { return g.title == token; });
                }};
    out << Case{"journal entry",
                [](Env& env, const QString& token, Acknowledged ack) {
                    // The store finds or makes the entry for the given day and lets the lambda
                    // fill it in. The token is captured by value, so it does not depend on how
                    // long this call's arguments live.
                    leaked(new DailyRitualStore(env.file(QStringLiteral("journal.json")), env.protection, nullptr,
                                                nullptr, true))
                        ->update(kWhen, [token](JournalEntry& e) { e.gratitude = token; });
                    ack();
                },
                [](Env& env, const QString& token) {
                    const DailyRitualStore journal(env.file(QStringLiteral("journal.json")), env.protection);
                    return any(journal.entries(), [&](const JournalEntry& e) { return e.gratitude == token; });
                }};
    out << Case{
        "meeting record",
        [](Env& env, const QString& token, Acknowledged ack) {
            MeetingRecord record;
            record.title = token;
            // The empty name hands over the data folder itself, as this store takes a folder where
            // others take a file.
            if (leaked(new MeetingRecordStore(env.file({}), env.protection, nullptr, nullptr, true))->upsert(record))
                ack();
        },
        [](Env& env, const QString& token) {
            const MeetingRecordStore meetings(env.file({}), env.protection);
            return any(meetings.records(), [&](const MeetingRecord& r) { return r.title == token; });
        }};
    out << Case{"trip",
                [](Env& env, const QString& token, Acknowledged ack) {
                    Trip trip;
                    trip.destination = token;
                    trip.startDate = kWhen.addDays(10);
                    trip.endDate = kWhen.addDays(12);
                    // The last member of Services is true here and false in the check, which looks
                    // at the trips as soon as the agent is built.
                    leaked(new TravelAgent(TravelAgent::Services{&env.store, nullptr, {}, {}, true}))->addTrip(trip);
                    ack();
                },
                [](Env& env, const QString& token) {
                    const TravelAgent travel(TravelAgent::Services{&env.store, nullptr, {}, {}, false});
                    return any(travel.trips(), [&](const Trip& t) { return t.destination == token; });
                }};
    out << Case{"workflow",
                [](Env& env, const QString& token, Acknowledged ack) {
                    Workflow workflow;
                    workflow.name = token;
                    // The engine also takes the preferences, so both sides pass the ones that
                    // belong to the run's folder.
                    leaked(new WorkflowEngine({}, &env.store, env.preferences, true))->insertWorkflow(workflow);
                    ack();
                },
                [](Env& env, const QString& token) {
                    const WorkflowEngine engine({}, &env.store, env.preferences);
                    return any(engine.workflows(), [&](const Workflow& w) { return w.name == token; });
                }};
    out << Case{"profile",
                [](Env& env, const QString& token, Acknowledged ack) {
                    auto* profiles = leaked(new ProfileManager(env.store));
                    // Starts from the stored profile and changes one field, because setProfile
                    // takes a whole profile and a fresh one would wipe the rest.
                    UserProfile profile = profiles->profile();
                    profile.headline = token;
                    profiles->setProfile(profile);
                    ack();
                },
                [](Env& env, const QString& token) { return ProfileManager(env.store).profile().headline == token; }};
    out << Case{"conversation",
                [](Env& env, const QString& token, Acknowledged ack) {
                    AssistantConversation conversation;
                    conversation.id = QUuid::createUuid();
                    conversation.title = token;
                    conversation.created = conversation.updated = kWhen;
                    leaked(new AssistantConversationStore(&env.store))->upsert(conversation);
                    ack();
                },
                [](Env& env, const QString& token) {
                    const AssistantConversationStore conversations(&env.store);
                    return any(conversations.conversations(),
                               [&](const AssistantConversation& c) { return c.title == token; });
                }};
    out << Case{"agent result",
                [](Env& env, const QString& token, Acknowledged ack) {
                    AgentResult result;
                    result.title = token;
                    result.timestamp = kWhen;
                    // A result goes in and a history entry comes out; the title is what the two
                    // have in common, so the token travels in it.
                    leaked(new AgentHistory(&env.store))->add(result);
                    ack();
                },
                [](Env& env, const QString& token) {
                    const AgentHistory history(&env.store);
                    return any(history.history(), [&](const AgentHistoryEntry& e) { return e.title == token; });
                }};
    out << Case{"setting",
                [](Env& env, const QString& token, Acknowledged ack) {
                    env.preferences.set(QStringLiteral("survival.setting"), token);
                    // Settings are written by their writer thread: an answer outside the
                    // window waits for it, as an intent does.
                    ts::Preferences::written().waitForFinished();
                    ack();
                },
                [](Env& env, const QString& token) {
                    // The Env here was built in the test's process on the same file, so the value
                    // can only have come from disk.
                    return env.preferences.stringValue(QStringLiteral("survival.setting")) == token;
                }};
    return out;
}

// 0 is a case of its own: the child kills itself in place, without another turn of its event loop.
// The others give queued work some time to run and be cut off.
const QList<int> kKillAfterMsecs{0, 50, 100, 300};
// Used as a bound on the index into cases(). The burst comes right after, at index 5, and stays
// out; an intent added to or taken from the front of the list needs this number changed with it.
constexpr int kIntentCases = 5;  // the first cases: one intent each
// Its presence alone turns the test program into the child, and its value names the case and the
// delay.
constexpr const char* kChildVariable = "TESSALY_SURVIVAL_CHILD";
constexpr const char* kTraceVariable = "TESSALY_DISK_TRACE";
// Printed by the child and looked for by the tests: the proof that the kill came after the
// acknowledgement.
const QByteArray kAcknowledged("acknowledged\n");

// The answer's place in the disk stand-in's trace.
void markAnswer() {
    // Opened to append, so the line lands after what the trace already holds and its place tells
    // which syncs came before the answer. If the file cannot be opened no line is written, and the
    // test that reads the trace fails for want of it.
    QFile trace(qEnvironmentVariable(kTraceVariable));
    if (trace.open(QIODevice::WriteOnly | QIODevice::Append)) trace.write("answer\n");
}

// The child: "<case> <delay>" makes the change and kills itself `delay` ms after it is
// acknowledged, and once every read of its stores is in (an intent waits for them too).
class SurvivalChild : public testing::Environment {
public:
    // Runs before the first test and does not return: it ends in a kill or in _Exit. So the child
    // runs no tests itself and starts no children of its own.
    void SetUp() override {
        // "7 100" means case 7, killed 100 ms after it is acknowledged.
        const QStringList plan = qEnvironmentVariable(kChildVariable).split(u' ');
        const Case c = cases().value(plan.value(0).toInt());
        const int delay = plan.value(1).toInt();
        // Kept to the end of SetUp, because Env prepares its key on this thread and so do the
        // stores that are built on it.
        ts::Keychain::UiThreadCallsAllowed allowed;
        // Traced: derived values (written after a burst, by the writer) are left out, so the
        // trace at each answer holds only what the answer waits for.
        const bool traced = qEnvironmentVariableIsSet(kTraceVariable);
        // The traced scheduler takes the work and drops it. Without that, a derived value being
        // written at the moment of an answer would look like a change that was answered too early.
        auto* env = traced ? leaked(new Env(ts::test::homeFolder(), [](auto, auto) {}))
                           : leaked(new Env(ts::test::homeFolder()));
        bool acknowledged = false;
        // The callback may run inside this call, as it does for most screen changes, or later from
        // the loop below. It refers to locals of SetUp, which stay alive because SetUp does not
        // return.
        c.change(*env, qEnvironmentVariable("TESSALY_SURVIVAL_TOKEN"), [&] {
            // Marked before anything else happens, so that no later sync can slip in ahead of the
            // answer in the trace.
            if (traced) markAnswer();
            acknowledged = true;
        });
        const QDeadlineTimer deadline(60000);
        // Turning the event loop is what delivers the intents' answers and the results of
        // background reads. Both conditions count: a screen's change can be acknowledged while the
        // read it must be merged with is still out.
        while ((!acknowledged || BackgroundReads::shared().out() > 0) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        // _Exit skips destructors and exit handlers. The test sees a normal exit with code 3 where
        // it expects a kill.
        if (!acknowledged) std::_Exit(3);
        // A change made in the window is on disk within the writer's queue: once it is
        // through, what was shown is what a kill leaves (an intent has waited for it).
        env->store.waitForWrites();
        std::fwrite(kAcknowledged.constData(), 1, size_t(kAcknowledged.size()), stdout);
        // Output waiting in stdio's buffer dies with the process, so it has to be flushed before
        // the kill.
        std::fflush(stdout);
        // SIGKILL cannot be caught or put off, so no handler, destructor or flush of this process
        // runs after it.
        if (delay == 0) ::raise(SIGKILL);
        QTimer::singleShot(delay, [] { ::raise(SIGKILL); });
        // Keeps the loop running during the delay, so timers and queued work go on as in the
        // application until the kill cuts them off.
        QCoreApplication::exec();
        // Reached only if the loop ends without the kill. Code 4 tells this from the missing
        // acknowledgement's 3.
        std::_Exit(4);
    }
};

// Initialised before main(), so the environment is in place when the tests start. GoogleTest takes
// ownership of it. In an ordinary run the variable is not set and nothing is registered.
[[maybe_unused]] const bool childRegistered = [] {
    if (qEnvironmentVariableIsSet(kChildVariable)) testing::AddGlobalTestEnvironment(new SurvivalChild);
    return true;
}();

}  // namespace

// Runs each case once per delay, each time with a child and a folder of its own, then opens that
// folder in this process and asks the case whether its change is there.
TEST(ChangeSurvival, AnAcknowledgedChangeOutlivesAKillRightAfterIt) {
    const QString home = ts::test::homeFolder();
    const QList<Case> all = cases();
    for (qsizetype i = 0; i < all.size(); ++i) {
        for (const int delay : kKillAfterMsecs) {
            SCOPED_TRACE(std::string(all[i].name) + ", killed " + std::to_string(delay) + " ms after");
            // Case 3 with a delay of 50 gets "run-3-50". Sharing a folder would break the checks
            // that count, such as the one for a single water log.
            const QString runHome = QDir(home).filePath(QStringLiteral("run-%1-%2").arg(i).arg(delay));
            ASSERT_TRUE(QDir().mkpath(runHome));
            // The delay is part of the token, so a match can only come from this very run.
            const QString token = QStringLiteral("%1 %2 ms").arg(QString::fromUtf8(all[i].name)).arg(delay);
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("%1 %2").arg(i).arg(delay));
            environment.insert(QStringLiteral("TESSALY_SURVIVAL_TOKEN"), token);
            environment.insert(QStringLiteral("TESSALY_HOME"), runHome);
            child.setProcessEnvironment(environment);
            // Starts this same program without arguments; the variables set above are enough to
            // make it the child.
            child.start(QCoreApplication::applicationFilePath(), {});
            ASSERT_TRUE(child.waitForStarted(30000));
            ASSERT_TRUE(child.waitForFinished(120000));
            // Here a crash is the success: QProcess reports a death by signal as CrashExit, while
            // the child's own ways out, codes 3 and 4, are normal exits.
            ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
                << "exit code " << child.exitCode() << ": " << child.readAllStandardError().right(300).toStdString();
            // Any signal gives CrashExit, so a child that crashed before its change was done would
            // pass the check above. It would not have printed this line.
            ASSERT_TRUE(child.readAllStandardOutput().contains(kAcknowledged)) << "the change was not acknowledged";

            // As the next start finds the folder.
            qputenv("TESSALY_HOME", QFile::encodeName(runHome));
            {
                // The inner block ends the Env before TESSALY_HOME is set back, so it does not
                // outlive the setting it was opened under.
                ts::Keychain::UiThreadCallsAllowed allowed;
                Env env(runHome);
                // An expectation and not an assertion: a lost change is noted, the home is still
                // put back below, and the remaining runs go on.
                EXPECT_TRUE(all[i].holds(env, token)) << "lost: " << token.toStdString();
            }
            // Later runs and tests count on the test's own home, so the change made for this check
            // is undone each time round.
            qputenv("TESSALY_HOME", QFile::encodeName(home));
        }
    }
}

}  // namespace change_survival_tests

namespace change_survival_tests {
namespace {

// What the disk stand-in saw of a child's data folder up to each answer, and what was not
// synced then: a file renamed into place before its own fsync, or a journal, a rename or
// an unlink not yet synced (the file, or its folder) when the answer came.
QStringList unsyncedAtAnswers(const QByteArray& trace, const QString& folder) {
    // Replays the trace line by line, keeping what is unsynced, and judges that state at each
    // answer. For example "write x.tmp-1, fsync x.tmp-1, rename x.tmp-1 x.json, answer" gives one
    // fault, for the folder; with an fsync of the folder before the answer it gives none.
    QStringList faults;
    QSet<QString> dirty;       // files written since their last fsync
    bool folderDirty = false;  // a rename or an unlink since the folder's last fsync
    // Counts over the whole trace. It is there for an answer that comes with nothing written at
    // all, which would leave no dirty file to complain about.
    int synced = 0;
    for (const QByteArray& line : trace.split('\n')) {
        const QStringList words = QString::fromUtf8(line).split(u' ');
        // split() yields at least one word, even for the empty piece after the last line break, so
        // first() is valid. That empty word matches no branch.
        const QString& what = words.first();
        const QString path = words.value(1);
        if (what == QStringLiteral("write")) {
            dirty.insert(path);
        } else if (what == QStringLiteral("fsync")) {
            ++synced;
            // Syncing a folder makes the names in it durable, not the contents of its files, so
            // the two are tracked apart. The comparison is by text, so `folder` must be spelled
            // the way the trace spells it.
            if (path == folder)
                folderDirty = false;
            else
                dirty.remove(path);
        } else if (what == QStringLiteral("rename")) {
            // After a power cut the new name could otherwise stand for contents that did not reach
            // the disk. The fault is named by the target, the third word of the line.
            if (dirty.contains(path)) faults << QStringLiteral("renamed before its sync: ") + words.value(2);
            // The old name is gone and its fault, if any, is noted, so it must not be reported
            // again at the answer.
            dirty.remove(path);
            // The new name itself lasts only once the folder has been synced.
            folderDirty = true;
        } else if (what == QStringLiteral("unlink")) {
            // A removed value file must stay removed; a journal or a temporary may come back.
            if (path.endsWith(QStringLiteral(".json"))) folderDirty = true;
            // A file that no longer exists has no contents left to sync.
            dirty.remove(path);
        } else if (what == QStringLiteral("answer")) {
            if (synced == 0) faults << QStringLiteral("answered before anything was synced");
            // What is left here was written in place, such as a journal, and not synced since. The
            // set is not emptied, so a file still unsynced at a later answer is reported again.
            for (const QString& file : std::as_const(dirty))
                if (!file.contains(QStringLiteral(".tmp-")))  // a temporary counts once renamed
                    faults << QStringLiteral("answered before its sync: ") + file;
            if (folderDirty) faults << QStringLiteral("answered before the folder's sync");
        }
    }
    return faults;
}

}  // namespace

// Every intent's change is synced before its answer, as a power cut would test it (a kill
// keeps the page cache, so it cannot): the disk stand-in traces the child's writes, syncs,
// renames and unlinks of the data folder, and the answer's place among them.
TEST(ChangeSurvival, AnIntentAnswersOnlyOnceItsChangeIsSynced) {
    const QString home = QDir(ts::test::homeFolder()).canonicalPath();  // as the stand-in names files
    const QList<Case> all = cases();
    for (qsizetype i = 0; i < kIntentCases; ++i) {
        SCOPED_TRACE(all[i].name);
        // Only the first kIntentCases cases are traced, each in a folder of its own, so one
        // intent's files do not show up in another's trace.
        const QString runHome = QDir(home).filePath(QStringLiteral("traced-%1").arg(i));
        ASSERT_TRUE(QDir().mkpath(runHome));
        // Beside the run's folder and not in it, so that writing the trace is not itself a write
        // under the folder being traced.
        const QString traceFile = QDir(home).filePath(QStringLiteral("trace-%1").arg(i));
        // Must name the same place as the store in Env. The folder need not exist yet; the child
        // creates it.
        const QString folder = QDir(runHome).filePath(QStringLiteral("data/SecureData"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Delay 0, so the child ends itself as soon as its change is through and little can follow
        // the answer in the trace.
        environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("%1 0").arg(i));
        environment.insert(QStringLiteral("TESSALY_SURVIVAL_TOKEN"), QStringLiteral("traced %1").arg(i));
        environment.insert(QStringLiteral("TESSALY_HOME"), runHome);
        // Does two things in the child: it tells markAnswer where to write, and its presence makes
        // the store drop its derived writes.
        environment.insert(QString::fromLatin1(kTraceVariable), traceFile);
        environment.insert(QStringLiteral("TESSALY_DISK_TRACE_UNDER"), folder);
        // The dynamic linker loads this library ahead of the others, so its versions of the file
        // calls are found before the system's.
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TESSALY_DISK_STAND_IN));
        // Under the sanitizers, their runtime need not come first.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                                               QStringLiteral(":verify_asan_link_order=0"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(child.waitForStarted(30000));
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_TRUE(child.readAllStandardOutput().contains(kAcknowledged))
            << child.readAllStandardError().right(300).toStdString();
        QFile trace(traceFile);
        ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
        const QByteArray lines = trace.readAll();
        // An empty trace would yield no faults, so this and the next check make sure there was
        // something to judge: an answer, and a value file put in place.
        ASSERT_TRUE(lines.contains("answer\n"));
        ASSERT_TRUE(lines.contains("rename ")) << "the stand-in saw no write";
        const QStringList faults = unsyncedAtAnswers(lines, folder);
        // The whole trace is printed with the faults, since a fault can only be understood from
        // the order of the lines around it.
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString() << "\n" << lines.toStdString();
    }
}

}  // namespace change_survival_tests
