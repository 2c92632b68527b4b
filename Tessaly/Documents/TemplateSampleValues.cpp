/*
 * Chooses an example text for a template field or a workflow input. withSampleValues() copies a
 * template and asks sampleValue() about each field that has no sample yet. sampleValue() goes from
 * specific to general: the field's own default or first option, then its type, then its exact
 * label, then keywords inside the label, and last a generic sentence. workflowInputSample() is a
 * separate, simpler lookup by input key. The tables are built on first use and then only read, and
 * the current time comes in as an argument.
 */
#include "Tessaly/Documents/TemplateSampleValues.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"

#include <initializer_list>
#include <vector>

namespace TemplateSampleValues {

// The name, e-mail and web texts belong together: the latter two are spelled after the name, and
// the text for notes and comments puts name and e-mail in one sentence. Change the three together.
const QString samplePersonName = QStringLiteral("Jordan Ellis");
const QString sampleEmail = QStringLiteral("jordan.ellis@example.com");
const QString sampleWebsite = QStringLiteral("https://www.example.com/jordan-ellis");

namespace {

// Reached by two routes: a field of type phone gets this directly, and a text field whose label
// mentions phone or mobile gets it through the keyword rules.
const QString kPhone = QStringLiteral("+1 (555) 010-2030");
const QString kAddress = QStringLiteral("120 Market Street, Suite 400, San Francisco, CA 94105");

// One text with the keywords that lead to it. Keywords are matched as substrings of a lower-cased
// label, so they must be lower case themselves, and an empty keyword would match every label.
struct KeywordRule {
    std::vector<QString> keywords;
    QString value;
};

// Joins the parts with line breaks, none after the last. Decoding as UTF-8 matters: the bullet and
// the dash in these texts take three bytes each, and read as Latin-1 each would turn into three
// wrong characters.
QString lines(std::initializer_list<const char*> parts) {
    QStringList out;
    for (const char* p : parts) out.append(QString::fromUtf8(p));
    return out.join(QLatin1Char('\n'));
}

// Compares case-sensitively, so the label must already be lower-cased, as sampleValue() does
// before it calls the number and date helpers. A keyword may sit inside a longer word: "due" is
// also found in "overdue". QLatin1String wraps the literal without copying, which suits plain
// ASCII keywords.
bool containsAny(const QString& label, std::initializer_list<const char*> keywords) {
    for (const char* k : keywords)
        if (label.contains(QLatin1String(k))) return true;
    return false;
}

std::vector<QString> words(std::initializer_list<const char*> keywords) {
    std::vector<QString> out;
    for (const char* k : keywords) out.push_back(QString::fromUtf8(k));
    return out;
}

// Short answers, tried first for a field that is not multiline. The order of the rules decides
// when a label fits several: "email address" reaches the e-mail rule before the address rule,
// "phone number" the phone rule before the number rule, and "company address" gives the street
// address because address comes before company.
const std::vector<KeywordRule>& shortValueSampleRules() {
    // The last rule holds very short keywords such as "by" and "to", which occur inside many
    // words, so it has to stay at the end: placed higher it would catch "customer" through "to"
    // and give a person's name instead of a client's. The leading space in " id" keeps it from
    // matching inside "confidential", while "tax id" still fits.
    static const std::vector<KeywordRule> rules{
        {words({"email"}), sampleEmail},
        {words({"phone", "mobile"}), kPhone},
        {words({"website", "url", "linkedin"}), sampleWebsite},
        {words({"address"}), kAddress},
        {words({"city", "location"}), QStringLiteral("San Francisco, CA")},
        {words({"invoice number", "po number", "quote number", " id", "reference", "number"}),
         QStringLiteral("NW-2026-014")},
        {words({"company", "organization", "organisation", "provider", "vendor", "employer", "business", "firm",
                "prepared by"}),
         QStringLiteral("Northwind Consulting Ltd")},
        {words({"client", "customer", "prepared for", "bill to", "buyer"}), QStringLiteral("Contoso Health")},
        {words({"project", "initiative", "purchase", "service", "product", "program", "event"}),
         QStringLiteral("Customer Portal Redesign")},
        {words({"role", "position", "job title", "title", "headline"}), QStringLiteral("Senior Product Manager")},
        {words({"department"}), QStringLiteral("Product & Design")},
        {words({"meeting"}), QStringLiteral("Q3 Leadership Review")},
        {words({"status"}), QStringLiteral("On Track")},
        {words({"name",     "manager",  "sponsor",   "chair", "evaluator", "signatory", "approver", "requested by",
                "new hire", "employee", "recipient", "party", "tenant",    "landlord",  "patient",  "candidate",
                "contact",  "person",   "by",        "to",    "from",      "author"}),
         samplePersonName},
    };
    // The static is built once, at the first call, even with several threads, and lives until
    // exit, so a caller may keep the reference.
    return rules;
}

// Longer passages, tried first for a multiline field and second for the others. Here too the first
// fitting rule wins: "payment terms" gets the payment split, not the general text for "terms"
// further down.
const std::vector<KeywordRule>& longTextSampleRules() {
    // "out of scope" must precede "scope", since the longer phrase contains the shorter one and
    // would otherwise get the text about what is included. Some keywords are word stems that cover
    // more than one form: "dependenc" fits dependency and dependencies, "priorit" fits priority
    // and priorities. When adding a rule, check the keywords above it, as one of them may already
    // fit the same labels.
    static const std::vector<KeywordRule> rules{
        {words({"out of scope"}),
         QStringLiteral("Native mobile apps, migration of the legacy CRM data, and ongoing hosting.")},
        {words({"in scope", "scope"}),
         QStringLiteral("Discovery workshops, UX research with 12 users, design of 8 core screens, and a clickable "
                        "prototype.")},
        {words({"deliverable", "acceptance"}),
         lines({"1. Research report (accepted when reviewed by the sponsor)", "2. Design system v1",
                "3. Interactive prototype signed off in UAT"})},
        {words({"milestone", "timeline", "schedule"}),
         lines({"Week 1–2: Discovery", "Week 3–6: Design sprints", "Week 7: Testing and revisions",
                "Week 8: Final handover"})},
        {words({"payment", "fees", "pricing"}),
         QStringLiteral("40% on signature, 40% at design sign-off, 20% on final delivery. Invoices payable within 30 "
                        "days.")},
        {words({"assumption", "dependenc"}),
         QStringLiteral("Contoso Health names a product owner for 4 hours a week, gives API access in week 1, and "
                        "returns feedback on each deliverable within 5 working days.")},
        {words({"change control"}),
         QStringLiteral("Changes to scope, timeline, or fees require a written change request approved by both "
                        "parties.")},
        {words({"background", "objective", "challenge", "problem", "opportunity"}),
         QStringLiteral("Contoso Health takes 14 days to onboard a new patient through its portal, and 38% of "
                        "applicants drop off before their first appointment.")},
        {words({"approach", "solution", "recommended option"}),
         QStringLiteral("A discovery phase with patient interviews, then three two-week design sprints and a tested "
                        "prototype before any build work starts.")},
        {words({"outcome", "kpi", "benefit", "roi"}),
         QStringLiteral("Onboarding cut from 14 days to 3, applicant drop-off halved, and support calls down 25% "
                        "within six months of launch.")},
        {words({"team", "credential"}),
         samplePersonName + QStringLiteral(" leads the engagement, with 12 years in digital health, supported by two "
                                           "senior designers.")},
        {words({"options considered", "pricing options"}),
         lines({"Option A: Refresh the existing portal ($60k)", "Option B: Redesign the onboarding journey ($95k)",
                "Option C: Replace the portal with an off-the-shelf product ($140k)"})},
        {words({"attendee"}), lines({"Sarah Lin (Chair)", "Tom Becker (Finance)", "Aisha Rahman (Engineering)",
                                     "Luis Ortega (Operations)"})},
        {words({"apolog"}), QStringLiteral("Mark Davies (Legal)")},
        {words({"agenda"}), lines({"1. Q3 results", "2. Hiring plan", "3. Vendor renewal decision", "4. AOB"})},
        {words({"discussion"}),
         QStringLiteral("Q3 revenue came in 6% above plan. Engineering hiring is two roles behind; the group agreed "
                        "to bring in contractors for one quarter.")},
        {words({"decision"}),
         QStringLiteral("Analytics vendor renewal approved at an 8% discount. A contractor budget of $40k approved "
                        "for Q4.")},
        {words({"action item", "next step"}),
         lines({"• Tom — revised budget by Friday", "• Aisha — contractor requisitions by Monday",
                "• Luis — vendor renewal signed by month end"})},
        {words({"accomplishment", "highlight", "win", "completed"}),
         lines({"• Usability testing finished with 12 patients", "• New sign-up flow shipped to beta",
                "• 14 of 16 open design issues closed"})},
        {words({"in progress", "planned activit"}),
         lines({"• API integration with the scheduling system (70%)", "• Accessibility review of the design system"})},
        {words({"blocker", "help needed", "risk", "issue"}),
         QStringLiteral("The API integration is two weeks late because of a vendor dependency; a decision on "
                        "extending the vendor's contract is needed by Friday.")},
        {words({"priorit", "next week", "goal"}),
         lines({"• Finish the API integration", "• Start the pilot with two clinics",
                "• Agree the launch date with Contoso Health"})},
        {words({"metric"}), QStringLiteral("Weekly active users 4,850 (+6%), NPS 47, churn 1.9%, pipeline $1.2M.")},
        {words({"budget"}), QStringLiteral("On budget: $184k spent of $200k (92%). Forecast to finish $6k under.")},
        {words({"criteria", "weight"}),
         QStringLiteral("Price 30% · Quality 25% · Support 20% · Security 15% · Delivery 10%")},
        {words({"vendors considered"}), QStringLiteral("Fabrikam, Litware and Adventure Works")},
        {words({"scores by vendor"}), lines({"Fabrikam: 4.3 / 5", "Litware: 3.9 / 5", "Adventure Works: 3.1 / 5"})},
        {words({"total cost"}),
         QStringLiteral("Three-year cost with licences, onboarding and support: Fabrikam $104k, Litware $88k, "
                        "Adventure Works $71k.")},
        {words({"recommendation"}),
         QStringLiteral("Choose Fabrikam: the highest weighted score and the only vendor with SOC 2 Type II, for $16k "
                        "more over three years.")},
        {words({"mitigation"}),
         QStringLiteral("Negotiate a 90-day exit clause and take a monthly data export in an open format.")},
        {words({"first day"}), lines({"• Laptop and accounts set up", "• Welcome lunch with the team",
                                      "• Walkthrough of the product roadmap"})},
        {words({"30-day"}),
         QStringLiteral("Meet every key stakeholder, learn the product and its patients, and ship one small "
                        "improvement.")},
        {words({"60-day"}),
         QStringLiteral("Own the onboarding roadmap, run the first patient interviews, and propose next quarter's "
                        "priorities.")},
        {words({"90-day"}),
         QStringLiteral("Lead the pilot launch with two clinics and report its results to the leadership team.")},
        {words({"stakeholder"}),
         QStringLiteral("Head of Product, Engineering lead, Customer Success lead, and the Contoso Health project "
                        "sponsor.")},
        {words({"tools", "access"}),
         QStringLiteral("Laptop, e-mail and calendar, the issue tracker, the design tool, the analytics dashboard, "
                        "and the shared project drive.")},
        {words({"implementation"}),
         QStringLiteral("Phase 1 (weeks 1–4): discovery and design. Phase 2 (weeks 5–10): build and pilot. Phase 3 "
                        "(weeks 11–12): rollout and training.")},
        {words({"decision requested"}),
         QStringLiteral("Approve a budget of $95k and the start of Phase 1 on 1 September.")},
        {words({"reason", "justification"}),
         QStringLiteral("Patients abandon the current onboarding, which costs an estimated $300k a year in lost "
                        "appointments.")},
        {words({"impact on scope"}),
         QStringLiteral("Adds appointment reminders; the reporting dashboard moves to a later phase.")},
        {words({"impact on schedule"}),
         QStringLiteral("Final delivery moves two weeks, from 15 October to 29 October.")},
        {words({"summary", "profile"}),
         QStringLiteral("Product leader with 12 years in digital health, known for turning complex patient journeys "
                        "into simple products that grow.")},
        {words({"experience"}), lines({"Senior Product Manager, Northwind Consulting Ltd (2020–present)",
                                       "Product Manager, Litware (2016–2020)"})},
        {words({"education"}),
         lines({"MBA, University of Washington (2016)", "BSc Computer Science, University of Oregon (2012)"})},
        {words({"skill"}),
         QStringLiteral("Product strategy · User research · SQL · Experimentation · Stakeholder management")},
        {words({"address"}), kAddress},
        {words({"description", "details", "terms", "body", "content", "message", "paragraph"}),
         QStringLiteral("We are pleased to confirm the arrangements outlined below. Please review the details and "
                        "contact us with any questions.")},
        {words({"note", "comment", "additional"}),
         QStringLiteral("Please contact %1 at %2 with any questions.").arg(samplePersonName, sampleEmail)},
    };
    return rules;
}

// The order of the rules counts, not the position of the keyword in the label: for "address or
// email" the short table still answers with the e-mail, whose rule comes first. No match gives no
// value, and the caller decides the next step.
std::optional<QString> firstMatch(const std::vector<KeywordRule>& rules, const QString& label) {
    for (const auto& rule : rules)
        for (const auto& keyword : rule.keywords)
            if (label.contains(keyword)) return rule.value;
    return std::nullopt;
}

// The label must be lower-cased. "hourly rate" gives 150 because both "rate" and "hour" occur in
// it, and a number field "years of experience" gives 5. A label that fits no test gets 12,500.00.
QString numberSample(const QString& label, TemplateFieldType type) {
    // Tested first, so that "yearly salary" in a number field gives 95,000 and not the 5 of the
    // year test below.
    if (containsAny(label, {"salary", "compensation"})) return QStringLiteral("95,000");
    if (label.contains(QLatin1String("rate")) && label.contains(QLatin1String("hour"))) return QStringLiteral("150");
    if (containsAny(label, {"quantity", "qty"})) return QStringLiteral("10");
    if (containsAny(label, {"rating", "score"})) return QStringLiteral("4");
    // Only number fields take this small count; a currency field "cost per year" goes on to the
    // amount below.
    if (type == TemplateFieldType::number && containsAny(label, {"year", "days", "hours"})) return QStringLiteral("5");
    return QStringLiteral("12,500.00");
}

// Labels that point ahead get a date 30 days after now, so that in one sample document the due
// date falls after the issue date: "issue date" gives now, "due date" gives now plus 30 days. The
// result is text in the long date style.
QString dateSample(const QString& label, const QDateTime& now) {
    QDateTime date = now;
    if (containsAny(label, {"valid", "deadline", "due", "next", "end"})) {
        const QDateTime later = ts::Calendar::addDays(now, 30);
        // When the sum is not a valid date, the label gets now instead.
        if (later.isValid()) date = later;
    }
    return ts::Formatters::date(date, ts::DateStyle::Long);
}

}  // namespace

// Texts for whole labels. sampleValue() compares the complete lower-cased label, so keys must be
// lower case and carry the same punctuation, such as the question mark in "what did you like?".
// These entries are tried before the keyword rules. Without its entry, a text field labelled
// "Gender" would end up as "Sample Gender".
const QHash<QString, QString>& fieldSampleTexts() {
    // Only text, multiline and dropdown fields reach this table, since sampleValue() answers the
    // other types earlier. Without a default or options, a text field "Overall Rating" gets "4 out
    // of 5" here, while a number field with the same label gets "4" from numberSample().
    static const QHash<QString, QString> table{
        {QStringLiteral("confidentiality period"), QStringLiteral("3 years from the Effective Date")},
        {QStringLiteral("purpose"),
         QStringLiteral("Evaluating a potential partnership to co-develop a patient onboarding platform.")},
        {QStringLiteral("profit sharing"),
         QStringLiteral("Net profits shared 60/40 (Northwind/Contoso), distributed quarterly after expenses.")},
        {QStringLiteral("items ordered"),
         lines({"10 × Dell Latitude 7450 laptops @ $1,250", "10 × USB-C docking stations @ $180",
                "1 × 3-year support plan @ $2,400"})},
        {QStringLiteral("key findings"), lines({"• Customer acquisition cost fell 12% quarter over quarter",
                                                "• Enterprise segment drove 64% of new revenue",
                                                "• Churn is concentrated in accounts under 20 seats"})},
        {QStringLiteral("actions taken"),
         QStringLiteral("Area secured, first aid given on site, facilities notified, and the loose floor panel "
                        "replaced within 2 hours.")},
        {QStringLiteral("overall rating"), QStringLiteral("4 out of 5")},
        {QStringLiteral("what did you like?"),
         QStringLiteral("Fast onboarding, friendly support team, and clear weekly updates.")},
        {QStringLiteral("what could be improved?"),
         QStringLiteral("Invoices could include a line-item breakdown by project phase.")},
        {QStringLiteral("special requirements"), QStringLiteral("Vegetarian meal; step-free access to the venue.")},
        {QStringLiteral("achievement/course"), QStringLiteral("Advanced Project Management (PMP Prep)")},
        {QStringLiteral("duration/hours"), QStringLiteral("24 hours over 3 days")},
        {QStringLiteral("subject"), QStringLiteral("Proposal for Q4 Customer Portal Redesign")},
        {QStringLiteral("how long known"), QStringLiteral("4 years, as their direct manager at Litware")},
        {QStringLiteral("specific examples"),
         QStringLiteral("Led the migration of 2,000 customers to the new platform with zero downtime, and mentored "
                        "three junior PMs into senior roles.")},
        {QStringLiteral("core competencies"),
         QStringLiteral(
             "P&L ownership · Go-to-market strategy · M&A integration · Board communication · Team building")},
        {QStringLiteral("key achievements"),
         lines({"• Grew ARR from $18M to $52M in three years", "• Led the acquisition and integration of two companies",
                "• Built a 120-person product and engineering organisation"})},
        {QStringLiteral("board memberships"), QStringLiteral("Non-executive director, Contoso Health (2022–present)")},
        {QStringLiteral("publications/speaking"),
         QStringLiteral("Keynote, SaaStr Europa 2025: \"Scaling product-led growth in regulated markets\"")},
        {QStringLiteral("powers granted"),
         QStringLiteral("Manage bank accounts, pay bills, sign tax returns, and handle real estate transactions on "
                        "the principal's behalf.")},
        {QStringLiteral("beneficiaries & bequests"),
         QStringLiteral("My residence at 12 Oak Lane to my daughter, Maya Ellis. $10,000 to the Red Cross.")},
        {QStringLiteral("residuary estate"),
         QStringLiteral("The remainder of my estate to be divided equally between my children.")},
        {QStringLiteral("special instructions"),
         QStringLiteral("My collection of first-edition books is to be offered to the city library.")},
        {QStringLiteral("return of property"),
         QStringLiteral("Laptop, access badge, and company credit card to be returned by the final working day.")},
        {QStringLiteral("hr representative"), QStringLiteral("Priya Shah, HR Business Partner")},
        {QStringLiteral("review period"), QStringLiteral("1 January – 30 June 2026")},
        {QStringLiteral("strengths"),
         QStringLiteral("Consistently exceeds targets, communicates clearly with stakeholders, and proactively "
                        "mentors new joiners.")},
        {QStringLiteral("areas for improvement"),
         QStringLiteral("Delegate more routine reporting to free time for strategic planning; document decisions "
                        "more consistently.")},
        {QStringLiteral("procedure/treatment"), QStringLiteral("Outpatient knee arthroscopy")},
        {QStringLiteral("consent statement"),
         QStringLiteral("I understand the nature, risks, and alternatives of the procedure explained to me and "
                        "consent to proceed.")},
        {QStringLiteral("gender"), QStringLiteral("Prefer not to say")},
        {QStringLiteral("current medications"), QStringLiteral("Lisinopril 10 mg once daily")},
        {QStringLiteral("allergies"), QStringLiteral("Penicillin (rash)")},
        {QStringLiteral("past medical conditions"), QStringLiteral("Seasonal asthma (well controlled)")},
        {QStringLiteral("purpose of disclosure"),
         QStringLiteral("Coordination of care with my primary care physician.")},
        {QStringLiteral("contingencies"),
         QStringLiteral("Subject to satisfactory home inspection and mortgage approval within 21 days.")},
        {QStringLiteral("property applying for"),
         QStringLiteral("Apartment 4B, 88 Harbour View Road, Seattle, WA 98101")},
    };
    return table;
}

// Keyed by the identifier of a workflow input, not by a label: lower case with underscores,
// compared exactly. Some texts also occur in the field rules as separate literals, so a change has
// to be made in both places to keep the samples consistent.
const QHash<QString, QString>& workflowInputSamples() {
    static const QHash<QString, QString> table{
        {QStringLiteral("company"), QStringLiteral("Northwind Consulting Ltd")},
        {QStringLiteral("role"), QStringLiteral("Senior Product Manager")},
        {QStringLiteral("job_description"),
         QStringLiteral("Lead the roadmap for our B2B analytics product. 5+ years of product management, strong SQL, "
                        "experience with experimentation, and excellent stakeholder communication.")},
        {QStringLiteral("contact_name"), QStringLiteral("Daniel Okafor")},
        {QStringLiteral("contact_company"), QStringLiteral("Contoso Health")},
        {QStringLiteral("contact_role"), QStringLiteral("VP of Operations")},
        {QStringLiteral("meeting_title"), QStringLiteral("Q3 Leadership Review")},
        {QStringLiteral("meeting_notes"),
         QStringLiteral("Revenue 6% above plan. Engineering hiring behind by two roles — agreed to bring in "
                        "contractors. Analytics vendor renewal approved at 8% discount. Tom to send the revised "
                        "budget by Friday and Aisha the requisitions by Monday.")},
        {QStringLiteral("client"), QStringLiteral("Contoso Health")},
        {QStringLiteral("client_need"),
         QStringLiteral("Cut patient onboarding from 14 days to 3 and halve applicant drop-off.")},
        {QStringLiteral("constraints"),
         QStringLiteral("Budget up to $120k; must launch before the Q1 regulatory deadline.")},
        {QStringLiteral("purchase"), QStringLiteral("Product analytics platform")},
        {QStringLiteral("vendor_details"),
         QStringLiteral("Fabrikam: $32k/yr, SOC 2 Type II, 24/7 support. Litware: $27k/yr, SOC 2 Type I, "
                        "business-hours support. Adventure Works: $22k/yr, no SOC 2 yet, email support only.")},
        {QStringLiteral("project_name"), QStringLiteral("Customer Portal Redesign")},
        {QStringLiteral("project_notes"),
         QStringLiteral("Design is 80% complete but the API integration is two weeks late because of a vendor "
                        "dependency. Budget is 92% spent. The team is stretched after one engineer left.")},
        {QStringLiteral("document_text"),
         QStringLiteral("This Services Agreement is entered into by Northwind Consulting Ltd and Contoso Health. Fees "
                        "of $48,000 are payable in three instalments. Either party may terminate with 30 days' "
                        "written notice. The Provider must deliver the final report by 15 November.")},
        {QStringLiteral("target_language"), QStringLiteral("Spanish")},
        {QStringLiteral("topic"), QStringLiteral("How AI assistants are changing executive productivity")},
        {QStringLiteral("audience"), QStringLiteral("Busy professionals and team leads")},
        {QStringLiteral("tone"), QStringLiteral("Professional and warm")},
        {QStringLiteral("format"), QStringLiteral("LinkedIn article")},
    };
    return table;
}

// A key without an entry still gives a readable text: "due_date" becomes "Sample due date".
QString workflowInputSample(const QString& key) {
    const auto& table = workflowInputSamples();
    const auto it = table.constFind(key);
    if (it != table.constEnd()) return *it;
    // replace() changes the string in place, so it works on a copy of the constant key.
    return QStringLiteral("Sample ") + QString(key).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Both tables are searched in either case, and multiline only sets which goes first. "company
// background" gives the company name in a one-line field and the background passage in a multiline
// one. A label known to one table alone gets its text from there whatever the field's size, as
// "meeting" does in a multiline field. The label must already be lower-cased.
std::optional<QString> keywordSampleText(const QString& lowerLabel, bool multiline) {
    const auto& first = multiline ? longTextSampleRules() : shortValueSampleRules();
    const auto& second = multiline ? shortValueSampleRules() : longTextSampleRules();
    if (auto v = firstMatch(first, lowerLabel)) return v;
    return firstMatch(second, lowerLabel);
}

// Each step returns as soon as it has an answer, so moving a step changes which one wins. The
// template is used for its name alone, in the last sentence for multiline fields, and now only for
// date fields. A signature field is the one case without a value; the other types end with a text.
std::optional<QString> sampleValue(const TemplateFieldDefinition& field, const IndustryTemplate& in,
                                   const QDateTime& now) {
    using T = TemplateFieldType;
    // Tested first, so that even a default or options on a signature field give no text: a
    // signature is kept as an image, apart from the field texts.
    if (field.fieldType == T::signature) return std::nullopt;
    // An empty default counts as none, so the search goes on. The default precedes the options so
    // that a dropdown shows its preset choice.
    if (field.defaultValue && !field.defaultValue->isEmpty()) return field.defaultValue;
    // Comes before the type and label steps, so the sample is one of the listed choices.
    if (field.options && !field.options->isEmpty()) return field.options->first();
    const QString label = field.label.toLower();
    switch (field.fieldType) {
    case T::date: return dateSample(label, now);
    case T::email: return sampleEmail;
    case T::phone: return kPhone;
    case T::number:
    case T::currency: return numberSample(label, field.fieldType);
    case T::checkbox: return QStringLiteral("Yes");
    case T::signature: return std::nullopt;
    case T::text:
    case T::multiline:
    // A dropdown comes here only when it has no options; it is then treated like one-line text.
    case T::dropdown: break;
    }
    const auto& table = fieldSampleTexts();
    if (const auto it = table.constFind(label); it != table.constEnd()) return *it;
    const bool multiline = field.fieldType == T::multiline;
    if (auto v = keywordSampleText(label, multiline)) return v;
    // "Hobbies" in a template named "Resume" gives "Sample hobbies for this resume." and the
    // request to replace it. The two-argument arg() fills both places in one pass, so a label that
    // itself contains "%2" is not taken for a placeholder.
    if (multiline)
        return QStringLiteral("Sample %1 for this %2. Replace with your own details before sending.")
            .arg(label, in.name.toLower());
    // Keeps the label's own letter case, unlike the lower-cased label used for matching: "Hobbies"
    // gives "Sample Hobbies".
    return QStringLiteral("Sample ") + field.label;
}

// Works on a copy, so the caller's template stays as it was. The copied fields keep their ids, so
// the result can be given to TemplateEditorState::fillSampleValues() for a form filled from the
// original. Running it again on the result leaves a field that has a text alone, even a date field
// when now is later.
IndustryTemplate withSampleValues(const IndustryTemplate& in, const QDateTime& now) {
    IndustryTemplate out = in;
    // An empty sample counts as missing. A signature field is left without a value, and
    // fillSampleValues() skips such fields.
    for (auto& field : out.fields)
        if (!field.sampleValue || field.sampleValue->isEmpty()) field.sampleValue = sampleValue(field, in, now);
    return out;
}

}  // namespace TemplateSampleValues
