#pragma once
// The records that cross the provider wire layer: one provider request of a route
// step, a file sent with it, the reasoning effort, the token counts of a reply and
// the wire layer's error.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"
#include "Tessaly/AI/CorvaneProvider.h"

#include <QList>
#include <QString>
#include <exception>
#include <optional>

// Ordered by declaration: low < medium < high < max.
enum class CorvaneEffort { low, medium, high, max };

template <>
struct ts::EnumTable<CorvaneEffort> {
    using E = CorvaneEffort;
    static constexpr std::array cases{
        EnumCase<E>{E::low, "low", "Low"},
        EnumCase<E>{E::medium, "medium", "Medium"},
        EnumCase<E>{E::high, "high", "High"},
        EnumCase<E>{E::max, "max", "Max"},
    };
};

// A file sent with the prompt: its bytes in standard Base64, without a "data:" prefix.
struct CorvaneAttachment {
    QString mimeType;
    QString base64Data;
    QString filename;

    bool operator==(const CorvaneAttachment&) const = default;
};

// One provider request of a route step. The system text and prompt are already
// masked by the engine for cloud steps.
struct CorvaneRequestSpec {
    CorvaneProvider provider = CorvaneProvider::openAI;
    QString model;
    std::optional<QString> system;
    QString prompt;
    std::optional<CorvaneEffort> effort;
    qint64 maxOutputTokens = 0;
    bool stream = false;
    std::optional<double> temperature;
    QString appName;
    QList<CorvaneAttachment> attachments;

    bool operator==(const CorvaneRequestSpec&) const = default;
};

// The token counts a provider reported for one answer.
struct CorvaneTokenUsage {
    qint64 input = 0;
    qint64 output = 0;

    bool operator==(const CorvaneTokenUsage&) const = default;
};
TS_JSON_FIELDS(CorvaneTokenUsage, input, output)

// The error of the wire layer: the provider's own error text (or the empty-reply
// budget message), a request URL that cannot be formed, or a reply that cannot be read.
class CorvaneAIRequestError : public std::exception {
public:
    // missingAccountID: a Cloudflare key without its account while no relay is set up.
    enum class Kind { providerError, invalidURL, unreadable, missingAccountID };

    static CorvaneAIRequestError providerError(QString message) {
        return CorvaneAIRequestError(Kind::providerError, std::move(message));
    }
    static CorvaneAIRequestError invalidURL() { return CorvaneAIRequestError(Kind::invalidURL, {}); }
    static CorvaneAIRequestError unreadable() { return CorvaneAIRequestError(Kind::unreadable, {}); }
    static CorvaneAIRequestError missingAccountID() { return CorvaneAIRequestError(Kind::missingAccountID, {}); }

    Kind kind() const noexcept { return m_kind; }
    // The provider's text for providerError; empty for the other cases.
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    bool operator==(const CorvaneAIRequestError& other) const {
        return m_kind == other.m_kind && (m_kind != Kind::providerError || m_message == other.m_message);
    }

private:
    CorvaneAIRequestError(Kind kind, QString message);

    Kind m_kind;
    QString m_message;
    QByteArray m_utf8;
};
