#include "Tessaly/Design/Screens/QuietTurn.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <ctime>
#include <utility>

namespace ts::design {

namespace {

constexpr int kMostDeferrals = 4;
std::chrono::microseconds passBudget{0};

std::chrono::nanoseconds threadProcessorTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Posted at high priority ahead of each step, it is delivered first in the step's pass and
// marks where the UI thread's work in that pass began. Processor time, not the clock: a
// thread that was preempted in between has not worked.
class PassMarker : public QObject {
public:
    static PassMarker& shared() {
        static QPointer<PassMarker> marker;
        if (!marker) marker = new PassMarker(QCoreApplication::instance());
        return *marker;
    }
    void post() { QCoreApplication::postEvent(this, new QEvent(markType()), Qt::HighEventPriority); }
    std::chrono::nanoseconds workedInPass() const { return threadProcessorTime() - m_passStart; }

protected:
    bool event(QEvent* event) override {
        if (event->type() != markType()) return QObject::event(event);
        m_passStart = threadProcessorTime();
        return true;
    }

private:
    using QObject::QObject;
    static QEvent::Type markType() {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    std::chrono::nanoseconds m_passStart{};
};

void step(const QPointer<const QObject>& context, std::function<void()> work, int deferralsLeft) {
    if (!context) return;
    const bool bounded = passBudget.count() > 0;
    if (bounded) PassMarker::shared().post();
    QTimer::singleShot(0, context.data(), [context, work = std::move(work), deferralsLeft, bounded]() mutable {
        if (bounded && deferralsLeft > 0 && PassMarker::shared().workedInPass() > passBudget) {
            step(context, std::move(work), deferralsLeft - 1);
            return;
        }
        work();
    });
}

}  // namespace

void setQuietTurnBudget(std::chrono::microseconds budget) { passBudget = budget; }

void inQuietTurn(const QObject* context, std::function<void()> work) {
    step(QPointer<const QObject>(context), std::move(work), kMostDeferrals);
}

}  // namespace ts::design
