#pragma once
// The compact AI settings form of the settings sheet ("API Key Management"): provider,
// model, the provider's key, a local model server's host and port, the Ollama cloud
// switch, a connection test through the AI engine and the link to the usage monitor.
#include "Tessaly/AISettings/Screens/LLMSettingsView.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class APIKeyScannerView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QCheckBox;
class QVBoxLayout;

class LLMSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit LLMSettingsSection(LLMSettingsView::Services services, QWidget* parent = nullptr);
    ~LLMSettingsSection() override;

    // "Save" when the selected provider has no stored key, else "Update".
    QString saveKeyLabel() const;
    QStringList modelOptions() const;
    // Stores the typed key once the keyring takes it (a blank field never deletes the stored
    // one); a refusal is said under the field, which keeps the key.
    QCoro::Task<void> saveKey();
    // Deletes the selected provider's key once the user confirmed it.
    void clearKey(bool confirmed);
    // Stores the host and port fields for the selected local provider; false with a reason shown.
    bool applyLocalServer();
    void setUseOllamaCloud(bool on);
    // One standard request through the engine; the result line says how it went.
    QCoro::Task<void> runConnectionTest();

    bool isTesting() const { return m_isTesting; }
    const std::optional<QString>& testResult() const { return m_testResult; }
    // The address requests to the selected local provider go to.
    QString currentAddress() const;

    // Opens the key scanner over the window; a key it saves is shown as the stored one.
    void openKeyScanner();
    APIKeyScannerView* keyScanner() const;

    // Opens the form in a window of its own over `parent`'s window.
    static LLMSettingsSection* open(QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redraw();
    void providerDidChange();
    void loadLocalServerSettings();
    QWidget* providerSection();
    QWidget* modelSection();
    QWidget* keySection();
    QWidget* localServerSection();
    QWidget* testSection();
    QWidget* monitoringSection();

    LLMSettingsView::Services m_services;
    CorvaneProvider m_shownProvider;
    QString m_apiKey;
    QString m_customHost;
    QString m_customPort;
    bool m_useOllamaCloud = false;
    bool m_isTesting = false;
    std::optional<QString> m_testResult;
    QString m_serverProblem;
    bool m_savingKey = false;
    std::optional<QString> m_keyError;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    QPointer<APIKeyScannerView> m_scanner;
};
