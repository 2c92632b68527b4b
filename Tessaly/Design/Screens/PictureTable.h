#pragma once
// Pictures drawn once and kept, by key, for any thread.
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <limits>

namespace ts::design {

// A missing picture is drawn outside the table's lock, so a look-up never waits on another
// thread's drawing; two threads that miss at once both draw, and the later one's picture,
// the same, is kept.
class PictureTable {
public:
    // At most `most` pictures: the table starts over when it is full.
    explicit PictureTable(qsizetype most = std::numeric_limits<qsizetype>::max()) : m_most(most) {}

    template <typename Draw>
    QImage picture(const QString& key, Draw draw) {
        {
            const QMutexLocker lock(&m_mutex);
            if (const auto found = m_pictures.constFind(key); found != m_pictures.cend()) return *found;
        }
        const QImage made = draw();
        const QMutexLocker lock(&m_mutex);
        if (m_pictures.size() >= m_most) m_pictures.clear();
        return *m_pictures.insert(key, made);
    }

    QStringList keys() const {
        const QMutexLocker lock(&m_mutex);
        return m_pictures.keys();
    }

    void clear() {
        const QMutexLocker lock(&m_mutex);
        m_pictures.clear();
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, QImage> m_pictures;
    const qsizetype m_most;
};

}  // namespace ts::design
