#pragma once
// The Advanced tab of the AI settings: generation parameters with their presets, the
// saved keys (never shown), a guide to free providers, and the reset actions.
#include "Tessaly/AISettings/Screens/LLMSettingsView.h"

#include <QWidget>

class QLabel;
class QSlider;
class QVBoxLayout;

class LLMAdvancedTab : public QWidget {
    Q_OBJECT
public:
    LLMAdvancedTab(LLMSettingsView::Services services, QWidget* parent = nullptr);
    void redraw();
    void applyPreset(const ts::aisettings::GenerationParameters& values);
    // The reset card's actions; a destructive one runs only when confirmed.
    void resetToDefaults();
    void clearAllKeys(bool confirmed);
    void deleteSavedKey(CorvaneProvider provider, bool confirmed);

private:
    QWidget* parametersCard();
    QWidget* savedKeysCard();
    QWidget* freeProvidersCard();
    QWidget* monitorLink();
    QWidget* resetCard();
    bool confirm(const QString& title, const QString& question);

    LLMSettingsView::Services m_services;
    QVBoxLayout* m_layout;
};
