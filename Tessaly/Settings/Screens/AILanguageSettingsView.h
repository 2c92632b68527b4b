#pragma once
// The "Languages" page: the language of the AI's answers and, apart from it, of the texts
// the application writes for other people. Each choice is stored at once.
#include <QWidget>

class QComboBox;

namespace ts {
class Preferences;
}

class AILanguageSettingsView : public QWidget {
    Q_OBJECT
public:
    // Over the standard preferences.
    explicit AILanguageSettingsView(const QString& back = {}, QWidget* parent = nullptr);
    // BACK names the screen the back button returns to; none: no back button.
    explicit AILanguageSettingsView(ts::Preferences& preferences, const QString& back = {}, QWidget* parent = nullptr);

    QComboBox* replyPicker() const { return m_reply; }
    QComboBox* writePicker() const { return m_write; }

Q_SIGNALS:
    void backRequested();

private:
    QComboBox* m_reply;
    QComboBox* m_write;
};
