#pragma once
// The secretary's shared rows and badges. Each row is painted by one function, used
// both by the list delegates (TaskRowDelegate, ...) and by the row widgets that cards
// place one by one (TaskRowView, ...), so a row looks the same everywhere.
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <optional>

class SecretaryManager;

namespace secretary {

using NowFunction = std::function<QDateTime()>;

struct TaskRowContent {
    QString title;
    TaskPriority priority = TaskPriority::medium;
    TaskCategory category = TaskCategory::general;
    std::optional<QDateTime> dueDate;
    bool completed = false;
    bool overdue = false;  // due before now and open
    static TaskRowContent of(const SecretaryTask& task, const QDateTime& now);
    static TaskRowContent of(const QModelIndex& index);
};

struct MeetingRowContent {
    QString title;
    QDateTime startTime;
    bool isVirtual = false;
    QString location;
    int attendees = 0;
    static MeetingRowContent of(const Meeting& meeting);
    static MeetingRowContent of(const QModelIndex& index);
    // The detail line's parts, in order: "Virtual", the place, the attendee count.
    QStringList details() const;
};

struct ReminderRowContent {
    QString title;
    QDateTime date;
};

struct ExpenseRowContent {
    QString title;
    QDateTime date;
    ExpenseCategory category = ExpenseCategory::other;
    double amount = 0;
};

// The amount as money in the user's currency and locale ("$1,234.50" in en_US,
// "1.234,50 €" in de_DE).
QString amountText(double amount);
// The task row's texts (tests read them): the due date as abbreviated month and day.
QString dueText(const QDateTime& due);
// The meeting row's start time: the short time, as every time is shown ("2:00 PM").
QString meetingTimeText(const QDateTime& start);
QColor dueColor(const TaskRowContent& row, const ts::design::RowInk& ink);

int taskRowHeight();
int meetingRowHeight();
int reminderRowHeight();
int expenseRowHeight();
int sectionHeaderHeight();
// Where the completion control sits in a task row.
QRect taskCheckRect(const QRect& row);

// Each row in the ink of its state: a selected row is drawn in the highlighted text.
void paintTaskRow(QPainter& p, const QRect& rect, const TaskRowContent& row, const ts::design::RowInk& ink);
void paintMeetingRow(QPainter& p, const QRect& rect, const MeetingRowContent& row, const ts::design::RowInk& ink);
void paintReminderRow(QPainter& p, const QRect& rect, const ReminderRowContent& row, const QDateTime& now,
                      const ts::design::RowInk& ink);
void paintExpenseRow(QPainter& p, const QRect& rect, const ExpenseRowContent& row, const ts::design::RowInk& ink);
void paintSectionHeader(QPainter& p, const QRect& rect, const QString& text, const QPalette& palette);

// ---- delegates --------------------------------------------------------------------------

class RowDelegate : public ts::design::PaintedRowDelegate {
    Q_OBJECT
public:
    using PaintedRowDelegate::PaintedRowDelegate;
};

// Task rows; a click on the completion control calls `toggle` with the row.
class TaskRowDelegate : public RowDelegate {
    Q_OBJECT
public:
    explicit TaskRowDelegate(std::function<void(int row)> toggle, QObject* parent = nullptr);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    std::function<void(int)> m_toggle;
};

// Meeting rows and the section headers between them.
class MeetingRowDelegate : public RowDelegate {
    Q_OBJECT
public:
    using RowDelegate::RowDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ReminderRowDelegate : public RowDelegate {
    Q_OBJECT
public:
    explicit ReminderRowDelegate(NowFunction now, QObject* parent = nullptr);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    NowFunction m_now;
};

class ExpenseRowDelegate : public RowDelegate {
    Q_OBJECT
public:
    using RowDelegate::RowDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace secretary

// ---- row widgets --------------------------------------------------------------------------

// One task; a click on its completion control toggles the task in the store.
class TaskRowView : public QWidget {
    Q_OBJECT
public:
    TaskRowView(const SecretaryTask& task, SecretaryManager& secretary, QWidget* parent = nullptr);
    explicit TaskRowView(const SecretaryTask& task, QWidget* parent = nullptr);  // the shared store
    const SecretaryTask& task() const { return m_task; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SecretaryTask m_task;
    SecretaryManager& m_secretary;
};

class MeetingRowView : public QWidget {
    Q_OBJECT
public:
    explicit MeetingRowView(const Meeting& meeting, QWidget* parent = nullptr);
    const Meeting& meeting() const { return m_meeting; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Meeting m_meeting;
};

class ReminderRowView : public QWidget {
    Q_OBJECT
public:
    explicit ReminderRowView(const SecretaryReminder& reminder, QWidget* parent = nullptr);
    const SecretaryReminder& reminder() const { return m_reminder; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    SecretaryReminder m_reminder;
};

// A number with a symbol over a caption, in one colour; the number is never shortened.
class BriefingStatBadge : public QWidget {
    Q_OBJECT
public:
    BriefingStatBadge(int value, const QString& label, const QString& icon, const QColor& color,
                      QWidget* parent = nullptr);
    QString valueText() const { return m_face.value; }
    QSize sizeHint() const override { return m_face.size(); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ts::design::StatFace m_face;
};

// A line of the briefing that opens with a sign: the sign's picture drawn at its top left,
// the rest of the line wrapped beside it. The whole line is its accessible name.
class BriefingLineLabel : public ts::design::TextLabel {
public:
    BriefingLineLabel(const QString& line, const QString& sign, const QImage& picture, const QFont& font);
    QPixmap sign() const { return m_sign; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_sign;
};

// A tile with a symbol and a caption that runs its action when pressed.
class SecretaryActionButton : public QPushButton {
    Q_OBJECT
public:
    SecretaryActionButton(const QString& icon, const QString& title, const QColor& color, std::function<void()> action,
                          QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_icon;
    QColor m_color;
};
