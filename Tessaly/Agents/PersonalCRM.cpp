#include "Tessaly/Agents/PersonalCRM.h"

#include "System/Foundation/WorkerPool.h"
#include "Tessaly/Platform/StoredValue.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

struct PersonalCRM::Read {
    std::optional<QList<CRMContact>> contacts;
    std::optional<QList<Interaction>> interactions;
    std::optional<QList<ContactTag>> tags;
};

PersonalCRM& PersonalCRM::shared() {
    static auto* instance = new PersonalCRM(SecureStore::shared(), QCoreApplication::instance() != nullptr);
    return *instance;
}

PersonalCRM::PersonalCRM(SecureStore& store, bool background, QObject* parent)
    : QObject(parent), m_store(store), m_background(background) {
    if (m_background)
        loadInBackground({});
    else
        load();
    m_store.registerReloader([self = QPointer<PersonalCRM>(this)] {
        if (!self) return;
        if (self->m_background)
            self->loadInBackground(self->contactIds());
        else
            self->load();
    });
}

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

QSet<QUuid> PersonalCRM::contactIds() const {
    QSet<QUuid> ids;
    for (const CRMContact& contact : m_contacts) ids.insert(contact.id);
    return ids;
}

void PersonalCRM::publish(Read read, const QSet<QUuid>& before) {
    if (read.contacts) {
        // Contacts added while the list was being read stay, after the stored ones.
        QSet<QUuid> stored;
        for (const CRMContact& contact : std::as_const(*read.contacts)) stored.insert(contact.id);
        for (const CRMContact& contact : std::as_const(m_contacts))
            if (!stored.contains(contact.id) && !before.contains(contact.id)) read.contacts->append(contact);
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
        if (m_tags.isEmpty()) {
            m_tags = defaultTags();
            Q_EMIT tagsChanged();
        }
        if (m_pipelines.isEmpty()) m_pipelines = defaultPipelines();
    }
    Q_EMIT changed();
}

void PersonalCRM::load() { publish(read(m_store), contactIds()); }

void PersonalCRM::loadInBackground(QSet<QUuid> before) {
    ++m_loading;
    const quint64 generation = ++m_loadGeneration;
    SecureStore* store = &m_store;
    ts::readOnWorker(
        this, [store] { return read(*store); },
        [generation, before = std::move(before)](PersonalCRM& self, Read lists) {
            --self.m_loading;
            // A read started before a later one (a restore came meanwhile) read what that
            // one replaces: only the newest is published.
            if (generation == self.m_loadGeneration) {
                self.publish(std::move(lists), before);
                Q_EMIT self.loaded();
            }
            if (!self.isLoading() && self.m_savePending) self.save();
        });
}

void PersonalCRM::save() {
    if (isLoading()) {
        // Stored after the read is published, with the contacts added meanwhile.
        m_savePending = true;
        return;
    }
    m_savePending = false;
    saveStoredValue(m_contacts, contactsKey, m_store);
}

#include "moc_PersonalCRM.cpp"
