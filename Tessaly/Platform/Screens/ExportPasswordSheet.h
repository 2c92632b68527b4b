#pragma once
// The sheet that sets the password protecting exported PDFs. The password goes to the
// keyring only; the sheet never shows the stored one, and offers no way to remove it.
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class ExportPasswordSheet : public QDialog {
    Q_OBJECT
public:
    using Save = std::function<bool(const QString& password)>;
    static const QString title;

    // `onSaved` runs once after the password was stored, before the sheet closes.
    // `save` stores the password (the application's keyring when empty) and answers
    // whether that worked; on failure the sheet stays open as it was.
    ExportPasswordSheet(std::function<void()> onSaved, QWidget* parent = nullptr, Save save = {});

private:
    void refresh();
    void save();
    std::function<void()> m_onSaved;
    Save m_save;
    QLineEdit* m_password;
    QLineEdit* m_confirm;
    QLabel* m_mismatch;
    QPushButton* m_saveButton;
};
