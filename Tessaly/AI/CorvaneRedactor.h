#pragma once
// Private details in prompts for cloud providers (secret keys and tokens, e-mail
// addresses, bank account numbers, payment cards, national identity numbers, phone
// numbers) are replaced by numbered tokens such as ⟦EMAIL_1⟧ and put back into the
// answer. Also the two stored privacy switches: masking, and consent to cloud AI.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <unicode/regex.h>
#include <utility>
#include <vector>

namespace ts {
class Preferences;
}

class CorvaneRedactor {
public:
    static constexpr const char* kMaskKey = "privacy.maskCloudAI";
    static constexpr const char* kConsentKey = "privacy.cloudAIConsent";

    struct Rule {
        QString label;
        std::shared_ptr<const icu::RegexPattern> regex;  // ICU syntax, case-insensitive
        std::function<bool(const QString&)> validate;
        // What a text needs for a match that passes: this many decimal digits, this
        // character, a run of this many characters a key can hold. A text without them is
        // not searched.
        int minDigits = 0;
        char16_t needs = 0;
        int minKeyRun = 0;
        // When set, every match holds this character once and otherwise only ASCII letters,
        // digits, '.', '_', '%', '+', '-' or non-ASCII characters: only the run of those
        // around each such character is searched (word boundaries still see past it).
        char16_t around = 0;
        // When set, searches such a run that is all ASCII (from, to) in place of the pattern,
        // finding what the pattern finds there.
        void (*asciiSearch)(const QString& text, qsizetype from, qsizetype to,
                            std::vector<std::pair<qsizetype, qsizetype>>& out) = nullptr;
    };
    // Each token and the real text it stands for, in the order the tokens were made; one
    // mapping belongs to one provider attempt.
    using Mapping = QList<std::pair<QString, QString>>;
    struct Masked {
        QString text;
        Mapping mapping;
    };

    CorvaneRedactor() = delete;

    // SECRET, EMAIL, IBAN, CARD, ID, PHONE, in that order; compiled once and shared.
    static const std::vector<Rule>& rules();

    // The ranges (UTF-16 start, length) of the rule's matches in the text, as a search of
    // the whole text finds them; before validation.
    static std::vector<std::pair<qsizetype, qsizetype>> find(const Rule& rule, const QString& text);

    // Masks the text, extending the mapping; equal details get equal tokens, also across
    // texts masked with one mapping. Never fails.
    static Masked mask(const QString& text, const Mapping& mapping = {});
    // Every token of the mapping in the text, longest first, replaced by its real text.
    static QString unmask(const QString& text, const Mapping& mapping);

    static bool passesLuhn(const QString& match);
    static bool isPhoneNumber(const QString& match);

    // On unless the preference holds false.
    static bool isMaskingEnabled();
    static bool isMaskingEnabled(const ts::Preferences& preferences);
    // True, false, or nothing while never answered (absent or not a Boolean).
    static std::optional<bool> cloudConsent();
    static std::optional<bool> cloudConsent(const ts::Preferences& preferences);
};
