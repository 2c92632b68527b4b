#pragma once
// The fourteen language-model providers and every fixed fact about each: names,
// symbol, group, key need, model tiers, recommended models, renamed model ids and
// endpoints. Everything here is pure and may be called from any thread; the only
// inputs besides the case are the endpoint settings (hosts are preferences whose
// defaults are the providers' public addresses).
#include "System/Foundation/RawEnum.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Catalogue order: lists are shown and iterated in it, and ties are broken by it.
enum class CorvaneProvider {
    openAI,
    anthropic,
    googleGemini,
    groq,
    togetherAI,
    openRouter,
    huggingFace,
    mistral,
    xai,
    deepSeek,
    meta,
    cloudflare,
    ollamaLocal,
    lmStudio,
};

// The model tier of a request (CorvaneProvider.Tier).
enum class CorvaneProviderTier { fast, standard, best };

// The provider groups; raw values are the section titles (CorvaneProvider.Category).
enum class CorvaneProviderCategory { local, freeCloud, premiumCloud, other };

// The raw value of a provider is its display name: its stored form in preferences,
// Keychain account names and usage records.
template <>
struct ts::EnumTable<CorvaneProvider> {
    using P = CorvaneProvider;
    static constexpr std::array cases{
        EnumCase<P>{P::openAI, "OpenAI", "OpenAI", "brain"},
        EnumCase<P>{P::anthropic, "Anthropic", "Anthropic", "sparkle"},
        EnumCase<P>{P::googleGemini, "Google Gemini", "Google Gemini", "diamond"},
        EnumCase<P>{P::groq, "Groq (Free)", "Groq (Free)", "bolt.fill"},
        EnumCase<P>{P::togetherAI, "Together AI (Free)", "Together AI (Free)", "person.3.fill"},
        EnumCase<P>{P::openRouter, "OpenRouter", "OpenRouter", "arrow.triangle.branch"},
        EnumCase<P>{P::huggingFace, "HuggingFace (Free)", "HuggingFace (Free)", "face.smiling"},
        EnumCase<P>{P::mistral, "Mistral AI", "Mistral AI", "wind"},
        EnumCase<P>{P::xai, "xAI Grok", "xAI Grok", "xmark.circle"},
        EnumCase<P>{P::deepSeek, "DeepSeek", "DeepSeek", "water.waves"},
        EnumCase<P>{P::meta, "Meta Muse", "Meta Muse", "infinity"},
        EnumCase<P>{P::cloudflare, "Cloudflare Workers AI", "Cloudflare Workers AI", "cloud.bolt.fill"},
        EnumCase<P>{P::ollamaLocal, "Ollama (Local)", "Ollama (Local)", "desktopcomputer"},
        EnumCase<P>{P::lmStudio, "LM Studio (Local)", "LM Studio (Local)", "laptopcomputer"},
    };
};

template <>
struct ts::EnumTable<CorvaneProviderTier> {
    using T = CorvaneProviderTier;
    static constexpr std::array cases{
        EnumCase<T>{T::fast, "Fast", "Fast"},
        EnumCase<T>{T::standard, "Default", "Default"},
        EnumCase<T>{T::best, "Best", "Best"},
    };
};

template <>
struct ts::EnumTable<CorvaneProviderCategory> {
    using C = CorvaneProviderCategory;
    static constexpr std::array cases{
        EnumCase<C>{C::local, "On Your Network", "On Your Network"},
        EnumCase<C>{C::freeCloud, "Free Cloud", "Free Cloud"},
        EnumCase<C>{C::premiumCloud, "Premium Cloud", "Premium Cloud"},
        EnumCase<C>{C::other, "Other Providers", "Other Providers"},
    };
};

namespace corvane {

// The fourteen providers in catalogue order.
std::vector<CorvaneProvider> allProviders();
// Exact, case-sensitive match of the display name; nothing for any other text.
std::optional<CorvaneProvider> providerFromRawValue(QStringView text);

QString displayName(CorvaneProvider provider);  // the raw value
inline QString name(CorvaneProvider provider) { return displayName(provider); }
QString shortName(CorvaneProvider provider);
QString symbolName(CorvaneProvider provider);
CorvaneProviderCategory category(CorvaneProvider provider);
// True for the two servers on the user's own network (Ollama, LM Studio) only.
bool isLocal(CorvaneProvider provider);
bool needsKey(CorvaneProvider provider);
// The providers of one group, in catalogue order.
std::vector<CorvaneProvider> inCategory(CorvaneProviderCategory category);

// Endpoints: an absolute URL for cloud providers, a path for the two local servers
// (appended to the server's base URL). Gemini's chat endpoint is the models
// collection; the request builder appends the model and the method.
QString endpointURL(CorvaneProvider provider);
QString modelsURL(CorvaneProvider provider);
// Web pages opened from the settings screens (fixed addresses of this build).
QString keyPageURL(CorvaneProvider provider);
QString modelsPageURL(CorvaneProvider provider);

// Models of each tier; the standard model is also the default model.
QString defaultModel(CorvaneProvider provider);
QString bestModel(CorvaneProvider provider);
// Anthropic picks its Haiku model from the ids last fetched; others ignore the list.
QString fastModel(CorvaneProvider provider, const QStringList& available = {});
QString model(CorvaneProvider provider, CorvaneProviderTier tier, const QStringList& available = {});
// The id to use for a stored id: the default for none or empty, the replacement of a
// retired id (one step only), else the stored id unchanged.
QString currentModel(CorvaneProvider provider, const std::optional<QString>& stored);
QStringList recommendedModels(CorvaneProvider provider);
// Retired model id -> replacement (exact keys); none for the four providers that
// rename nothing (xAI, Meta, Cloudflare, LM Studio).
const QHash<QString, QString>* modelMigrations(CorvaneProvider provider);

// ---- Endpoint settings ------------------------------------------------------------
// Each host is a base URL (scheme, host and optional port, no path; returned without
// a trailing "/") kept in the standard preference store; an absent or empty value
// gives the public address.
namespace endpoints {
// "corvane.endpoint." + display name: the provider's API base URL (cloud providers).
QString apiBaseKey(CorvaneProvider provider);
QString defaultAPIBaseURL(CorvaneProvider provider);
QString apiBaseURL(CorvaneProvider provider);
// The Cloudflare API, used when the key carries an account ("account:token").
inline constexpr const char* kCloudflareAPIKey = "corvane.endpoint.cloudflareAPI";
QString cloudflareAPIBaseURL();
// The hosted relay that answers Cloudflare requests made without an account; no
// relay is configured by default (requests then fail as an invalid URL).
inline constexpr const char* kRelayKey = "corvane.endpoint.relay";
QString relayBaseURL();
// The maker's web address sent to OpenRouter as "HTTP-Referer"; empty by default
// (the header is then left out).
inline constexpr const char* kMakerWebAddressKey = "corvane.endpoint.makerWebAddress";
QString makerWebAddress();
}  // namespace endpoints

}  // namespace corvane
