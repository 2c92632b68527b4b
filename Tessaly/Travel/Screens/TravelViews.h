#pragma once
// The travel screens: the hub (the trip under way, the ones to come, the latest past
// ones), the New Trip sheet and a trip's page with its AI help, packing list and
// expenses. The screens open inside a travel window (or the stack of the screen that
// opens the hub) with a way back.
#include "System/Foundation/Formatters.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Travel/TravelAgent.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QSpinBox;
class QStackedWidget;
class QVBoxLayout;

namespace travel_ui {
QColor purposeColor(TripPurpose purpose);
QString purposeSymbol(TripPurpose purpose);
// "Mar 4, 2026 — Mar 9, 2026"
QString dateRange(const Trip& trip, ts::DateStyle style);
}  // namespace travel_ui

// Trips as rows: destination, date range, purpose and days to go.
class TripListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, DateRangeRole, PurposeRole, DaysRole };
    explicit TripListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setTrips(QList<Trip> trips, const QDateTime& now);
    const QList<Trip>& trips() const { return m_trips; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Trip> m_trips;
    QDateTime m_now;
};

// A trip's row: the purpose symbol, destination over dates, and "12d" while a day or
// more is left before it starts.
class TripRowDelegate : public ts::design::PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TravelHubView : public QWidget {
    Q_OBJECT
public:
    explicit TravelHubView(QWidget* parent = nullptr) : TravelHubView(TravelAgent::shared(), parent) {}
    explicit TravelHubView(TravelAgent& travel, QWidget* parent = nullptr);

    QPushButton* addButton() const { return m_add; }
    // The card of the trip under way (hidden without one) and its label lines.
    QPushButton* activeCard() const { return m_active; }
    QStringList activeCardLines() const;
    QWidget* upcomingCard() const { return m_upcomingCard; }
    QWidget* pastCard() const { return m_pastCard; }
    QWidget* emptyState() const { return m_empty; }
    QListView* upcomingList() const { return m_upcoming; }
    QListView* pastList() const { return m_past; }
    TripListModel* upcomingModel() const { return m_upcomingModel; }
    TripListModel* pastModel() const { return m_pastModel; }

    // Opens the New Trip sheet (also Ctrl+N).
    QDialog* showAddTrip();
    // Opens the trip's page over the hub.
    void openTrip(const QUuid& id);
    void refresh();

private:
    TravelAgent& m_travel;
    QPushButton* m_add;
    QPushButton* m_active;
    QLabel* m_activeDestination;
    QLabel* m_activeFigures;
    QUuid m_activeId;
    QWidget* m_upcomingCard;
    QWidget* m_pastCard;
    QWidget* m_empty;
    QListView* m_upcoming;
    QListView* m_past;
    TripListModel* m_upcomingModel;
    TripListModel* m_pastModel;
    QPointer<QDialog> m_sheet;
};

// The New Trip sheet: "Create" puts the trip before all others and closes.
class AddTripView : public QDialog {
    Q_OBJECT
public:
    explicit AddTripView(TravelAgent& travel, QWidget* parent = nullptr);

    QLineEdit* destinationField() const { return m_destination; }
    QDateEdit* startPicker() const { return m_start; }
    QDateEdit* endPicker() const { return m_end; }
    QComboBox* purposePicker() const { return m_purpose; }
    QLineEdit* budgetField() const { return m_budget; }
    QSpinBox* travelersStepper() const { return m_travelers; }
    QLabel* travelersLabel() const { return m_travelersLabel; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }

    // A C-locale number that takes the whole text, no leading space and finite; else 0.
    static double parseBudget(const QString& text);
    // The trip the fields describe, with a new id, made now.
    Trip trip() const;
    void create();

private:
    TravelAgent& m_travel;
    QDateTime m_opened;
    QLineEdit* m_destination;
    QDateEdit* m_start;
    QDateEdit* m_end;
    QComboBox* m_purpose;
    QLineEdit* m_budget;
    QSpinBox* m_travelers;
    QLabel* m_travelersLabel;
    QPlainTextEdit* m_notes;
    QPushButton* m_create;
    QPushButton* m_cancel;
};

// A wide button: a symbol in the accent colour, the title, and a chevron, on the accent
// colour at 8 %.
class AIActionButton : public QPushButton {
    Q_OBJECT
public:
    AIActionButton(const QString& icon, const QString& title, const QColor& color, QWidget* parent = nullptr);
    QString icon() const { return m_icon; }
    QColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_icon;
    QColor m_color;
};

// Packing entries with their packed mark; a click on a row (or Space) flips it.
class PackingListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, PackedRole, SymbolRole };
    explicit PackingListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setItems(QList<PackingItem> items);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<PackingItem> m_items;
};

// Expenses: category symbol, title and "$12.50".
class TravelExpenseModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SymbolRole = Qt::UserRole + 1, AmountRole };
    explicit TravelExpenseModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setExpenses(QList<TravelExpense> expenses);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<TravelExpense> m_expenses;
};

class TripDetailView : public QWidget {
    Q_OBJECT
public:
    // Makes the trip preparation screen for a trip; until one is set a short sheet says
    // it is not available.
    using PrepFactory = std::function<QWidget*(const Trip& trip)>;
    static void setTripPrepFactory(PrepFactory factory);

    TripDetailView(TravelAgent& travel, const QUuid& tripId, QWidget* parent = nullptr);

    // The trip as the store holds it now (the last one shown once it is gone).
    const Trip& trip() const { return m_trip; }
    QLabel* purposeLabel() const { return m_purpose; }
    QLabel* spentLabel() const { return m_spent; }
    QLabel* destinationLabel() const { return m_destination; }
    QLabel* datesLabel() const { return m_dates; }
    QPushButton* prepButton() const { return m_prep; }
    AIActionButton* itineraryButton() const { return m_itinerary; }
    AIActionButton* packingButton() const { return m_packing; }
    AIActionButton* tipsButton() const { return m_tips; }
    QProgressBar* busyBar() const { return m_busy; }
    QLabel* errorLabel() const { return m_error; }
    QWidget* packingCard() const { return m_packingCard; }
    QLabel* packingPercent() const { return m_packingPercent; }
    QProgressBar* packingBar() const { return m_packingBar; }
    QListView* packingList() const { return m_packingList; }
    PackingListModel* packingModel() const { return m_packingModel; }
    QWidget* expensesCard() const { return m_expensesCard; }
    QLabel* expensesTotal() const { return m_total; }
    TravelExpenseModel* expenseModel() const { return m_expenseModel; }
    // The last answer's sheet, while it is open.
    QDialog* answerSheet() const { return m_answer; }

    // Flips the packed mark of the row's entry (undoable).
    void togglePacking(int row);
    void openTripPrep();

Q_SIGNALS:
    // A screen to show over this one.
    void pushRequested(QWidget* screen, const QString& title);

private:
    enum class Help { itinerary, packing, tips };
    void refresh();
    void ask(Help help);

    TravelAgent& m_travel;
    Trip m_trip;
    QLabel* m_purposeSymbol;
    QLabel* m_purpose;
    QLabel* m_spent;
    QLabel* m_destination;
    QLabel* m_dates;
    QPushButton* m_prep;
    AIActionButton* m_itinerary;
    AIActionButton* m_packing;
    AIActionButton* m_tips;
    QProgressBar* m_busy;
    QLabel* m_error;
    QWidget* m_packingCard;
    QLabel* m_packingPercent;
    QProgressBar* m_packingBar;
    QListView* m_packingList;
    PackingListModel* m_packingModel;
    QWidget* m_expensesCard;
    QLabel* m_total;
    QListView* m_expenseList;
    TravelExpenseModel* m_expenseModel;
    QPointer<QDialog> m_answer;
    bool m_asking = false;
};

// The travel window's content: the hub with the screens opened from it stacked over it,
// each with a way back (Alt+Left).
class TravelNavigation : public QWidget {
    Q_OBJECT
public:
    explicit TravelNavigation(QWidget* parent = nullptr) : TravelNavigation(TravelAgent::shared(), parent) {}
    explicit TravelNavigation(TravelAgent& travel, QWidget* parent = nullptr);
    TravelHubView* hub() const { return m_hub; }
    void push(QWidget* screen, const QString& title);
    void back();
    QWidget* topScreen() const;
    // The navigation that shows `widget`, or none.
    static TravelNavigation* enclosing(const QWidget* widget);

private:
    TravelHubView* m_hub;
    QStackedWidget* m_stack;
    QList<QWidget*> m_pushed;
};

// "tessaly://travel" opens the travel window; "tessaly://travel/new" also the New Trip sheet.
TravelNavigation* openTravel(QWidget* parent, bool newTrip = false);
void registerTravelLinks(QWidget* root);
