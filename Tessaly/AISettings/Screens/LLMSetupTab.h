#pragma once
// The Setup tab of the AI settings: the selected provider's status pills, its card,
// the model picker, the model server card of Ollama and LM Studio, the API key, the
// connection test and the sign-up hint.
//
// The cards are built when the tab is made and again only when another provider is
// selected; every other change updates the controls in place, so a field keeps its text
// and cursor, and a picker stays open, while the settings and the servers change around it.
#include "Tessaly/AISettings/Screens/LLMSettingsView.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class APIKeyScannerView;
class ConnectionTest;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
enum class LocalLLMConnectionMode;

class DiscoveredServersModel;
namespace ts::aisettings {
class SettingsCard;
}  // namespace ts::aisettings
namespace ts::design {
class SymbolLabel;
}

class LLMSetupTab : public QWidget {
    Q_OBJECT
public:
    LLMSetupTab(LLMSettingsView::Services services, LLMSettingsView::ViewState& state, QWidget* parent = nullptr);
    ~LLMSetupTab() override;

    // Brings every control up to date (the cards anew when another provider is selected).
    void redraw();
    // Runs the connection test of the selected provider; the result lands in the view state.
    QCoro::Task<void> runConnectionTest();
    void setConnectionTestForTesting(std::unique_ptr<ConnectionTest> test);
    // Stores the key field's text for the selected provider (never a blank one). The field
    // keeps its text; "Key Saved!" shows once the keyring has the key, and a refusal is said
    // on the card. An optional key of a local server then connects that server's cloud or
    // remote server.
    QCoro::Task<void> saveKey();
    // Deletes the selected provider's key once the user confirmed it.
    void deleteKey(bool confirmed);
    // Opens the key scanner over the window; a key it saves fills the key field.
    void openKeyScanner();
    APIKeyScannerView* keyScanner() const;
    // Writes the selected local server's connection mode and connects it in that mode.
    QCoro::Task<void> chooseMode(LocalLLMConnectionMode mode);

private:
    struct Pill {
        ts::design::SymbolLabel* icon = nullptr;
        QLabel* text = nullptr;
    };
    void build();
    void refresh();
    QWidget* statusRow();
    QWidget* providerCard();
    QWidget* modelCard();
    QWidget* serverCard();
    QWidget* localModeContent();
    QWidget* cloudModeContent();
    QWidget* customModeContent();
    QWidget* combinedModeContent();
    QWidget* keyCard();
    QWidget* connectionCard();
    void addKeyFieldLine(QVBoxLayout* into, bool compact);
    void addKeyActionLine(QVBoxLayout* into, bool compact);
    void refreshModelCard();
    void refreshServerCard();
    void refreshKeyCard();
    void refreshConnectionCard();
    QCoro::Task<void> connectCustomHost(bool reset);
    void startConnecting(LocalLLMConnectionMode mode);

    LLMSettingsView::Services m_services;
    LLMSettingsView::ViewState& m_state;
    std::unique_ptr<ConnectionTest> m_test;
    QVBoxLayout* m_layout;
    std::optional<CorvaneProvider> m_builtFor;
    QPointer<APIKeyScannerView> m_scanner;

    // Controls of the cards built for m_builtFor; null where that provider has none.
    Pill m_readiness;
    Pill m_server;
    QPushButton* m_refreshModels = nullptr;
    QProgressBar* m_fetchingModels = nullptr;
    QComboBox* m_modelPicker = nullptr;
    QStringList m_modelOptions;
    QLabel* m_modelCaption = nullptr;
    QLabel* m_serverStatus = nullptr;
    QComboBox* m_mode = nullptr;
    QWidget* m_scanningRow = nullptr;
    QProgressBar* m_scanProgress = nullptr;
    std::map<LocalLLMConnectionMode, QWidget*> m_modeContent;
    QPushButton* m_scanButton = nullptr;
    DiscoveredServersModel* m_servers = nullptr;
    QListView* m_serverList = nullptr;
    QLabel* m_noServers = nullptr;
    QLineEdit* m_cloudBase = nullptr;
    QLineEdit* m_customHost = nullptr;
    QLineEdit* m_customPort = nullptr;
    QLabel* m_customHostError = nullptr;
    ts::aisettings::SettingsCard* m_keyCard = nullptr;
    QLabel* m_savedKey = nullptr;
    QWidget* m_cloudActive = nullptr;
    QToolButton* m_keySectionToggle = nullptr;
    QWidget* m_keySection = nullptr;
    QWidget* m_activeKeyBox = nullptr;
    QLabel* m_activeKeyText = nullptr;
    QLineEdit* m_keyField = nullptr;
    QToolButton* m_revealKey = nullptr;
    QPushButton* m_saveKey = nullptr;
    QPushButton* m_removeKey = nullptr;
    QLabel* m_keyError = nullptr;
    QPushButton* m_testButton = nullptr;
    QLabel* m_testResult = nullptr;
};
