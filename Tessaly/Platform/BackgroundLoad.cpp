/*
 * Numbers the reads of each load and counts the loads that have one out. begin() raises the count
 * just when its load was idle, and the newest read's finish() or the destructor lowers it, so a
 * load counts once however many reads overlap.
 */
#include "Tessaly/Platform/BackgroundLoad.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>

BackgroundReads& BackgroundReads::shared() {
    static BackgroundReads* reads = [] {
        auto* made = new BackgroundReads;
        if (auto* app = QCoreApplication::instance()) made->moveToThread(app->thread());
        return made;
    }();
    return *reads;
}

void BackgroundReads::started() { ++m_out; }

void BackgroundReads::ended() {
    if (--m_out == 0) Q_EMIT allRead();
}

BackgroundLoad::~BackgroundLoad() {
    if (isLoading()) BackgroundReads::shared().ended();
}

quint64 BackgroundLoad::begin() {
    if (!isLoading()) BackgroundReads::shared().started();
    return ++m_generation;
}

bool BackgroundLoad::keep(std::function<void()> apply) {
    if (!isLoading()) return false;
    m_kept.append(std::move(apply));
    return true;
}

std::optional<bool> BackgroundLoad::finish(quint64 generation, const std::function<void()>& publish) {
    // With reads 1 and 2 out, the return of 1 is ignored and 2 publishes, whichever comes back
    // first.
    if (generation != m_generation) return std::nullopt;
    m_done = generation;
    publish();
    // Applied once each, in order; a change they make keeps nothing (no read is out).
    const QList<std::function<void()>> kept = std::exchange(m_kept, {});
    for (const auto& apply : kept) apply();
    // Lowered last: a read started by publish() or a kept change has raised the count by now, so
    // it does not touch 0 in between.
    BackgroundReads::shared().ended();
    return !kept.isEmpty();
}

QCoro::Task<> BackgroundLoad::untilAllRead() {
    while (BackgroundReads::shared().out() > 0) co_await qCoro(&BackgroundReads::shared(), &BackgroundReads::allRead);
}
