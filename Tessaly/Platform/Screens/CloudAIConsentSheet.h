#pragma once
// The sheet that asks whether requests the on-device model can't handle may go to the
// cloud providers the user connected. Either answer is stored under
// "privacy.cloudAIConsent" and lowers the consent centre's flag; the sheet closes only
// through its two buttons.
#include "Tessaly/AI/CorvaneProvider.h"

#include <QDialog>
#include <functional>
#include <vector>

class CorvaneConsentCenter;
class QLabel;
namespace ts {
class Preferences;
}

class CloudAIConsentSheet : public QDialog {
    Q_OBJECT
public:
    using ProviderSource = std::function<std::vector<CorvaneProvider>()>;

    // On the standard preferences, naming the providers the shared engine awaits consent for.
    explicit CloudAIConsentSheet(CorvaneConsentCenter& center, QWidget* parent = nullptr);
    CloudAIConsentSheet(CorvaneConsentCenter& center, ts::Preferences& preferences, ProviderSource providers,
                        QWidget* parent = nullptr);

    // "OpenAI, Groq (Free)", or the phrase for no provider.
    QString providerText() const;
    QString explanation() const;

    // The two answers.
    void record(bool allowed);

public Q_SLOTS:
    void reject() override;  // Escape and the window's close button leave it open

private:
    CorvaneConsentCenter& m_center;
    ts::Preferences& m_preferences;
    ProviderSource m_providers;
    QLabel* m_explanation;
};
