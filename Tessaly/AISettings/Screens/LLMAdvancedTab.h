#pragma once
// The Advanced tab of the AI settings: generation parameters with their presets, the
// saved keys (never shown), a guide to free providers, and the reset actions.
#include "Tessaly/AISettings/Screens/LLMSettingsView.h"

#include <QHash>
#include <QTimer>
#include <QWidget>

class QLabel;
class QSlider;
class QVBoxLayout;

class LLMAdvancedTab : public QWidget {
    Q_OBJECT
public:
    LLMAdvancedTab(LLMSettingsView::Services services, QWidget* parent = nullptr);
    // Saves a slider's value not yet settled.
    ~LLMAdvancedTab() override;
    // How long a slider moved by keys or the wheel waits, unchanged, before its value is saved.
    static constexpr int settleMs = 400;
    // Brings the controls up to date in place: a slider being dragged keeps its place, and
    // the saved keys' rows are made anew only when the set of saved keys changes.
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

    void fillSavedKeys();
    // The saved parameters with the sliders' unsaved positions over them.
    ts::aisettings::GenerationParameters heldParameters() const;
    void saveHeldPositions();

    LLMSettingsView::Services m_services;
    QVBoxLayout* m_layout;
    struct Parameter {
        QSlider* slider;
        QLabel* value;
    };
    QList<Parameter> m_parameters;
    QHash<qsizetype, int> m_heldPositions;  // slider index -> position not yet saved
    QTimer m_settle;
    QVBoxLayout* m_savedKeysBody = nullptr;
    QWidget* m_savedKeyRows = nullptr;
    std::vector<CorvaneProvider> m_savedKeysShown;
    bool m_savedKeysFilled = false;
};
