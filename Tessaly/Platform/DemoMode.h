#pragma once
// Demo answers: while "tessaly_demo_mode_enabled" is on, the AI engine answers every
// request with one of nine sample texts, chosen by keywords of the prompt and its
// context, instead of asking a model.
#include <QString>
#include <optional>

namespace ts {
class Preferences;
}

class DemoMode {
public:
    static constexpr const char* enabledKey = "tessaly_demo_mode_enabled";

    static const QString demoResume;
    static const QString demoCoverLetter;
    static const QString demoContractAnalysis;
    static const QString demoInterviewPrep;
    static const QString demoSalaryNegotiation;
    static const QString demoSummary;
    static const QString demoRewrite;
    static const QString demoBriefing;
    static const QString demoGeneral;

    static DemoMode& shared();
    explicit DemoMode(ts::Preferences& preferences);

    // Nothing while demo mode is off; otherwise the sample of the first keyword group
    // found (as a plain substring, ignoring case) in the prompt followed by the context.
    std::optional<QString> response(const QString& prompt, const std::optional<QString>& context = std::nullopt) const;
    // The sample for a search text, whatever the switch says.
    static const QString& sampleFor(const QString& prompt, const QString& context);

private:
    ts::Preferences& m_preferences;
};
