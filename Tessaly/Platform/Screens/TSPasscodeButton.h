#pragma once
// The round keypad key, the row of four dots and the keypad the passcode sheets share,
// and the parts of such a sheet.
#include "Tessaly/Platform/Screens/ScreenText.h"

#include <QPushButton>
#include <QWidget>
#include <functional>

// A digit key: its label in a large medium-weight font on a faint circle.
class TSPasscodeButton : public QPushButton {
    Q_OBJECT
public:
    TSPasscodeButton(const QString& label, std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// One dot per digit; the first `filled` are drawn in the primary colour.
class PasscodeDots : public QWidget {
    Q_OBJECT
public:
    explicit PasscodeDots(QWidget* parent = nullptr);
    void setFilled(int filled);
    int filled() const { return m_filled; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_filled = 0;
};

// Keys "1" to "9", an empty cell, "0" and the delete key, in three columns. Named
// "key.0" … "key.9" and "key.delete".
class PasscodeKeypad : public QWidget {
    Q_OBJECT
public:
    explicit PasscodeKeypad(QWidget* parent = nullptr);
    // Digits, Backspace and Delete typed on the keyboard, as the keys would do.
    bool handleKey(class QKeyEvent* event);

Q_SIGNALS:
    void digitPressed(QChar digit);
    void deletePressed();
};

// The body of a passcode sheet, top to bottom: "Cancel" at the leading edge, the title,
// an optional instruction, the dots, the keypad and the red error line.
struct PasscodeSheetParts {
    QPushButton* cancel;
    QLabel* title;
    QLabel* instruction;  // null when not asked for
    PasscodeDots* dots;
    PasscodeKeypad* keypad;
    QLabel* error;
    class QVBoxLayout* layout;
};
PasscodeSheetParts buildPasscodeSheet(QWidget* sheet, const QString& cancelName, bool withInstruction);
