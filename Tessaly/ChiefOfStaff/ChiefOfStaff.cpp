#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"

#include "System/Foundation/Text.h"
#include "Tessaly/Platform/StoredValue.h"

#include "Tessaly/Secretary/SecretaryManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

ChiefOfStaff& ChiefOfStaff::shared() {
    static ChiefOfStaff* instance = new ChiefOfStaff(SecureStore::shared());
    return *instance;
}

ChiefOfStaff::ChiefOfStaff(SecureStore& store, Clock clock, QObject* parent)
    : QObject(parent), m_store(store), m_clock(std::move(clock)) {
    load();
    m_store.registerReloader([self = QPointer<ChiefOfStaff>(this)] {
        if (self) self->load();
    });
}

void ChiefOfStaff::load() {
    auto saved = loadStoredValue<Saved>(storeKey, m_store);
    if (!saved) return;
    m_proposals = saved->proposals;
    m_memory = std::move(saved->memory);
    m_handled = std::move(saved->handled);
    Q_EMIT memoryChanged();
    Q_EMIT proposalsChanged();
}

void ChiefOfStaff::save() {
    const QDateTime cutOff = now().addSecs(-kHandledLifetimeSeconds);
    m_handled.removeIf([&](const auto& entry) { return entry.value() <= cutOff; });
    if (const auto bytes = ts::json::encode(Saved{m_proposals, m_memory, m_handled})) m_store.setData(*bytes, storeKey);
}

void ChiefOfStaff::addMemory(const QString& text, MemoryFact::Kind kind) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    for (const MemoryFact& fact : std::as_const(m_memory))
        if (fact.text.compare(trimmed, Qt::CaseInsensitive) == 0) return;
    m_memory.prepend(MemoryFact{QUuid::createUuid(), ts::graphemePrefix(trimmed, kMaximumFactLength), kind, now()});
    if (m_memory.size() > kMaximumFacts) m_memory.resize(kMaximumFacts);
    Q_EMIT memoryChanged();
    save();
}

void ChiefOfStaff::removeMemory(const QUuid& id) {
    if (m_memory.removeIf([&](const MemoryFact& fact) { return fact.id == id; }) > 0) Q_EMIT memoryChanged();
}

std::optional<QString> ChiefOfStaff::captureMemory(const QString& message) {
    const QString trimmed = message.trimmed();
    const QString lower = trimmed.toLower();
    static const QStringList prefixes{QStringLiteral("please remember that "), QStringLiteral("please remember "),
                                      QStringLiteral("remember that "), QStringLiteral("remember: "),
                                      QStringLiteral("remember ")};
    for (const QString& prefix : prefixes) {
        if (!lower.startsWith(prefix)) continue;
        QString fact = trimmed.mid(prefix.size());
        const auto strip = [](QChar c) { return c == u' ' || c == u'.' || c == u'!'; };
        while (!fact.isEmpty() && strip(fact.front())) fact.remove(0, 1);
        while (!fact.isEmpty() && strip(fact.back())) fact.chop(1);
        if (fact.size() < 3) return std::nullopt;
        const qsizetype first = fact.front().isHighSurrogate() && fact.size() > 1 ? 2 : 1;
        return fact.left(first).toUpper() + fact.mid(first);
    }
    return std::nullopt;
}

QString ChiefOfStaff::memoryPromptText() const {
    if (m_memory.isEmpty()) return {};
    QStringList lines{QStringLiteral("What the user has asked you to remember:")};
    for (const MemoryFact& fact : m_memory.mid(0, 15)) lines << QStringLiteral("- ") + fact.text;
    return lines.join(u'\n');
}

void ChiefOfStaff::refresh(const QDateTime& now) {
    m_lastRefresh = now;
    Q_EMIT refreshed();
    save();
}

std::optional<ProposalAction> ProposalAction::fromJson(const QJsonValue& action) {
    const QJsonObject object = action.toObject();
    ProposalAction out;
    QJsonObject fields;
    if (object.value(QStringLiteral("createTask")).isObject()) {
        out.kind = Kind::createTask;
        fields = object.value(QStringLiteral("createTask")).toObject();
    } else if (object.value(QStringLiteral("createReminder")).isObject()) {
        out.kind = Kind::createReminder;
        fields = object.value(QStringLiteral("createReminder")).toObject();
    } else {
        return std::nullopt;
    }
    if (!fields.value(QStringLiteral("title")).isString()) return std::nullopt;
    out.title = fields.value(QStringLiteral("title")).toString();
    const auto date = [&](const QString& key) -> std::optional<QDateTime> {
        const QJsonValue value = fields.value(key);
        if (!value.isDouble()) return std::nullopt;
        return ts::json::fromReferenceSeconds(value.toDouble());
    };
    if (out.kind == Kind::createTask) {
        out.due = date(QStringLiteral("due"));
        out.priority = fields.value(QStringLiteral("priority")).toInt(1);
        for (const QJsonValue& tag : fields.value(QStringLiteral("tags")).toArray())
            if (tag.isString()) out.tags.append(tag.toString());
    } else {
        const auto time = date(QStringLiteral("time"));
        if (!time) return std::nullopt;
        out.time = *time;
    }
    return out;
}

void ChiefOfStaff::setPlan(DayPlan plan, QString brief) {
    m_todayPlan = std::move(plan);
    m_brief = std::move(brief);
    Q_EMIT refreshed();
}

int ChiefOfStaff::approveSafeProposals() {
    QJsonArray waiting;
    int approved = 0;
    auto& secretary = m_secretary ? *m_secretary : SecretaryManager::shared();
    for (const QJsonValue& proposal : m_proposals.toArray()) {
        const auto action = ProposalAction::fromJson(proposal.toObject().value(QStringLiteral("action")));
        const QString id = proposal.toObject().value(QStringLiteral("id")).toString();
        if (!action) {
            waiting.append(proposal);
            continue;
        }
        if (action->kind == ProposalAction::Kind::createTask) {
            SecretaryTask task;
            task.id = QUuid::createUuid();
            task.title = action->title;
            task.dueDate = action->due;
            task.priority = TaskPriority(std::clamp(action->priority, 0, 3));
            task.tags = action->tags;
            task.createdAt = now();
            secretary.addTask(task);
        } else {
            SecretaryReminder reminder;
            reminder.id = QUuid::createUuid();
            reminder.title = action->title;
            reminder.reminderDate = action->time;
            reminder.createdAt = now();
            secretary.addReminder(reminder);
        }
        m_handled.insert(id, now());
        ++approved;
    }
    if (approved == 0) return 0;
    m_proposals = waiting;
    Q_EMIT proposalsChanged();
    save();
    return approved;
}
