#pragma once
// The Setup tab of the AI settings: the selected provider's status pills, its card,
// the model picker, the model server card of Ollama and LM Studio, the API key, the
// connection test and the sign-up hint.
#include "Tessaly/AISettings/Screens/LLMSettingsView.h"

#include <QPointer>
#include <QWidget>

class APIKeyScannerView;
class ConnectionTest;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

class LLMSetupTab : public QWidget {
    Q_OBJECT
public:
    LLMSetupTab(LLMSettingsView::Services services, LLMSettingsView::ViewState& state, QWidget* parent = nullptr);
    ~LLMSetupTab() override;

    // Rebuilds every card for the selected provider.
    void redraw();
    // Runs the connection test of the selected provider; the result lands in the view state.
    QCoro::Task<void> runConnectionTest();
    void setConnectionTestForTesting(std::unique_ptr<ConnectionTest> test);
    // Stores the key field's text for the selected provider (never a blank one).
    void saveKey();
    // Deletes the selected provider's key once the user confirmed it.
    void deleteKey(bool confirmed);
    // Opens the key scanner over the window; a key it saves clears the key field.
    void openKeyScanner();
    APIKeyScannerView* keyScanner() const;

private:
    QWidget* statusRow();
    QWidget* providerCard();
    QWidget* modelCard();
    QWidget* serverCard();
    QWidget* keyCard();
    QWidget* connectionCard();
    void connectCustomHost();

    LLMSettingsView::Services m_services;
    LLMSettingsView::ViewState& m_state;
    std::unique_ptr<ConnectionTest> m_test;
    QVBoxLayout* m_layout;
    QLineEdit* m_keyField = nullptr;
    QPointer<APIKeyScannerView> m_scanner;
};
