#pragma once
// How a store reads in the background without losing a change: a change made while a
// read is out applies at once, is kept, and applies once more on top of what the read
// brings; the owner writes only once the newest read is back, so no write replaces
// stored data that was not read yet.
#include "System/Foundation/Json.h"
#include "System/Foundation/WorkerPool.h"
#include "Tessaly/Platform/SealedRecordFile.h"

#include <QList>
#include <functional>
#include <optional>

class BackgroundLoad {
public:
    bool isLoading() const { return m_done != m_generation; }

    // A read starts; its number goes back to finish().
    quint64 begin() { return ++m_generation; }
    // Keeps a change made while a read is out; false (nothing kept) when none is out,
    // and the owner writes now.
    bool keep(std::function<void()> apply) {
        if (!isLoading()) return false;
        m_replay.append(std::move(apply));
        return true;
    }
    // A read is back. Only the newest is published (`publish` empty when it read
    // nothing), with the kept changes on top; it answers whether changes were kept (the
    // owner writes then). An older read publishes nothing and answers nothing.
    std::optional<bool> finish(quint64 generation, const std::function<void()>& publish) {
        if (generation != m_generation) return std::nullopt;
        m_done = generation;
        if (publish) {
            publish();
            for (const auto& apply : std::as_const(m_replay)) apply();
        }
        const bool changedMeanwhile = !m_replay.isEmpty();
        m_replay.clear();
        return changedMeanwhile;
    }

    // How an owner reads its state: `read` (which touches nothing but what it was given)
    // runs at once, or on the worker pool when `inBackground`; `publish(owner, result)`
    // takes the newest read's result, the changes kept meanwhile go on top of it, and
    // `finished(owner, changedMeanwhile)` follows (the owner writes what changed).
    template <typename Owner, typename Read, typename Publish, typename Finished>
    void read(Owner* owner, bool inBackground, Read read, Publish publish, Finished finished) {
        if (!inBackground) {
            publish(*owner, read());
            finished(*owner, false);
            return;
        }
        const quint64 generation = begin();
        ts::readOnWorker(owner, std::move(read), [this, generation, publish, finished](Owner& self, auto result) {
            const std::optional<bool> changedMeanwhile =
                this->finish(generation, [&] { publish(self, std::move(result)); });
            if (changedMeanwhile) finished(self, *changedMeanwhile);
        });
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
    quint64 m_generation = 0;
    quint64 m_done = 0;  // the newest read that came back
    QList<std::function<void()>> m_replay;
};
