#pragma once
// The quick capture sheet: one sentence typed (or started from a chip or a suggestion),
// read by the AI ("Parse", Ctrl+Return), checked in the parsed-result sheet and created
// there; the recent captures with their state below. Also the parsed-result and
// suggestions sheets, the starter chip and the label-value row of the result card.
#include "Tessaly/Capture/CaptureRecords.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

class CaptureHistoryModel;
class QLabel;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;
class QToolButton;
class QuickCaptureService;

// A small rounded button of a symbol and a caption.
class QuickChip : public QAbstractButton {
    Q_OBJECT
public:
    QuickChip(const QString& text, const QString& icon, std::function<void()> action, QWidget* parent = nullptr);
    const QString& icon() const { return m_icon; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_icon;
};

// A caption-sized label in a 70-point column, then its value, wrapping.
class DetailRow : public QWidget {
    Q_OBJECT
public:
    DetailRow(const QString& label, const QString& value, QWidget* parent = nullptr);
    QString label() const;
    QString value() const;

private:
    QLabel* m_label;
    QLabel* m_value;
};

// What the AI read from the sentence, with "Create <kind>" and "Discard".
class ParsedResultView : public QDialog {
    Q_OBJECT
public:
    explicit ParsedResultView(ParsedCapture parsed, QuickCaptureService* service = nullptr, QWidget* parent = nullptr);
    const ParsedCapture& parsed() const { return m_parsed; }
    QList<DetailRow*> rows() const;
    QPushButton* createButton() const { return m_create; }
    QPushButton* discardButton() const { return m_discard; }
    // "Priority" and "Category" show their words so.
    static QString capitalized(const QString& text);

private:
    void create();

    ParsedCapture m_parsed;
    QuickCaptureService& m_service;
    QPushButton* m_create = nullptr;
    QPushButton* m_discard = nullptr;
};

// Suggested captures; picking one hands its text to `onSelect`.
class SuggestionsSheet : public QDialog {
    Q_OBJECT
public:
    SuggestionsSheet(QStringList suggestions, std::function<void(QString)> onSelect, QWidget* parent = nullptr);
    QListView* list() const { return m_list; }

private:
    std::function<void(QString)> m_onSelect;
    QListView* m_list = nullptr;
    QStringListModel* m_model = nullptr;
};

// Paints one recent capture: its state symbol, its text and "Created: <label>" with
// the time since it was captured.
class CaptureHistoryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    explicit CaptureHistoryDelegate(Clock clock, QObject* parent = nullptr);
    // The row's second line: "Created: <label>" (when one was made), then the time since.
    QString secondLine(const QModelIndex& index) const;
    QString createdText(const QModelIndex& index) const;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Clock m_clock;
};

class QuickCaptureView : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kLinkHost = "quick-capture";
    static const QString placeholder;

    explicit QuickCaptureView(QuickCaptureService* service = nullptr, QWidget* parent = nullptr);

    QPlainTextEdit* field() const { return m_field; }
    QPushButton* parseButton() const { return m_parse; }
    QToolButton* suggestionsButton() const { return m_suggestionsButton; }
    QLabel* errorLabel() const { return m_error; }
    QWidget* busyRow() const { return m_busy; }
    QWidget* recentCard() const { return m_recent; }
    QListView* recentList() const { return m_recentList; }
    CaptureHistoryDelegate* recentDelegate() const { return m_delegate; }
    QList<QuickChip*> chips() const { return m_chips; }
    // The sheets while they are open.
    ParsedResultView* resultSheet() const { return m_resultSheet.data(); }
    SuggestionsSheet* suggestionsSheet() const { return m_suggestionsSheet.data(); }

    void parse();
    void fetchSuggestions();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> runParse(QString text);
    QCoro::Task<void> runSuggestions();
    void refresh();
    void showError(const QString& message);

    QuickCaptureService& m_service;
    QPlainTextEdit* m_field = nullptr;
    QPushButton* m_parse = nullptr;
    QToolButton* m_suggestionsButton = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_busy = nullptr;
    QWidget* m_recent = nullptr;
    QListView* m_recentList = nullptr;
    CaptureHistoryModel* m_model = nullptr;
    CaptureHistoryDelegate* m_delegate = nullptr;
    QList<QuickChip*> m_chips;
    QStringList m_suggestions;
    QPointer<ParsedResultView> m_resultSheet;
    QPointer<SuggestionsSheet> m_suggestionsSheet;
};

// "tessaly://quick-capture" opens the quick capture sheet over the root's window, and the
// Today dashboard's Quick Capture button opens it too.
void registerQuickCaptureLink(QWidget* root);
void registerQuickCaptureView();
