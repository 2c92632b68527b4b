#pragma once
// The hand-over point between a request that finds cloud consent never answered and
// the scene that shows the cloud-AI consent sheet. The answer itself is the stored
// consent (CorvaneRedactor::cloudConsent).
#include "Tessaly/AI/CorvaneProvider.h"

#include <QObject>
#include <vector>

class CorvaneConsentCenter : public QObject {
    Q_OBJECT
public:
    static CorvaneConsentCenter& shared();
    explicit CorvaneConsentCenter(QObject* parent = nullptr) : QObject(parent) {}

    bool isPresented() const { return m_presented; }
    // The connected cloud providers a request wanted when consent was asked for.
    const std::vector<CorvaneProvider>& waitingProviders() const { return m_waiting; }

    // A request met unanswered consent: the providers, then the sheet.
    void ask(std::vector<CorvaneProvider> waitingProviders);
    void setWaitingProviders(std::vector<CorvaneProvider> providers);
    // The sheet sets this back to false when it closes; the list stays.
    void setPresented(bool presented);

Q_SIGNALS:
    void presentedChanged(bool presented);
    void waitingProvidersChanged();

private:
    bool m_presented = false;
    std::vector<CorvaneProvider> m_waiting;
};
