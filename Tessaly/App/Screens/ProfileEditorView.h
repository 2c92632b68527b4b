#pragma once
// "Edit Profile": a form over the shared profile in which every change is stored at once.
// "Done" records the profile-updated event and closes; closing in any other way keeps
// every change as well.
#include <QDialog>
#include <QHash>

class AppHooks;
class ProfileManager;
class QLineEdit;
class QComboBox;
class QSpinBox;
class QPlainTextEdit;

class ProfileEditorView : public QDialog {
    Q_OBJECT
public:
    ProfileEditorView(ProfileManager& profile, AppHooks& hooks, QWidget* parent = nullptr);
    explicit ProfileEditorView(QWidget* parent = nullptr);  // shared instances

private:
    void refresh();

    ProfileManager& m_profile;
    AppHooks& m_hooks;
    QHash<QString, QLineEdit*> m_fields;
    QComboBox* m_careerStage;
    QComboBox* m_education;
    QSpinBox* m_years;
    QPlainTextEdit* m_summary;
};
