#pragma once
// Quick capture: one sentence of free text read by the AI into a ParsedCapture, the item
// it describes created in the store that owns such items, five proposed captures, and
// the history of every sentence sent for reading (newest first, at most 100 entries,
// under "quick_capture_entries" in the protected store).
//
// Callers (the quick capture screen, the quick capture intent, voice commands) use the
// shared instance: parse() a sentence, let the user check the reading, then execute() it.
// parse() and suggestions() fail with the AI engine's errors (LLMError, or
// ts::CancelledError); execute() never fails.
#include "Tessaly/Capture/CaptureRecords.h"
#include "Tessaly/Organizer/OrganizerStore.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class LLMClient;
class SecretaryManager;
class ExpenseTracker;
class HabitTracker;

class QuickCaptureService : public OrganizerStore {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    struct Services {
        LLMClient* llm = nullptr;
        SecretaryManager* secretary = nullptr;
        ExpenseTracker* expenses = nullptr;
        HabitTracker* habits = nullptr;
        SecureStore* store = nullptr;  // none: the history is not kept
        bool background = false;       // reads the history on a worker
        Clock clock;                   // the system clock when empty
    };

    inline static const QString capturesKey = QStringLiteral("quick_capture_entries");
    static constexpr qsizetype historyLimit = 100;
    static constexpr qsizetype suggestionLimit = 5;

    static QuickCaptureService& shared();
    explicit QuickCaptureService(Services services, QObject* parent = nullptr);

    const QList<CaptureEntry>& recentCaptures() const { return m_recent; }
    bool isProcessing() const { return m_processing; }
    const std::optional<ParsedCapture>& lastParsedResult() const { return m_lastParsed; }
    QDateTime now() const;

    // Records the sentence as a pending entry, asks the AI to read it and reads the reply;
    // the entry stays pending when the request fails.
    QCoro::Task<ParsedCapture> parse(QString text);
    // Creates the item of the reading in its store and marks the newest history entry
    // with the same text as executed.
    CapturedItem execute(const ParsedCapture& capture);
    // Up to five things the user might capture now, in reply order.
    QCoro::Task<QStringList> suggestions(QString context);

    // ---- reading ---------------------------------------------------------------------
    static const QString parseSystemText;
    static const QString suggestionsSystemText;
    QString parsePrompt(const QString& text) const;
    QString suggestionsPrompt(const QString& context, qsizetype pending, qsizetype overdue) const;
    // A reply in the line format read leniently: missing or unreadable lines keep defaults.
    static ParsedCapture parseReply(const QString& reply, const QString& rawText, const QDateTime& now);
    // Date words (today, tomorrow, next week, next month, weekday names), a calendar date,
    // or an ISO 8601 date with a time (in the user's zone unless it names an offset).
    static std::optional<QDateTime> parseDate(const QString& text, const QDateTime& now);
    // "H", "H:mm", with an optional trailing AM or PM, on the day of `base`; the base
    // itself when the text is no time.
    static QDateTime applyTime(const QString& text, const QDateTime& base);
    static QStringList suggestionLines(const QString& reply);

    // ---- creating ----------------------------------------------------------------------
    static TaskPriority taskPriority(const QString& word);
    static TaskCategory taskCategory(const QString& word);
    // The one amount in the text: the number with decimals or a currency sign, else the
    // first; grouping commas allowed; 0 when there is none.
    static double expenseAmount(const std::optional<QString>& details);
    // Takes back what execute() made (the history keeps its mark).
    void removeItem(const CapturedItem& item);

Q_SIGNALS:
    void isProcessingChanged(bool processing);
    void lastParsedResultChanged();

protected:
    void save() override;

private:
    // Raises isProcessing for its life; lowered however the request ends.
    class Busy {
    public:
        explicit Busy(QuickCaptureService* service);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        QPointer<QuickCaptureService> m_service;
    };

    void recordCapture(const QString& text);
    void markExecuted(const QString& rawText, const QString& label);
    void setProcessing(bool processing);

    Services m_services;
    QList<CaptureEntry> m_recent;
    bool m_processing = false;
    std::optional<ParsedCapture> m_lastParsed;
};
