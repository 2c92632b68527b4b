#include "Tessaly/AISettings/APIKeyRecognition.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

namespace api_key_recognition_tests {

using P = CorvaneProvider;

// A made-up key: the prefix, then letters and digits up to `length` characters.
QString key(const QString& prefix, int length, QChar fill = u'a') {
    QString k = prefix;
    for (int i = 0; k.size() < length; ++i) k += i % 7 == 3 ? QChar(u'0' + i % 10) : fill;
    return k;
}

struct Found {
    P provider;
    QString rawKey;
    bool operator==(const Found&) const = default;
};
QList<Found> found(const QString& text) {
    QList<Found> out;
    for (const DetectedAPIKey& k : extractAPIKeys(text)) {
        EXPECT_TRUE(k.validation.isValid) << k.rawKey.toStdString();
        out.append({k.provider, k.rawKey});
    }
    return out;
}

TEST(APIKeyRecognition, ExtractsEachKeyOnceUnderTheFirstRowThatTakesIt) {
    const QString anthropic = key(QStringLiteral("sk-ant-"), 100);
    const QString project = key(QStringLiteral("sk-proj-"), 60);
    const QString general = key(QStringLiteral("sk-"), 48, u'b');
    const QString groq = key(QStringLiteral("gsk_"), 56);
    const QString lm = key(QStringLiteral("sk-lm-"), 30) + QStringLiteral(":x9");
    const QString hf = key(QStringLiteral("hf_"), 37);
    const QString longGroq = key(QStringLiteral("gsk_"), 250);
    const QString first45 = project.left(45);
    struct Case {
        const char* name;
        QString text;
        QList<Found> expected;
    };
    const QList<Case> cases{
        {"empty", QString(), {}},
        {"no prefix", QStringLiteral("nothing to see here, only words and sk_ things"), {}},
        {"an Anthropic key is not offered as an OpenAI key too", anthropic, {{P::anthropic, anthropic}}},
        {"an LM Studio token only once, keeping its inner colon", lm, {{P::lmStudio, lm}}},
        {"the project key wins over an earlier general key",
         general + QStringLiteral(" then ") + project,
         {{P::openAI, project}}},
        {"two keys of one form: the first", groq + u' ' + key(QStringLiteral("gsk_"), 60, u'z'), {{P::groq, groq}}},
        {"quotes, brackets, equals sign, comma, full stop",
         QStringLiteral("KEY=\"%1\", [%2], (%3).").arg(groq, hf, anthropic),
         {{P::anthropic, anthropic}, {P::groq, groq}, {P::huggingFace, hf}}},
        {"a trailing colon goes", groq + u':', {{P::groq, groq}}},
        {"an over-long token: its first maxLength characters", longGroq, {{P::groq, longGroq.left(200)}}},
        {"a key split over two lines is joined, running on into the next word",
         QStringLiteral("token: hf_abc12\ndefgh456ijkl789mnop. Thanks"),
         {{P::huggingFace, QStringLiteral("hf_abc12defgh456ijkl789mnop")}}},
        {"a first line long enough is taken cut", first45 + u'\n' + project.mid(45), {{P::openAI, first45}}},
        {"the second pass may start inside a word",
         QStringLiteral("multitask-") + key(QString(), 45, u'q') + QStringLiteral("!"),
         {{P::openAI, QStringLiteral("sk-") + key(QString(), 45, u'q')}}},
    };
    for (const Case& c : cases) EXPECT_EQ(found(c.text), c.expected) << c.name;
}

TEST(APIKeyRecognition, ValidatorTable) {
    struct Case {
        QString key;
        P provider;
        std::optional<QString> message;  // none: valid
    };
    const QList<Case> cases{
        {QString(), P::mistral, QStringLiteral("Key is empty")},
        {QString(), P::openAI, QStringLiteral("Key is empty")},
        {QStringLiteral("123456789"), P::googleGemini, QStringLiteral("Key seems too short")},
        {QStringLiteral("1234567890"), P::googleGemini, std::nullopt},
        {key(QStringLiteral("sk-proj-"), 45), P::openAI, std::nullopt},
        {key(QStringLiteral("sk-"), 39), P::openAI,
         QStringLiteral("OpenAI keys start with 'sk-' and are 40+ characters")},
        {key(QStringLiteral("hf_"), 19), P::huggingFace,
         QStringLiteral("HuggingFace tokens start with 'hf_' and are 20+ characters")},
        {QStringLiteral("short"), P::lmStudio, QStringLiteral("LM Studio tokens should be 10+ characters")},
        {QStringLiteral("short"), P::ollamaLocal, QStringLiteral("Ollama cloud keys should be 10+ characters")},
        {key(QStringLiteral("gsk_"), 39), P::groq,
         QStringLiteral("Groq keys start with 'gsk_' and are 40+ characters")},
    };
    for (const Case& c : cases) {
        const auto result = APIKeyValidator::validate(c.key, c.provider);
        EXPECT_EQ(result.isValid, !c.message.has_value()) << c.key.toStdString();
        EXPECT_EQ(result.message, c.message) << c.key.toStdString();
    }
    // Lengths are user-perceived characters: an accented letter written as two scalars is one.
    EXPECT_TRUE(APIKeyValidator::validate(QString(9, u'a') + QStringLiteral("e\u0301"), P::meta).isValid);
    EXPECT_FALSE(APIKeyValidator::validate(QString(8, u'a') + QStringLiteral("e\u0301"), P::meta).isValid);
}

TEST(APIKeyRecognition, MaskedKeysShowOnlyTheirEnds) {
    const QString k51 = key(QStringLiteral("sk-ant-"), 51);
    const QString masked51 = maskedAPIKey(k51);
    EXPECT_EQ(masked51.count(QChar(0x2022)), 20);
    EXPECT_TRUE(masked51.startsWith(k51.left(6)));
    EXPECT_TRUE(masked51.endsWith(k51.right(4)));
    EXPECT_EQ(maskedAPIKey(key(QStringLiteral("hf_"), 25)).count(QChar(0x2022)), 15);
    EXPECT_EQ(maskedAPIKey(key(QStringLiteral("hf_"), 20)).count(QChar(0x2022)), 10);

    const QString text = QStringLiteral("mine: %1 and a split one hf_abc12\ndefgh456ijkl789mnop.").arg(k51);
    const QString shown = maskAPIKeys(text, extractAPIKeys(text));
    EXPECT_FALSE(shown.contains(k51.mid(6, 20)));
    EXPECT_FALSE(shown.contains(QStringLiteral("defgh456")));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("mine: ")));
}

}  // namespace api_key_recognition_tests
