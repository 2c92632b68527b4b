#pragma once
// The smart document importer: one shared object on the main thread that reads a PDF,
// Word, PowerPoint, Excel, image or plain-text file into an ExtractedContent record,
// publishing its progress (0 to 0.5 while extracting) and the step it is at. Files are
// read, rendered and recognised off the main thread; the state changes on it.
#include "Tessaly/Documents/SmartImportTypes.h"

#include "System/Foundation/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>

class LLMClient;
class OfficeDocumentReader;
struct OfficeDocument;

class SmartDocumentImporter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY isProcessingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString currentStep READ currentStep NOTIFY currentStepChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
public:
    using OutputFormat = SmartImportOutputFormat;
    using DocumentStyle = SmartImportDocumentStyle;

    static SmartDocumentImporter& shared();
    SmartDocumentImporter(OfficeDocumentReader& officeReader, LLMClient& llmClient, QObject* parent = nullptr);

    // ---- published state ----------------------------------------------------------------
    bool isProcessing() const { return m_isProcessing; }
    double progress() const { return m_progress; }
    const QString& currentStep() const { return m_currentStep; }
    const std::optional<ExtractedContent>& extractedContent() const { return m_extractedContent; }
    const std::optional<FormattedDocument>& formattedOutput() const { return m_formattedOutput; }
    const std::optional<QString>& error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    // True while the error is one the user mends in AI Settings (no provider set up).
    bool errorNeedsAISettings() const { return m_errorNeedsAISettings; }
    // Callers write the message of a failure they caught, and lower the flag.
    void setError(std::optional<QString> error, bool needsAISettings = false);
    void setProcessing(bool processing);

    // ---- extraction ---------------------------------------------------------------------
    // Picks the extractor by the lower-cased extension and publishes its record; throws
    // ImportError (unsupported format, a file that cannot be opened) or the error of a
    // text file that cannot be read as UTF-8. A failure keeps the earlier record.
    QCoro::Task<ExtractedContent> extractContent(QString path);
    // Back to idle: nothing extracted, formatted or failed.
    void reset();

    // The extractors; each writes the step (the PDF one also the progress) and nothing else.
    QCoro::Task<ExtractedContent> extractPDFText(QString path);
    QCoro::Task<ExtractedContent> extractWordText(QString path);
    QCoro::Task<ExtractedContent> extractPlainText(QString path);
    QCoro::Task<ExtractedContent> extractPowerPointText(QString path);
    QCoro::Task<ExtractedContent> extractExcelText(QString path);
    QCoro::Task<ExtractedContent> extractImageText(QString path);

    // The text of one picture, its lines joined with line feeds; passes recognition failures on.
    static QCoro::Task<QString> performOCRAsync(QImage image);

    // ---- AI formatting (progress 0.6 to 1) ----------------------------------------------
    // Has the engine re-write the content's text in the style and format, publishes the
    // result; a failure publishes "Failed to format document: …" and is thrown again
    // (engine errors as LLMError, a cancellation as it is).
    QCoro::Task<FormattedDocument> formatWithAI(ExtractedContent content, OutputFormat format, DocumentStyle style,
                                                std::optional<QString> customInstructions = std::nullopt,
                                                ts::CancellationToken cancel = {});
    static QString formattingSystemPrompt(DocumentStyle style, OutputFormat format);
    static QString formattingPrompt(const ExtractedContent& content, const std::optional<QString>& customInstructions);
    // The first of the reply's first five lines that is a heading or a short line; else the fallback.
    static QString extractTitle(const QString& reply, const QString& fallback);

    // ---- export ---------------------------------------------------------------------------
    // Writes the document into the exports folder of the app's private temporary folder
    // and answers the file's path (a Word-format export is an RTF file). Throws
    // ts::UserFacingError when the file cannot be written.
    QCoro::Task<QString> exportDocument(FormattedDocument document);
    // The title's ASCII letters, digits and white space, spaces made "_", and the format's
    // extension; "Formatted_Document" when no letter or digit is left.
    static QString exportFileName(const FormattedDocument& document);
    static QString exportFolder();
    static QString htmlPage(const FormattedDocument& document);
    // US Letter pages, 50-point margins: headings 18 pt bold, body 12 pt.
    static QByteArray renderPDF(const FormattedDocument& document);
    // The RTF text of the content: a paragraph per piece between blank lines, characters
    // beyond ASCII as \uN? escapes.
    static QByteArray rtfDocument(const QString& content);
    // Writes the RTF document beside `requestedPath` with the extension "rtf"; answers its path.
    static QString writeWordPackage(const FormattedDocument& document, const QString& requestedPath);

    // A document's text for the assistant's attachments: extracted by the shared importer,
    // which is then reset.
    static QCoro::Task<QString> readDocumentText(QString path);

Q_SIGNALS:
    void isProcessingChanged();
    void progressChanged();
    void currentStepChanged();
    void extractedContentChanged();
    void formattedOutputChanged();
    void errorChanged();

private:
    // The office reader's document, after showing `step`; `failure` and the reader's reason when it reads nothing.
    QCoro::Task<OfficeDocument> readOffice(QString path, QString step, QString failure);
    // Reads an office file, then turns it into the extracted content on a worker.
    QCoro::Task<ExtractedContent> convertOffice(QString path, QString step, QString failure,
                                                ExtractedContent (*convert)(const QString&, const OfficeDocument&));
    static ExtractedContent wordContent(const QString& path, const OfficeDocument& document);
    static ExtractedContent presentationContent(const QString& path, const OfficeDocument& document);
    static ExtractedContent spreadsheetContent(const QString& path, const OfficeDocument& document);
    void setProgress(double progress);
    void setCurrentStep(const QString& step);
    void setExtractedContent(std::optional<ExtractedContent> content);
    void setFormattedOutput(std::optional<FormattedDocument> output);

    OfficeDocumentReader& m_officeReader;
    LLMClient& m_llmClient;
    bool m_isProcessing = false;
    double m_progress = 0;
    QString m_currentStep;
    std::optional<ExtractedContent> m_extractedContent;
    std::optional<FormattedDocument> m_formattedOutput;
    std::optional<QString> m_error;
    bool m_errorNeedsAISettings = false;
};
