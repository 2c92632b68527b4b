#pragma once
// The vocabulary of AI routing: the user's engine and priority choices, the weight of
// a request, a route (the on-device model or one provider), one planned attempt, the
// report of how a request was answered, and the device conditions routing looks at.
#include "System/Foundation/RawEnum.h"
#include "Tessaly/AI/CorvaneProvider.h"
#include "Tessaly/AI/CorvaneRequestSpec.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

enum class CorvaneAIEngine { smart, apple, gemini, custom };
enum class CorvaneAIPriority { speed, balanced, quality };
// The weight a caller gives a request.
enum class CorvaneAITask { quick, standard, heavy, critical };

template <>
struct ts::EnumTable<CorvaneAIEngine> {
    using E = CorvaneAIEngine;
    static constexpr std::array cases{
        EnumCase<E>{E::smart, "Smart", "Smart"},
        EnumCase<E>{E::apple, "On-Device Intelligence", "On-Device Intelligence"},
        EnumCase<E>{E::gemini, "Google Gemini", "Google Gemini"},
        EnumCase<E>{E::custom, "Custom Provider", "Custom Provider"},
    };
};

template <>
struct ts::EnumTable<CorvaneAIPriority> {
    using E = CorvaneAIPriority;
    static constexpr std::array cases{
        EnumCase<E>{E::speed, "Speed", "Speed"},
        EnumCase<E>{E::balanced, "Balanced", "Balanced"},
        EnumCase<E>{E::quality, "Quality", "Quality"},
    };
};

template <>
struct ts::EnumTable<CorvaneAITask> {
    using E = CorvaneAITask;
    static constexpr std::array cases{
        EnumCase<E>{E::quick, "quick"},
        EnumCase<E>{E::standard, "standard"},
        EnumCase<E>{E::heavy, "heavy"},
        EnumCase<E>{E::critical, "critical"},
    };
};

namespace corvane {
// An engine name stored by older versions of the settings (exact comparison):
// "Smart"/"smart", "Apple"/"Apple Intelligence"/"On-Device Intelligence"/"onDevice",
// "Gemini"/"Google Gemini", "Custom"/"Custom Provider"/"provider"; nothing otherwise.
std::optional<CorvaneAIEngine> engineFromLegacyName(QStringView name);
}  // namespace corvane

// Who answers: the on-device model or one provider.
class CorvaneRoute {
public:
    static CorvaneRoute apple() { return CorvaneRoute(std::nullopt); }
    static CorvaneRoute provider(CorvaneProvider provider) { return CorvaneRoute(provider); }

    bool isApple() const { return !m_provider; }
    // The provider of a provider route; nothing for the on-device route.
    std::optional<CorvaneProvider> asProvider() const { return m_provider; }

    // The short name for screens, reports and usage statistics: the provider's short
    // name, or "On-Device Intelligence".
    QString name() const;

    friend bool operator==(const CorvaneRoute&, const CorvaneRoute&) = default;

private:
    explicit CorvaneRoute(std::optional<CorvaneProvider> provider) : m_provider(provider) {}
    std::optional<CorvaneProvider> m_provider;
};

// Feeds 0 for the on-device route, and 1 followed by the provider's display name.
size_t qHash(const CorvaneRoute& route, size_t seed = 0);

template <>
struct std::hash<CorvaneRoute> {
    size_t operator()(const CorvaneRoute& route) const { return qHash(route); }
};

// One planned attempt.
struct CorvaneRouteStep {
    CorvaneRoute route = CorvaneRoute::apple();
    std::optional<QString> model;         // absent for the on-device route
    std::optional<CorvaneEffort> effort;  // absent for the on-device route
    QString reason;                       // why the step is in the plan, shown to the user
    bool trimmed = false;                 // on-device last resort for an over-long prompt

    friend bool operator==(const CorvaneRouteStep&, const CorvaneRouteStep&) = default;
};

// How the last request was answered.
struct CorvaneRouteReport {
    std::optional<QString> answeredBy;  // CorvaneRoute::name of the route that answered
    std::optional<QString> model;       // "on-device" for the on-device route
    std::optional<QString> reason;
    QStringList failures;  // "<route name>: <short reason>", in attempt order
    qint64 maskedDetails = 0;
    qint64 latencyMs = 0;

    // One line: "Groq · model · 2 private details masked (after: OpenAI: API key rejected)",
    // or "No AI could answer — <failures>".
    QString summary() const;

    friend bool operator==(const CorvaneRouteReport&, const CorvaneRouteReport&) = default;
};

// The process's thermal state, as the platform numbers it.
enum class CorvaneThermalState { nominal = 0, fair = 1, serious = 2, critical = 3 };

class CorvaneNetwork;

// The device measured for routing.
struct CorvaneDeviceConditions {
    CorvaneThermalState thermal = CorvaneThermalState::nominal;
    bool lowPowerMode = false;
    qint64 availableMemoryMB = 4096;
    bool isOnline = true;
    bool isNetworkConstrained = false;

    // One snapshot of the device and of the network monitor's flags (CorvaneNetworkMonitor).
    static CorvaneDeviceConditions current();
    static CorvaneDeviceConditions current(CorvaneNetwork& network);

    friend bool operator==(const CorvaneDeviceConditions&, const CorvaneDeviceConditions&) = default;
};
