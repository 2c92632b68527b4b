#include "System/Intents/Intents.h"

#include "System/Foundation/Text.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace ts::intents {

namespace {

const QString kIntentKey = QStringLiteral("intent");
const QString kArgumentsKey = QStringLiteral("arguments");

const QHash<Result::Status, QString>& statusNames() {
    static const QHash<Result::Status, QString> names{{Result::Status::done, QStringLiteral("done")},
                                                      {Result::Status::invalid, QStringLiteral("invalid")},
                                                      {Result::Status::refused, QStringLiteral("refused")},
                                                      {Result::Status::failed, QStringLiteral("failed")}};
    return names;
}

bool isUuidText(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return form.match(text).hasMatch();
}

// Outside text quoted in a refusal: cleaned (no control reaches the terminal) and short.
QString quoted(const QString& text, qsizetype characters = 40) {
    return u'"' + ts::cleanOutsideText(text, characters) + u'"';
}

std::variant<QVariant, QString> check(const Parameter& parameter, const QString& value) {
    switch (parameter.type) {
    case Parameter::Type::integer: {
        const auto number = ts::parseInteger(value);
        if (!number) return QStringLiteral("%1 must be a whole number, not %2").arg(parameter.name, quoted(value));
        if (*number < parameter.minimum || *number > parameter.maximum)
            return QStringLiteral("%1 must be from %2 to %3")
                .arg(parameter.name)
                .arg(parameter.minimum)
                .arg(parameter.maximum);
        return QVariant::fromValue(*number);
    }
    case Parameter::Type::uuid:
        if (!isUuidText(value))
            return QStringLiteral("%1 must be an identifier such as 01234567-89AB-CDEF-0123-456789ABCDEF")
                .arg(parameter.name);
        return QVariant(value);
    case Parameter::Type::text: {
        // One past the limit, so that a longer text is refused rather than cut.
        const qsizetype cap = parameter.maximumLength > 0 ? parameter.maximumLength + 1 : qsizetype(1) << 30;
        const QString cleaned = ts::cleanOutsideText(value, cap);
        // As an empty title typed in the window is.
        if (cleaned.isEmpty()) return QStringLiteral("%1 is empty").arg(parameter.name);
        if (parameter.maximumLength > 0 && ts::graphemeCount(cleaned) > parameter.maximumLength)
            return QStringLiteral("%1 is too long (at most %2 characters)")
                .arg(parameter.name)
                .arg(parameter.maximumLength);
        return QVariant(cleaned);
    }
    case Parameter::Type::choice: {
        const QString folded = value.trimmed().toLower();
        if (!parameter.choices.contains(folded))
            return QStringLiteral("%1 must be one of %2, not %3")
                .arg(parameter.name, parameter.choices.join(QStringLiteral(", ")), quoted(value));
        return QVariant(folded);
    }
    }
    return QStringLiteral("%1 has an unknown type").arg(parameter.name);
}

}  // namespace

int Result::exitCode() const {
    switch (status) {
    case Status::done: return 0;
    case Status::invalid: return 2;
    case Status::refused:
    case Status::failed: return 1;
    }
    return 1;
}

QJsonObject Result::toJson() const {
    return {{QStringLiteral("status"), statusNames().value(status)}, {QStringLiteral("text"), text}};
}

Result Result::fromJson(const QJsonObject& object) {
    const QString status = object.value(QStringLiteral("status")).toString();
    const QString text = object.value(QStringLiteral("text")).toString();
    for (auto it = statusNames().cbegin(); it != statusNames().cend(); ++it)
        if (it.value() == status) return {it.key(), text};
    return failed(QStringLiteral("the running instance gave an answer that cannot be read"));
}

Registry& Registry::shared() {
    static Registry registry;
    return registry;
}

void Registry::add(Definition definition, Handler handler) {
    m_handlers.insert(definition.name, std::move(handler));
    for (Definition& existing : m_definitions) {
        if (existing.name == definition.name) {
            existing = std::move(definition);
            return;
        }
    }
    m_definitions.append(std::move(definition));
}

const Definition* Registry::definition(const QString& name) const {
    for (const Definition& d : m_definitions)
        if (d.name == name) return &d;
    return nullptr;
}

std::variant<QHash<QString, QString>, QString> Registry::parseAssignments(const QStringList& words) {
    QHash<QString, QString> values;
    for (const QString& word : words) {
        const qsizetype equals = word.indexOf(u'=');
        if (equals <= 0) return QStringLiteral("expected NAME=VALUE, not %1").arg(quoted(word, 60));
        const QString name = word.left(equals);
        if (values.contains(name)) return QStringLiteral("%1 is given twice").arg(ts::cleanOutsideText(name, 40));
        values.insert(name, word.mid(equals + 1));
    }
    return values;
}

std::variant<Arguments, QString> Registry::validate(const Definition& definition,
                                                    const QHash<QString, QString>& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const bool known = std::any_of(definition.parameters.cbegin(), definition.parameters.cend(),
                                       [&](const Parameter& p) { return p.name == it.key(); });
        if (!known) {
            QStringList names;
            for (const Parameter& p : definition.parameters) names.append(p.name);
            return names.isEmpty() ? QStringLiteral("%1 takes no parameters").arg(definition.name)
                                   : QStringLiteral("%1 has no parameter %2 (it takes %3)")
                                         .arg(definition.name, ts::cleanOutsideText(it.key(), 40),
                                              names.join(QStringLiteral(", ")));
        }
    }
    Arguments arguments;
    for (const Parameter& parameter : definition.parameters) {
        const auto given = values.constFind(parameter.name);
        if (given == values.cend() && !parameter.defaultValue)
            return QStringLiteral("%1 needs %2=…").arg(definition.name, parameter.name);
        auto checked = check(parameter, given != values.cend() ? *given : *parameter.defaultValue);
        if (const auto* why = std::get_if<QString>(&checked)) return *why;
        arguments.insert(parameter.name, std::get<QVariant>(checked));
    }
    return arguments;
}

QCoro::Task<Result> Registry::perform(QString name, QHash<QString, QString> values) const {
    const Definition* found = this->definition(name);
    if (!found) co_return Result::invalid(QStringLiteral("there is no intent %1").arg(quoted(name, 60)));
    // A copy: intents may be added while the call waits.
    const Definition definition = *found;
    auto checked = validate(definition, values);
    if (const auto* why = std::get_if<QString>(&checked)) co_return Result::invalid(*why);
    if (definition.touchesData && m_settle) {
        QCoro::Task<> settling = m_settle();
        co_await std::move(settling);
    }
    if (m_gate) {
        if (const auto refusal = m_gate(definition)) co_return Result::refused(*refusal);
    }
    const Handler handler = m_handlers.value(name);
    if (!handler) co_return Result::failed(QStringLiteral("%1 cannot run here").arg(name));
    std::function<std::optional<QString>()> unsaved;
    if (definition.touchesData && m_saveCheck) unsaved = m_saveCheck();
    Arguments arguments = std::get<Arguments>(std::move(checked));
    Result result = co_await handler(std::move(arguments));
    // A store the handler started reading keeps its changes until its read is in: they are
    // written then, before the answer.
    if (definition.touchesData && m_settle) {
        QCoro::Task<> settling = m_settle();
        co_await std::move(settling);
    }
    if (result.ok() && unsaved) {
        if (std::optional<QString> why = unsaved()) co_return Result::failed(*why);
    }
    co_return result;
}

QString Registry::listing() const {
    QString out;
    for (const Definition& d : m_definitions) {
        out += d.name + QStringLiteral("  \"") + d.title + QStringLiteral("\"\n");
        for (const Parameter& p : d.parameters) {
            out += QStringLiteral("    ") + p.name + QStringLiteral("=");
            switch (p.type) {
            case Parameter::Type::integer: out += QStringLiteral("%1..%2").arg(p.minimum).arg(p.maximum); break;
            case Parameter::Type::uuid: out += QStringLiteral("UUID"); break;
            case Parameter::Type::choice: out += p.choices.join(u'|'); break;
            case Parameter::Type::text:
                out += p.maximumLength > 0 ? QStringLiteral("TEXT (at most %1 characters)").arg(p.maximumLength)
                                           : QStringLiteral("TEXT");
                break;
            }
            out += QStringLiteral("  ") + p.title;
            out +=
                p.defaultValue ? QStringLiteral(" (default: %1)").arg(*p.defaultValue) : QStringLiteral(" (required)");
            out += u'\n';
        }
        for (const QString& phrase : d.phrases)
            out += QStringLiteral("    phrase: \"") + phrase + QStringLiteral("\"\n");
    }
    return out;
}

QJsonObject callRequest(const QString& name, const QHash<QString, QString>& values) {
    QJsonObject arguments;
    for (auto it = values.cbegin(); it != values.cend(); ++it) arguments.insert(it.key(), it.value());
    return {{kIntentKey, name}, {kArgumentsKey, arguments}};
}

bool readCallRequest(const QJsonObject& request, QString* name, QHash<QString, QString>* values) {
    if (!request.value(kIntentKey).isString() || !request.value(kArgumentsKey).isObject()) return false;
    *name = request.value(kIntentKey).toString();
    values->clear();
    const QJsonObject arguments = request.value(kArgumentsKey).toObject();
    for (auto it = arguments.constBegin(); it != arguments.constEnd(); ++it) {
        if (!it.value().isString()) return false;
        values->insert(it.key(), it.value().toString());
    }
    return true;
}

}  // namespace ts::intents
