/*
 * Answers requests with fixed sample texts while the demo switch is on. A request enters at
 * response(), which reads the switch from the preferences and, when it is on, hands the prompt and
 * context to sampleFor(). That walks a table of keyword groups in order and takes the first hit,
 * with a general text as the fallback. The samples and the table do not change once they are set
 * up, so the switch and the words of the request alone decide the answer.
 */
#include "Tessaly/Platform/DemoMode.h"

#include "System/Preferences/Preferences.h"

#include <QStringList>

// clang-format off
const QString DemoMode::demoResume = QStringLiteral(
    "[Demo Mode]\n"
    "\n"
    "PROFESSIONAL SUMMARY\n"
    "Results-driven software engineer with 5+ years of experience building scalable web and mobile applications. "
    "Led a cross-functional team of 4 engineers and shipped 3 major releases that increased user engagement by 40%. "
    "Known for turning ambiguous requirements into reliable, well-tested products.\n"
    "\n"
    "ATS OPTIMIZATION NOTES:\n"
    "• Quantify each achievement with numbers, percentages or time saved\n"
    "• Mirror the keywords of the job description in your experience section\n"
    "• Keep the summary to three lines so screeners read all of it\n"
    "• List skills as plain comma-separated text: Swift, Python, SQL, REST APIs, CI/CD, Agile\n");

// The compiler joins the adjacent literals into one text, so a line ends where the text holds a
// newline escape, not where a source line ends. A sentence split over two source lines needs the
// space kept before the closing quote, or two words run together.
const QString DemoMode::demoCoverLetter = QStringLiteral(
    "[Demo Mode]\n"
    "\n"
    "Dear Hiring Manager,\n"
    "\n"
    "I am excited to apply for the Senior Software Engineer position at Acme Corp. With more than five years of "
    "experience designing and shipping production software, I would bring both technical depth and a habit of "
    "delivering on time.\n"
    "\n"
    "At TechStart Inc., I led the redesign of our public API, which made responses 60% faster and kept 99.9% uptime "
    "over 12 months. I worked closely with product and design to plan the migration so that no customer "
    "integration broke along the way.\n"
    "\n"
    "I would welcome the chance to discuss how my experience can help Acme Corp reach its goals. Thank you for your "
    "time and consideration.\n"
    "\n"
    "Sincerely,\n"
    "[Your Name]\n");

// Selected by "contract", "clause" or "risk" once the resume and cover letter groups had no hit.
// The warning sign and check marks are part of the literal, so the source must be read as UTF-8
// for them to come out intact.
const QString DemoMode::demoContractAnalysis = QStringLiteral(
    "[Demo Mode]\n"
    "\n"
    "CONTRACT ANALYSIS REPORT\n"
    "\n"
    "⚠️ RISK LEVEL: MODERATE (3 flags identified)\n"
    "\n"
    "RED FLAGS:\n"
    "1. Section 8.2: Non-compete clause lasts 24 months after termination. Recommendation: negotiate down to 6 to 12 "
    "months and limit it to direct competitors.\n"
    "2. Section 11.1: Intellectual property assignment covers all work, including personal projects made on your "
    "own time. Recommendation: exclude work done outside working hours without company resources.\n"
    "3. Section 14.3: The company may terminate with 7 days' notice, while you must give 60 days. Recommendation: "
    "ask for equal notice periods on both sides.\n"
    "\n"
    "FAVORABLE TERMS:\n"
    "✅ Clear payment schedule with net-15 terms\n"
    "✅ Liability capped at the total contract value\n"
    "✅ Confidentiality obligations apply to both parties\n");

// The three questions are fixed: a prompt about a particular job or company still gets these.
const QString DemoMode::demoInterviewPrep = QStringLiteral(
    "[Demo Mode]\n"
    "\n"
    "INTERVIEW PREPARATION — STAR Method Questions\n"
    "\n"
    "Q1: Tell me about a time you delivered under a tight deadline.\n"
    "• Situation: A key client moved their launch date forward by two weeks.\n"
    "• Task: Deliver the payment integration in half the planned time.\n"
    "• Action: Cut the scope to the essentials, split the work into daily goals and paired on the riskiest parts.\n"
    "• Result: Shipped two days early with no critical bugs; the client renewed for another year.\n"
    "\n"
    "Q2: Describe a conflict with a teammate and how you resolved it.\n"
    "• Situation: A teammate and I disagreed on the architecture of a new service.\n"
    "• Task: Reach a decision without delaying the project.\n"
    "• Action: Wrote down both options with their costs and asked for a short review with the team lead.\n"
    "• Result: We chose a hybrid design, and the written comparison became our team's decision template.\n"
    "\n"
    "Q3: How do you handle ambiguous requirements?\n"
    "• Situation: A feature request arrived as a one-line message.\n"
    "• Task: Turn it into something the team could build.\n"
    "• Action: Interviewed three users, drafted a one-page brief and confirmed it with the stakeholder.\n"
    "• Result: The feature shipped in one iteration with no rework.\n");

// The figures are constants of the sample, so a prompt naming another role or city gets the same
// range. The recommended ask stands in two places, here and in the first talking point, and both
// must change together.
const QString DemoMode::demoSalaryNegotiation = QStringLiteral(
    "[Demo Mode]\n"
    "\n"
    "SALARY NEGOTIATION STRATEGY\n"
    "\n"
    "Market data for a Senior Software Engineer in San Francisco:\n"
    "📊 MARKET RANGE: $165,000 — $220,000 base\n"
    "🎯 RECOMMENDED ASK: $195,000 base + equity\n"
    "\n"
    "TALKING POINTS:\n"
    "1. \"Based on my research and experience, I'm looking for a base salary around $195,000.\"\n"
    "2. \"In my current role I led projects that raised engagement by 40%, and I expect to bring the same impact "
    "here.\"\n"
    "3. \"I'm flexible on the mix of base, equity and benefits if the total package reflects the role.\"\n"
    "\n"
    "AVOID:\n"
    "❌ Naming a number before you know the range for the role\n"
    "❌ Accepting the first offer on the spot\n"
    "❌ Justifying your ask with personal expenses\n");

// One paragraph without line breaks, unlike the sectioned samples. The page count and budget are
// not taken from the context, whose words serve just to pick the sample.
const QString DemoMode::demoSummary = QStringLiteral(
    "[Demo Mode] This document contains 12 pages covering project specifications, timeline milestones, and budget "
    "allocations. Key points include: (1) Project kickoff scheduled for Q2 2026, (2) Total budget of $450,000 across "
    "3 phases, (3) Team of 8 cross-functional members required, and (4) Final deliverable due by December 2026. Three "
    "risk factors are identified with mitigation strategies.");

// The edit counts and readability scores are wording, not measurements of the caller's text.
const QString DemoMode::demoRewrite = QStringLiteral(
    "[Demo Mode] The revised text has been polished for clarity and professionalism. Key improvements include: "
    "simplified sentence structure, removed passive voice in 4 instances, corrected 2 grammatical errors, and "
    "improved overall readability score from 45 to 72 (Flesch-Kincaid). The tone is now consistent and appropriate "
    "for a professional business context.");

// The date is part of the text and does not follow the clock, so the briefing reads the same on
// any day.
const QString DemoMode::demoBriefing = QStringLiteral(
    "[Demo Mode]\n"
    "\n"
    "🌅 DAILY BRIEFING — March 4, 2026\n"
    "\n"
    "📋 TODAY'S PRIORITIES:\n"
    "1. Team standup at 9:30 AM\n"
    "2. Client presentation at 2:00 PM\n"
    "3. Code review due by end of day\n"
    "\n"
    "📧 PENDING ITEMS:\n"
    "• Reply to the vendor about the renewal quote\n"
    "• Approve two expense reports\n"
    "• Confirm Thursday's dinner reservation\n"
    "\n"
    "📊 THIS WEEK'S GOALS:\n"
    "• Finish the quarterly planning document\n"
    "• Exercise three times\n"
    "• Read two chapters of your current book\n");

// The fallback of sampleFor(), which is why it has no row in the keyword table. It has to fit any
// prompt, even an empty one, so it names no subject.
const QString DemoMode::demoGeneral = QStringLiteral(
    "[Demo Mode] I've analyzed the content you provided. Here's a structured response with key insights and "
    "actionable recommendations. The analysis covers the main themes, identifies patterns, and suggests next steps. "
    "You can ask me to elaborate on any specific section, rewrite the content, or generate additional materials "
    "based on this analysis.");
// clang-format on

namespace {

// One row of the lookup; a single matching keyword is enough to select the answer.
struct KeywordGroup {
    // Must be lower case, because they are searched in lowered text; a keyword with a capital
    // would never match.
    QStringList keywords;
    // Points at a static sample instead of holding a copy, so sampleFor() can return a reference
    // that outlives the call.
    const QString* answer;
};

// The order of the rows is their priority. "Summarize this contract" hits both the contract and
// the summary row and gets the contract analysis; "Rewrite this summary" gets the summary, whose
// row comes before the rewrite one.
const QList<KeywordGroup>& keywordGroups() {
    // Built on the first call and shared afterwards. Some keywords are stems: "negotiat" covers
    // negotiate and negotiation, "summariz" covers summarize and summarizing.
    static const QList<KeywordGroup> groups{
        {{QStringLiteral("resume"), QStringLiteral("ats")}, &DemoMode::demoResume},
        {{QStringLiteral("cover letter")}, &DemoMode::demoCoverLetter},
        {{QStringLiteral("contract"), QStringLiteral("clause"), QStringLiteral("risk")},
         &DemoMode::demoContractAnalysis},
        {{QStringLiteral("interview"), QStringLiteral("star")}, &DemoMode::demoInterviewPrep},
        {{QStringLiteral("salary"), QStringLiteral("negotiat")}, &DemoMode::demoSalaryNegotiation},
        {{QStringLiteral("summariz"), QStringLiteral("summary")}, &DemoMode::demoSummary},
        {{QStringLiteral("rewrite"), QStringLiteral("proofread"), QStringLiteral("formaliz")}, &DemoMode::demoRewrite},
        {{QStringLiteral("briefing"), QStringLiteral("daily")}, &DemoMode::demoBriefing},
    };
    return groups;
}

}  // namespace

// Created on first use and bound to the standard preferences; the constructor stays public for an
// instance over other preferences.
DemoMode& DemoMode::shared() {
    static DemoMode instance(ts::Preferences::standard());
    return instance;
}

// Keeps a reference, so the preferences must outlive this object.
DemoMode::DemoMode(ts::Preferences& preferences) : m_preferences(preferences) {}

const QString& DemoMode::sampleFor(const QString& prompt, const QString& context) {
    // Lowered once here, so each keyword test below can be a plain case-sensitive search.
    const QString text = (prompt + context).toLower();
    for (const KeywordGroup& group : keywordGroups())
        for (const QString& keyword : group.keywords)
            if (text.contains(keyword)) return *group.answer;
    // Reached when no row matched, so a caller gets a text for any input.
    return demoGeneral;
}

std::optional<QString> DemoMode::response(const QString& prompt, const std::optional<QString>& context) const {
    // Read on each call, so flipping the switch takes effect with the next request. A switch that
    // was never set counts as off.
    if (!m_preferences.boolValue(QString::fromLatin1(enabledKey), false)) return std::nullopt;
    // A missing context is searched as an empty one, leaving the prompt alone to decide.
    return sampleFor(prompt, context.value_or(QString()));
}
