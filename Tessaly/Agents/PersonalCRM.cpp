/*
 * Keeps contacts, interactions, tags and pipelines in memory and fills the first three from the
 * store. Reading goes through readLists(): read() decodes the lists without touching the object,
 * publish() swaps them in, and a last step announces the outcome. Contacts may be edited while a
 * read is out, so setContacts() then also records the edit for replay over the incoming list, and
 * save() holds back until the read has ended.
 */
#include "Tessaly/Agents/PersonalCRM.h"

#include "Tessaly/Platform/RecordChanges.h"
#include "Tessaly/Platform/StoredValue.h"

#include <QCoreApplication>
#include <QPointer>

// What one read brought. An optional without a value makes publish() keep the current list, while
// a list that is present but empty does replace it.
struct PersonalCRM::Read {
    std::optional<QList<CRMContact>> contacts;
    std::optional<QList<Interaction>> interactions;
    std::optional<QList<ContactTag>> tags;
};

PersonalCRM& PersonalCRM::shared() {
    // Created on first use and never deleted, so the reference stays valid until the process ends.
    // Reading is in the background only if the application object exists at that first call.
    static auto* instance = new PersonalCRM(SecureStore::shared(), QCoreApplication::instance() != nullptr);
    return *instance;
}

PersonalCRM::PersonalCRM(SecureStore& store, bool background, QObject* parent)
    : QObject(parent), m_store(store), m_background(background) {
    readLists(m_background);
    // The closure may be called after this object is gone; the QPointer is null by then and the
    // reload does nothing.
    m_store.registerReloader([self = QPointer<PersonalCRM>(this)] {
        if (self) self->readLists(self->m_background);
    });
}

// Ids are created anew on each call, so two calls give tags with the same names and colours but
// different ids.
QList<ContactTag> PersonalCRM::defaultTags() {
    const std::pair<const char*, const char*> table[] = {
        {"VIP", "red"},
        {"Hiring Manager", "blue"},
        {"Referral Source", "green"},
        {"Decision Maker", "purple"},
        {"Industry Expert", "orange"},
        {"Alumni", "cyan"},
        {"Conference Met", "teal"},
    };
    QList<ContactTag> tags;
    for (const auto& [name, color] : table)
        tags.append({QUuid::createUuid(), QString::fromUtf8(name), QString::fromUtf8(color)});
    return tags;
}

QList<RelationshipPipeline> PersonalCRM::defaultPipelines() {
    const auto pipeline = [](const char* name, QStringList stages) {
        return RelationshipPipeline{QUuid::createUuid(), QString::fromUtf8(name), std::move(stages)};
    };
    return {
        pipeline("Networking", {QStringLiteral("Identified"), QStringLiteral("Connected"), QStringLiteral("Engaged"),
                                QStringLiteral("Relationship Built"), QStringLiteral("Advocate")}),
        pipeline("Job Search", {QStringLiteral("Researched"), QStringLiteral("Applied"), QStringLiteral("Referred"),
                                QStringLiteral("Interviewing"), QStringLiteral("Offer")}),
        pipeline("Client", {QStringLiteral("Lead"), QStringLiteral("Contacted"), QStringLiteral("Proposal Sent"),
                            QStringLiteral("Negotiating"), QStringLiteral("Won")}),
    };
}

void PersonalCRM::setContacts(QList<CRMContact> contacts) {
    // While a read is out, what this did to the contacts shown is made again on those it
    // brings.
    if (isLoading()) {
        // Must be computed before m_contacts is replaced, as it compares the old list with the new
        // one. Example: A is shown and A, B is set, which records B as added; if the read brings
        // A, C, the replay leaves A, C, B.
        const auto change = RecordChanges<CRMContact>::between(m_contacts, contacts);
        m_load.keep([this, change] { change.applyTo(m_contacts, RecordChanges<CRMContact>::Added::atEnd); });
    }
    m_contacts = std::move(contacts);
    Q_EMIT contactsChanged();
    Q_EMIT changed();
}

PersonalCRM::Read PersonalCRM::read(SecureStore& store) {
    // Undecodable bytes are kept aside once, so the next save() never loses them.
    return {loadStoredValue<QList<CRMContact>>(contactsKey, store),
            loadStoredValue<QList<Interaction>>(interactionsKey, store),
            loadStoredValue<QList<ContactTag>>(tagsKey, store)};
}

void PersonalCRM::publish(Read read) {
    if (read.contacts) {
        m_contacts = std::move(*read.contacts);
        Q_EMIT contactsChanged();
    }
    if (read.interactions) {
        m_interactions = std::move(*read.interactions);
        Q_EMIT interactionsChanged();
    }
    if (read.tags) {
        m_tags = std::move(*read.tags);
        Q_EMIT tagsChanged();
    }
    // Defaults once, after the first read; a reload never brings them back.
    if (m_defaultsPending) {
        m_defaultsPending = false;
        // An empty list gets the defaults whether nothing was read or an empty list was.
        if (m_tags.isEmpty()) {
            m_tags = defaultTags();
            Q_EMIT tagsChanged();
        }
        if (m_pipelines.isEmpty()) m_pipelines = defaultPipelines();
    }
}

void PersonalCRM::load() { readLists(false); }

void PersonalCRM::readLists(bool inBackground) {
    // The reader captures only the store's address, because it may run on a worker, where the
    // object's lists must not be touched.
    m_load.read(
        this, inBackground, [store = &m_store] { return read(*store); },
        [](PersonalCRM& self, Read lists) { self.publish(std::move(lists)); },
        [inBackground](PersonalCRM& self, bool changedMeanwhile) {
            // The replay in setContacts() changes m_contacts without a signal, and save() did
            // nothing during the read, so both are made up for here.
            if (changedMeanwhile) {
                self.save();
                Q_EMIT self.contactsChanged();
            }
            Q_EMIT self.changed();
            if (inBackground) Q_EMIT self.loaded();
        });
}

void PersonalCRM::save() {
    // Nothing replaces the stored list before it is read: stored once it is, with what
    // changed meanwhile.
    if (isLoading()) return;
    saveStoredValue(m_contacts, contactsKey, m_store);
}

#include "moc_PersonalCRM.cpp"
