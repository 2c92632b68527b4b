/*
 * Hands a request's unanswered consent to the sheet: the provider list is replaced before
 * presentedChanged is emitted, so its listeners already see the new list.
 */
#include "Tessaly/AI/CorvaneConsent.h"

CorvaneConsentCenter& CorvaneConsentCenter::shared() {
    static CorvaneConsentCenter* center = new CorvaneConsentCenter();
    return *center;
}

void CorvaneConsentCenter::ask(std::vector<CorvaneProvider> waitingProviders) {
    setWaitingProviders(std::move(waitingProviders));
    setPresented(true);
}

void CorvaneConsentCenter::setWaitingProviders(std::vector<CorvaneProvider> providers) {
    m_waiting = std::move(providers);
    Q_EMIT waitingProvidersChanged();
}

void CorvaneConsentCenter::setPresented(bool presented) {
    // Asking again while presented only replaces the list.
    if (m_presented == presented) return;
    m_presented = presented;
    Q_EMIT presentedChanged(presented);
}

#include "moc_CorvaneConsent.cpp"
