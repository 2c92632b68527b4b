#pragma once
// The hand-over point between the audio thread and the meeting recorder: the request
// of the current recognition run and the audio file, both guarded by one lock, and the
// two streams by which other threads reach the main thread (recognition events in
// posting order; input levels keeping only the newest value).
#include "System/Audio/AudioBuffer.h"
#include "System/Audio/M4aWriter.h"
#include "Tessaly/Meetings/MeetingRecognizer.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class MeetingAudioFeed {
public:
    // Appends the buffer to the request and writes it to the file (a failed write only
    // loses that buffer). Called by the tap on the audio thread. Gives the file's failure
    // (a full disk) once, with the write that met it.
    std::optional<QString> append(const ts::audio::AudioBuffer& buffer);

    // Puts `request` in place of the current one and hands back the old one.
    std::shared_ptr<MeetingRecognitionRun> exchangeRequest(std::shared_ptr<MeetingRecognitionRun> request);
    std::shared_ptr<MeetingRecognitionRun> takeRequest() { return exchangeRequest(nullptr); }
    bool hasRequest();
    // Replaces the file; dropping the old one finishes it, after a write in progress.
    void setFile(std::unique_ptr<ts::audio::AudioFileWriter> file);
    bool hasFile();
    // The seconds of audio the file has taken since it was set: its true length, whatever
    // the wall clock says (a device's clock runs at its own speed).
    double writtenSeconds();

private:
    std::mutex m_lock;
    std::shared_ptr<MeetingRecognitionRun> m_request;
    std::unique_ptr<ts::audio::AudioFileWriter> m_file;
    bool m_failureTold = false;
    double m_writtenSeconds = 0;
};

// The input level of one buffer: the mean magnitude of the first channel times 25, at
// most 1; nothing for a buffer without float samples or frames.
std::optional<float> inputLevel(const ts::audio::AudioBuffer& buffer);

// A stream from any thread to a handler on the main thread. Copies post to the same
// stream; posts after finish() are dropped, and so are posts not yet handled.
// With `keepNewest` only the newest value waits to be handled.
template <typename T>
class MainThreadStream {
public:
    MainThreadStream() = default;
    MainThreadStream(std::function<void(const T&)> handler, bool keepNewest) : m_state(std::make_shared<State>()) {
        m_state->sink = new QObject;
        m_state->handler = std::move(handler);
        m_state->keepNewest = keepNewest;
    }

    explicit operator bool() const { return bool(m_state); }

    void post(const T& value) const {
        if (!m_state) return;
        std::lock_guard lock(m_state->mutex);
        if (m_state->finished) return;
        if (m_state->keepNewest) {
            m_state->newest = value;
            if (m_state->queued) return;
            m_state->queued = true;
            QMetaObject::invokeMethod(
                m_state->sink,
                [state = m_state] {
                    T newest;
                    {
                        std::lock_guard inner(state->mutex);
                        state->queued = false;
                        if (state->finished) return;
                        newest = state->newest;
                    }
                    state->handler(newest);
                },
                Qt::QueuedConnection);
            return;
        }
        QMetaObject::invokeMethod(
            m_state->sink,
            [state = m_state, value] {
                if (!state->isFinished()) state->handler(value);
            },
            Qt::QueuedConnection);
    }

    // Main thread.
    void finish() const {
        if (!m_state) return;
        std::lock_guard lock(m_state->mutex);
        if (m_state->finished) return;
        m_state->finished = true;
        m_state->sink->deleteLater();
        m_state->sink = nullptr;
    }

private:
    struct State {
        std::mutex mutex;
        bool finished = false;
        bool keepNewest = false;
        bool queued = false;
        T newest{};
        QObject* sink = nullptr;
        std::function<void(const T&)> handler;
        bool isFinished() {
            std::lock_guard lock(mutex);
            return finished;
        }
    };
    std::shared_ptr<State> m_state;
};
