#pragma once
// How a store reads its state, at once or on a worker, without losing or doubling a
// change: a change made while a read is out is kept, not applied; once the newest read is
// back, what it brought is published and every kept change is applied over it once, in
// the order made, and the owner writes then. Nothing is written while a read is out, so
// no write replaces stored data that was not read yet.
//
// The reads out in the whole process are counted: an intent waits for them
// (untilAllRead) before it changes anything and again before it answers, so whatever it
// changed is on disk when it says so.
#include "System/Foundation/Json.h"
#include "System/Foundation/WorkerPool.h"
#include "Tessaly/Platform/SealedRecordFile.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

// Tells when the last read out in the process is back.
class BackgroundReads : public QObject {
    Q_OBJECT
public:
    static BackgroundReads& shared();
    int out() const { return m_out; }

Q_SIGNALS:
    void allRead();

private:
    friend class BackgroundLoad;
    void started();
    void ended();
    int m_out = 0;
};

class BackgroundLoad {
public:
    BackgroundLoad() = default;
    ~BackgroundLoad();
    BackgroundLoad(const BackgroundLoad&) = delete;
    BackgroundLoad& operator=(const BackgroundLoad&) = delete;

    bool isLoading() const { return m_done != m_generation; }

    // True while a read is out: `apply` is kept and runs once the read is back, over what
    // it brought (the owner writes then). False when no read is out: the owner applies
    // and writes the change now.
    bool keep(std::function<void()> apply);
    // Applies `apply` now, or keeps it while a read is out: true when it ran now.
    bool change(const std::function<void()>& apply) {
        if (keep(apply)) return false;
        apply();
        return true;
    }

    // Ends a read still out without publishing what it brings (the owner erased what it
    // reads): the changes kept for it are applied now, over what the owner holds.
    void dropRead() {
        if (isLoading()) finish(m_generation, [] {});
    }

    // Waits until no read is out in the process (main thread).
    static QCoro::Task<> untilAllRead();

    // How an owner reads its state: `read` (which touches nothing but what it was given)
    // runs at once, or on the worker pool when `inBackground`. `publish(owner, result)`
    // takes the newest read's result (what it did not read stays as it stands), the changes
    // kept meanwhile are applied over it, and `finished(owner, changedMeanwhile)` follows:
    // the owner writes what changed. A read at once also ends one still out on the worker.
    template <typename Owner, typename Read, typename Publish, typename Finished>
    void read(Owner* owner, bool inBackground, Read read, Publish publish, Finished finished) {
        const quint64 generation = begin();
        if (!inBackground) {
            auto result = read();
            if (const std::optional<bool> changedMeanwhile =
                    finish(generation, [&] { publish(*owner, std::move(result)); }))
                finished(*owner, *changedMeanwhile);
            return;
        }
        ts::readOnWorker(owner, std::move(read), [this, generation, publish, finished](Owner& self, auto result) {
            if (const std::optional<bool> changedMeanwhile =
                    this->finish(generation, [&] { publish(self, std::move(result)); }))
                finished(self, *changedMeanwhile);
        });
    }

    // read() on the worker pool for what the window's first frame shows: the result is
    // handed over as soon as it is there (reads are not held for that frame), and
    // publishIfRead() takes it at once when it is.
    template <typename Owner, typename Read, typename Publish, typename Finished>
    void readForFirstFrame(Owner* owner, Read read, Publish publish, Finished finished) {
        using Result = std::invoke_result_t<const Read&>;
        struct Slot {
            QMutex mutex;
            std::optional<Result> result;
            bool taken = false;
        };
        const quint64 generation = begin();
        auto slot = std::make_shared<Slot>();
        const QPointer<Owner> guard(owner);
        // True once the result is published (or was); false while it is still being read.
        m_takeIfRead = [this, guard, slot, generation, publish, finished]() -> bool {
            std::optional<Result> result;
            {
                QMutexLocker lock(&slot->mutex);
                if (slot->taken) return true;
                if (!slot->result) return false;
                slot->taken = true;
                result = std::move(slot->result);
            }
            if (!guard) return true;
            if (const std::optional<bool> changedMeanwhile =
                    finish(generation, [&] { publish(*guard, std::move(*result)); }))
                finished(*guard, *changedMeanwhile);
            return true;
        };
        ts::workerPool().start([slot, guard, read = std::move(read), take = m_takeIfRead] {
            Result result = read();
            {
                QMutexLocker lock(&slot->mutex);
                slot->result = std::move(result);
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, take] {
                    if (guard) take();
                },
                Qt::QueuedConnection);
        });
    }
    // Publishes a readForFirstFrame() result that is there; never waits. True when no read
    // is left out.
    bool publishIfRead() {
        // A copy: what it publishes may start another read.
        if (const std::function<bool()> take = m_takeIfRead; isLoading() && take) take();
        return !isLoading();
    }

    // read() of a sealed record file holding one JSON value: the bytes are decoded to
    // `Value` on the worker and `prepare(value)` runs there too (it may sort; false turns
    // the value down as one that does not decode, and the file is kept aside); `file`
    // tells what came of the read on the main thread, and `publish(owner, value)` takes
    // the value, none for a missing, locked or undecodable file.
    template <typename Value, typename Owner, typename Prepare, typename Publish, typename Finished>
    void readFile(Owner* owner, bool inBackground, SealedRecordFile& file, Prepare prepare, Publish publish,
                  Finished finished) {
        struct Stored {
            SealedRecordFile::Fetched fetched;
            std::optional<Value> value;
        };
        read(
            owner, inBackground,
            [path = file.path(), protection = &file.protection(), prepare] {
                Stored stored;
                stored.fetched = SealedRecordFile::fetch(path, *protection, [&](const QByteArray& bytes) {
                    stored.value = ts::json::decode<Value>(bytes);
                    if (stored.value && !prepare(*stored.value)) stored.value.reset();
                    return stored.value.has_value();
                });
                stored.fetched.file.data.clear();  // what was decoded goes back
                return stored;
            },
            [file = &file, publish](Owner& self, Stored stored) {
                file->settle(stored.fetched);
                publish(self, std::move(stored.value));
            },
            std::move(finished));
    }

private:
    // A read starts; its number goes back to finish().
    quint64 begin();
    // A read is back: only the newest publishes, with the kept changes applied over it,
    // and answers whether changes were kept; an older one publishes nothing and answers
    // nothing.
    std::optional<bool> finish(quint64 generation, const std::function<void()>& publish);

    quint64 m_generation = 0;
    quint64 m_done = 0;  // the newest read that came back
    QList<std::function<void()>> m_kept;
    std::function<bool()> m_takeIfRead;  // of the newest readForFirstFrame()
};
