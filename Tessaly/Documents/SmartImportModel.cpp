#include "SmartImportModel.h"

#include "System/Foundation/Text.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Platform/LibraryFolders.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

SmartImportModel::SmartImportModel(SmartDocumentImporter& importer, QObject* parent)
    : QObject(parent), m_importer(importer) {
    for (auto signal : {&SmartDocumentImporter::isProcessingChanged, &SmartDocumentImporter::extractedContentChanged,
                        &SmartDocumentImporter::formattedOutputChanged, &SmartDocumentImporter::errorChanged,
                        &SmartDocumentImporter::progressChanged, &SmartDocumentImporter::currentStepChanged})
        connect(&m_importer, signal, this, &SmartImportModel::changed);
}

void SmartImportModel::setSelectedFormat(SmartImportOutputFormat format) {
    m_selectedFormat = format;
    Q_EMIT changed();
}

void SmartImportModel::setSelectedStyle(SmartImportDocumentStyle style) {
    m_selectedStyle = style;
    Q_EMIT changed();
}

void SmartImportModel::setCustomInstructions(const QString& text) { m_customInstructions = text; }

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
    const QString root = QDir(ts::paths::temporaryFolder()).filePath(QStringLiteral("Picked"));
    const QString folder = QDir(root).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString copy = QDir(folder).filePath(name);
    // Copied off the UI thread: a picked file may be large. Answers the reason of a failure.
    QFuture<QString> copying =
        QtConcurrent::run(&ts::workerPool(), [pickedPath, root, folder, copy, name]() -> QString {
            if (!ts::paths::ensurePrivateFolder(ts::paths::temporaryFolder()) ||
                !ts::paths::ensurePrivateFolder(root) || !ts::paths::ensurePrivateFolder(folder))
                return QStringLiteral("Couldn't copy “%1”: the temporary folder can't be created.").arg(name);
            QFile source(pickedPath);
            if (!source.copy(copy)) return QStringLiteral("Couldn't copy “%1”: %2").arg(name, source.errorString());
            return {};
        });
    SmartDocumentImporter& importer = m_importer;
    const QString copyError = co_await copying;
    if (!copyError.isEmpty()) {
        importer.setError(copyError);
        if (self) Q_EMIT self->selectionHandled();
        co_return;
    }
    try {
        QCoro::Task<ExtractedContent> extraction = importer.extractContent(copy);
        co_await std::move(extraction);
    } catch (...) {
        importer.setError(ts::errorDescription(std::current_exception()));
        importer.setProcessing(false);
    }
    if (self) {
        Q_EMIT self->changed();
        Q_EMIT self->selectionHandled();
    }
}

QCoro::Task<void> SmartImportModel::formatDocument() {
    if (!m_importer.extractedContent()) co_return;
    std::optional<QString> instructions;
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
    Q_EMIT changed();
    Q_EMIT shareRequested(path);
}

QCoro::Task<void> SmartImportModel::saveToLibrary() {
    QPointer<SmartImportModel> self(this);
    if (!m_importer.formattedOutput()) co_return;
    SmartDocumentImporter& importer = m_importer;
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
    QFile file(exported);
    QString error;
    if (!file.open(QIODevice::ReadOnly)) error = file.errorString();
    // Written beside the destination and renamed over it: a failed copy leaves the older file.
    else if (!ts::paths::writeFileAtomically(QDir(folder).filePath(name), file.readAll(), &error) && error.isEmpty())
        error = QStringLiteral("The file couldn't be written.");
    if (!error.isEmpty()) {
        importer.setError(QStringLiteral("Save failed: ") + error);
        co_return;
    }
    if (!self) co_return;
    m_savedMessage = QStringLiteral("Saved to the library as %1.").arg(name);
    Q_EMIT changed();
}

void SmartImportModel::reset() {
    m_importer.reset();
    m_savedMessage.clear();
    Q_EMIT changed();
}

#include "moc_SmartImportModel.cpp"
