/*
 * Finds the speech models installed on disk and runs each recognition request on a thread of its
 * own. create() picks the model for a locale and shares it between recognisers; a request then
 * builds a Decoder on that model, moves it to a new thread and queues audio, end and stop calls to
 * it in the order they were made. Results return as queued signals and are dropped once the
 * request is cancelled. The cancelled flag is shared with the decoder, so it takes effect ahead of
 * work still queued.
 */
#include "System/Speech/SpeechRecognizer.h"

#include "System/Foundation/WorkerPool.h"
#include "System/Speech/SpeechDecoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMetaObject>
#include <QSet>
#include <QThread>
#include <mutex>

namespace ts {

namespace {

using speech_detail::Model;
using speech_detail::ModelFiles;

// Brings folder names and requested identifiers to one form, so that they can be compared: "en-us"
// becomes "en_US" and "EN" becomes "en". Everything after the first separator is put in upper
// case.
QString localeName(const QString& identifier) {
    QString name = identifier;
    name.replace(u'-', u'_');
    const qsizetype split = name.indexOf(u'_');
    if (split < 0) return name.toLower();
    return name.left(split).toLower() + u'_' + name.mid(split + 1).toUpper();
}

// A model folder holds an acoustic model (a folder with "mdef"), a language model
// ("*.lm.bin" or "*.lm", not the phonetic one) and a dictionary ("*.dict").
std::optional<ModelFiles> modelIn(const QDir& folder) {
    ModelFiles model;
    model.folder = folder.absolutePath();
    model.locale = localeName(folder.dirName());
    // Entries come sorted by name and a later match replaces an earlier one, so of two
    // dictionaries the last by name is used.
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString name = entry.fileName();
        if (entry.isDir() && QFileInfo::exists(entry.filePath() + QStringLiteral("/mdef")))
            model.acousticModel = entry.filePath();
        else if ((name.endsWith(QLatin1String(".lm.bin")) || name.endsWith(QLatin1String(".lm"))) &&
                 !name.contains(QLatin1String("phone")))
            model.languageModel = entry.filePath();
        else if (name.endsWith(QLatin1String(".dict")))
            model.dictionary = entry.filePath();
    }
    if (model.acousticModel.isEmpty() || model.languageModel.isEmpty() || model.dictionary.isEmpty())
        return std::nullopt;
    return model;
}

// Decoding threads not yet deleted. The application's end stops and deletes those
// still there, so none outlives it.
std::mutex& threadsMutex() {
    static std::mutex mutex;
    return mutex;
}
// Read and changed only with threadsMutex() held.
QSet<QThread*>& liveThreads() {
    static QSet<QThread*> threads;
    return threads;
}
// The set is emptied under the lock, but the waiting is done without it. A finished handler that
// runs later no longer finds its thread there and leaves the deletion to this routine.
void stopSpeechThreads() {
    QSet<QThread*> threads;
    {
        std::lock_guard lock(threadsMutex());
        threads.swap(liveThreads());
    }
    for (QThread* thread : threads) {
        thread->quit();
        // A QThread must not be deleted while it runs, so the wait has to come between quit and
        // delete.
        thread->wait();
        delete thread;
    }
}

// Reads the disk at each call, so a model added or removed while the application runs is noticed.
// Incomplete folders are left out.
QList<ModelFiles> installedModels() {
    QList<ModelFiles> models;
    const QDir root(SpeechRecognizer::modelFolder());
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (std::optional<ModelFiles> model = modelIn(QDir(root.filePath(name)))) models.append(std::move(*model));
    return models;
}

}  // namespace

// The handler is called on a pool thread, not on the caller's.
void SpeechRecognizer::requestAuthorization(std::function<void(SpeechAuthorizationStatus)> handler) {
    ts::workerPool().start([handler = std::move(handler)] { handler(authorizationStatus()); });
}

QString SpeechRecognizer::modelFolder() { return QStringLiteral(TESSALY_SPEECH_MODELS); }

QStringList SpeechRecognizer::supportedLocales() {
    QStringList locales;
    for (const ModelFiles& model : installedModels()) locales.append(model.locale);
    locales.sort();
    locales.removeDuplicates();
    return locales;
}

std::unique_ptr<SpeechRecognizer> SpeechRecognizer::create(const QString& localeIdentifier) {
    const QString wanted = localeName(localeIdentifier);
    // Recognisers of one locale share the model and its loaded decoders.
    static std::mutex mutex;
    // Weak pointers let a model and its idle decoders go with the last user. The expired entry
    // stays until the next create() for that locale replaces it.
    static QHash<QString, std::weak_ptr<Model>> loaded;
    for (const ModelFiles& model : installedModels()) {
        if (model.locale != wanted) continue;
        std::lock_guard lock(mutex);
        std::shared_ptr<Model> shared = loaded.value(wanted).lock();
        // When the files found now differ from those of the shared model, a new one takes its
        // place; recognisers that hold the old one keep it.
        if (!shared || !(shared->files == model)) {
            shared = std::make_shared<Model>(model);
            loaded.insert(wanted, shared);
        }
        return std::unique_ptr<SpeechRecognizer>(new SpeechRecognizer(std::move(shared)));
    }
    return nullptr;
}

SpeechRecognizer::SpeechRecognizer(std::shared_ptr<speech_detail::Model> model) : m_model(std::move(model)) {}

QString SpeechRecognizer::locale() const { return m_model->files.locale; }

bool SpeechRecognizer::isAvailable() const {
    const ModelFiles& files = m_model->files;
    return QFileInfo::exists(files.acousticModel + QStringLiteral("/mdef")) && QFileInfo::exists(files.languageModel) &&
           QFileInfo::exists(files.dictionary);
}

SpeechRecognitionRequest::SpeechRecognitionRequest(const SpeechRecognizer& recognizer, QObject* parent)
    : QObject(parent), m_cancelled(std::make_shared<std::atomic_bool>(false)) {
    qRegisterMetaType<ts::SpeechRecognitionResult>();
    // The thread has no parent, because it may outlive the request: the destructor asks it to quit
    // and does not wait.
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("speech recognition"));
    m_decoder = new speech_detail::Decoder(recognizer.m_model, m_cancelled);
    m_decoder->moveToThread(m_thread);
    connect(m_decoder, &speech_detail::Decoder::result, this, &SpeechRecognitionRequest::deliver, Qt::QueuedConnection);
    connect(m_decoder, &speech_detail::Decoder::failed, this, &SpeechRecognitionRequest::deliverFailure,
            Qt::QueuedConnection);
    // The thread and its decoder go when the thread has stopped, whatever is left queued.
    connect(m_thread, &QThread::finished, m_decoder, &QObject::deleteLater);
    // Whoever takes the thread out of the set deletes it, this handler or the routine at the
    // application's end, so it is deleted once.
    connect(m_thread, &QThread::finished, m_thread, [thread = m_thread] {
        bool live = false;
        {
            std::lock_guard lock(threadsMutex());
            live = liveThreads().remove(thread);
        }
        if (live) thread->deleteLater();
    });
    static std::once_flag atExit;
    std::call_once(atExit, [] { qAddPostRoutine(stopSpeechThreads); });
    {
        // Entered before the start, so that the end of the thread cannot come before its entry.
        std::lock_guard lock(threadsMutex());
        liveThreads().insert(m_thread);
    }
    m_thread->start();
}

// The flag makes the decoder drop buffers still queued and send no more results. The decoder
// shares ownership of it and can read it after the request is gone.
SpeechRecognitionRequest::~SpeechRecognitionRequest() {
    m_cancelled->store(true);
    m_thread->quit();
}

// The options are copied with each buffer, so a change to them applies from the next append() on.
void SpeechRecognitionRequest::append(const QByteArray& samples, const SpeechAudioFormat& format) {
    if (m_ended.load() || m_cancelled->load()) return;
    QMetaObject::invokeMethod(
        m_decoder,
        [decoder = m_decoder, samples, format, partials = shouldReportPartialResults, ends = endsAtEndOfSpeech,
         grammar = commands] { decoder->feed(samples, format, partials, ends, grammar); },
        Qt::QueuedConnection);
}

void SpeechRecognitionRequest::endAudio() {
    // The exchange lets only the first call queue finish(), which runs after the buffers appended
    // before it.
    if (m_ended.exchange(true) || m_cancelled->load()) return;
    QMetaObject::invokeMethod(
        m_decoder, [decoder = m_decoder, grammar = commands] { decoder->finish(grammar); }, Qt::QueuedConnection);
}

void SpeechRecognitionRequest::cancel() {
    // The flag is set before stop() is queued, so buffers ahead of it in the queue are not
    // decoded.
    if (m_cancelled->exchange(true)) return;
    QMetaObject::invokeMethod(
        m_decoder, [decoder = m_decoder] { decoder->stop(); }, Qt::QueuedConnection);
}

// Catches a result that was already on its way when cancel() was called.
void SpeechRecognitionRequest::deliver(const SpeechRecognitionResult& result) {
    if (!m_cancelled->load()) Q_EMIT this->result(result);
}

void SpeechRecognitionRequest::deliverFailure(const QString& message) {
    if (!m_cancelled->load()) Q_EMIT failed(message);
}

}  // namespace ts

#include "moc_SpeechRecognizer.cpp"
