#pragma once
// Pieces the life screens share: the score ring, list sections (a header over a card of
// rows), the scrolling list page, the empty state and the band colours.
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Life/LifeHubSegment.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QFont>
#include <QListView>
#include <QScrollArea>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace life_ui {

QColor bandColor(LifeHub::Band band);
// A design colour by name ("green") in the widget's palette.
QColor namedColorOf(const QString& name, const QWidget* widget);

// A ring of a score from 0 to 100: a full track and an arc from the top, clockwise, with
// the number (and an optional caption under it) in the middle.
class ScoreRing : public QWidget {
    Q_OBJECT
public:
    ScoreRing(double diameter, double lineWidth, QWidget* parent = nullptr);

    // Clamped to 0…100.
    void setValue(int value);
    int value() const { return m_value; }
    // The text in the middle; the value when never set.
    void setText(const QString& text);
    QString text() const;
    void setArcColor(const QColor& color);
    QColor arcColor() const { return m_arc; }
    void setTrackColor(const QColor& color);
    QColor trackColor() const { return m_track; }
    void setNumberStyle(const QFont& font, const QColor& color = {});
    void setCaption(const QString& caption, const QFont& font);
    QString caption() const { return m_caption; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_diameter;
    double m_lineWidth;
    int m_value = 0;
    std::optional<QString> m_text;
    QColor m_arc;
    QColor m_track;
    QFont m_numberFont;
    QColor m_numberColor;
    QString m_caption;
    QFont m_captionFont;
};

// One section of a list: an optional header above a card holding the rows, and an
// optional footer under it.
class ListSection : public QWidget {
    Q_OBJECT
public:
    explicit ListSection(const QString& header = {}, const QString& footer = {}, QWidget* parent = nullptr);
    QVBoxLayout* rows() const { return m_rows; }
    void addRow(QWidget* row);
    QLabel* header() const { return m_header; }

private:
    QLabel* m_header = nullptr;
    QVBoxLayout* m_rows;
};

// A scrolling page of sections, top to bottom.
class ListPage : public QScrollArea {
    Q_OBJECT
public:
    explicit ListPage(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }
    // Adds before the closing stretch.
    void add(QWidget* widget);
    ListSection* addSection(const QString& header = {}, const QString& footer = {});

private:
    QVBoxLayout* m_column;
};

// What shows where content is missing: a symbol, a title, a line saying what to do, and
// an optional action button.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& symbol, const QString& title, const QString& description, QWidget* parent = nullptr);
    QLabel* title() const { return m_title; }
    QLabel* description() const { return m_description; }
    // Adds the action button (once) and returns it.
    QPushButton* setAction(const QString& text);
    QPushButton* action() const { return m_action; }

private:
    QLabel* m_title;
    QLabel* m_description;
    QPushButton* m_action = nullptr;
};

// A list as tall as its rows, for lists inside a scrolling page.
class FitListView : public QListView {
    Q_OBJECT
public:
    explicit FitListView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// Clicks on the buttons a delegate paints in a list's rows: `hit` names the button under a
// point of a row (or -1), `press` runs it. Such clicks neither select nor open the row.
class RowButtons : public QObject {
public:
    using Hit = std::function<int(const QModelIndex&, const QRect& row, const QPoint& at)>;
    using Press = std::function<void(const QModelIndex&, int button)>;
    RowButtons(QListView* list, Hit hit, Press press);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListView* m_list;
    Hit m_hit;
    Press m_press;
};

// Cancel and the default save button (`saveText`) at the bottom of a dialog; Cancel rejects.
QPushButton* addDialogButtons(class QDialog* dialog, QVBoxLayout* column, const QString& saveText,
                              QPushButton** cancel = nullptr);
// The one default button (`text`, accepting) at the bottom of a dialog that saves nothing.
QPushButton* addDialogDoneButton(class QDialog* dialog, QVBoxLayout* column, const QString& text);

// A button that asks the AI: while its request runs the button is disabled beside a busy
// indicator, so one request runs at a time; a failure shows its message under it, with a
// way to AI Settings when the message names them; an answer goes to `onAnswer`.
class AIRequestLine : public QWidget {
    Q_OBJECT
public:
    using Request = std::function<QCoro::Task<QString>()>;
    AIRequestLine(const QString& symbol, const QString& text, QWidget* parent = nullptr);

    void setRequest(Request request, std::function<void(const QString& answer)> onAnswer);
    // The button opens a menu of requests instead; each item's answer goes to `onAnswer`.
    QAction* addMenuRequest(const QString& symbol, const QString& title, Request request,
                            std::function<void(const QString& answer)> onAnswer);
    // The button at the trailing end of the line (at the leading end unless asked).
    void placeTrailing();
    void start();
    bool isRunning() const { return m_running; }
    QPushButton* button() const { return m_button; }
    QProgressBar* busyIndicator() const { return m_busy; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* settingsButton() const { return m_settings; }

Q_SIGNALS:
    void finished();

private:
    void run(Request request, std::function<void(const QString&)> onAnswer);
    void setRunning(bool running);
    void fail(const QString& message);
    Request m_request;
    std::function<void(const QString&)> m_onAnswer;
    bool m_running = false;
    QPushButton* m_button;
    QProgressBar* m_busy;
    QLabel* m_error;
    QPushButton* m_settings;
    QHBoxLayout* m_row;
};

// A card: a column on the card background, headed by `title` when given.
QWidget* card(QVBoxLayout** body, const QString& title = {});

// A plain-text label in a text style and, when valid, a colour.
QLabel* textLabel(const QString& text, ts::design::TextStyle style, QFont::Weight weight = QFont::Normal,
                  const QColor& color = {});
QLabel* secondaryText(const QString& text, ts::design::TextStyle style);

}  // namespace life_ui
