#pragma once
// The AI settings screen: a bar of five tabs (Overview, Providers, Setup, Diagnostics,
// Advanced) over a scrolling page. Every switch and picker writes through to the AI
// settings model at once; the screen keeps only view state.
#include "Tessaly/AISettings/LLMSettingsComponents.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QWidget>
#include <map>
#include <optional>

class AIDiagnostics;
class AIDiagnosticsCard;
class AnswerOrderModel;
class CatalogRowsModel;
class CorvaneAIClient;
class CorvaneNetwork;
class LLMAdvancedTab;
class LLMClient;
class LLMSetupTab;
class LLMSettingsManager;
class LocalLLMDiscovery;
class ProviderGridModel;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QProgressBar;
class QStackedWidget;
class QToolButton;

namespace ts::aisettings {
class StatusBadge;
}
namespace ts::design {
class SymbolLabel;
}

class LLMSettingsView : public QWidget {
    Q_OBJECT
public:
    // The shared objects the screen works on.
    struct Services {
        LLMSettingsManager& settings;
        CorvaneAIClient& client;
        LLMClient& facade;
        LocalLLMDiscovery& discovery;
        CorvaneNetwork& network;
    };
    static Services sharedServices();

    // View state of one showing of the screen (the Setup tab reads and writes it).
    struct ViewState {
        QString editingAPIKey;
        bool showingAPIKey = false;
        bool isTestingConnection = false;
        std::optional<TSTestConnectionResult> testConnectionResult;
        QString customHost;
        QString customPort;
        bool showingAPIKeyScanner = false;
        bool showingLocalKeySection = false;
        bool justScannedKey = false;
        bool showingSaveConfirmation = false;  // "Key Saved!", for 2 seconds after a save
        bool isSavingKey = false;              // the keyring has not answered yet
        std::optional<QString> keySaveError;   // why the last save did not store the key
    };

    explicit LLMSettingsView(Services services, QWidget* parent = nullptr);
    ~LLMSettingsView() override;

    TSSettingsTab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(TSSettingsTab tab);
    const ViewState& viewState() const { return m_state; }

    // Controls, by role (tests find the same ones by object name).
    QToolButton* tabButton(TSSettingsTab tab) const { return m_tabButtons.at(tab); }
    QComboBox* engineCombo() const { return m_engine; }
    QAbstractButton* priorityButton(CorvaneAIPriority priority) const;
    QCheckBox* privateSwitch() const { return m_private; }
    QLabel* privacyText() const { return m_privacyText; }
    QLabel* geminiKeyLabel() const { return m_geminiKey; }
    ts::aisettings::StatusBadge* onDeviceBadge() const { return m_onDeviceBadge; }
    QLabel* onDeviceText() const { return m_onDeviceText; }
    QListView* answerOrderList() const { return m_answerOrder; }
    QLabel* emptyPlanLabel() const { return m_emptyPlan; }
    QLabel* lastAnswerLabel() const { return m_lastAnswer; }
    QLabel* consentLabel() const { return m_consent; }
    QPushButton* updateNowButton() const { return m_updateNow; }
    QListView* catalogList() const { return m_catalogList; }
    QListView* providerGrid(CorvaneProviderCategory category) const { return m_grids.at(category); }
    QLabel* readyCountLabel(CorvaneProviderCategory category) const { return m_counts.at(category); }
    AIDiagnosticsCard* diagnosticsCard() const { return m_diagnosticsCard; }
    LLMSetupTab* setupTab() const { return m_setupTab; }
    LLMAdvancedTab* advancedTab() const { return m_advancedTab; }

    // Makes the provider the selected one and opens the Setup tab.
    void selectProvider(CorvaneProvider provider);

Q_SIGNALS:
    void doneRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTabBar();
    QWidget* buildOverview();
    QWidget* buildProviders();
    QWidget* buildSetup();
    QWidget* buildAdvanced();
    void prepareOnAppear();
    void selectedProviderChanged();
    void loadLocalServerFields();
    void redraw();

    Services m_services;
    ViewState m_state;
    TSSettingsTab m_selectedTab = TSSettingsTab::overview;
    CorvaneProvider m_shownProvider;
    bool m_appeared = false;
    AIDiagnostics* m_diagnostics;

    std::map<TSSettingsTab, QToolButton*> m_tabButtons;
    QStackedWidget* m_pages = nullptr;
    QComboBox* m_engine = nullptr;
    QButtonGroup* m_priority = nullptr;
    QCheckBox* m_private = nullptr;
    QLabel* m_privacyText = nullptr;
    QLabel* m_geminiKey = nullptr;
    ts::aisettings::StatusBadge* m_onDeviceBadge = nullptr;
    QLabel* m_onDeviceText = nullptr;
    ts::design::SymbolLabel* m_engineSymbol = nullptr;
    AnswerOrderModel* m_answerModel = nullptr;
    QListView* m_answerOrder = nullptr;
    QLabel* m_emptyPlan = nullptr;
    QLabel* m_lastAnswer = nullptr;
    QLabel* m_consent = nullptr;
    CatalogRowsModel* m_catalogModel = nullptr;
    QListView* m_catalogList = nullptr;
    QPushButton* m_updateNow = nullptr;
    QProgressBar* m_refreshing = nullptr;
    std::map<CorvaneProviderCategory, QListView*> m_grids;
    std::map<CorvaneProviderCategory, QLabel*> m_counts;
    LLMSetupTab* m_setupTab = nullptr;
    LLMAdvancedTab* m_advancedTab = nullptr;
    AIDiagnosticsCard* m_diagnosticsCard = nullptr;
};
