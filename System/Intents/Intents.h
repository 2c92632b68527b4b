#pragma once
// The application's intents: named actions with typed parameters that outside callers
// (the `tessaly intent` command line, the session bus, widget buttons) run in the
// running instance. A registry holds each intent's definition and handler; every
// argument is checked against its parameter before the handler sees it, and a gate can
// refuse intents (the app lock).
#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <variant>

namespace ts::intents {

struct Parameter {
    enum class Type { integer, text, uuid, choice };
    QString name;   // on the command line and the bus
    QString title;  // what the user is asked
    Type type = Type::text;
    std::optional<QString> defaultValue;  // none: required
    qint64 minimum = 0;                   // integers: inclusive range
    qint64 maximum = 0;
    // Text: at most this many user-perceived characters once cleaned (controls and
    // format characters dropped, white space folded; ts::cleanOutsideText); 0 for no limit.
    // A text empty once cleaned is refused.
    qsizetype maximumLength = 0;
    QStringList choices;  // choice: the accepted values, in lower case

    static Parameter integer(QString name, QString title, qint64 defaultValue, qint64 minimum, qint64 maximum) {
        Parameter p{
            std::move(name), std::move(title), Type::integer, QString::number(defaultValue), minimum, maximum, 0, {}};
        return p;
    }
    static Parameter text(QString name, QString title, std::optional<QString> defaultValue, qsizetype maximumLength) {
        return Parameter{
            std::move(name), std::move(title), Type::text, std::move(defaultValue), 0, 0, maximumLength, {}};
    }
    // Required: the standard 36-character text form of a UUID.
    static Parameter uuid(QString name, QString title) {
        return Parameter{std::move(name), std::move(title), Type::uuid, std::nullopt, 0, 0, 0, {}};
    }
    // One of `choices` (lower case), matched without regard to case or surrounding white
    // space; the handler gets the choice itself. Anything else is refused with the list.
    static Parameter choice(QString name, QString title, QStringList choices,
                            std::optional<QString> defaultValue = std::nullopt) {
        return Parameter{std::move(name),   std::move(title), Type::choice, std::move(defaultValue), 0, 0, 0,
                         std::move(choices)};
    }
};

struct Definition {
    QString name;  // "start-focus"
    QString title;
    QStringList phrases;
    QList<Parameter> parameters;
    // Shows or changes the user's data: refused while the gate says so.
    bool touchesData = true;
};

// Checked arguments: integers as qint64, texts (cleaned), identifiers and choices as QString.
using Arguments = QHash<QString, QVariant>;

struct Result {
    enum class Status { done, invalid, refused, failed };
    Status status = Status::done;
    QString text;  // the dialog when done, else why not

    static Result done(QString dialog = {}) { return {Status::done, std::move(dialog)}; }
    static Result invalid(QString why) { return {Status::invalid, std::move(why)}; }
    static Result refused(QString why) { return {Status::refused, std::move(why)}; }
    static Result failed(QString why) { return {Status::failed, std::move(why)}; }
    bool ok() const { return status == Status::done; }
    // 0 when done, 2 for a malformed call, 1 otherwise.
    int exitCode() const;

    QJsonObject toJson() const;
    static Result fromJson(const QJsonObject& object);
};

using Handler = std::function<QCoro::Task<Result>(Arguments)>;
// Why an intent may not run now, or nothing.
using Gate = std::function<std::optional<QString>(const Definition&)>;
// Called before a handler that touches data runs; the function it gives answers, once
// the handler is done, why its changes were not saved, or nothing when they were.
using SaveCheck = std::function<std::function<std::optional<QString>()>()>;
// Awaited before a handler that touches data runs and again after it: the reads its
// changes merge with.
using Settle = std::function<QCoro::Task<>()>;

class Registry {
public:
    static Registry& shared();

    // Adds or replaces the intent of that name.
    void add(Definition definition, Handler handler);
    const QList<Definition>& definitions() const { return m_definitions; }
    const Definition* definition(const QString& name) const;
    void setGate(Gate gate) { m_gate = std::move(gate); }
    // A handler that reports done while its changes were refused fails with the reason.
    void setSaveCheck(SaveCheck check) { m_saveCheck = std::move(check); }
    // A change made while the stores still read would be kept back until they are in, so
    // the save check could not hear it refused, and it would not be on disk when the call
    // answers: such a call waits for them first, and again before it answers.
    void setSettle(Settle settle) { m_settle = std::move(settle); }

    // "NAME=VALUE" words as raw values; a word without "=" or a name given twice is an error.
    static std::variant<QHash<QString, QString>, QString> parseAssignments(const QStringList& words);
    // Checks raw values against the intent's parameters and fills in defaults.
    static std::variant<Arguments, QString> validate(const Definition& definition,
                                                     const QHash<QString, QString>& values);

    // Checks the call, waits for the stores' reads, asks the gate, then runs the handler.
    QCoro::Task<Result> perform(QString name, QHash<QString, QString> values) const;

    // Each intent with its parameters and phrases, for `--list`.
    QString listing() const;

private:
    QList<Definition> m_definitions;
    QHash<QString, Handler> m_handlers;
    Gate m_gate;
    SaveCheck m_saveCheck;
    Settle m_settle;
};

// The JSON form of a call handed to the running instance.
QJsonObject callRequest(const QString& name, const QHash<QString, QString>& values);
// Reads a call; false when the object is no call.
bool readCallRequest(const QJsonObject& request, QString* name, QHash<QString, QString>* values);

}  // namespace ts::intents
