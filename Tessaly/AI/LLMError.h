#pragma once
// The error that feature code catches from AI requests and shows: one case per kind of
// failure, each with its fixed user text. `bridge` turns whatever the engine threw into
// one; `shortReason` gives a few words for the assistant and the diagnostics.
#include "System/Foundation/Errors.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

class LLMError : public ts::UserFacingError {
public:
    enum class Kind {
        httpError,
        networkError,
        appleUnavailable,
        appleFailed,
        allProvidersFailed,
        notConfigured,
        invalidURL,
        invalidResponse,
        parseError,
        networkUnavailable,
        cloudConsentRequired,
    };

    static LLMError httpError(int code, std::optional<QString> detail);
    // `underlying` is the underlying error's description.
    static LLMError networkError(QString underlying);
    static LLMError appleUnavailable(QString text);
    static LLMError appleFailed(QString text);
    static LLMError allProvidersFailed(QStringList lines);
    // `reason` names what stops the request; without one the text says nothing is set up.
    static LLMError notConfigured(QString reason = {}) {
        return LLMError(Kind::notConfigured, 0, {}, std::move(reason));
    }
    static LLMError invalidURL() { return LLMError(Kind::invalidURL); }
    // An answer that is empty or cannot be used.
    static LLMError invalidResponse() { return LLMError(Kind::invalidResponse); }
    // An answer that cannot be read as what was asked for; `reason` (the decoder's) is kept
    // in text() for diagnostics, the user reads unreadableAnswerText().
    static LLMError parseError(QString reason = {}) { return LLMError(Kind::parseError, 0, {}, std::move(reason)); }
    // The one text of a model's answer that could not be read or used (by every AI feature):
    // what happened and what to do.
    static QString unreadableAnswerText();
    static LLMError networkUnavailable() { return LLMError(Kind::networkUnavailable); }
    static LLMError cloudConsentRequired() { return LLMError(Kind::cloudConsentRequired); }

    Kind kind() const noexcept { return m_kind; }
    int code() const noexcept { return m_code; }
    const std::optional<QString>& detail() const noexcept { return m_detail; }
    // The payload text of appleUnavailable, appleFailed, networkError, notConfigured and
    // parseError (its reason).
    const QString& text() const noexcept { return m_text; }
    const QStringList& lines() const noexcept { return m_lines; }
    // The user text.
    QString errorDescription() const { return message(); }

    bool operator==(const LLMError& other) const {
        return m_kind == other.m_kind && m_code == other.m_code && m_detail == other.m_detail &&
               m_text == other.m_text && m_lines == other.m_lines;
    }

    // Turns an engine error into an LLMError; a cancellation and errors of the network
    // layer pass through unchanged.
    static std::exception_ptr bridge(std::exception_ptr error);
    // A few words on why a request failed.
    static QString shortReason(std::exception_ptr error);

private:
    explicit LLMError(Kind kind, int code = 0, std::optional<QString> detail = std::nullopt, QString text = {},
                      QStringList lines = {});
    static QString describe(Kind kind, int code, const std::optional<QString>& detail, const QString& text,
                            const QStringList& lines);

    Kind m_kind;
    int m_code = 0;
    std::optional<QString> m_detail;
    QString m_text;
    QStringList m_lines;
};
