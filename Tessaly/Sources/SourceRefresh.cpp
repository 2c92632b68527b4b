// Adding sources, refreshing one or all of them, and the default fetcher.
#include "System/Foundation/Errors.h"
#include "System/Foundation/WorkerPool.h"
#include "Tessaly/Sources/SourceFetch.h"
#include "Tessaly/Sources/SourceHub.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace source_refresh {

// A parse's outcome, carried back from the worker. Not in an anonymous namespace: the
// refresh coroutine's frame holds one.
struct ParseOutcome {
    // A parse that worked fills this and leaves error empty; one that threw leaves it unset and
    // puts the message in error.
    std::optional<SourceParseResult> result;
    QString error;
};

}  // namespace source_refresh

using source_refresh::ParseOutcome;

qint64 SourceHub::byteLimit(SourceKind kind) { return kind == SourceKind::jobBoard ? 25'000'000 : 3'000'000; }

int SourceHub::itemLimit(SourceKind kind) { return kind == SourceKind::jobBoard ? 1000 : 200; }

// Both signals go out on every call, even if the set did not change. While the hub lives, a
// refresh that sets the flag must also clear it: an id left in m_syncing makes later refreshes of
// that source return at once.
void SourceHub::setSyncingOf(const QUuid& id, bool syncing) {
    if (syncing)
        m_syncing.insert(id);
    else
        m_syncing.remove(id);
    Q_EMIT syncingChanged();
    Q_EMIT changed();
}

// The flag is tested again after each signal, since loadingChanged alone does not prove that
// loading has ended. The wait also ends when the hub is destroyed, so callers test a QPointer of
// their own before touching a member.
QCoro::Task<> SourceHub::untilRead() {
    QPointer<SourceHub> self(this);
    while (self && self->isLoading()) co_await qCoro(self.data(), &SourceHub::loadingChanged);
}

// Whatever can refuse the input runs before the append, so a throw leaves the list as it was. A
// failed first fetch does not throw: refresh keeps its message in lastError and the source stays
// added.
QCoro::Task<DataSource> SourceHub::add(SourceKind kind, QString name, QString input) {
    {
        QPointer<SourceHub> self(this);
        QCoro::Task<> read = untilRead();
        co_await std::move(read);
        if (!self) co_return DataSource{};
    }
    const SourceHosts hosts = this->hosts();
    // Called only for its checks, which throw on unusable input. The address is not kept; each
    // refresh works it out again from the stored text and the hosts then set.
    SourceResolver::resolve(input, kind, hosts);
    const QString trimmed = input.trimmed();
    for (const DataSource& s : std::as_const(m_sources))
        if (s.kind == kind && s.input.compare(trimmed, Qt::CaseInsensitive) == 0)
            throw SourceResolver::ResolveError::invalid(QStringLiteral("You're already connected to this source."));
    DataSource made;
    made.kind = kind;
    made.name = name.trimmed();
    if (made.name.isEmpty()) made.name = SourceResolver::suggestedName(kind, trimmed, hosts);
    made.input = trimmed;
    made.enabled = true;
    made.addedAt = QDateTime::currentDateTimeUtc();
    m_sources.append(made);
    announceSources();
    save();
    if (kind != SourceKind::appLink) {
        QPointer<SourceHub> self(this);
        QCoro::Task<> first = refresh(made.id, true);
        co_await std::move(first);
        if (!self) co_return made;
    }
    // Read back because refresh updates the stored entry, not this local copy. The copy is
    // returned if the source was removed during the wait.
    co_return source(made.id).value_or(made);
}

QCoro::Task<> SourceHub::sync(bool force) {
    {
        QPointer<SourceHub> self(this);
        QCoro::Task<> read = untilRead();
        co_await std::move(read);
        if (!self) co_return;
    }
    auto pending = std::make_shared<QList<QUuid>>();
    for (const DataSource& s : std::as_const(m_sources))
        if (s.enabled && s.kind != SourceKind::appLink) pending->append(s.id);
    // The lanes start at once (tasks run eagerly) and share the queue in stored order.
    std::vector<QCoro::Task<>> lanes;
    // Never more lanes than sources: with two pending, at most two lanes start.
    const qsizetype count = std::min<qsizetype>(pending->size(), syncLanes);
    for (qsizetype i = 0; i < count; ++i) lanes.push_back(syncLane(pending, force));
    for (QCoro::Task<>& lane : lanes) co_await std::move(lane);
}

QCoro::Task<> SourceHub::syncLane(std::shared_ptr<QList<QUuid>> pending, bool force) {
    QPointer<SourceHub> self(this);
    while (self && !pending->isEmpty()) {
        // Taken off the queue before the lane suspends, so no two lanes get the same id. A source
        // removed since it was queued is harmless: refresh does not find it and returns.
        const QUuid id = pending->takeFirst();
        QCoro::Task<> one = refresh(id, force);
        co_await std::move(one);
    }
}

QCoro::Task<> SourceHub::refresh(QUuid id, bool force) {
    {
        QPointer<SourceHub> self(this);
        QCoro::Task<> read = untilRead();
        co_await std::move(read);
        if (!self) co_return;
    }
    // A copy, so that changes to the list during the waits below cannot invalidate it.
    const std::optional<DataSource> stored = source(id);
    if (!stored || stored->kind == SourceKind::appLink || m_syncing.contains(id)) co_return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A last refresh in the future (a clock set back) does not keep the source fresh.
    if (!force && stored->lastSynced && *stored->lastSynced <= now && stored->lastSynced->secsTo(now) < refreshInterval)
        co_return;
    // Nothing suspends between the m_syncing test and this line, so two calls for one id cannot
    // both get through.
    setSyncingOf(id, true);
    QPointer<SourceHub> self(this);
    const SourceHosts hosts = this->hosts();

    std::optional<QString> error;
    QByteArray bytes;
    try {
        const std::optional<QUrl> address = SourceResolver::resolve(stored->input, stored->kind, hosts);
        // The copy of the fetcher stays in this frame during the download, and the default one
        // captures values instead of the hub, so neither depends on the hub staying alive.
        const Fetcher fetch =
            m_fetcher ? m_fetcher : [trusted = m_trusted, deadlines = m_deadlines](QUrl url, qint64 maxBytes) {
                return sourceFetch(std::move(url), maxBytes, trusted, deadlines);
            };
        QCoro::Task<QByteArray> download = fetch(address.value_or(QUrl()), byteLimit(stored->kind));
        bytes = co_await std::move(download);
    } catch (...) {
        // Failures become text here and are stored with the source; one bad source therefore does
        // not stop its lane in sync.
        error = ts::errorDescription(std::current_exception());
    }
    if (!self) co_return;

    std::optional<SourceParseResult> result;
    if (!error) {
        std::optional<QString> previous;
        if (const auto it = m_pageTexts.constFind(id); it != m_pageTexts.constEnd()) previous = *it;
        const DataSource snapshot = *stored;
        // The worker gets copies and never touches the hub. Exceptions are caught inside the task,
        // because QtConcurrent would replace one not derived from QException and its message would
        // be lost.
        QFuture<ParseOutcome> parsing = QtConcurrent::run(&ts::workerPool(), [bytes, snapshot, previous, hosts] {
            try {
                return ParseOutcome{parse(bytes, snapshot, previous, QDateTime::currentDateTimeUtc(), hosts), {}};
            } catch (...) {
                return ParseOutcome{std::nullopt, ts::errorDescription(std::current_exception())};
            }
        });
        ParseOutcome outcome = co_await parsing;
        if (!self) co_return;
        if (outcome.result)
            result = std::move(outcome.result);
        else
            error = outcome.error;
    }

    // Looked up again: a source removed meanwhile gets neither items nor page text.
    if (!source(id)) {
        // The source is gone, but its id still has to leave m_syncing.
        setSyncingOf(id, false);
        save();
        co_return;
    }
    if (result) {
        if (result->pageText) m_pageTexts.insert(id, *result->pageText);
        // No suspension lies between the lookup above and this dereference; a wait added in
        // between would call for a new lookup.
        if (result->pageHash) findSource(id)->pageHash = result->pageHash;
        merge(result->items, id, stored->kind == SourceKind::calendar || stored->kind == SourceKind::jobBoard,
              itemLimit(stored->kind));
    }
    finishRefresh(id, error);
}

void SourceHub::finishRefresh(const QUuid& id, std::optional<QString> error) {
    if (DataSource* s = findSource(id)) {
        // lastSynced stays untouched on failure, so the next unforced refresh tries again without
        // waiting for refreshInterval to pass.
        if (error) {
            s->lastError = std::move(error);
        } else {
            s->lastSynced = QDateTime::currentDateTimeUtc();
            s->lastError.reset();
        }
        announceSources();
    }
    save();
    // Cleared last, so that listeners to syncingChanged find the outcome already in place, and
    // cleared even when the source was not found.
    setSyncingOf(id, false);
}
