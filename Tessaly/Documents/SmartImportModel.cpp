/*
 * Turns a picked file into extracted text, then a formatted document, then an exported or library
 * file, with the importer holding the content, result, progress and error. The model itself keeps
 * the choices, the last exported path, the last save and the folder of the pick being read. Steps
 * build on one another: formatting does nothing until content has been extracted, and exporting or
 * saving does nothing until there is a formatted result. File copying runs on the worker pool, and
 * a coroutine resumes afterwards to publish the outcome. Importer signals are passed on as the
 * single signal changed(), so a view needs to listen to the model alone.
 */
#include "SmartImportModel.h"

#include "System/Foundation/Text.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Documents/RegularFile.h"
#include "Tessaly/Platform/LibraryFolders.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <limits>
#include <utility>

namespace {

// Picks are written under this folder and leftovers are cleared from it, so both must go on using
// the same path.
QString pickedRoot() { return QDir(ts::paths::temporaryFolder()).filePath(QStringLiteral("Picked")); }

// Removes one pick's folder on a worker; a failure is of no interest.
void removePickedFolder(const QString& folder) {
    // An empty path would make QDir mean the working directory, and the recursive removal would
    // then delete that.
    if (folder.isEmpty()) return;
    ts::workerPool().start([folder] { QDir(folder).removeRecursively(); });
}

// The same result saved again: the formatted document that was saved last.
bool sameResult(const FormattedDocument& a, const FormattedDocument& b) {
    // The generation time counts too: the same text formatted again at another time is a different
    // result and doesn't overwrite the earlier file.
    return a.title == b.title && a.content == b.content && a.format == b.format && a.style == b.style &&
           a.generatedAt == b.generatedAt;
}

// Copies the exported file into the folder under `name`, or under "name 2", "name 3"…
// when a file of that name is there, unless `replacing` names the path to write over.
// Answers the name written, or the reason of a failure.
std::pair<QString, QString> copyIntoLibrary(const QString& exported, const QString& folder, const QString& name,
                                            const QString& replacing) {
    QFile file(exported);
    if (!file.open(QIODevice::ReadOnly)) return {{}, file.errorString()};
    const QByteArray bytes = file.readAll();
    // The older path is reused only while a file is still there; if it was deleted or moved, the
    // copy gets a free name in the folder like a new result.
    const QString target =
        !replacing.isEmpty() && QFileInfo(replacing).isFile() ? replacing : uniqueFileURL(folder, name);
    // The caller takes an empty second value as success, so a write that fails without giving a
    // reason must still answer some text.
    QString error;
    // Written beside the destination and renamed over it: a failed copy leaves the older file.
    if (!ts::paths::writeFileAtomically(target, bytes, &error))
        return {{}, error.isEmpty() ? QStringLiteral("The file couldn't be written.") : error};
    return {target, {}};
}

}  // namespace

// Deletes the folders of all picks at once and on the calling thread, so it must run before a pick
// begins; later it would take away a copy being read.
void SmartImportModel::removeLeftoverCopies() { QDir(pickedRoot()).removeRecursively(); }

// With no pick under way the folder name is empty and nothing is removed. A pick still running
// carries on without the model and finds its QPointer null.
SmartImportModel::~SmartImportModel() { removePickedFolder(m_pickedFolder); }

SmartImportModel::SmartImportModel(SmartDocumentImporter& importer, QObject* parent)
    : QObject(parent), m_importer(importer) {
    // The six signals share one signature, which lets them sit in one list. A new importer
    // property that the screen shows must be added here, or its changes won't reach changed().
    for (auto signal : {&SmartDocumentImporter::isProcessingChanged, &SmartDocumentImporter::extractedContentChanged,
                        &SmartDocumentImporter::formattedOutputChanged, &SmartDocumentImporter::errorChanged,
                        &SmartDocumentImporter::progressChanged, &SmartDocumentImporter::currentStepChanged})
        connect(&m_importer, signal, this, &SmartImportModel::changed);
}

// Emits even when the value is unchanged, so a slot on changed() must not call this setter
// unconditionally, or it would call itself again without end.
void SmartImportModel::setSelectedFormat(SmartImportOutputFormat format) {
    m_selectedFormat = format;
    Q_EMIT changed();
}

void SmartImportModel::setSelectedStyle(SmartImportDocumentStyle style) {
    m_selectedStyle = style;
    Q_EMIT changed();
}

// Doesn't emit changed(); the text is read when formatDocument starts, so later edits don't affect
// a run under way.
void SmartImportModel::setCustomInstructions(const QString& text) { m_customInstructions = text; }

// Depends on content alone, so during a first extraction the picker and the progress can both
// show.
bool SmartImportModel::showsPicker() const { return !m_importer.extractedContent(); }
bool SmartImportModel::showsProgress() const { return m_importer.isProcessing(); }
bool SmartImportModel::showsExtracted() const { return m_importer.extractedContent() && !m_importer.isProcessing(); }
bool SmartImportModel::showsOptions() const { return showsExtracted() && !m_importer.formattedOutput(); }
bool SmartImportModel::showsFormatted() const { return m_importer.formattedOutput().has_value(); }
bool SmartImportModel::showsError() const { return m_importer.error().has_value(); }
bool SmartImportModel::showsReset() const {
    return m_importer.extractedContent().has_value() || m_importer.formattedOutput().has_value();
}

QString SmartImportModel::preview(const QString& text, int limit) {
    // The cut is counted in graphemes, so no visible character is split, while the sizes compared
    // are in UTF-16 units; the head is shorter exactly when something was cut. With limit 4,
    // "abcdef" gives "abcd..." and "abcd" stays as it is.
    const QString head = ts::graphemePrefix(text, limit);
    return head.size() < text.size() ? head + QStringLiteral("...") : head;
}

QString SmartImportModel::extractedPreview() const {
    return m_importer.extractedContent() ? preview(m_importer.extractedContent()->rawText, 500) : QString();
}

QString SmartImportModel::formattedPreview() const {
    return m_importer.formattedOutput() ? preview(m_importer.formattedOutput()->content, 1000) : QString();
}

QStringList SmartImportModel::pickerExtensions() {
    return {QStringLiteral("pdf"),  QStringLiteral("docx"), QStringLiteral("doc"),  QStringLiteral("txt"),
            QStringLiteral("text"), QStringLiteral("pptx"), QStringLiteral("xlsx"), QStringLiteral("jpg"),
            QStringLiteral("jpeg"), QStringLiteral("png"),  QStringLiteral("heic"), QStringLiteral("tiff")};
}

void SmartImportModel::handleFileSelectionFailure(const QString& message) { m_importer.setError(message); }

QCoro::Task<void> SmartImportModel::handleFileSelection(QString pickedPath) {
    QPointer<SmartImportModel> self(this);
    const QString name = QFileInfo(pickedPath).fileName();
    // Each pick gets a folder of its own, so no older file of the same name is read instead.
    // The copy is not encrypted: it lives only while the pick is read.
    const QString root = pickedRoot();
    const QString folder = QDir(root).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString copy = QDir(folder).filePath(name);
    // The new folder is recorded before the first wait, so the destructor can find it, and the
    // folder of an earlier pick still being read is removed.
    removePickedFolder(std::exchange(m_pickedFolder, folder));
    // Copied off the UI thread: a picked file may be large. Answers the reason of a failure.
    QFuture<QString> copying =
        QtConcurrent::run(&ts::workerPool(), [pickedPath, root, folder, copy, name]() -> QString {
            if (!ts::paths::ensurePrivateFolder(ts::paths::temporaryFolder()) ||
                !ts::paths::ensurePrivateFolder(root) || !ts::paths::ensurePrivateFolder(folder))
                return QStringLiteral("Couldn't copy “%1”: the temporary folder can't be created.").arg(name);
            // Only a regular file: opening a pipe would wait for a writer forever.
            QFile source;
            QString why;
            if (!documents::openRegularFile(source, pickedPath, std::numeric_limits<qint64>::max(), &why))
                return QStringLiteral("Couldn't copy “%1”: %2.").arg(name, why);
            const bool copied = ts::paths::writeFileAtomicallyFrom(
                copy,
                [&source](const ts::paths::ChunkWriter& write, QString* failure) {
                    for (;;) {
                        const QByteArray chunk = source.read(qint64(1) << 20);
                        // A read gives an empty chunk both at the end and on failure, so the error
                        // is checked first; otherwise a broken read would pass for a complete
                        // copy. A file of 2.5 MiB is read as 1, 1 and 0.5 MiB, then an empty chunk
                        // ends the loop.
                        if (source.error() != QFileDevice::NoError) {
                            *failure = source.errorString();
                            return false;
                        }
                        if (chunk.isEmpty()) return true;
                        if (!write(chunk.constData(), chunk.size())) return false;
                    }
                },
                &why);
            if (!copied) return QStringLiteral("Couldn't copy “%1”: %2").arg(name, why);
            return {};
        });
    // Taken before the wait because the model may be destroyed during it; the importer must
    // outlive the coroutine.
    SmartDocumentImporter& importer = m_importer;
    const QString copyError = co_await copying;
    if (copyError.isEmpty()) {
        try {
            QCoro::Task<ExtractedContent> extraction = importer.extractContent(copy);
            co_await std::move(extraction);
        } catch (...) {
            importer.setError(ts::errorDescription(std::current_exception()));
            // Were the flag left raised after a failure, the progress would stay on screen and the
            // extracted section hidden.
            importer.setProcessing(false);
        }
    } else {
        importer.setError(copyError);
    }
    // The import has ended: the copy goes, whether or not the screen is still there.
    removePickedFolder(folder);
    // A second pick may have started meanwhile. If B was picked while A was being read, the member
    // names B's folder, and clearing it when A ends would keep the destructor from removing B's
    // copy.
    if (self && self->m_pickedFolder == folder) self->m_pickedFolder.clear();
    if (self) {
        Q_EMIT self->changed();
        Q_EMIT self->selectionHandled();
    }
}

QCoro::Task<void> SmartImportModel::formatDocument() {
    if (!m_importer.extractedContent()) co_return;
    std::optional<QString> instructions;
    // Empty instructions are passed as none rather than as an empty text.
    if (!m_customInstructions.isEmpty()) instructions = m_customInstructions;
    QCoro::Task<FormattedDocument> formatting = m_importer.formatWithAI(
        *m_importer.extractedContent(), m_selectedFormat, m_selectedStyle, std::move(instructions));
    try {
        co_await std::move(formatting);
    } catch (...) {
        // the importer has published the failure
    }
}

QCoro::Task<void> SmartImportModel::exportAndShare() {
    QPointer<SmartImportModel> self(this);
    if (!m_importer.formattedOutput()) co_return;
    SmartDocumentImporter& importer = m_importer;
    m_savedMessage.clear();
    QString path;
    try {
        QCoro::Task<QString> exporting = importer.exportDocument(*importer.formattedOutput());
        path = co_await std::move(exporting);
    } catch (...) {
        importer.setError(QStringLiteral("Export failed: ") + ts::errorDescription(std::current_exception()));
        co_return;
    }
    if (!self) co_return;
    m_exportedPath = path;
    // The path is stored and announced before sharing is requested, so a slot on either signal
    // already sees it.
    Q_EMIT changed();
    Q_EMIT shareRequested(path);
}

QCoro::Task<void> SmartImportModel::saveToLibrary() {
    QPointer<SmartImportModel> self(this);
    if (!m_importer.formattedOutput()) co_return;
    SmartDocumentImporter& importer = m_importer;
    // A copy, since the importer's result may be reset or replaced during the waits; the name, the
    // comparison and the record of the save must all concern the document that was exported.
    const FormattedDocument document = *importer.formattedOutput();
    m_savedMessage.clear();
    QString exported;
    try {
        QCoro::Task<QString> exporting = importer.exportDocument(document);
        exported = co_await std::move(exporting);
    } catch (...) {
        importer.setError(QStringLiteral("Save failed: ") + ts::errorDescription(std::current_exception()));
        co_return;
    }
    const QString folder = libraryFolderPath(CorvaneFolder::generated);
    if (!ts::paths::ensurePrivateFolder(folder)) {
        importer.setError(
            QStringLiteral("Save failed: The folder “%1” couldn't be created.").arg(QDir::toNativeSeparators(folder)));
        co_return;
    }
    // The exported file's own extension (a Word-format export is RTF).
    const QString name = QFileInfo(SmartDocumentImporter::exportFileName(document)).completeBaseName() + u'.' +
                         QFileInfo(exported).suffix();
    // Only the same result saved again replaces its own file; another takes a free name.
    QString replacing;
    if (m_lastSaved && sameResult(m_lastSaved->first, document)) replacing = m_lastSaved->second;
    QFuture<std::pair<QString, QString>> copying = QtConcurrent::run(
        &ts::workerPool(),
        [exported, folder, name, replacing] { return copyIntoLibrary(exported, folder, name, replacing); });
    const std::pair<QString, QString> written = co_await copying;
    if (!written.second.isEmpty()) {
        importer.setError(QStringLiteral("Save failed: ") + written.second);
        co_return;
    }
    if (!self) co_return;
    // Recorded only after the copy succeeded, so a failed save leaves the earlier record in force.
    // One result is remembered at a time.
    m_lastSaved = std::pair{document, written.first};
    m_savedMessage = QStringLiteral("Saved to the library as %1.").arg(QFileInfo(written.first).fileName());
    Q_EMIT changed();
}

// The chosen format, style, instructions, exported path and last save are kept.
void SmartImportModel::reset() {
    m_importer.reset();
    m_savedMessage.clear();
    Q_EMIT changed();
}

#include "moc_SmartImportModel.cpp"
