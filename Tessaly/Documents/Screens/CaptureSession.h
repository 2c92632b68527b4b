#pragma once
// The state of one paperwork capture and what its screen does with it: pages from the
// camera or image files are read and extracted, and the result becomes an expense, a
// contact or tasks, a PDF in the library's Captures folder or copied text.
//
// A new run over the pages supersedes a running one, and Clear drops the result of a
// run still going: only the newest run's result is ever shown.
#include "Tessaly/Agents/PersonalCRM.h"
#include "Tessaly/Documents/CaptureExtraction.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

class ExpenseTracker;
class LLMClient;
class SecretaryManager;

class CaptureSession : public QObject {
    Q_OBJECT
public:
    using Recognizer = std::function<QCoro::Task<QString>(QList<QImage>)>;
    struct Services {
        LLMClient* llm = nullptr;
        ExpenseTracker* expenses = nullptr;
        SecretaryManager* secretary = nullptr;
        PersonalCRM* crm = nullptr;
        Recognizer recognize;  // recognizeText unless given
        // Whether a recognised text reads like a pharmacy label (the label reader unless given).
        std::function<bool(const QString&)> looksLikeLabel;
        std::function<QString()> folder;   // the library's Captures folder unless given
        std::function<QDateTime()> clock;  // the system clock unless given
        static Services application();
    };
    static constexpr qsizetype maxImportedImages = 10;
    static constexpr qint64 maxImageBytes = 40 * 1024 * 1024;
    inline static const QString noTextSummary =
        QStringLiteral("No readable text was found. Try better lighting or a flatter page.");

    explicit CaptureSession(Services services, QObject* parent = nullptr);
    const Services& services() const { return m_services; }

    const QList<QImage>& pages() const { return m_pages; }
    std::optional<CaptureKind> hint() const { return m_hint; }
    void setHint(std::optional<CaptureKind> hint) { m_hint = hint; }
    const std::optional<CaptureExtraction>& extraction() const { return m_extraction; }
    const QString& recognizedText() const { return m_recognizedText; }
    bool isProcessing() const { return m_processing; }
    const std::optional<QString>& savedPDF() const { return m_savedPDF; }
    const std::optional<QString>& confirmation() const { return m_confirmation; }
    void dismissConfirmation();
    const QSet<QString>& selectedTasks() const { return m_selectedTasks; }
    const std::optional<QString>& medicationAdded() const { return m_medicationAdded; }
    void setMedicationAdded(const QString& summary);
    // The recognised text reads like a pharmacy label: tested once, when the text comes.
    bool offersMedication() const { return m_offersMedication; }

    // Appends the pages and reads all pages again.
    QCoro::Task<void> addPages(QList<QImage> pages);
    // The first ten paths: regular image files of at most 40 MB, read off the UI thread;
    // the others are refused, each named with why in refusedImages(). One run over all
    // pages follows when any was added.
    QCoro::Task<void> importImages(QStringList paths);
    // What the last import refused, and why; empty when it took every file.
    const QString& refusedImages() const { return m_refusedImages; }
    QCoro::Task<void> processPages();
    void clear();

    // Edits of the extraction; nothing without one.
    void setKind(CaptureKind kind);
    void setText(QString CaptureExtraction::*field, const QString& text);
    void setAmount(std::optional<double> amount);
    void toggleTask(const QString& task);

    bool canAddExpense() const;
    bool canAddContact() const;
    // Each answers what it wrote, for the way back.
    std::optional<Expense> addExpense();
    std::optional<CRMContact> addContact();
    QList<SecretaryTask> addSelectedTasks();

    // Writes a new PDF on every call.
    void savePDFToLibrary();
    // The PDF saved last, or one written now without a message; nothing when none could be.
    std::optional<QString> pdfForSharing();
    void copyRecognizedText();

    // The amount as the screen shows it: the locale's number with two fraction digits.
    static QString amountText(double amount);
    static QString contactName(const QString& name);

Q_SIGNALS:
    void changed();

private:
    QDateTime now() const;
    void setConfirmation(const QString& text);
    QString writePDF() const;

    Services m_services;
    QList<QImage> m_pages;
    QString m_refusedImages;
    std::optional<CaptureKind> m_hint;
    std::optional<CaptureExtraction> m_extraction;
    QString m_recognizedText;
    bool m_offersMedication = false;
    bool m_processing = false;
    std::optional<QString> m_savedPDF;
    std::optional<QString> m_confirmation;
    QSet<QString> m_selectedTasks;
    std::optional<QString> m_medicationAdded;
    quint64 m_run = 0;  // the newest run; Clear moves it on too
};
