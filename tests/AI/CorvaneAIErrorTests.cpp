/*
 * Pins the wording of AI errors along three routes: the full text an error gives of itself, the
 * short reason from failureReason or shortReason, and the result of LLMError::bridge. Errors
 * travel as std::exception_ptr, so ptr wraps a value and bridged opens the bridge's result again
 * by rethrowing it. Several texts depend on whether the computer has an on-device model: the first
 * test installs a scoped fake one, and the tests that expect provider-only texts count on it being
 * gone. The same error can read differently on each route, so the tables list the routes side by
 * side.
 */
#include "System/Foundation/Cancellation.h"
#include "System/LanguageModel/FakeLanguageModel.h"
#include "System/LanguageModel/LanguageModel.h"
#include "Tessaly/AI/CorvaneAIError.h"
#include "Tessaly/AI/CorvaneAITransport.h"
#include "Tessaly/AI/CorvaneRequestSpec.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/AI/TSAppleIntelligence.h"

#include <QCoreApplication>
#include <stdexcept>
#include <gtest/gtest.h>

namespace ai_error_tests {

// Takes the error by value, and the exception_ptr holds a copy of exactly the type E. An error
// passed through a base-class reference would be sliced to that base, and the catch clauses that
// look for the derived type would miss it.
template <typename E>
std::exception_ptr ptr(E e) {
    return std::make_exception_ptr(std::move(e));
}

// What the bridge made of an error: its LLMError text, or the type that passed through.
QString bridged(std::exception_ptr error) {
    // An exception_ptr can't be inspected directly; rethrowing it and catching by type is the way
    // to see what it holds. The pointer must not be null, since rethrowing a null one is
    // undefined.
    try {
        std::rethrow_exception(LLMError::bridge(error));
    } catch (const LLMError& e) {
        return e.errorDescription();
    } catch (const ts::CancelledError&) {
        // The markers in angle brackets stand for a type that came through the bridge as itself,
        // so a row can tell it from an LLMError's text by comparing strings.
        return QStringLiteral("<cancelled>");
    } catch (const CorvaneTransportError&) {
        return QStringLiteral("<transport>");
    } catch (...) {}
    // Reached through the empty catch-all alone, because rethrow_exception doesn't return. It
    // covers each type not named above, such as the std::runtime_error in
    // ForeignErrorsReasonsAndBridge.
    return QStringLiteral("<other>");
}

}  // namespace ai_error_tests
using namespace ai_error_tests;

// One row per case, or per edge of a case. A 502 without a body shows how the routes differ: "HTTP
// error 502" as its own text, "provider outage" as the reason, "HTTP error: 502" after the bridge.
TEST(CorvaneAIError, EveryCaseTextFailureReasonAndBridge) {
    // A computer with an on-device model (switched off): the texts may point at it.
    ts::ScopedFakeLanguageModel model;
    // Being switched off is enough for the texts to name On-Device Intelligence. The fake lives to
    // the end of the test, so it covers both the building of the rows and the calls in the loop.
    model->availabilityValue =
        ts::LanguageModelAvailability::unavailable(ts::LanguageModelAvailability::Reason::turnedOff);
    // Longer than the 200 characters of a body that an error text keeps: the 418 row expects the
    // prefix "HTTP 418: " and then 200 of these 300.
    const QString body300 = QString(300, u'x');
    const QString oneLine = QStringLiteral("OpenAI: API key rejected");
    // text is compared with errorDescription, reason with failureReason and bridgedText with what
    // bridged returns. For appleUnavailable and allFailed the reason is the full text again; the
    // other cases have a short one.
    struct Row {
        CorvaneAIError error;
        QString text;
        QString reason;
        QString bridgedText;
    };
    const QString notSetUp =
        QStringLiteral("No AI is set up. Turn on On-Device Intelligence or add a provider key in AI Settings.");
    // Expected on all three routes when allFailed gets an empty list: with no provider tried there
    // is no failure to report, so the text says that no AI is available.
    const QString noAI =
        QStringLiteral("No AI is available. Turn on On-Device Intelligence or connect a provider in AI Settings.");
    // Edges to keep: an empty body still counts as a body in the error's own text ("HTTP 500: "),
    // but the bridge treats it as none. 599 is the last status called a provider outage; 600, like
    // 418, falls back to "HTTP" and the number. One failure reads "AI request failed" and two read
    // "Every connected AI failed", while the bridge uses the second wording for both and adds the
    // hint about Diagnostics.
    const std::vector<Row> rows{
        {CorvaneAIError::appleUnavailable(QStringLiteral("Off.")), QStringLiteral("Off."), QStringLiteral("Off."),
         QStringLiteral("Off.")},
        {CorvaneAIError::http(502, QStringLiteral("{\"e\":1}")), QStringLiteral("HTTP 502: {\"e\":1}"),
         QStringLiteral("provider outage"), QStringLiteral("HTTP 502: {\"e\":1}")},
        {CorvaneAIError::http(502), QStringLiteral("HTTP error 502"), QStringLiteral("provider outage"),
         QStringLiteral("HTTP error: 502")},
        {CorvaneAIError::http(500, QString()), QStringLiteral("HTTP 500: "), QStringLiteral("provider outage"),
         QStringLiteral("HTTP error: 500")},
        {CorvaneAIError::http(418, body300), QStringLiteral("HTTP 418: ") + QString(200, u'x'),
         QStringLiteral("HTTP 418"), QStringLiteral("HTTP 418: ") + QString(200, u'x')},
        {CorvaneAIError::http(401), QStringLiteral("HTTP error 401"), QStringLiteral("API key rejected"),
         QStringLiteral("HTTP error: 401")},
        {CorvaneAIError::http(403), QStringLiteral("HTTP error 403"), QStringLiteral("API key rejected"),
         QStringLiteral("HTTP error: 403")},
        {CorvaneAIError::http(404), QStringLiteral("HTTP error 404"), QStringLiteral("model not found"),
         QStringLiteral("HTTP error: 404")},
        {CorvaneAIError::http(429), QStringLiteral("HTTP error 429"), QStringLiteral("rate limit or quota reached"),
         QStringLiteral("HTTP error: 429")},
        {CorvaneAIError::http(599), QStringLiteral("HTTP error 599"), QStringLiteral("provider outage"),
         QStringLiteral("HTTP error: 599")},
        {CorvaneAIError::http(600), QStringLiteral("HTTP error 600"), QStringLiteral("HTTP 600"),
         QStringLiteral("HTTP error: 600")},
        {CorvaneAIError::allFailed({}), noAI, noAI, noAI},
        {CorvaneAIError::allFailed({oneLine}), QStringLiteral("AI request failed — OpenAI: API key rejected."),
         QStringLiteral("AI request failed — OpenAI: API key rejected."),
         QStringLiteral("Every connected AI failed — OpenAI: API key rejected. Check AI Settings > Diagnostics.")},
        {CorvaneAIError::allFailed({oneLine, QStringLiteral("Groq: offline")}),
         QStringLiteral("Every connected AI failed — OpenAI: API key rejected; Groq: offline."),
         QStringLiteral("Every connected AI failed — OpenAI: API key rejected; Groq: offline."),
         QStringLiteral(
             "Every connected AI failed — OpenAI: API key rejected; Groq: offline. Check AI Settings > Diagnostics.")},
        {CorvaneAIError::notConfigured(), notSetUp, QStringLiteral("not set up"), notSetUp},
        {CorvaneAIError::cloudConsentRequired(),
         QStringLiteral("This needs a cloud AI, and you haven't allowed sending data to one. Allow it in AI Settings › "
                        "Privacy, or use On-Device Intelligence."),
         QStringLiteral("cloud AI not allowed"),
         QStringLiteral("This needs a cloud AI, and you haven't allowed ") + QCoreApplication::applicationName() +
             QStringLiteral(" to send data to one. Allow it in Settings › Security & Privacy › Privacy Center, or use "
                            "On-Device Intelligence.")},
        {CorvaneAIError::unreadable(), LLMError::unreadableAnswerText(), QStringLiteral("unreadable answer"),
         LLMError::unreadableAnswerText()},
        {CorvaneAIError::offline(), QStringLiteral("You're offline."), QStringLiteral("offline"),
         QStringLiteral("No internet connection. Please check your network and try again.")},
    };
    for (const Row& row : rows) {
        // Names the row in a failure message; the three checks below share their line numbers
        // across all rows.
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(row.error.errorDescription(), row.text);
        EXPECT_EQ(corvane::failureReason(ptr(row.error)), row.reason);
        EXPECT_EQ(bridged(ptr(row.error)), row.bridgedText);
    }
}

// Without an on-device model no text asks to turn one on.
TEST(CorvaneAIError, TextsWithoutAnOnDeviceModelAskOnlyForAProvider) {
    // Stops the test if a model is present, for instance a fake still installed from elsewhere:
    // the texts expected below would then all be the wrong ones to compare with.
    ASSERT_FALSE(TSAppleIntelligence::isSupported());
    const QString consent = QStringLiteral(
        "This needs a cloud AI, and you haven't allowed sending data to one. Allow it in the Privacy Center, or "
        "connect a local AI server in AI Settings.");
    const QString noAI = QStringLiteral("No AI is available. Connect a provider in AI Settings.");
    const QString notSetUp = QStringLiteral("No AI is set up. Add a provider key in AI Settings.");
    // A reason given to notConfigured replaces the default text and survives the bridge unchanged,
    // but the short reason remains "not set up", as the checks after the loop show.
    const QString reason = corvane::blocked::noProvider();
    const std::pair<CorvaneAIError, QString> rows[] = {
        {CorvaneAIError::allFailed({}), noAI},
        {CorvaneAIError::notConfigured(), notSetUp},
        {CorvaneAIError::notConfigured(reason), reason},
        {CorvaneAIError::cloudConsentRequired(), consent},
    };
    for (const auto& [error, text] : rows) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(error.errorDescription(), text);
        // Checks just for the absence of the words, because a bridged text may differ from the
        // error's own, as the consent text does.
        EXPECT_FALSE(bridged(ptr(error)).contains(QStringLiteral("On-Device")));
        EXPECT_TRUE(corvane::needsAISettings(ptr(error)));
        // The answer must be the same before and after the bridge, so that a caller holding either
        // form can offer the way to AI Settings.
        EXPECT_TRUE(corvane::needsAISettings(LLMError::bridge(ptr(error))));
    }
    EXPECT_EQ(bridged(ptr(CorvaneAIError::notConfigured(reason))), reason);
    EXPECT_EQ(corvane::failureReason(ptr(CorvaneAIError::notConfigured(reason))), QStringLiteral("not set up"));
    // The contrast to the rows above: being offline or getting a 500 is not a matter of setup, so
    // neither leads to AI Settings.
    EXPECT_FALSE(corvane::needsAISettings(ptr(CorvaneAIError::offline())));
    EXPECT_FALSE(corvane::needsAISettings(ptr(CorvaneAIError::http(500))));
}

// Two errors are equal when both the case and what it carries match. A missing body and an empty
// one are different payloads, in line with their different texts in the first test.
TEST(CorvaneAIError, EqualityComparesPayloads) {
    EXPECT_EQ(CorvaneAIError::http(500), CorvaneAIError::http(500));
    EXPECT_FALSE(CorvaneAIError::http(500) == CorvaneAIError::http(500, QString()));
    EXPECT_FALSE(CorvaneAIError::http(500, QStringLiteral("a")) == CorvaneAIError::http(500, QStringLiteral("b")));
    EXPECT_FALSE(CorvaneAIError::allFailed({QStringLiteral("a")}) == CorvaneAIError::allFailed({}));
    EXPECT_FALSE(CorvaneAIError::offline() == CorvaneAIError::unreadable());
}

TEST(CorvaneAIError, ForeignErrorsReasonsAndBridge) {
    // Both strings are longer than the limit they probe in failureReason: a provider's message is
    // cut from 100 characters to 80, a foreign exception's text from 150 to 120.
    const QString message100 = QString(100, u'm');
    const QString description150 = QString(150, u'd');
    const auto provider = ptr(CorvaneAIRequestError::providerError(message100));
    const auto foreign = ptr(std::runtime_error(description150.toStdString()));
    // The reason follows the Kind and not the message: neither "t" nor "refused" turns up in the
    // expected reasons.
    const auto timedOut = ptr(CorvaneTransportError(CorvaneTransportError::Kind::timedOut, QStringLiteral("t")));
    const auto refused = ptr(CorvaneTransportError(CorvaneTransportError::Kind::connection, QStringLiteral("refused")));

    EXPECT_EQ(corvane::failureReason(provider), QString(80, u'm'));
    EXPECT_EQ(corvane::failureReason(ptr(CorvaneAIRequestError::invalidURL())), QStringLiteral("unreadable answer"));
    EXPECT_EQ(corvane::failureReason(ptr(CorvaneAIRequestError::unreadable())), QStringLiteral("unreadable answer"));
    EXPECT_EQ(corvane::failureReason(timedOut), QStringLiteral("timed out"));
    EXPECT_EQ(corvane::failureReason(refused), QStringLiteral("network error"));
    EXPECT_EQ(corvane::failureReason(foreign), QString(120, u'd'));
    // failureReason gives an LLMError's full text, where shortReason gives "unreadable answer" for
    // the same error.
    EXPECT_EQ(corvane::failureReason(ptr(LLMError::parseError())), LLMError::unreadableAnswerText());

    // The bridge drops the provider's own message here; it survives in failureReason alone.
    EXPECT_EQ(bridged(provider), LLMError::unreadableAnswerText());
    EXPECT_EQ(bridged(ptr(CorvaneAIRequestError::invalidURL())), LLMError::unreadableAnswerText());
    // Cancellation and transport errors must keep their type through the bridge, or a caller could
    // no longer catch them as what they are.
    EXPECT_EQ(bridged(ptr(ts::CancelledError())), QStringLiteral("<cancelled>"));
    EXPECT_EQ(bridged(timedOut), QStringLiteral("<transport>"));
    EXPECT_EQ(bridged(ptr(LLMError::appleFailed(QStringLiteral("x")))), QStringLiteral("On-Device Intelligence: x"));
    EXPECT_EQ(bridged(foreign), QStringLiteral("<other>"));
}

// shortReason takes an exception of any type and, unlike failureReason, shortens LLMError cases
// too. appleFailed, for one, loses the "On-Device Intelligence: " that its full text carries.
TEST(LLMError, ShortReasons) {
    struct Row {
        std::exception_ptr error;
        QString reason;
    };
    // Expected back whole: shortReason doesn't cut a foreign exception's text at 120 characters as
    // failureReason does.
    const QString description150 = QString(150, u'd');
    // The 403 row has a body and the 401 row has none, yet both give the same reason: the status
    // decides. 400 has no wording of its own and falls back to its number.
    const std::vector<Row> rows{
        {ptr(LLMError::httpError(401, std::nullopt)), QStringLiteral("API key rejected")},
        {ptr(LLMError::httpError(403, QStringLiteral("no"))), QStringLiteral("API key rejected")},
        {ptr(LLMError::httpError(404, std::nullopt)), QStringLiteral("model not found")},
        {ptr(LLMError::httpError(429, std::nullopt)), QStringLiteral("rate limit or quota reached")},
        {ptr(LLMError::httpError(503, std::nullopt)), QStringLiteral("provider outage")},
        {ptr(LLMError::httpError(400, std::nullopt)), QStringLiteral("HTTP 400")},
        {ptr(LLMError::appleUnavailable(QStringLiteral("off"))), QStringLiteral("off")},
        {ptr(LLMError::appleFailed(QStringLiteral("busy"))), QStringLiteral("busy")},
        {ptr(LLMError::notConfigured()), QStringLiteral("not set up")},
        {ptr(LLMError::invalidResponse()), QStringLiteral("unreadable answer")},
        {ptr(LLMError::parseError()), QStringLiteral("unreadable answer")},
        {ptr(LLMError::networkUnavailable()), QStringLiteral("offline")},
        {ptr(LLMError::cloudConsentRequired()), QStringLiteral("cloud AI not allowed")},
        {ptr(LLMError::networkError(QStringLiteral("reset"))), QStringLiteral("Network error: reset")},
        {ptr(LLMError::allProvidersFailed({})),
         QStringLiteral("No AI is available. Connect a provider in AI Settings.")},  // no on-device model here
        {ptr(LLMError::invalidURL()), QStringLiteral("Invalid API URL")},
        {ptr(CorvaneAIError::http(404)), QStringLiteral("model not found")},
        {ptr(CorvaneAIError::offline()), QStringLiteral("offline")},
        {ptr(ts::GenerationError(ts::GenerationError::Kind::rateLimited)),
         QStringLiteral("The on-device model is busy. Try again shortly.")},
        {ptr(CorvaneTransportError(CorvaneTransportError::Kind::timedOut, QStringLiteral("t"))),
         QStringLiteral("timed out")},
        {ptr(CorvaneTransportError(CorvaneTransportError::Kind::connection, QStringLiteral("c"))),
         QStringLiteral("network error")},
        {ptr(std::runtime_error(description150.toStdString())), description150},
    };
    for (const Row& row : rows) EXPECT_EQ(LLMError::shortReason(row.error), row.reason);
}
