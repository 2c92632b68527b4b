#pragma once
// The voice assistant: the voice command screen (status, the level halo and waveform,
// the transcript, the last result, quick command chips, a typed command and the
// microphone), and its two sheets, the command history and the voice settings. All
// three show the one shared voice manager.
#include <QDialog>
#include <QPointer>
#include <QStyledItemDelegate>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolButton;
class QuickChip;
class VoiceCommandHistoryModel;
class VoiceCommandManager;

namespace ts::design {
class SymbolLabel;
}

// The halo that swells with the level and, while listening, the waveform's 30 bars; the
// microphone (or, while speaking, the waveform symbol) otherwise.
class VoiceVisual : public QWidget {
    Q_OBJECT
public:
    explicit VoiceVisual(VoiceCommandManager& voice, QWidget* parent = nullptr);
    // The scale the halo is drawn at now (it eases towards the level's scale).
    double haloScale() const { return m_scale; }
    // The bar heights in points, or none while not listening.
    QList<double> barHeights() const;
    QString idleSymbol() const;
    QSize sizeHint() const override { return {320, 240}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void follow();
    VoiceCommandManager& m_voice;
    double m_scale = 1.0;
    class QVariantAnimation* m_animation;
};

class VoiceCommandView : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kLinkHost = "voice";
    explicit VoiceCommandView(VoiceCommandManager* voice = nullptr, QWidget* parent = nullptr);

    QLabel* statusLabel() const { return m_status; }
    QWidget* statusDot() const { return m_dot; }
    QColor statusDotColor() const;
    QPushButton* muteButton() const { return m_mute; }
    VoiceVisual* visual() const { return m_visual; }
    QWidget* transcriptCard() const { return m_transcript; }
    QLabel* transcriptText() const { return m_transcriptText; }
    QProgressBar* transcriptSpinner() const { return m_spinner; }
    QWidget* resultCard() const { return m_result; }
    QLabel* resultTitle() const { return m_resultTitle; }
    QLabel* resultMessage() const { return m_resultMessage; }
    ts::design::SymbolLabel* resultSymbol() const { return m_resultSymbol; }
    QToolButton* replayButton() const { return m_replay; }
    // Shown while a spoken command waits to be confirmed.
    QWidget* confirmRow() const { return m_confirmRow; }
    QPushButton* confirmButton() const { return m_confirmPending; }
    QPushButton* cancelButton() const { return m_cancelPending; }
    QList<QuickChip*> chips() const { return m_chips; }
    QLineEdit* commandField() const { return m_field; }
    QToolButton* sendButton() const { return m_send; }
    QToolButton* continuousButton() const { return m_continuous; }
    QToolButton* microphoneButton() const { return m_microphone; }
    QToolButton* helpButton() const { return m_help; }
    QWidget* permissionPrompt() const { return m_permission; }
    QPushButton* grantButton() const { return m_grant; }
    QLabel* permissionHelp() const { return m_permissionHelp; }
    QToolButton* historyButton() const { return m_historyButton; }
    QToolButton* settingsButton() const { return m_settingsButton; }
    class VoiceHistoryView* historySheet() const {
        return m_historySheet.data();
    }
    class VoiceSettingsView* settingsSheet() const {
        return m_settingsSheet.data();
    }

    void sendTyped();
    void toggleMicrophone();
    void openHistory();
    void openSettings();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void layOutChips();

    VoiceCommandManager& m_voice;
    QLabel* m_status = nullptr;
    QWidget* m_dot = nullptr;
    QPushButton* m_mute = nullptr;
    VoiceVisual* m_visual = nullptr;
    QWidget* m_transcript = nullptr;
    QLabel* m_transcriptText = nullptr;
    QProgressBar* m_spinner = nullptr;
    QWidget* m_result = nullptr;
    ts::design::SymbolLabel* m_resultSymbol = nullptr;
    QLabel* m_resultTitle = nullptr;
    QLabel* m_resultMessage = nullptr;
    QToolButton* m_replay = nullptr;
    QWidget* m_confirmRow = nullptr;
    QPushButton* m_confirmPending = nullptr;
    QPushButton* m_cancelPending = nullptr;
    QGridLayout* m_chipGrid = nullptr;
    QList<QuickChip*> m_chips;
    int m_chipColumns = 0;
    QLineEdit* m_field = nullptr;
    QToolButton* m_send = nullptr;
    QToolButton* m_continuous = nullptr;
    QToolButton* m_microphone = nullptr;
    QToolButton* m_help = nullptr;
    QWidget* m_permission = nullptr;
    QPushButton* m_grant = nullptr;
    QLabel* m_permissionHelp = nullptr;
    QToolButton* m_historyButton = nullptr;
    QToolButton* m_settingsButton = nullptr;
    QPointer<VoiceHistoryView> m_historySheet;
    QPointer<VoiceSettingsView> m_settingsSheet;
};

// Paints one history row: the intent's symbol, the command, the outcome mark, the
// response and the time.
class VoiceHistoryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class VoiceHistoryView : public QDialog {
    Q_OBJECT
public:
    explicit VoiceHistoryView(VoiceCommandManager* voice = nullptr, QWidget* parent = nullptr);
    QListView* list() const { return m_list; }
    QWidget* emptyState() const { return m_empty; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* doneButton() const { return m_done; }
    // Clears the history, with Edit › Undo to bring it back.
    void clear();

private:
    void refresh();
    VoiceCommandManager& m_voice;
    VoiceCommandHistoryModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QWidget* m_empty = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_done = nullptr;
};

class VoiceSettingsView : public QDialog {
    Q_OBJECT
public:
    explicit VoiceSettingsView(VoiceCommandManager* voice = nullptr, QWidget* parent = nullptr);
    QSlider* speedSlider() const { return m_speed; }
    QSlider* pitchSlider() const { return m_pitch; }
    QLabel* speedValue() const { return m_speedValue; }
    QLabel* pitchValue() const { return m_pitchValue; }
    QCheckBox* autoSpeakToggle() const { return m_autoSpeak; }
    QCheckBox* hapticToggle() const { return m_haptic; }
    QCheckBox* continuousToggle() const { return m_continuous; }
    QPushButton* testVoiceButton() const { return m_test; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* doneButton() const { return m_done; }

private:
    void refresh();
    VoiceCommandManager& m_voice;
    QSlider* m_speed = nullptr;
    QSlider* m_pitch = nullptr;
    QLabel* m_speedValue = nullptr;
    QLabel* m_pitchValue = nullptr;
    QCheckBox* m_autoSpeak = nullptr;
    QCheckBox* m_haptic = nullptr;
    QCheckBox* m_continuous = nullptr;
    QPushButton* m_test = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_done = nullptr;
};

// The Today dashboard's Voice Assistant button opens the voice screen.
void registerVoiceCommandView();
// "tessaly://voice", "tessaly://voice/history" and "tessaly://voice/settings" over the root's window.
void registerVoiceLinks(QWidget* root);
