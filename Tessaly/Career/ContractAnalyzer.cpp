/*
 * Holds the contracts and signatures read from the protected store. Creation, load,
 * loadInBackground and the store's reload closure all go through readLists, which has read collect
 * both lists off the object and publish assign them.
 */
#include "Tessaly/Career/ContractAnalyzer.h"

#include "Tessaly/Career/CareerManager.h"

#include <QCoreApplication>
#include <QPointer>

ContractAnalyzer& ContractAnalyzer::shared() {
    static auto* instance = new ContractAnalyzer(SecureStore::shared());
    return *instance;
}

ContractAnalyzer::ContractAnalyzer(SecureStore& store, QObject* parent) : QObject(parent), m_store(store) {
    // The shared analyzer is made on the main thread while the window shows: it reads in
    // the background. Analyzers of tests read at once.
    m_background = &store == &SecureStore::shared() && QCoreApplication::instance();
    readLists(m_background);
    // The QPointer makes a reload after the analyzer's destruction do nothing.
    m_store.registerReloader([self = QPointer<ContractAnalyzer>(this)] {
        if (self) self->readLists(self->m_background);
    });
}

ContractAnalyzer::Lists ContractAnalyzer::read(SecureStore& store) {
    Lists lists;
    lists.contracts = loadSecureValue<QList<Contract>>(contractsKey, store).value_or(QList<Contract>());
    lists.signatures =
        loadSecureValue<QList<DigitalSignature>>(signaturesKey, store).value_or(QList<DigitalSignature>());
    return lists;
}

void ContractAnalyzer::publish(Lists lists) {
    m_contracts = std::move(lists.contracts);
    // Sent before the signatures are assigned: a slot that reads signatures() here still gets the
    // previous list.
    Q_EMIT contractsChanged();
    m_signatures = std::move(lists.signatures);
    Q_EMIT signaturesChanged();
}

void ContractAnalyzer::load() { readLists(false); }

void ContractAnalyzer::loadInBackground() { readLists(true); }

void ContractAnalyzer::readLists(bool inBackground) {
    m_load.read(
        this, inBackground, [store = &m_store] { return read(*store); },
        [](ContractAnalyzer& self, Lists lists) { self.publish(std::move(lists)); },
        [inBackground](ContractAnalyzer& self, bool) {
            // A read made at once sends only the two list signals.
            if (inBackground) Q_EMIT self.loaded();
        });
}

#include "moc_ContractAnalyzer.cpp"
