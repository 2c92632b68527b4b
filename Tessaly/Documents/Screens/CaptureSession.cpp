/*
 * Takes pages from images to a stored record. Pages are gathered, read as text and passed to the
 * AI extraction; the result is kept as editable state, which the add methods turn into an expense,
 * a contact or tasks, while the pages themselves can be written as a PDF. The slow steps are
 * coroutines on one session, and the counter m_run ties them together: after a wait, a run may
 * touch the session only if it still exists and the run's number is still the newest. Listeners
 * learn of new state through changed() and read it from the getters.
 */
#include "Tessaly/Documents/Screens/CaptureSession.h"

#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"
#include "System/Foundation/WorkerPool.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/Documents/CaptureAIExtraction.h"
#include "Tessaly/Documents/CapturePDF.h"
#include "Tessaly/Documents/PictureFiles.h"
#include "Tessaly/Organizer/PrescriptionParser.h"
#include "Tessaly/Platform/LibraryFolders.h"
#include "Tessaly/Platform/ProtectedClipboard.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QCoro/QCoroFuture>
#include <QLocale>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace {

bool isCaptureExpenseCategory(const QString& text) { return ts::enumFromRaw<ExpenseCategory>(text).has_value(); }

// Recognised or AI text that becomes a title: controls and format characters dropped,
// white space folded, the length capped.
QString captureTitle(const QString& text) { return ts::cleanOutsideText(text); }

}  // namespace

CaptureSession::Services CaptureSession::Services::application() {
    Services services;
    services.llm = &LLMClient::shared();
    services.expenses = &ExpenseTracker::shared();
    services.secretary = &SecretaryManager::shared();
    services.crm = &PersonalCRM::shared();
    return services;
}

// Fills in the three callables a caller may leave empty, so later code calls them without a check.
// The clock may stay empty, since now() handles that; the store and llm pointers get no default
// and must be set before a method that uses them runs.
CaptureSession::CaptureSession(Services services, QObject* parent) : QObject(parent), m_services(std::move(services)) {
    if (!m_services.recognize) m_services.recognize = &recognizeText;
    if (!m_services.looksLikeLabel) m_services.looksLikeLabel = &PrescriptionParser::looksLikeLabel;
    if (!m_services.folder) m_services.folder = [] { return folderURL(CorvaneFolder::captures); };
}

QDateTime CaptureSession::now() const {
    return m_services.clock ? m_services.clock() : QDateTime::currentDateTimeUtc();
}

void CaptureSession::setConfirmation(const QString& text) {
    m_confirmation = text;
    Q_EMIT changed();
}

void CaptureSession::dismissConfirmation() {
    if (!m_confirmation) return;
    m_confirmation.reset();
    Q_EMIT changed();
}

void CaptureSession::setMedicationAdded(const QString& summary) {
    m_medicationAdded = summary;
    Q_EMIT changed();
}

QCoro::Task<void> CaptureSession::addPages(QList<QImage> pages) {
    if (pages.isEmpty()) co_return;
    m_pages.append(pages);
    Q_EMIT changed();
    QCoro::Task<void> run = processPages();
    co_await std::move(run);
}

QCoro::Task<void> CaptureSession::importImages(QStringList paths) {
    // The session can be destroyed while the files are being read, so the coroutine must test this
    // pointer before it touches a member again.
    QPointer<CaptureSession> self(this);
    if (paths.isEmpty()) co_return;
    // The worker gets its own copy of the paths and uses no session member, so nothing is shared
    // between the threads.
    QFuture<documents::PictureFiles> loading = QtConcurrent::run(
        &ts::workerPool(), [paths] { return documents::readPictureFiles(paths, maxImageBytes, maxImportedImages); });
    documents::PictureFiles read = co_await loading;
    if (!self) co_return;
    // Set before the test for an empty result, so an import that refused every file still says
    // why.
    m_refusedImages = documents::refusedPicturesText(read.refused);
    Q_EMIT changed();
    if (read.images.isEmpty()) co_return;
    QCoro::Task<void> adding = addPages(std::move(read.images));
    co_await std::move(adding);
}

QCoro::Task<void> CaptureSession::processPages() {
    if (m_pages.isEmpty()) co_return;
    QPointer<CaptureSession> self(this);
    // Takes a new number for this run. If run 1 is waiting when a second call raises m_run to 2,
    // run 1 finds 2 instead of 1 on waking and leaves without touching m_processing, which now
    // belongs to run 2.
    const quint64 run = ++m_run;
    m_processing = true;
    Q_EMIT changed();
    // A copy in the coroutine's own frame, so the callable outlives the wait even if the session
    // does not.
    const Recognizer recognize = m_services.recognize;
    QCoro::Task<QString> reading = recognize(m_pages);
    const QString text = co_await std::move(reading);
    // The pointer has to be tested first, because m_run is itself a member of the session.
    if (!self || m_run != run) co_return;
    m_recognizedText = text;
    m_offersMedication = !text.isEmpty() && m_services.looksLikeLabel(text);
    // Without text the AI is not asked. A record that carries the explanation as its summary is
    // stored instead, so the screen has a result to show.
    if (text.isEmpty()) {
        CaptureExtraction empty;
        empty.kind = m_hint.value_or(CaptureKind::document);
        empty.summary = noTextSummary;
        m_extraction = empty;
        m_processing = false;
        Q_EMIT changed();
        co_return;
    }
    // Read only now, so a hint changed while the pages were being recognised still counts.
    const std::optional<CaptureKind> hint = m_hint;
    QCoro::Task<CaptureExtraction> extracting = extractWithAI(*m_services.llm, text, hint);
    CaptureExtraction record = co_await std::move(extracting);
    if (!self || m_run != run) co_return;
    // A receipt category that is no raw value of the enum is replaced here; for the other kinds
    // the text is left as it came.
    if (record.kind == CaptureKind::receipt && !isCaptureExpenseCategory(record.expenseCategory))
        record.expenseCategory = QStringLiteral("Other");
    m_extraction = record;
    // Every task starts out ticked. Equal texts merge in the set, so three tasks of which two are
    // the same give two selections.
    m_selectedTasks = QSet<QString>(record.tasks.cbegin(), record.tasks.cend());
    m_processing = false;
    Q_EMIT changed();
}

void CaptureSession::clear() {
    ++m_run;
    m_pages.clear();
    m_refusedImages.clear();
    m_extraction.reset();
    m_recognizedText.clear();
    m_offersMedication = false;
    m_medicationAdded.reset();
    m_savedPDF.reset();
    m_hint.reset();
    m_selectedTasks.clear();
    // A run still going is dropped with its result.
    m_processing = false;
    Q_EMIT changed();
}

void CaptureSession::setKind(CaptureKind kind) {
    if (!m_extraction || m_extraction->kind == kind) return;
    m_extraction->kind = kind;
    Q_EMIT changed();
}

void CaptureSession::setText(QString CaptureExtraction::*field, const QString& text) {
    if (!m_extraction || (*m_extraction).*field == text) return;
    (*m_extraction).*field = text;
    Q_EMIT changed();
}

void CaptureSession::setAmount(std::optional<double> amount) {
    // An empty amount clears the stored one, whereas an infinite or NaN amount is ignored and the
    // old one stays.
    if (!m_extraction || (amount && !std::isfinite(*amount)) || m_extraction->amount == amount) return;
    m_extraction->amount = amount;
    Q_EMIT changed();
}

void CaptureSession::toggleTask(const QString& task) {
    if (!m_selectedTasks.remove(task)) m_selectedTasks.insert(task);
    Q_EMIT changed();
}

bool CaptureSession::canAddExpense() const { return m_extraction && m_extraction->amount && *m_extraction->amount > 0; }

// Tests the cleaned name, the form addContact() stores, so no contact is stored with an empty
// name.
bool CaptureSession::canAddContact() const { return m_extraction && !contactName(m_extraction->name).isEmpty(); }

QString CaptureSession::amountText(double amount) { return QLocale().toString(amount, 'f', 2); }

QString CaptureSession::contactName(const QString& name) { return captureTitle(name); }

std::optional<Expense> CaptureSession::addExpense() {
    if (!canAddExpense()) return std::nullopt;
    const CaptureExtraction& e = *m_extraction;
    Expense expense;
    expense.id = QUuid::createUuid();
    expense.title = captureTitle(e.merchant);
    if (expense.title.isEmpty()) expense.title = captureTitle(e.title);
    if (expense.title.isEmpty()) expense.title = QStringLiteral("Receipt");
    expense.amount = *e.amount;
    // setKind() can turn another kind into a receipt without checking its category, so unknown
    // text is still possible here and becomes other.
    expense.category = ts::enumFromRaw<ExpenseCategory>(e.expenseCategory).value_or(ExpenseCategory::other);
    expense.date = now();
    if (!e.summary.isEmpty()) expense.notes = e.summary;
    // The tracker can refuse the expense; then there is no confirmation and nothing for the caller
    // to undo.
    if (!m_services.expenses->addExpense(expense)) return std::nullopt;
    setConfirmation(QStringLiteral("Expense of ") + ts::Formatters::money(expense.amount) + QStringLiteral(" added."));
    return expense;
}

std::optional<CRMContact> CaptureSession::addContact() {
    if (!canAddContact()) return std::nullopt;
    const CaptureExtraction& e = *m_extraction;
    CRMContact contact;
    contact.id = QUuid::createUuid();
    contact.name = contactName(e.name);
    contact.title = captureTitle(e.jobTitle);
    contact.company = captureTitle(e.company);
    contact.email = e.email;
    contact.phone = e.phone;
    contact.website = e.website;
    contact.relationship = CRMContact::RelationshipType::other;
    contact.followUpFrequencyDays = 30;
    const QDateTime at = now();
    contact.metAt = QStringLiteral("Captured ") + ts::Formatters::date(at, ts::DateStyle::Abbreviated);
    contact.createdAt = at;
    QList<CRMContact> contacts = m_services.crm->contacts();
    contacts.prepend(contact);
    m_services.crm->setContacts(std::move(contacts));
    m_services.crm->save();
    setConfirmation(contact.name + QStringLiteral(" added to Contacts."));
    return contact;
}

QList<SecretaryTask> CaptureSession::addSelectedTasks() {
    if (m_selectedTasks.isEmpty()) return {};
    QStringList texts(m_selectedTasks.cbegin(), m_selectedTasks.cend());
    // A QSet has no dependable order, so sorting makes the tasks come out the same way each time.
    std::sort(texts.begin(), texts.end());
    const TaskPriority priority =
        m_extraction && m_extraction->kind == CaptureKind::contract ? TaskPriority::high : TaskPriority::medium;
    QList<SecretaryTask> tasks;
    for (const QString& text : texts) {
        SecretaryTask task;
        task.id = QUuid::createUuid();
        task.title = captureTitle(text);
        if (task.title.isEmpty()) continue;
        if (m_extraction) task.description = captureTitle(m_extraction->title);
        task.priority = priority;
        task.category = TaskCategory::work;
        task.createdAt = now();
        tasks.append(task);
    }
    // Emptied before the test below, so a selection of nothing but blank titles goes too, and a
    // second click cannot add the same tasks again.
    m_selectedTasks.clear();
    if (tasks.isEmpty()) {
        // This path sets no confirmation, which would otherwise emit the signal.
        Q_EMIT changed();
        return {};
    }
    m_services.secretary->addTasks(tasks);
    const qsizetype n = tasks.size();
    setConfirmation(QString::number(n) + QStringLiteral(" task") + (n == 1 ? QString() : QStringLiteral("s")) +
                    QStringLiteral(" added."));
    return tasks;
}

// Can throw ts::UserFacingError, which both callers catch. Without an extraction the title passed
// on is empty.
QString CaptureSession::writePDF() const {
    return writeCapturePDF(m_pages, m_extraction ? m_extraction->title : QString(), m_services.folder(), now());
}

void CaptureSession::savePDFToLibrary() {
    try {
        // If writing throws, the assignment is not reached and the path of an earlier PDF stays.
        m_savedPDF = writePDF();
        setConfirmation(QStringLiteral("Saved to Tessaly › Files › Captures."));
    } catch (const ts::UserFacingError& error) {
        setConfirmation(QStringLiteral("Couldn't save the PDF: ") + error.message());
    }
}

std::optional<QString> CaptureSession::pdfForSharing() {
    if (!m_savedPDF) {
        try {
            m_savedPDF = writePDF();
        } catch (const ts::UserFacingError&) {
            return std::nullopt;
        }
        Q_EMIT changed();
    }
    return m_savedPDF;
}

void CaptureSession::copyRecognizedText() {
    copyToPasteboard(m_recognizedText);
    setConfirmation(QStringLiteral("Text copied."));
}
