/*
 * Fills the dashboard in two stages when it appears: first the daily briefing, the day's calendar
 * events and the other sources, then the AI briefing, which can be held back until it is released.
 * Both stages are coroutines that take a QPointer to the model and a cancellation token, and test
 * them after waiting before they touch the model. appear() ends an earlier run before starting
 * one; disappear() cancels the current run and lets a held second stage finish without a request.
 */
#include "Tessaly/Secretary/Screens/SecretaryDashboardModel.h"

#include "System/Foundation/Calendar.h"
#include "Tessaly/Assistant/DayContext.h"
#include "Tessaly/Assistant/TodayAIFeatures.h"
#include "Tessaly/Secretary/CalendarManager.h"
#include "Tessaly/Secretary/SecretaryAI.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QCoreApplication>
#include <QPointer>

SecretaryDashboardModel::SecretaryDashboardModel(QObject* parent)
    : SecretaryDashboardModel(SecretaryManager::shared(), CalendarManager::shared(), DashboardSources::shared(),
                              parent) {}

SecretaryDashboardModel::SecretaryDashboardModel(SecretaryManager& secretary, CalendarManager& calendar,
                                                 DashboardSources& sources, QObject* parent)
    : QObject(parent), m_secretary(secretary), m_calendar(calendar), m_sources(sources), m_dayContext([] {
          return dayContextText(false);
      }) {
    // A quit ends the appearance, so its coroutines finish while the quit settles instead
    // of waiting on a request for ever.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SecretaryDashboardModel::disappear);
}

// A suspended coroutine can outlive the model. Cancelling here, together with its QPointer turning
// null, makes it return at its next test.
SecretaryDashboardModel::~SecretaryDashboardModel() { disappear(); }

void SecretaryDashboardModel::setAIBriefing(std::optional<QString> text) {
    m_aiBriefing = std::move(text);
    Q_EMIT aiBriefingChanged();
}

void SecretaryDashboardModel::deleteAIBriefing() { setAIBriefing(std::nullopt); }

int SecretaryDashboardModel::overdueCount() const { return int(m_secretary.overdueTaskCount()); }
int SecretaryDashboardModel::dueChores() const { return dueChoreCount(m_sources.chores(), m_secretary.now()); }
int SecretaryDashboardModel::renewals() const { return m_sources.renewalsNeedingAttention(); }
std::optional<int> SecretaryDashboardModel::lifeScore() const { return m_sources.lifeScore(); }

void SecretaryDashboardModel::addSuggestedTask(const DashboardAttentionItem& item) {
    if (!item.suggestedTask) return;
    const QDateTime now = m_secretary.now();
    // Urgency sets both priority and due date: an urgent item on the life tab becomes a high,
    // personal task due now, while a lesser one on another tab becomes a medium work task with no
    // due date.
    const bool urgent = item.severity == AttentionSeverity::urgent;
    SecretaryTask task;
    task.id = QUuid::createUuid();
    task.title = *item.suggestedTask;
    task.description = item.detail;
    if (urgent) task.dueDate = now;
    task.priority = urgent ? TaskPriority::high : TaskPriority::medium;
    task.category = item.tab == TessalyTab::life ? TaskCategory::personal : TaskCategory::work;
    task.createdAt = now;
    m_secretary.addTask(task);
    m_addedAttention.insert(item.id);
    Q_EMIT addedAttentionChanged();
}

// The second stage is wrapped in a closure so that it can start at once or be kept for
// releaseAIBriefing(). A cancelled run is not kept: it goes straight on, loadAIBriefing() returns
// at its first test, and appearanceFinished is still emitted.
void SecretaryDashboardModel::appear() {
    disappear();
    m_running.emplace();
    QPointer<SecretaryDashboardModel> self(this);
    const ts::CancellationToken cancel = m_running->token();
    QCoro::connect(dayAppearance(self, cancel), this, [self, cancel] {
        if (!self) return;
        auto rest = [self, cancel] {
            QCoro::connect(loadAIBriefing(self, cancel), self.data(), [self] {
                if (!self) return;
                self->m_running.reset();
                Q_EMIT self->appearanceFinished();
            });
        };
        if (self->m_aiBriefingHeld && !cancel.isCancelled())
            self->m_heldAIBriefing = std::move(rest);
        else
            rest();
    });
}

void SecretaryDashboardModel::releaseAIBriefing() {
    // Cleared first, so a first stage that is still running will go straight on when it ends. The
    // exchange empties the member before the call, so the closure cannot run twice.
    m_aiBriefingHeld = false;
    if (m_heldAIBriefing) std::exchange(m_heldAIBriefing, nullptr)();
}

void SecretaryDashboardModel::disappear() {
    m_appearing = false;
    if (!m_running) return;
    // Cancelled before the held closure is called, because that closure carries a token of this
    // run and would otherwise start the request.
    m_running->cancel();
    m_running.reset();
    // A held appearance ends as a cancelled one does.
    if (m_heldAIBriefing) std::exchange(m_heldAIBriefing, nullptr)();
}

// Runs both stages for a caller that awaits them, under the caller's token alone: the hold does
// not apply, disappear() does not cancel it and appearanceFinished is not emitted.
QCoro::Task<void> SecretaryDashboardModel::runAppearance(ts::CancellationToken cancel) {
    co_await appearance(QPointer<SecretaryDashboardModel>(this), std::move(cancel));
}

QCoro::Task<void> SecretaryDashboardModel::appearance(QPointer<SecretaryDashboardModel> self,
                                                      ts::CancellationToken cancel) {
    co_await dayAppearance(self, cancel);
    co_await loadAIBriefing(self, cancel);
}

QCoro::Task<void> SecretaryDashboardModel::dayAppearance(QPointer<SecretaryDashboardModel> self,
                                                         ts::CancellationToken cancel) {
    if (!self) co_return;
    SecretaryManager& secretary = self->m_secretary;
    co_await secretary.generateDailyBriefing();
    if (!self || cancel.isCancelled()) co_return;

    // Device calendar: read only with full access; never a prompt from here.
    CalendarManager& calendar = self->m_calendar;
    using ts::calendar::AuthorizationStatus;
    if (calendar.eventStore().authorizationStatus(ts::calendar::EntityType::event) == AuthorizationStatus::fullAccess) {
        bool granted = false;
        try {
            granted = co_await calendar.requestAccess();
        } catch (...) {
            // A failure counts as no access, so the events stay as they were and the sources below
            // are still refreshed.
            granted = false;
        }
        if (!self || cancel.isCancelled()) co_return;
        if (granted) {
            const QDateTime now = secretary.now();
            const QDateTime start = ts::Calendar::startOfDay(now);
            // A calendar day can last 23 or 25 hours where the clocks change, so the end is not
            // simply 86400 seconds after the start. That figure serves just as the fallback,
            // counted from now.
            QDateTime end = ts::Calendar::addDays(start, 1);
            if (!end.isValid()) end = now.addSecs(86400);
            self->m_calendarEvents = calendar.events(start, end);
            Q_EMIT self->calendarEventsChanged();
        }
    }

    self->m_sources.refreshIfStale();
}

QCoro::Task<void> SecretaryDashboardModel::loadAIBriefing(QPointer<SecretaryDashboardModel> self,
                                                          ts::CancellationToken cancel) {
    if (!self || cancel.isCancelled()) co_return;
    const QString dayContext = co_await self->m_dayContext();
    if (!self || cancel.isCancelled()) co_return;
    // The request's set-up on a later turn of the event loop than the context's.
    co_await ts::sleepFor(0);
    if (!self || cancel.isCancelled()) co_return;
    const QString context =
        dayContext + QStringLiteral("\n\nACROSS WORK, CAREER & LIFE:\n") + self->m_sources.assistantContext();
    const qint64 key = briefingCacheKey(context, self->m_secretary.now());
    // The same context under the same key shows the stored text and makes no request.
    if (const auto& cached = briefingCache(); cached && cached->key == key) {
        self->setAIBriefing(cached->text);
        co_return;
    }
    QString text;
    try {
        text =
            co_await secretary::askText(secretary::briefingPrompt(context), secretary::briefingSystem, false, cancel);
    } catch (...) {
        co_return;  // silent: the earlier text stays, the next appearance tries again
    }
    // An answer that arrives after cancelling is neither stored nor shown. The key is worked out
    // again below because the day may have turned: a request sent at 23:59 and answered at 00:01
    // is stored under the new day.
    if (!self || cancel.isCancelled()) co_return;
    // The key of the context that was sent, with the day taken now.
    briefingCache() = BriefingCacheEntry{briefingCacheKey(context, self->m_secretary.now()), text};
    self->setAIBriefing(text);
}

#include "moc_SecretaryDashboardModel.cpp"
