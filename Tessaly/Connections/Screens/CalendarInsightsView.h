#pragma once
// "Calendar Insights": the meeting load of the next seven days (meetings, hours of the
// 9:00-18:00 window, a load bar, the longest free stretch) with "Block focus" on working
// days that have room, under the calendar's findings. The days come from the hub's
// calendar digest, read again (on the hub's worker; "Loading…" until the first days
// arrive) each time the screen is shown and on F5; a focus block
// is the hub's operation (written on its worker; the buttons are off meanwhile), and its
// outcome is the footer under the days. A day's button,
// Return on the day or its context menu block focus time.
#include "Tessaly/Connections/CalendarDigest.h"
#include "Tessaly/Connections/Screens/SignalRow.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

class ConnectionsHub;
class QLabel;
class QListView;
class QVBoxLayout;

namespace calendar_insights {

enum class LoadTint { green, orange, red };

// "3 mtg · 2.5 h": the hours with one decimal digit and a point.
QString meetingSummary(const CalendarDayLoad& day);
// Meeting minutes over the nine hours of the window, capped at 1.
double loadFraction(const CalendarDayLoad& day);
// Green below 180 meeting minutes, orange below 300, red from 300 on.
LoadTint loadTint(const CalendarDayLoad& day);
// "No 90-min focus block" below 90 free minutes, else "Longest free block H h M min".
QString freeTimeText(const CalendarDayLoad& day);
bool lacksFocusBlock(const CalendarDayLoad& day);
// "Block focus" is offered on working days with at least 30 free minutes.
bool offersFocusBlock(const CalendarDayLoad& day);
// "Tuesday, Mar 4" in the user's locale.
QString dayTitle(const QDateTime& date);
// "Focus time added to Tuesday."
QString focusAddedText(const QDateTime& date);

}  // namespace calendar_insights

// The days of the digest as rows.
class CalendarDaysModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        DateRole = Qt::UserRole + 1,  // QDateTime, the start of the day
        SummaryRole,                  // "2 mtg · 0.7 h"
        LoadRole,                     // double, 0 to 1
        TintRole,                     // int, calendar_insights::LoadTint
        FreeTextRole,                 // the free-time line
        FreeShortRole,                // bool: no 90-minute block (orange)
        BlockFocusRole,               // bool: the row offers "Block focus"
        BusyRole,                     // bool: a focus block is being written (the button is off)
    };
    using QAbstractListModel::QAbstractListModel;

    void setDays(QList<CalendarDayLoad> days);
    const QList<CalendarDayLoad>& days() const { return m_days; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<CalendarDayLoad> m_days;
    bool m_busy = false;
};

// Paints a day: the date and meeting summary, the load bar, the free time and the
// "Block focus" button, which it reports when clicked.
class CalendarDayDelegate : public ts::design::PaintedRowDelegate {
    Q_OBJECT
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Where the "Block focus" button of a row sits (tests click it).
    static QRect blockFocusRect(const QRect& row);
    static QColor tintColor(calendar_insights::LoadTint tint);

Q_SIGNALS:
    void blockFocusClicked(int row);
};

class CalendarInsightsView : public QWidget {
    Q_OBJECT
public:
    explicit CalendarInsightsView(QWidget* parent = nullptr);  // the shared hub
    explicit CalendarInsightsView(ConnectionsHub& hub, QWidget* parent = nullptr);

    CalendarDaysModel* daysModel() const { return m_days; }
    QListView* daysList() const { return m_list; }
    // The outcome of the last "Block focus", shown as the days' footer.
    const std::optional<QString>& message() const { return m_message; }
    QLabel* footer() const { return m_footer; }
    // "Loading…" while the hub reads the calendar and no days are shown yet.
    QLabel* loadingLabel() const { return m_loading; }
    QWidget* suggestionsSection() const { return m_suggestionsSection; }
    const QList<WorkSignal>& suggestions() const { return m_suggestions; }

    // Reads the calendar digest again.
    void reload();
    // "Block focus" on a day row: the hub writes the block (the buttons are off and the
    // footer says so meanwhile), then the footer tells the outcome.
    void blockFocus(int row);
    bool isAddingFocusBlock() const { return m_addingFocus; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void showContextMenu(const QPoint& at);
    QCoro::Task<void> addFocusBlock(CalendarDayLoad day);

    ConnectionsHub& m_hub;
    std::optional<QString> m_message;
    bool m_addingFocus = false;
    QList<WorkSignal> m_suggestions;
    CalendarDaysModel* m_days;
    QListView* m_list;
    QLabel* m_loading;
    QLabel* m_footer;
    QWidget* m_suggestionsSection;
    SignalList* m_signalRows;
};
