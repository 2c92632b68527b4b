#pragma once
// The backup and restore screen: writes an encrypted backup file where the user
// chooses and restores one the user picks. Outcomes show as one line at the bottom.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class BackupRestoreModel;
class QDialog;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// Where the backup goes and which file is restored. Each call answers only when the
// user chose a file; a cancelled dialog answers nothing.
class BackupFilePicker {
public:
    using Chosen = std::function<void(const QString& path)>;
    virtual ~BackupFilePicker() = default;
    virtual void chooseExportLocation(QWidget* parent, const QString& suggestedName, Chosen chosen) = 0;
    virtual void chooseBackupFile(QWidget* parent, Chosen chosen) = 0;
};

// The desktop's file dialogs, shown window-modal.
class DialogBackupFilePicker : public BackupFilePicker {
public:
    void chooseExportLocation(QWidget* parent, const QString& suggestedName, Chosen chosen) override;
    void chooseBackupFile(QWidget* parent, Chosen chosen) override;
};

class BackupRestoreView : public QWidget {
    Q_OBJECT
public:
    static const QString title;

    // On the application's folders and store, with the desktop's file dialogs.
    explicit BackupRestoreView(QWidget* parent = nullptr);
    // The view takes ownership of the model.
    BackupRestoreView(BackupRestoreModel* model, std::shared_ptr<BackupFilePicker> picker, QWidget* parent = nullptr);

    BackupRestoreModel* model() const { return m_model; }

    // Opens the screen as a sheet of `parent` ("backupRestoreSheet").
    static QDialog* openSheet(QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeOverlay();
    BackupRestoreModel* m_model;
    std::shared_ptr<BackupFilePicker> m_picker;
    QLineEdit* m_password;
    QLineEdit* m_confirm;
    QCheckBox* m_includeDocuments;
    QPushButton* m_backUp;
    QPushButton* m_pickFile;
    QLineEdit* m_restorePassword;
    QPushButton* m_restore;
    QFrame* m_messageSection;
    QLabel* m_message;
    QFrame* m_overlay;
};
