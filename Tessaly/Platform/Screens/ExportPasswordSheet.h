#pragma once
// The sheet that sets the password protecting exported PDFs. The password goes to the
// keyring only; the sheet never shows the stored one, and offers no way to remove it.
#include <QCoro/QCoroTask>
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class ExportPasswordSheet : public QDialog {
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<bool>(const QString& password)>;
    static const QString title;

    // `onSaved` runs once after the password was stored, before the sheet closes.
    // `save` stores the password (the application's keyring when empty, on the keychain
    // thread) and answers whether that worked; meanwhile Save is disabled, and on failure
    // the sheet stays open as it was.
    ExportPasswordSheet(std::function<void()> onSaved, QWidget* parent = nullptr, Save save = {});

private:
    void refresh();
    QCoro::Task<void> save();
    std::function<void()> m_onSaved;
    bool m_saving = false;
    Save m_save;
    QLineEdit* m_password;
    QLineEdit* m_confirm;
    QLabel* m_mismatch;
    QPushButton* m_saveButton;
};
