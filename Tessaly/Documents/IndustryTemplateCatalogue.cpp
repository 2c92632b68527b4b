// The built-in template catalogue as data, and the one builder that turns it into
// templates with fresh field and section ids.
#include "Tessaly/Documents/IndustryTemplateManager.h"

#include "Tessaly/Platform/TSAppLogger.h"

#include <vector>

namespace {

using enum TemplateFieldType;
using Category = IndustryTemplateCategory;

// A field as written in the catalogue, before it has an id. It holds plain pointers, so copying
// one copies no text, and the strings must outlive it; the catalogue passes string literals, which
// last for the whole run. `req` and `opt` fill the first three members by position, and whatever
// the `with` methods don't set stays null, which makeField reads as "not given".
struct FieldSpec {
    const char* label;
    TemplateFieldType type;
    bool required = true;
    // Null here ends up as the label: makeField turns it into an empty string and
    // TemplateFieldDefinition::make replaces that. "Decision" in the change request therefore gets
    // the placeholder "Decision", while "Overall Rating" in the feedback form gets "1-5 stars".
    const char* placeholder = nullptr;
    const char* defaultValue = nullptr;
    const char* sample = nullptr;
    // Null means the field has no list of choices, which differs from an empty string: splitting
    // that gives a list with one empty choice. There is no escape for the separator, so a choice
    // can't contain "|" itself. In the catalogue the dropdown fields are the ones that set this.
    const char* options = nullptr;  // choices joined by "|"

    // Like the other `with` methods, changes a copy and returns it, so calls can be chained
    // straight onto the temporary that `req` or `opt` returns, and dropping the result changes
    // nothing. The order of different calls doesn't matter; for the same call made twice, the last
    // one wins. Inside the method `text` is the parameter, which hides the field type of that name
    // brought in by `using enum`.
    FieldSpec withPlaceholder(const char* text) const {
        auto f = *this;
        f.placeholder = text;
        return f;
    }
    // The default travels to the field's defaultValue and leaves the placeholder alone. "Change
    // Control Process" in the statement of work has a default sentence, yet its placeholder is
    // still its label.
    FieldSpec withDefault(const char* text) const {
        auto f = *this;
        f.defaultValue = text;
        return f;
    }
    // A sample is kept apart from the default: "Certificate Title" has the sample "Certificate of
    // Completion", but its defaultValue stays empty.
    FieldSpec withSample(const char* text) const {
        auto f = *this;
        f.sample = text;
        return f;
    }
    // Stores the joined text as it is; makeField does the splitting later.
    // "Pending|Approved|Rejected|Deferred" becomes four choices in that order. The placeholder is
    // independent of the choices: "Status" in the project report has four choices but a
    // placeholder that names three.
    FieldSpec withOptions(const char* choices) const {
        auto f = *this;
        f.options = choices;
        return f;
    }
};

// A required field, and an optional one.
FieldSpec req(const char* label, TemplateFieldType type) { return FieldSpec{label, type, true}; }
// Whether a field is required belongs to the field and not to its section. In the feedback form's
// "Contact (Optional)" section the name and email use `opt`, but the date uses `req` and so stays
// required.
FieldSpec opt(const char* label, TemplateFieldType type) { return FieldSpec{label, type, false}; }

// Nesting the fields in their section means that the catalogue contains no indices or ids; build
// works out the positions. A field can be added, moved or removed here without touching anything
// else, as long as the section keeps at least one field, because makeSections drops an empty
// range.
struct SectionSpec {
    const char* title;
    std::vector<FieldSpec> fields;
};

// Entries fill this struct by position, so the member order is part of the catalogue's format.
// Several neighbours share the type `const char*`: swapping `id` with `name` here would still
// compile and would put the wrong text into each template. `icon` and `description` have the same
// trap. build reads the members by name and doesn't depend on their order.
struct TemplateSpec {
    // The ids in the catalogue are distinct, and build copies them without a check, so a new entry
    // needs one that isn't taken. Unlike the ids of fields and sections, this one is the same in
    // each build, which makes it the part of a template that can be referred to later.
    const char* id;
    const char* name;
    // The entries use the specific categories; none is filed under `all`.
    Category category;
    const char* icon;
    const char* description;
    std::vector<SectionSpec> sections;
};

// Keeps "not given" apart from "given but empty": null becomes nullopt, while "" becomes an
// optional that holds an empty string. Constructing a QString directly from the pointer would lose
// that difference for code that tests whether the optional has a value.
std::optional<QString> optionalText(const char* s) {
    if (!s) return std::nullopt;
    // Decoding as UTF-8 matters because some catalogue texts aren't plain ASCII, such as the "·"
    // between the weights in the vendor evaluation's default. A Latin-1 conversion would turn that
    // one character into two.
    return QString::fromUtf8(s);
}

// The order of the entries is the order in which builtInTemplates returns them, and the order of
// sections and fields within an entry carries through to the template. To add a template, add an
// entry here: ids, section ranges and the version are filled in by build. A dropdown entry needs
// withOptions as well, since makeField passes on a missing list without complaint.
const std::vector<TemplateSpec>& catalogue() {
    // Built once, on the first call, and kept until the program ends; the language guarantees that
    // concurrent first calls still initialise it once. What is kept is the plain description and
    // not finished templates, so random ids are drawn in build and not fixed here.
    static const std::vector<TemplateSpec> specs{
        {"nda",
         "Non-Disclosure Agreement",
         Category::contracts,
         "lock.shield",
         "Protect confidential information",
         {{"Parties", {req("Disclosing Party", text), req("Receiving Party", text)}},
          {"Terms", {req("Effective Date", date), req("Confidentiality Period", text), req("Purpose", multiline)}},
          {"Signatures", {req("Disclosing Party Signature", signature), req("Receiving Party Signature", signature)}}}},
        {"service_agreement",
         "Service Agreement",
         Category::contracts,
         "doc.badge.gearshape",
         "Professional service contract",
         {{"Parties", {req("Provider Name", text), req("Client Name", text)}},
          {"Service", {req("Service Description", multiline), req("Start Date", date), req("Total Fee", currency)}},
          {"Signatures", {req("Provider Signature", signature), req("Client Signature", signature)}}}},
        {"freelance_contract",
         "Freelance Contract",
         Category::contracts,
         "person.crop.circle.badge.checkmark",
         "Independent contractor agreement",
         {{"Freelancer", {req("Freelancer Name", text), req("Freelancer Email", email)}},
          {"Client", {req("Client Name", text), req("Client Company", text)}},
          {"Project",
           {req("Project Description", multiline), req("Deliverables", multiline), req("Start Date", date),
            req("End Date", date)}},
          {"Payment", {req("Total Fee", currency), req("Payment Terms", multiline)}},
          {"Signatures", {req("Freelancer Signature", signature), req("Client Signature", signature)}}}},
        {"partnership",
         "Partnership Agreement",
         Category::contracts,
         "person.2.fill",
         "Business partnership contract",
         {{"Partnership", {req("Partnership Name", text)}},
          {"Partner 1", {req("Partner 1 Name", text), req("Partner 1 Contribution", currency)}},
          {"Partner 2", {req("Partner 2 Name", text), req("Partner 2 Contribution", currency)}},
          {"Terms",
           {req("Business Purpose", multiline), req("Profit Sharing", multiline), req("Effective Date", date)}},
          {"Signatures", {req("Partner 1 Signature", signature), req("Partner 2 Signature", signature)}}}},
        {"invoice",
         "Professional Invoice",
         Category::invoices,
         "dollarsign.circle",
         "Bill clients for services",
         {{"Your Info", {req("Your Business Name", text), req("Your Email", email)}},
          {"Client", {req("Client Name", text)}},
          {"Invoice Details",
           {req("Invoice Number", text), req("Invoice Date", date), req("Due Date", date),
            req("Items & Services", multiline), req("Total Amount", currency),
            req("Payment Instructions", multiline)}}}},
        {"quote",
         "Quote / Estimate",
         Category::invoices,
         "doc.text.below.ecg",
         "Price quotation for services",
         {{"Your Business",
           {req("Your Business Name", text), req("Your Address", multiline), req("Your Phone", phone)}},
          {"Client", {req("Client Name", text), req("Client Address", multiline)}},
          {"Quote Details",
           {req("Quote Number", text), req("Quote Date", date), req("Valid Until", date),
            req("Items/Services", multiline), req("Subtotal", currency), req("Tax", currency), req("Total", currency)}},
          {"Terms", {req("Terms & Conditions", multiline)}}}},
        {"purchase_order",
         "Purchase Order",
         Category::invoices,
         "cart.fill",
         "Order goods or services",
         {{"Company", {req("Company Name", text), req("PO Number", text), req("Date", date)}},
          {"Vendor", {req("Vendor Name", text), req("Vendor Address", multiline)}},
          {"Shipping", {req("Ship To Address", multiline)}},
          {"Order", {req("Items Ordered", multiline), req("Total Amount", currency), req("Delivery Date", date)}},
          {"Authorization", {req("Authorized By", text), req("Signature", signature)}}}},
        {"business_report",
         "Business Report",
         Category::reports,
         "chart.bar.doc.horizontal",
         "Professional business analysis",
         {{"Info", {req("Report Title", text), req("Prepared By", text), req("Date", date)}},
          {"Content",
           {req("Executive Summary", multiline), req("Key Findings", multiline), req("Recommendations", multiline)}}}},
        {"incident_report",
         "Incident Report",
         Category::reports,
         "exclamationmark.triangle",
         "Document workplace incidents",
         {{"Incident",
           {req("Incident Title", text), req("Date", date), req("Location", text), req("Reported By", text)}},
          {"Details", {req("Description", multiline), req("Actions Taken", multiline)}},
          {"Signature", {req("Reporter Signature", signature)}}}},
        {"project_status",
         "Project Status Report",
         Category::reports,
         "chart.line.uptrend.xyaxis",
         "Weekly/monthly project update",
         {{"Project Info",
           {req("Project Name", text), req("Report Date", date), req("Project Manager", text),
            req("Status", dropdown)
                .withPlaceholder("On Track / At Risk / Delayed")
                .withOptions("On Track|At Risk|Delayed|Completed")}},
          {"Progress", {req("Accomplishments This Period", multiline), req("Planned Activities", multiline)}},
          {"Issues & Budget", {req("Risks & Issues", multiline), req("Budget Status", multiline)}},
          {"Next Steps", {req("Next Steps", multiline)}}}},
        {"statement_of_work",
         "Statement of Work",
         Category::contracts,
         "doc.text.below.ecg",
         "Scope, deliverables, milestones, fees & change control",
         {{"Parties",
           {req("Client", text), req("Provider", text), req("Project Title", text), req("Effective Date", date)}},
          {"Scope",
           {req("Background & Objectives", multiline), req("In Scope", multiline), req("Out of Scope", multiline),
            req("Deliverables & Acceptance Criteria", multiline)}},
          {"Delivery", {req("Milestones & Timeline", multiline)}},
          {"Commercials",
           {req("Fees", currency), req("Payment Schedule", multiline), req("Assumptions & Dependencies", multiline),
            req("Change Control Process", multiline)
                .withDefault("Changes to scope, timeline, or fees require a written change request approved by "
                             "both parties.")}},
          {"Approval", {req("Client Signatory", text), req("Provider Signatory", text)}}}},
        {"consulting_proposal",
         "Consulting Proposal",
         Category::reports,
         "lightbulb.max",
         "Problem, approach, outcomes, investment & next steps",
         {{"Cover", {req("Prepared For", text), req("Prepared By", text), req("Date", date)}},
          {"Solution",
           {req("Client Challenge", multiline), req("Proposed Approach", multiline),
            req("Expected Outcomes & KPIs", multiline), req("Team & Credentials", multiline)}},
          {"Plan & Investment",
           {req("Timeline", multiline), req("Investment", currency), opt("Pricing Options", multiline)}},
          {"Close", {req("Next Steps", multiline), req("Proposal Valid Until", date)}}}},
        {"meeting_minutes",
         "Meeting Minutes",
         Category::reports,
         "person.3.sequence",
         "Attendees, decisions & owned action items",
         {{"Meeting",
           {req("Meeting Title", text), req("Date & Time", date), req("Chair", text), req("Attendees", multiline),
            opt("Apologies", multiline)}},
          {"Content",
           {req("Agenda", multiline), req("Discussion Summary", multiline), req("Decisions Made", multiline)}},
          {"Follow-up", {req("Action Items (owner · due date)", multiline), opt("Next Meeting", date)}}}},
        {"change_request",
         "Change Request",
         Category::forms,
         "arrow.triangle.branch",
         "Scope, schedule & cost impact with approval",
         {{"Request",
           {req("Project", text), req("Change Request ID", text), req("Requested By", text), req("Date", date),
            req("Description of Change", multiline), req("Reason / Business Justification", multiline)}},
          {"Impact",
           {req("Impact on Scope", multiline), req("Impact on Schedule", multiline), req("Cost Impact", currency),
            req("Risks", multiline)}},
          {"Decision",
           {req("Decision", dropdown).withOptions("Pending|Approved|Rejected|Deferred"), req("Approver", text)}}}},
        {"vendor_evaluation",
         "Vendor Evaluation",
         Category::reports,
         "checklist.checked",
         "Weighted scoring, TCO & recommendation",
         {{"Context",
           {req("Purchase / Service", text), req("Evaluator", text), req("Date", date),
            req("Vendors Considered", multiline)}},
          {"Evaluation",
           {req("Criteria & Weights", multiline)
                .withDefault("Price 30% · Quality 25% · Support 20% · Security 15% · Delivery 10%"),
            req("Scores by Vendor", multiline), req("Total Cost of Ownership", multiline)}},
          {"Decision", {req("Risks & Mitigations", multiline), req("Recommendation", multiline)}}}},
        {"weekly_report",
         "Weekly Status Report",
         Category::reports,
         "calendar.badge.checkmark",
         "Wins, KPIs, blockers & next-week priorities",
         {{"Summary",
           {req("Name", text), req("Week Ending", date), req("Highlights & Wins", multiline),
            req("Metrics / KPIs", multiline)}},
          {"Work", {req("Completed", multiline), req("In Progress", multiline)}},
          {"Ahead", {req("Blockers & Help Needed", multiline), req("Priorities Next Week", multiline)}}}},
        {"onboarding_plan",
         "30-60-90 Onboarding Plan",
         Category::hr,
         "figure.walk.arrival",
         "Structured ramp-up with goals & stakeholders",
         {{"Hire", {req("New Hire", text), req("Role", text), req("Manager", text), req("Start Date", date)}},
          {"Plan",
           {req("First Day Checklist", multiline), req("30-Day Goals", multiline), req("60-Day Goals", multiline),
            req("90-Day Goals", multiline)}},
          {"Setup", {req("Key Stakeholders to Meet", multiline), req("Tools & Access", multiline)}}}},
        {"business_case",
         "Business Case",
         Category::reports,
         "chart.bar.doc.horizontal",
         "Options, costs, ROI, risks & decision",
         {{"Overview",
           {req("Initiative", text), req("Sponsor", text), req("Date", date), req("Problem / Opportunity", multiline)}},
          {"Options", {req("Options Considered", multiline), req("Recommended Option", multiline)}},
          {"Economics", {req("Costs", currency), req("Benefits & ROI", multiline), req("Risks", multiline)}},
          {"Plan", {req("Implementation Plan", multiline), req("Decision Requested", multiline)}}}},
        {"application",
         "Job Application",
         Category::forms,
         "person.crop.rectangle.stack",
         "Employment application form",
         {{"Personal", {req("Full Name", text), req("Email", email), req("Phone", phone)}},
          {"Application",
           {req("Position Applied For", text), req("Experience", multiline), req("Signature", signature)}}}},
        {"feedback",
         "Feedback Form",
         Category::forms,
         "star.bubble",
         "Customer feedback collection",
         {{"Contact (Optional)", {opt("Your Name", text), opt("Email", email), req("Date", date)}},
          {"Feedback",
           {req("Service/Product", text), req("Overall Rating", text).withPlaceholder("1-5 stars"),
            req("What did you like?", multiline), req("What could be improved?", multiline),
            opt("Additional Comments", multiline), req("Would you recommend us?", checkbox)}}}},
        {"registration",
         "Registration Form",
         Category::forms,
         "person.crop.circle.badge.plus",
         "Event or program registration",
         {{"Event", {req("Event/Program Name", text)}},
          {"Personal Info",
           {req("Full Name", text), req("Email", email), req("Phone", phone), opt("Organization/Company", text),
            req("Address", multiline)}},
          {"Emergency Contact", {req("Emergency Contact Name", text), req("Emergency Contact Phone", phone)}},
          {"Additional",
           {opt("Special Requirements", multiline), req("Agree to Terms", checkbox), req("Signature", signature)}}}},
        {"certificate",
         "Certificate",
         Category::certificates,
         "rosette",
         "Award or completion certificate",
         {{"Award",
           {req("Certificate Title", text).withSample("Certificate of Completion"), req("Recipient Name", text),
            req("Achievement/Course", text), req("Date", date)}},
          {"Issuer", {req("Issuing Organization", text), req("Authorized Signature", signature)}}}},
        {"award_certificate",
         "Award Certificate",
         Category::certificates,
         "medal.fill",
         "Recognition and achievement award",
         {{"Award",
           {req("Award Title", text).withSample("Employee of the Month"), req("Recipient Name", text),
            req("Achievement Description", multiline)}},
          {"Details", {req("Date Awarded", date), req("Presented By", text), req("Organization", text)}},
          {"Authorization", {req("Authorized Signature", signature)}}}},
        {"training_certificate",
         "Training Certificate",
         Category::certificates,
         "graduationcap.fill",
         "Professional training completion",
         {{"Training",
           {req("Training Program", text), req("Participant Name", text), req("Completion Date", date),
            req("Duration/Hours", text), req("Skills Acquired", multiline)}},
          {"Provider", {req("Training Provider", text), req("Instructor Name", text), req("Certificate Number", text)}},
          {"Certification", {req("Instructor Signature", signature)}}}},
        {"business_letter",
         "Business Letter",
         Category::letters,
         "envelope.badge",
         "Formal business correspondence",
         {{"From", {req("Your Name", text), req("Your Company", text), req("Date", date)}},
          {"To", {req("Recipient Name", text), req("Recipient Company", text)}},
          {"Letter", {req("Subject", text), req("Letter Body", multiline), req("Signature", signature)}}}},
        {"cover_letter",
         "Cover Letter",
         Category::letters,
         "envelope.open.fill",
         "Job application cover letter",
         {{"Your Contact",
           {req("Your Name", text), req("Your Address", multiline), req("Your Email", email), req("Your Phone", phone),
            req("Date", date)}},
          {"Recipient",
           {req("Hiring Manager Name", text), req("Company Name", text), req("Company Address", multiline),
            req("Position Applied For", text)}},
          {"Letter Content",
           {req("Opening Paragraph", multiline).withSample("I am writing to express my interest in..."),
            req("Body - Your Qualifications", multiline), req("Closing Paragraph", multiline)}}}},
        {"recommendation",
         "Recommendation Letter",
         Category::letters,
         "hand.thumbsup.fill",
         "Professional reference letter",
         {{"Recommender",
           {req("Your Name", text), req("Your Title", text), req("Your Organization", text), req("Date", date)}},
          {"Candidate",
           {req("Candidate Name", text), req("Relationship to Candidate", text), req("How Long Known", text)}},
          {"Recommendation",
           {req("Candidate's Strengths", multiline), req("Specific Examples", multiline),
            req("Recommendation Statement", multiline)}},
          {"Signature", {req("Your Signature", signature)}}}},
        {"resume",
         "Professional Resume",
         Category::resumes,
         "person.text.rectangle",
         "Modern resume template",
         {{"Contact", {req("Full Name", text), req("Email", email), req("Phone", phone)}},
          {"Profile",
           {req("Professional Summary", multiline), req("Work Experience", multiline), req("Education", multiline),
            req("Skills", multiline)}}}},
        {"executive_resume",
         "Executive Resume",
         Category::resumes,
         "person.crop.rectangle.stack.fill",
         "C-level executive resume",
         {{"Contact",
           {req("Full Name", text), req("Title/Headline", text), req("Email", email), req("Phone", phone),
            req("LinkedIn URL", text)}},
          {"Summary", {req("Executive Summary", multiline), req("Core Competencies", multiline)}},
          {"Experience", {req("Professional Experience", multiline), req("Key Achievements", multiline)}},
          {"Education & Other",
           {req("Education", multiline), opt("Board Memberships", multiline),
            opt("Publications/Speaking", multiline)}}}},
        {"lease",
         "Lease Agreement",
         Category::real_estate,
         "house",
         "Residential lease contract",
         {{"Parties", {req("Landlord Name", text), req("Tenant Name", text)}},
          {"Property",
           {req("Property Address", multiline), req("Lease Start Date", date), req("Lease End Date", date),
            req("Monthly Rent", currency), req("Security Deposit", currency)}},
          {"Signatures", {req("Landlord Signature", signature), req("Tenant Signature", signature)}}}},
        {"power_of_attorney",
         "Power of Attorney",
         Category::legal,
         "person.badge.key.fill",
         "Legal authority delegation",
         {{"Principal", {req("Principal Name (You)", text), req("Principal Address", multiline)}},
          {"Agent", {req("Agent Name", text), req("Agent Address", multiline)}},
          {"Powers", {req("Powers Granted", multiline), req("Effective Date", date), opt("Expiration Date", date)}},
          {"Signatures",
           {req("Principal Signature", signature), req("Witness 1 Name", text), req("Witness 1 Signature", signature),
            req("Witness 2 Name", text), req("Witness 2 Signature", signature)}}}},
        {"will",
         "Last Will & Testament",
         Category::legal,
         "scroll.fill",
         "Basic will template",
         {{"Testator", {req("Testator Name (You)", text), req("Address", multiline), req("Date of Birth", date)}},
          {"Executor", {req("Executor Name", text), req("Executor Address", multiline)}},
          {"Bequests",
           {req("Beneficiaries & Bequests", multiline), req("Residuary Estate", multiline),
            opt("Special Instructions", multiline)}},
          {"Execution",
           {req("Testator Signature", signature), req("Date Signed", date), req("Witness 1 Name", text),
            req("Witness 1 Signature", signature), req("Witness 2 Name", text),
            req("Witness 2 Signature", signature)}}}},
        {"offer_letter",
         "Offer Letter",
         Category::hr,
         "person.badge.plus",
         "Employment offer letter",
         {{"Company", {req("Company Name", text)}},
          {"Offer",
           {req("Candidate Name", text), req("Position", text), req("Start Date", date), req("Salary", currency),
            req("Benefits", multiline)}},
          {"Signature", {req("HR Signature", signature)}}}},
        {"termination",
         "Termination Letter",
         Category::hr,
         "person.fill.xmark",
         "Employment termination notice",
         {{"Company", {req("Company Name", text), req("Date", date)}},
          {"Employee", {req("Employee Name", text), req("Employee Position", text), req("Termination Date", date)}},
          {"Details",
           {req("Reason for Termination", multiline), req("Final Pay Details", multiline),
            req("Benefits Information", multiline), req("Return of Property", multiline)}},
          {"Authorization", {req("HR Representative", text), req("HR Signature", signature)}}}},
        {"performance_review",
         "Performance Review",
         Category::hr,
         "chart.bar.fill",
         "Employee evaluation form",
         {{"Employee Info",
           {req("Employee Name", text), req("Position", text), req("Department", text), req("Review Period", text)}},
          {"Reviewer", {req("Reviewer Name", text), req("Review Date", date)}},
          {"Performance",
           {req("Goals Achieved", multiline), req("Strengths", multiline), req("Areas for Improvement", multiline),
            req("Goals for Next Period", multiline),
            req("Overall Rating", text).withPlaceholder("Exceeds/Meets/Below Expectations")}},
          {"Signatures",
           {opt("Employee Comments", multiline), req("Employee Signature", signature),
            req("Reviewer Signature", signature)}}}},
        {"patient_consent",
         "Patient Consent Form",
         Category::healthcare,
         "cross.case",
         "Medical treatment consent",
         {{"Patient", {req("Patient Name", text), req("Date of Birth", date)}},
          {"Treatment",
           {req("Procedure/Treatment", text), req("Provider Name", text), req("Consent Statement", multiline)}},
          {"Consent", {req("Patient Signature", signature), req("Date", date)}}}},
        {"medical_history",
         "Medical History Form",
         Category::healthcare,
         "heart.text.square.fill",
         "Patient medical background",
         {{"Patient Info",
           {req("Patient Name", text), req("Date of Birth", date), req("Gender", text), req("Emergency Contact", text),
            req("Emergency Phone", phone)}},
          {"Medical Info",
           {req("Current Medications", multiline), req("Allergies", multiline),
            req("Past Medical Conditions", multiline), req("Surgical History", multiline),
            req("Family Medical History", multiline)}},
          {"Signature", {req("Patient Signature", signature), req("Date", date)}}}},
        {"hipaa",
         "HIPAA Authorization",
         Category::healthcare,
         "lock.shield.fill",
         "Medical records release",
         {{"Patient", {req("Patient Name", text), req("Date of Birth", date), req("Patient Address", multiline)}},
          {"Recipient", {req("Authorized Recipient", text), req("Recipient Address", multiline)}},
          {"Disclosure",
           {req("Information to Disclose", multiline), req("Purpose of Disclosure", multiline),
            req("Expiration Date", date)}},
          {"Authorization", {req("Patient Signature", signature), req("Date Signed", date)}}}},
        {"purchase_agreement",
         "Purchase Agreement",
         Category::real_estate,
         "house.fill",
         "Real estate purchase contract",
         {{"Buyer", {req("Buyer Name", text), req("Buyer Address", multiline)}},
          {"Seller", {req("Seller Name", text), req("Seller Address", multiline)}},
          {"Property", {req("Property Address", multiline), req("Legal Description", multiline)}},
          {"Terms",
           {req("Purchase Price", currency), req("Earnest Money", currency), req("Closing Date", date),
            req("Contingencies", multiline)}},
          {"Signatures", {req("Buyer Signature", signature), req("Seller Signature", signature)}}}},
        {"rental_application",
         "Rental Application",
         Category::real_estate,
         "key.fill",
         "Tenant application form",
         {{"Personal Info",
           {req("Applicant Name", text), req("Date of Birth", date), req("Social Security Number", text),
            req("Phone", phone), req("Email", email)}},
          {"Current Residence",
           {req("Current Address", multiline), req("Current Landlord", text), req("Landlord Phone", phone),
            req("Monthly Rent", currency)}},
          {"Employment", {req("Employer Name", text), req("Position", text), req("Monthly Income", currency)}},
          {"Application",
           {req("Property Applying For", multiline), req("Desired Move-In Date", date),
            req("Applicant Signature", signature), req("Date", date)}}}},
    };
    // Returning a reference is sound because the vector is static, and `const` keeps callers from
    // altering the data that later builds read.
    return specs;
}

// Turns one spec into a field with a new random id, so calling it twice with the same spec gives
// two fields that compare unequal. The optional parts stay absent when their pointer is null; the
// placeholder is the exception, as the field stores it as a plain string.
TemplateFieldDefinition makeField(const FieldSpec& spec) {
    std::optional<QStringList> options;
    // `split` keeps empty parts by default, so a doubled or trailing "|" would add an empty
    // choice: "A||B" gives three entries. Spaces around the separator would stay in the choices
    // too, which is why the catalogue writes "On Track|At Risk" with none.
    if (spec.options) options = QString::fromUtf8(spec.options).split(QLatin1Char('|'));
    // The empty string passed for a missing placeholder is the signal for `make` to use the label.
    // Default and sample are passed on as optionals, so null in the spec arrives as nullopt and
    // not as an empty text. Both are `const char*` in the spec and optional strings in `make`, so
    // the compiler wouldn't notice if the two arguments were swapped.
    return TemplateFieldDefinition::make(
        QString::fromUtf8(spec.label), optionalText(spec.placeholder).value_or(QString()), spec.type, spec.required,
        optionalText(spec.defaultValue), optionalText(spec.sample), std::move(options));
}

// Flattens the nested spec into one field list plus sections that refer to it by id. It works in
// two passes: first it appends the fields and notes each section's index range, then makeSections
// turns the ranges into id lists. For "nda", whose sections have 2, 3 and 2 fields, the list has 7
// fields and the ranges are 0 to 1, 2 to 4 and 5 to 6.
IndustryTemplate build(const TemplateSpec& spec) {
    IndustryTemplate t;
    t.id = QString::fromUtf8(spec.id);
    t.name = QString::fromUtf8(spec.name);
    t.description = QString::fromUtf8(spec.description);
    t.category = spec.category;
    t.icon = QString::fromUtf8(spec.icon);
    // The same for each built-in template, as the spec has no version of its own.
    t.version = QStringLiteral("1.0");
    // Ranges are kept as indices and not as pointers to fields, since appending to `t.fields` may
    // move its elements while the ranges are still being collected.
    QList<IndustryTemplateManager::SectionRange> ranges;
    for (const auto& section : spec.sections) {
        // Must be read before the section's fields are appended: the current size is the index
        // that the next field will get. In "nda" it is 0, then 2, then 5.
        const qsizetype first = t.fields.size();
        for (const auto& field : section.fields) t.fields.append(makeField(field));
        // `last` is inclusive, hence the minus one. A section without fields gives a `last` one
        // below `first`, for example 2 to 1, which makeSections reports and leaves out. The next
        // section then starts at the same `first`, so the ranges around the empty one still meet
        // without a gap.
        ranges.append({QString::fromUtf8(section.title), first, t.fields.size() - 1});
    }
    // Has to wait until the loop is done, because the bounds are checked against the full field
    // list and the ids are taken from it.
    t.sections = IndustryTemplateManager::makeSections(ranges, t.fields);
    // Cross-checks the index arithmetic above, since makeSections tests each range alone and can't
    // see gaps or overlaps. If `last` were stored without the minus one, "nda" would get 0 to 2
    // and then 2 to 5; both are within bounds, but field 2 would be listed twice and the check
    // would fail. An empty section doesn't trigger it, as the others still cover the fields. A
    // failure is logged and the template is returned all the same.
    if (!t.sectionsCoverFields())
        TSAppLogger::shared().logError(QStringLiteral("Template %1: sections do not cover its fields").arg(t.id));
    return t;
}

}  // namespace

// Resolves inclusive index ranges into sections that hold field ids, in the order of the ranges.
// Each range is judged alone: 0 to 1 followed by 1 to 2 is accepted for three fields although
// field 1 is shared, so a caller that needs full coverage must test it with sectionsCoverFields.
// `fields` must be the list that ends up in the template, because the ids copied here are matched
// against it later.
QList<TemplateSection> IndustryTemplateManager::makeSections(const QList<SectionRange>& ranges,
                                                             const QList<TemplateFieldDefinition>& fields) {
    QList<TemplateSection> sections;
    for (const auto& range : ranges) {
        // Together the three tests make the loop below stay within the list and run at least once.
        // Equal ends are fine and mean one field. With 7 fields, 5 to 6 passes, 5 to 7 fails
        // because 7 is not below the size, and 0 to -1 fails as an empty range. With an empty
        // field list no range can pass.
        if (range.first < 0 || range.first > range.last || range.last >= fields.size()) {
            // Each `arg` call fills the lowest numbered marker still left, so the calls must keep
            // the order title, first, last, size.
            TSAppLogger::shared().logError(QStringLiteral("Template section \"%1\": fields %2 to %3 out of %4")
                                               .arg(range.title)
                                               .arg(range.first)
                                               .arg(range.last)
                                               .arg(fields.size()));
            // A bad range costs its own section and no other. The result can then be shorter than
            // `ranges`, so a section's position need not match the position of its range.
            continue;
        }
        QList<QUuid> ids;
        // The bound is inclusive, to match the way build stores `last`; with `<` the final field
        // of each section would be missing, and a section with one field would come out empty.
        for (qsizetype i = range.first; i <= range.last; ++i) ids.append(fields.at(i).id);
        // TemplateSection::make draws the section's random id, so the same ranges and fields give
        // new section ids on each call.
        sections.append(TemplateSection::make(range.title, std::move(ids)));
    }
    return sections;
}

// Builds the whole catalogue anew on each call and caches nothing. Field and section ids therefore
// differ between two calls, and so a template from one call doesn't equal its counterpart from
// another, although their template ids match. Code that stores values under field ids has to keep
// the list it got them from, or look the template up by its own id and accept new field ids.
QList<IndustryTemplate> IndustryTemplateManager::builtInTemplates() {
    QList<IndustryTemplate> templates;
    // The cast is there because std::vector reports an unsigned size while QList takes the signed
    // qsizetype. Reserving avoids regrowing the list as the templates are appended.
    templates.reserve(qsizetype(catalogue().size()));
    // A template whose sections were logged as faulty is still added, so the result has one
    // template per catalogue entry, in the same order.
    for (const auto& spec : catalogue()) templates.append(build(spec));
    return templates;
}
