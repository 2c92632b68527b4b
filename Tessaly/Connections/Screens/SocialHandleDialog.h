#pragma once
// The small prompt that asks for a public handle ("Connect Bluesky"): the platform's
// instruction, the handle field and "Connect" (Return) or "Cancel" (Escape).
#include <QDialog>

class QLineEdit;
class QPushButton;

class SocialHandleDialog : public QDialog {
    Q_OBJECT
public:
    SocialHandleDialog(const QString& title, const QString& message, const QString& placeholder, const QString& handle,
                       QWidget* parent = nullptr);

    // The handle exactly as typed.
    QString handle() const;
    QLineEdit* field() const { return m_field; }
    QPushButton* connectButton() const { return m_connect; }

private:
    QLineEdit* m_field;
    QPushButton* m_connect;
};
