#pragma once
// The wellness screens: the wellness hub (today's score, water, mood and sleep with the
// week's figures, the daily check-in card, an AI insight) and its three logging dialogs
// (mood, sleep, daily check-in) with the 1-to-5 rating picker. Every dialog starts from
// its defaults, saves one record through the wellness store (Return), and Escape leaves
// the store as it was.
#include "Tessaly/Life/WellnessRecords.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class HealthWellnessAgent;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QTimeEdit;
namespace life_ui {
class AIRequestLine;
class ScoreRing;
}  // namespace life_ui
namespace ts::design {
class SymbolLabel;
}

// A button of a row of choices: its symbol and word on the choice's colour at 20 % while
// chosen, in the secondary colours otherwise.
class ChoiceButton : public QPushButton {
    Q_OBJECT
public:
    ChoiceButton(const QString& symbol, const QString& text, const QColor& color, bool stacked,
                 QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_symbol;
    QColor m_color;
    bool m_stacked;
};

// Five numbered circles for a rating from 1 to 5, between a low and a high word. A click
// sets the rating; with the focus, Left and Right move it and 1 to 5 set it.
class RatingPicker : public QWidget {
    Q_OBJECT
public:
    RatingPicker(const QString& label, const QString& lowLabel, const QString& highLabel, int value = 3,
                 QWidget* parent = nullptr);
    int value() const { return m_value; }
    void setValue(int value);
    QPushButton* circle(int number) const { return m_circles.at(number - 1); }
    // The fill of a circle: its number's colour up to the rating, gray at 20 % beyond it.
    QColor circleColor(int number) const;
    // For a scale whose low end is the good one ("Stress level", 1 = calm): 1 is green and
    // 5 red.
    void setLowIsGood(bool lowIsGood);
    bool lowIsGood() const { return m_lowIsGood; }

Q_SIGNALS:
    void valueChanged(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restyle();
    int m_value = 3;
    bool m_lowIsGood = false;
    QList<QPushButton*> m_circles;
};

class MoodLogView : public QDialog {
    Q_OBJECT
public:
    explicit MoodLogView(HealthWellnessAgent& wellness, QWidget* parent = nullptr);
    ChoiceButton* moodButton(MoodLevel mood) const;
    ChoiceButton* energyButton(WellnessEnergyLevel energy) const;
    QPlainTextEdit* notesField() const { return m_notes; }
    QPushButton* saveButton() const { return m_save; }
    MoodLevel mood() const;
    WellnessEnergyLevel energy() const;
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyleSave();
    HealthWellnessAgent& m_wellness;
    QButtonGroup* m_moods;
    QButtonGroup* m_energies;
    QPlainTextEdit* m_notes;
    QPushButton* m_save;
};

class SleepLogView : public QDialog {
    Q_OBJECT
public:
    explicit SleepLogView(HealthWellnessAgent& wellness, QWidget* parent = nullptr);
    QTimeEdit* bedtimeEdit() const { return m_bed; }
    QTimeEdit* wakeTimeEdit() const { return m_wake; }
    QLabel* durationLabel() const { return m_duration; }
    ChoiceButton* qualityButton(SleepQuality quality) const;
    QPushButton* saveButton() const { return m_save; }
    // The night the form shows now.
    QDateTime bedtime() const;
    QDateTime wakeTime() const;
    SleepQuality quality() const;
    void save();

private:
    void refresh();
    HealthWellnessAgent& m_wellness;
    QDateTime m_opened;
    QTimeEdit* m_bed;
    QTimeEdit* m_wake;
    QLabel* m_duration;
    QButtonGroup* m_qualities;
    QPushButton* m_save;
};

class WellnessCheckInView : public QDialog {
    Q_OBJECT
public:
    explicit WellnessCheckInView(HealthWellnessAgent& wellness, QWidget* parent = nullptr);
    RatingPicker* physicalPicker() const { return m_physical; }
    RatingPicker* mentalPicker() const { return m_mental; }
    RatingPicker* stressPicker() const { return m_stress; }
    QLineEdit* gratitudeField() const { return m_gratitude; }
    QLineEdit* intentionField() const { return m_intention; }
    QPushButton* saveButton() const { return m_save; }
    void save();

private:
    HealthWellnessAgent& m_wellness;
    RatingPicker* m_physical;
    RatingPicker* m_mental;
    RatingPicker* m_stress;
    QLineEdit* m_gratitude;
    QLineEdit* m_intention;
    QPushButton* m_save;
};

class WellnessHubView : public QWidget {
    Q_OBJECT
public:
    explicit WellnessHubView(QWidget* parent = nullptr);  // the shared store
    explicit WellnessHubView(HealthWellnessAgent& wellness, QWidget* parent = nullptr);

    life_ui::ScoreRing* scoreRing() const { return m_ring; }
    QLabel* scoreCaption() const { return m_scoreCaption; }
    QLabel* waterValue() const { return m_waterValue; }
    QProgressBar* waterBar() const { return m_waterBar; }
    QPushButton* glassButton() const { return m_glass; }
    QPushButton* halfButton() const { return m_half; }
    QPushButton* minusButton() const { return m_minus; }
    QLabel* waterAverage() const { return m_waterAverage; }
    QLabel* moodValue() const { return m_moodValue; }
    QPushButton* moodButton() const { return m_moodButton; }
    QLabel* moodAverage() const { return m_moodAverage; }
    QLabel* sleepValue() const { return m_sleepValue; }
    QPushButton* sleepButton() const { return m_sleepButton; }
    QLabel* sleepAverage() const { return m_sleepAverage; }
    QLabel* sleepDebt() const { return m_sleepDebt; }
    QLabel* sleepTarget() const { return m_sleepTarget; }
    QWidget* checkInCard() const { return m_checkInCard; }
    life_ui::AIRequestLine* insight() const { return m_insight; }

    void showMoodLog();
    void showSleepLog();
    void showCheckIn();
    // The logging dialog open now.
    QDialog* openDialog() const { return m_dialog; }

private:
    void refresh();
    void present(QDialog* dialog);
    HealthWellnessAgent& m_wellness;
    life_ui::ScoreRing* m_ring;
    QLabel* m_scoreCaption;
    QLabel* m_waterValue;
    QProgressBar* m_waterBar;
    QPushButton* m_glass;
    QPushButton* m_half;
    QPushButton* m_minus;
    QLabel* m_waterAverage;
    QLabel* m_moodValue;
    ts::design::SymbolLabel* m_moodSymbol;
    QPushButton* m_moodButton;
    QLabel* m_moodAverage;
    QLabel* m_sleepValue;
    ts::design::SymbolLabel* m_sleepSymbol;
    QPushButton* m_sleepButton;
    QLabel* m_sleepAverage;
    QLabel* m_sleepDebt;
    QLabel* m_sleepTarget;
    QWidget* m_checkInCard;
    life_ui::AIRequestLine* m_insight;
    QPointer<QDialog> m_dialog;
};
