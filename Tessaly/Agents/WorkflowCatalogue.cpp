/*
 * Builds the built-in templates as plain data: each is a Workflow with an ordered list of steps,
 * and nothing here runs a step or fills in a token. A local helper turns the literals into a
 * Workflow, two functions supply numbers 1 to 10 and 11 to 16, and catalogue() joins them. The
 * first group is built again on each call, the second once and then shared. Within a template the
 * steps are tied together only by tokens in their prompts, such as {previous_output}, so step
 * order and token spelling carry meaning that the compiler cannot check.
 */
#include "Tessaly/Agents/WorkflowEngine.h"

// The built-in catalogue, version 3: sixteen templates in the order the engine lists them.

namespace {

// Name, icon, colour and description share one type, and the last three stand side by side in the
// call. Swapping two of them still compiles, so compare a new entry with an existing one: Contract
// Review passes "building.columns.fill", then "indigo", then its descriptive sentence. The
// category between the name and the icon has a type of its own, so leaving it out or misplacing it
// does not compile. In this file the bare make builds a whole workflow, while WorkflowStep::make
// builds one step of it.
Workflow make(QString name, WorkflowCategory category, QString icon, QString color, QString description,
              QList<WorkflowStep> steps) {
    // The object starts from Workflow's own defaults, and a field that is not assigned below keeps
    // them in all sixteen templates. A field newly added to Workflow therefore reaches the
    // catalogue with its default value until it gets a line here. If its value has to differ
    // between templates, it also needs a parameter and an argument in the calls.
    Workflow workflow;
    // The parameters are taken by value, so a temporary from the call is moved along and its text
    // is not copied. After the move a parameter is valid but its content is unspecified, so no
    // later line may read name, description, icon, color or steps again. The texts come from
    // QStringLiteral, which lays the characters out at compile time, so building these strings
    // needs no allocation.
    workflow.name = std::move(name);
    // Long texts in the calls are split into adjacent literals, which the compiler joins with
    // nothing in between. The space at the end of a piece is therefore part of the text: without
    // the one after "question bank, and " the first description would read "andfollow-up
    // templates". The descriptions are phrases without a final full stop and hold no tokens in
    // braces; tokens occur only in the prompts and titles given to steps.
    workflow.description = std::move(description);
    // The icon is kept as a symbol name in plain text and is not looked up here, so this code does
    // not notice a misspelled name. Icons need not be unique: Invoice Processor and Content
    // Creation Pipeline both use "doc.text.fill". An icon is therefore no key for finding a
    // template.
    workflow.icon = std::move(icon);
    // This is a colour word and not a QColor, while paintIconTile takes a QColor, so the word has
    // to be converted before a tile can be painted. Eight words are in use: blue, indigo, orange,
    // green, teal, cyan, purple and red. Templates share them, for instance cyan on numbers 8, 10
    // and 16, so a colour does not identify a template either. A new word needs a check that the
    // conversion knows it.
    workflow.color = std::move(color);
    // The category does not follow the order of the list. Productivity holds numbers 3, 11 and 15,
    // legal holds only number 6, and the other six categories hold two each, such as career with 1
    // and 2 or networking with 10 and 16. Code that shows the templates by category has to group
    // them itself, and a position within a category is not a position in the list: Vendor
    // Comparison is number 14 overall but the second one under finance.
    workflow.category = category;
    // Every catalogue entry passes through this function, so this one line flags all sixteen and
    // no single entry can leave the flag out. A Workflow put together in another way does not get
    // the flag from here.
    workflow.isTemplate = true;
    // The steps keep the order of the braced list, and the prompts depend on it. {previous_output}
    // refers to the step just before, and {step_0_output} to the first step, counted from 0. In
    // Meeting Follow-Up the email step takes its summary from {step_0_output}, which is Notes
    // Summary, and its action items from {previous_output}, which is Action Items. A new step
    // placed right before the email would change what {previous_output} refers to, while
    // {step_0_output} would still mean Notes Summary.
    workflow.steps = std::move(steps);
    // The local is moved or built directly into the result, so returning it copies no steps. The
    // braced lists that collect the results are different: elements of an initializer list are
    // const, so QList copies each Workflow out of them. Those copies stay cheap, because QString
    // and QList share their data until one side is changed.
    return workflow;
}

// Builds ten workflows with 39 steps afresh on each call and returns them by value, so a caller
// may change its list without affecting another. Whatever WorkflowStep::make or the Workflow
// constructor creates per object is created again each time, which is not so for numbers 11 to 16.
// The number comments count from 1, so number 10, Networking Outreach, sits at index 9. An entry
// inserted here moves all later ones, the extended group included, down by one place; one added at
// the end of the extended group moves none.
QList<Workflow> firstTemplates() {
    // No first step uses {previous_output}, as no step comes before it, so a step moved to the
    // front has to lose that token. Later steps differ in their source. The action steps of Quick
    // Document Digest and Contract Review read {document_text}, so their items do not depend on
    // what an earlier summary or analysis kept. Invoice Processor gives its action step
    // {previous_output}, the findings of Validate. In Networking Outreach the follow-up plan takes
    // {step_0_output}, the contact research, and passes over the outreach messages in between.
    return {
        // 1
        make(QStringLiteral("Interview Prep Pipeline"), WorkflowCategory::career, QStringLiteral("person.2.circle"),
             QStringLiteral("blue"),
             QStringLiteral("Complete interview preparation: company research, talking points, question bank, and "
                            "follow-up templates"),
             {
                 WorkflowStep::make(
                     QStringLiteral("Company Research"), WorkflowStepType::aiGenerate,
                     QStringLiteral("Research {company} thoroughly. Cover: mission, culture, recent news, financials, "
                                    "competitors, key leadership. Make it actionable for an interview."),
                     QStringLiteral(
                         "You are a corporate research analyst. Provide detailed, accurate company intelligence.")),
                 WorkflowStep::make(
                     QStringLiteral("Role Analysis"), WorkflowStepType::aiAnalyze,
                     QStringLiteral("Analyze this job role at {company}: {role}\n\nJob Description: "
                                    "{job_description}\n\nPrevious research:\n{previous_output}"),
                     QStringLiteral("Analyze the role requirements and match against typical candidate profiles. "
                                    "Identify key skills, challenges, and growth opportunities.")),
                 WorkflowStep::make(
                     QStringLiteral("Talking Points"), WorkflowStepType::aiGenerate,
                     QStringLiteral("Based on the company research and role analysis:\n{previous_output}\n\nGenerate 7 "
                                    "powerful talking points for {user_name} ({user_headline}) to use in the "
                                    "interview. Include specific achievements to highlight."),
                     QStringLiteral("Create compelling, specific talking points. Each should have a hook, context, and "
                                    "impact metric.")),
                 WorkflowStep::make(
                     QStringLiteral("Question Bank"), WorkflowStepType::aiGenerate,
                     QStringLiteral(
                         "Generate interview questions and answers:\n\nContext:\n{previous_output}\n\n1. 8 questions "
                         "they will likely ask (with STAR-method answers)\n2. 6 smart questions to ask them"),
                     QStringLiteral("Generate realistic interview questions with detailed answer frameworks.")),
                 WorkflowStep::make(
                     QStringLiteral("Follow-Up Email"), WorkflowStepType::aiGenerate,
                     QStringLiteral(
                         "Write a post-interview thank you email for {user_name} after interviewing at {company} for "
                         "the {role} position. Reference key discussion points from the talking points."),
                     QStringLiteral("Write a professional, memorable thank-you email that reinforces candidacy.")),
                 WorkflowStep::make(QStringLiteral("Create Reminder"), WorkflowStepType::createReminder,
                                    QStringLiteral("Follow up on {company} interview for {role} position"), QString()),
             }),
        // 2
        make(QStringLiteral("Job Application Package"), WorkflowCategory::career, QStringLiteral("briefcase.fill"),
             QStringLiteral("indigo"),
             QStringLiteral("Generate tailored resume highlights, cover letter, and application tracker entry"),
             {
                 WorkflowStep::make(
                     QStringLiteral("Job Analysis"), WorkflowStepType::aiAnalyze,
                     QStringLiteral("Analyze this job posting:\n\nCompany: {company}\nRole: {role}\nDescription: "
                                    "{job_description}\n\nIdentify: key requirements, must-have skills, nice-to-have "
                                    "skills, culture signals, and red flags."),
                     QStringLiteral("You are an expert job posting analyst. Extract actionable insights.")),
                 WorkflowStep::make(QStringLiteral("Resume Tailoring"), WorkflowStepType::aiGenerate,
                                    QStringLiteral("Based on the job analysis:\n{previous_output}\n\nGenerate tailored "
                                                   "resume bullet points for {user_name} ({user_headline}). Focus on "
                                                   "matching the key requirements. Use metrics and achievements."),
                                    QStringLiteral("Generate ATS-optimized resume content. Use action verbs, "
                                                   "quantified achievements, and keyword matching.")),
                 WorkflowStep::make(
                     QStringLiteral("Cover Letter"), WorkflowStepType::aiGenerate,
                     QStringLiteral(
                         "Write a compelling cover letter for {user_name} applying to {company} for the {role} "
                         "position.\n\nJob Analysis:\n{step_0_output}\n\nResume Highlights:\n{previous_output}"),
                     QStringLiteral("Write a persuasive, personalized cover letter. Show genuine interest and specific "
                                    "value proposition. Keep under 400 words.")),
                 WorkflowStep::make(QStringLiteral("Create Task"), WorkflowStepType::createTask,
                                    QStringLiteral("Submit application to {company} for {role}"), QString()),
             }),
        // 3
        make(QStringLiteral("Daily Executive Briefing"), WorkflowCategory::productivity, QStringLiteral("sun.max.fill"),
             QStringLiteral("orange"),
             QStringLiteral("AI-generated morning briefing with priorities, schedule review, and action items"),
             {
                 WorkflowStep::make(
                     QStringLiteral("Priority Analysis"), WorkflowStepType::aiAnalyze,
                     QStringLiteral("Analyze my current tasks and priorities for today ({date}):\n\nPending Tasks: "
                                    "{pending_tasks}\nToday's Meetings: {meetings}\nOverdue Items: {overdue}\n\nCreate "
                                    "an Eisenhower priority matrix."),
                     QStringLiteral(
                         "You are an executive productivity consultant. Prioritize ruthlessly and practically.")),
                 WorkflowStep::make(
                     QStringLiteral("Schedule Optimization"), WorkflowStepType::aiGenerate,
                     QStringLiteral(
                         "Based on priorities:\n{previous_output}\n\nCreate an optimized hour-by-hour schedule for "
                         "today. Factor in energy curves (peak focus 9-12am), meeting prep time, and buffer zones."),
                     QStringLiteral(
                         "Create a realistic, optimized daily schedule. Include breaks and transition time.")),
                 WorkflowStep::make(QStringLiteral("Key Talking Points"), WorkflowStepType::aiGenerate,
                                    QStringLiteral("For today's meetings:\n{meetings}\n\nGenerate brief talking points "
                                                   "and preparation notes for each meeting."),
                                    QStringLiteral("Generate concise, useful meeting prep notes.")),
             }),
        // 4
        make(QStringLiteral("Meeting Follow-Up"), WorkflowCategory::secretary, QStringLiteral("checkmark.message"),
             QStringLiteral("green"),
             QStringLiteral("Generate meeting notes summary, action items, and follow-up emails"),
             {
                 WorkflowStep::make(QStringLiteral("Notes Summary"), WorkflowStepType::aiSummarize,
                                    QStringLiteral("Meeting notes:\n{meeting_notes}\n\nSummarize into: key decisions, "
                                                   "discussion points, and unresolved items."),
                                    QString()),
                 WorkflowStep::make(
                     QStringLiteral("Action Items"), WorkflowStepType::aiGenerate,
                     QStringLiteral("From these meeting notes:\n{previous_output}\n\nExtract ALL action items with: "
                                    "owner, deadline, and priority. Format as a clear checklist."),
                     QStringLiteral("Extract every action item. Be thorough. Include implicit commitments.")),
                 WorkflowStep::make(
                     QStringLiteral("Follow-Up Email"), WorkflowStepType::aiGenerate,
                     QStringLiteral("Write a professional meeting follow-up email "
                                    "summarizing:\n{step_0_output}\n\nAction Items:\n{previous_output}"),
                     QStringLiteral(
                         "Write a clear, professional follow-up email that ensures alignment and accountability.")),
             }),
        // 5
        make(QStringLiteral("Quick Document Digest"), WorkflowCategory::documents,
             QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("teal"),
             QStringLiteral("Summarize a document, extract key facts, actions, and save a reusable report"),
             {
                 WorkflowStep::make(QStringLiteral("Executive Summary"), WorkflowStepType::aiSummarize,
                                    QStringLiteral("{document_text}"),
                                    QStringLiteral("Summarize the document faithfully. Include purpose, parties, "
                                                   "dates, amounts, and important qualifications.")),
                 WorkflowStep::make(
                     QStringLiteral("Key Facts"), WorkflowStepType::aiAnalyze,
                     QStringLiteral("Document:\n{document_text}\n\nSummary:\n{previous_output}"),
                     QStringLiteral(
                         "Extract key facts in a structured list and cite page or section references when available.")),
                 WorkflowStep::make(QStringLiteral("Actions"), WorkflowStepType::extractActions,
                                    QStringLiteral("{document_text}"), QString()),
                 WorkflowStep::make(QStringLiteral("Save Report"), WorkflowStepType::saveDocument,
                                    QStringLiteral("Document Digest"), QString()),
             }),
        // 6
        make(QStringLiteral("Contract Review"), WorkflowCategory::legal, QStringLiteral("building.columns.fill"),
             QStringLiteral("indigo"),
             QStringLiteral("Identify obligations, deadlines, risks, unusual clauses, and negotiation points"),
             {
                 WorkflowStep::make(
                     QStringLiteral("Contract Map"), WorkflowStepType::aiAnalyze, QStringLiteral("{document_text}"),
                     QStringLiteral("Map parties, effective date, term, renewal, payment, termination, liability, "
                                    "confidentiality, dispute, and governing-law clauses. Do not give legal advice.")),
                 WorkflowStep::make(QStringLiteral("Risk Review"), WorkflowStepType::aiAnalyze,
                                    QStringLiteral("Contract:\n{document_text}\n\nClause map:\n{previous_output}"),
                                    QStringLiteral("Flag ambiguous, one-sided, missing, or unusual clauses. Explain "
                                                   "practical impact and cite the relevant text.")),
                 WorkflowStep::make(QStringLiteral("Obligations"), WorkflowStepType::extractActions,
                                    QStringLiteral("{document_text}"), QString()),
                 WorkflowStep::make(QStringLiteral("Save Review"), WorkflowStepType::saveDocument,
                                    QStringLiteral("Contract Review"), QString()),
             }),
        // 7
        make(QStringLiteral("Invoice Processor"), WorkflowCategory::finance, QStringLiteral("doc.text.fill"),
             QStringLiteral("green"),
             QStringLiteral("Extract invoice fields, validate totals, and create payment tasks"),
             {
                 WorkflowStep::make(
                     QStringLiteral("Extract Invoice"), WorkflowStepType::aiAnalyze, QStringLiteral("{document_text}"),
                     QStringLiteral("Extract vendor, customer, invoice number, dates, currency, line items, subtotal, "
                                    "tax, total, payment terms, and bank details as structured Markdown.")),
                 WorkflowStep::make(
                     QStringLiteral("Validate"), WorkflowStepType::aiAnalyze,
                     QStringLiteral("Original invoice:\n{document_text}\n\nExtracted data:\n{previous_output}"),
                     QStringLiteral("Check arithmetic, duplicate charges, missing fields, suspicious payment changes, "
                                    "and overdue status.")),
                 WorkflowStep::make(QStringLiteral("Payment Action"), WorkflowStepType::extractActions,
                                    QStringLiteral("{previous_output}"), QString()),
                 WorkflowStep::make(QStringLiteral("Save Invoice Report"), WorkflowStepType::saveDocument,
                                    QStringLiteral("Invoice Review"), QString()),
             }),
        // 8
        make(QStringLiteral("Translated Summary"), WorkflowCategory::documents, QStringLiteral("globe"),
             QStringLiteral("cyan"), QStringLiteral("Translate a document, summarize it, and save the result"),
             {
                 WorkflowStep::make(QStringLiteral("Translate"), WorkflowStepType::translate,
                                    QStringLiteral("Translate this document into {target_language}, preserving "
                                                   "headings and tables:\n\n{document_text}"),
                                    QString()),
                 WorkflowStep::make(QStringLiteral("Summarize"), WorkflowStepType::aiSummarize,
                                    QStringLiteral("{previous_output}"), QString()),
                 WorkflowStep::make(QStringLiteral("Save Translation"), WorkflowStepType::saveDocument,
                                    QStringLiteral("Translated Document Summary"), QString()),
             }),
        // 9
        make(QStringLiteral("Content Creation Pipeline"), WorkflowCategory::writing, QStringLiteral("doc.text.fill"),
             QStringLiteral("purple"), QStringLiteral("Research, draft, refine, and optimize professional content"),
             {
                 WorkflowStep::make(
                     QStringLiteral("Research & Outline"), WorkflowStepType::aiGenerate,
                     QStringLiteral("Research and create a detailed outline for: {topic}\n\nTarget audience: "
                                    "{audience}\nFormat: {format}\nTone: {tone}"),
                     QStringLiteral(
                         "Create a comprehensive research-backed outline with key points, data, and structure.")),
                 WorkflowStep::make(
                     QStringLiteral("First Draft"), WorkflowStepType::aiGenerate,
                     QStringLiteral("Write a complete first draft based on this "
                                    "outline:\n{previous_output}\n\nMaintain the specified tone and audience focus."),
                     QStringLiteral("Write engaging, professional content. Use clear structure, compelling arguments, "
                                    "and smooth transitions.")),
                 WorkflowStep::make(
                     QStringLiteral("Edit & Refine"), WorkflowStepType::aiTransform,
                     QStringLiteral("Edit and refine this draft for clarity, impact, and "
                                    "professionalism:\n{previous_output}\n\nFix: grammar, flow, redundancy, weak "
                                    "phrases. Strengthen: opening, transitions, conclusion."),
                     QStringLiteral(
                         "You are a senior editor. Improve without changing the voice. Focus on clarity and impact.")),
                 WorkflowStep::make(
                     QStringLiteral("SEO & Optimization"), WorkflowStepType::aiAnalyze,
                     QStringLiteral("Optimize this content:\n{previous_output}\n\nSuggest: better title options, meta "
                                    "description, keywords, readability improvements, and social media snippets."),
                     QStringLiteral("Optimize for discoverability and engagement while maintaining quality.")),
             }),
        // 10
        make(QStringLiteral("Networking Outreach"), WorkflowCategory::networking, QStringLiteral("person.3.fill"),
             QStringLiteral("cyan"),
             QStringLiteral("Research contact, craft personalized message, plan follow-up strategy"),
             {
                 WorkflowStep::make(
                     QStringLiteral("Contact Research"), WorkflowStepType::aiGenerate,
                     QStringLiteral(
                         "Research this professional contact for networking:\n\nName: {contact_name}\nCompany: "
                         "{contact_company}\nRole: {contact_role}\n\nFind: common interests, mutual connections "
                         "potential, conversation starters, and value I can offer as {user_name} ({user_headline})."),
                     QStringLiteral("Research for networking purposes. Focus on genuine connection points.")),
                 WorkflowStep::make(
                     QStringLiteral("Outreach Message"), WorkflowStepType::aiGenerate,
                     QStringLiteral(
                         "Based on research:\n{previous_output}\n\nCraft 3 personalized outreach messages (LinkedIn, "
                         "email, and brief intro). Each under 150 words. Be authentic, not salesy."),
                     QStringLiteral(
                         "Write natural, personalized networking messages. No templates or generic phrases.")),
                 WorkflowStep::make(
                     QStringLiteral("Follow-Up Plan"), WorkflowStepType::aiGenerate,
                     QStringLiteral("Create a 30-day follow-up strategy for "
                                    "{contact_name}:\n\nContext:\n{step_0_output}\n\nInclude: timing, channel, content "
                                    "ideas, and value-add touchpoints."),
                     QStringLiteral("Create a thoughtful follow-up strategy that builds genuine relationships.")),
                 WorkflowStep::make(QStringLiteral("Create Reminder"), WorkflowStepType::createReminder,
                                    QStringLiteral("Follow up with {contact_name} at {contact_company}"), QString()),
             }),
    };
}

}  // namespace

// A token must be spelled alike in all steps of a template: {client} occurs in four of the five
// steps of Proposal Builder, and {client_name} in one of them would be a separate name. The text
// of a saveDocument step is a title and not an instruction, as in "Proposal — {client}". Such a
// step need not come last: a reminder follows it in Meeting Notes → Actions, and a task in
// Proposal Builder and Project Health Check. Because of the arrow and the dashes, the compiler
// must read this file in the encoding it is saved in.
const QList<Workflow>& WorkflowEngine::extendedTemplates() {
    // The list is built when control first reaches this line, and the language lets one thread do
    // that while others wait, so no lock is needed here. Later calls skip the construction and see
    // the same six workflows with the same 24 steps. Texts put in here must therefore hold for the
    // whole run of the program. A changing value such as the day has to stay a token, as in
    // "Weekly Report — {date}", because a date written in at this point would stay that of the
    // first call.
    static const QList<Workflow> templates{
        // 11
        make(
            QStringLiteral("Weekly Work Report"), WorkflowCategory::productivity,
            QStringLiteral("chart.bar.doc.horizontal"), QStringLiteral("indigo"),
            QStringLiteral("Turn live task, project, money and relationship signals into a manager-ready weekly report "
                           "and next-week plan"),
            {
                WorkflowStep::make(
                    QStringLiteral("Analyze Signals"), WorkflowStepType::aiAnalyze,
                    QStringLiteral(
                        "Work signals computed from my data:\n{work_signals}\n\nPending "
                        "tasks:\n{pending_tasks}\n\nIdentify wins, risks, and the three most important priorities."),
                    QStringLiteral("You are a chief of staff. Use only the supplied data.")),
                WorkflowStep::make(
                    QStringLiteral("Write Report"), WorkflowStepType::aiGenerate,
                    QStringLiteral(
                        "Write a concise weekly status report for {user_name} ({user_headline}) with sections: "
                        "Highlights, Metrics, Risks & Blockers, Priorities Next Week.\n\nAnalysis:\n{previous_output}"),
                    QStringLiteral("Write crisp, executive-ready prose with bullet points. No invented numbers.")),
                WorkflowStep::make(QStringLiteral("Save Report"), WorkflowStepType::saveDocument,
                                   QStringLiteral("Weekly Report — {date}"), QString()),
            }),
        // 12
        make(QStringLiteral("Meeting Notes → Actions"), WorkflowCategory::secretary,
             QStringLiteral("person.3.sequence.fill"), QStringLiteral("purple"),
             QStringLiteral(
                 "Convert raw meeting notes into minutes, decisions, owned action items, and a follow-up email"),
             {
                 WorkflowStep::make(QStringLiteral("Minutes"), WorkflowStepType::aiSummarize,
                                    QStringLiteral("Meeting: {meeting_title}\nNotes:\n{meeting_notes}"), QString()),
                 WorkflowStep::make(QStringLiteral("Decisions & Actions"), WorkflowStepType::extractActions,
                                    QStringLiteral("From these minutes, list decisions and action items with owner and "
                                                   "due date:\n{previous_output}"),
                                    QString()),
                 WorkflowStep::make(QStringLiteral("Follow-up Email"), WorkflowStepType::aiGenerate,
                                    QStringLiteral("Write a follow-up email to attendees of {meeting_title} "
                                                   "summarising decisions and action items:\n{previous_output}"),
                                    QStringLiteral("Professional, brief, and specific.")),
                 WorkflowStep::make(QStringLiteral("Save Minutes"), WorkflowStepType::saveDocument,
                                    QStringLiteral("Minutes — {meeting_title}"), QString()),
                 WorkflowStep::make(QStringLiteral("Follow-up Reminder"), WorkflowStepType::createReminder,
                                    QStringLiteral("Check progress on actions from {meeting_title}"), QString()),
             }),
        // 13
        make(QStringLiteral("Proposal Builder"), WorkflowCategory::writing, QStringLiteral("lightbulb.max.fill"),
             QStringLiteral("orange"),
             QStringLiteral("Research a client problem and draft a persuasive proposal with scope, timeline, pricing "
                            "options and risks"),
             {
                 WorkflowStep::make(
                     QStringLiteral("Problem Framing"), WorkflowStepType::aiAnalyze,
                     QStringLiteral("Client: {client}\nNeed: {client_need}\nBudget or constraints: "
                                    "{constraints}\n\nFrame the problem, success criteria, and stakeholders."),
                     QStringLiteral("Think like a management consultant. Flag assumptions explicitly.")),
                 WorkflowStep::make(
                     QStringLiteral("Solution & Scope"), WorkflowStepType::aiGenerate,
                     QStringLiteral(
                         "Design an approach with phases, deliverables, and what is out of scope:\n{previous_output}"),
                     QString()),
                 WorkflowStep::make(
                     QStringLiteral("Draft Proposal"), WorkflowStepType::aiGenerate,
                     QStringLiteral("Write a client proposal from {user_name} to {client} with: Executive Summary, "
                                    "Understanding, Approach, Deliverables, Timeline, Three pricing options, Risks, "
                                    "Next Steps.\n\n{step_0_output}\n\n{previous_output}"),
                     QStringLiteral("Persuasive, specific, and honest. No guaranteed outcomes.")),
                 WorkflowStep::make(QStringLiteral("Save Proposal"), WorkflowStepType::saveDocument,
                                    QStringLiteral("Proposal — {client}"), QString()),
                 WorkflowStep::make(QStringLiteral("Follow Up"), WorkflowStepType::createTask,
                                    QStringLiteral("Send proposal to {client} and schedule a review call"), QString()),
             }),
        // 14
        make(QStringLiteral("Vendor Comparison"), WorkflowCategory::finance, QStringLiteral("checklist.checked"),
             QStringLiteral("teal"),
             QStringLiteral("Compare vendors on weighted criteria, total cost of ownership and risk, then recommend"),
             {
                 WorkflowStep::make(
                     QStringLiteral("Scorecard"), WorkflowStepType::aiAnalyze,
                     QStringLiteral(
                         "Need: {purchase}\nVendors and details:\n{vendor_details}\n\nBuild a weighted scorecard "
                         "(price, quality, support, security, delivery) with scores and rationale."),
                     QStringLiteral("Use only supplied facts; mark unknowns as 'needs confirmation'.")),
                 WorkflowStep::make(
                     QStringLiteral("TCO & Risk"), WorkflowStepType::aiAnalyze,
                     QStringLiteral(
                         "Estimate 3-year total cost of ownership and key risks for each vendor:\n{previous_output}"),
                     QString()),
                 WorkflowStep::make(
                     QStringLiteral("Recommendation"), WorkflowStepType::aiGenerate,
                     QStringLiteral("Write a one-page recommendation memo with the preferred vendor, runner-up, "
                                    "negotiation points, and open questions:\n{step_0_output}\n\n{previous_output}"),
                     QString()),
                 WorkflowStep::make(QStringLiteral("Save Memo"), WorkflowStepType::saveDocument,
                                    QStringLiteral("Vendor Recommendation — {purchase}"), QString()),
             }),
        // 15
        make(QStringLiteral("Project Health Check"), WorkflowCategory::productivity, QStringLiteral("stethoscope"),
             QStringLiteral("red"),
             QStringLiteral("Assess a project's status, risks, and recovery actions and turn them into tasks"),
             {
                 WorkflowStep::make(QStringLiteral("Assess"), WorkflowStepType::aiAnalyze,
                                    QStringLiteral("Project: {project_name}\nStatus notes:\n{project_notes}\n\nWork "
                                                   "signals:\n{work_signals}\n\nRate schedule, scope, budget, and team "
                                                   "health (Green/Amber/Red) with evidence."),
                                    QString()),
                 WorkflowStep::make(
                     QStringLiteral("Recovery Plan"), WorkflowStepType::extractActions,
                     QStringLiteral("Create a prioritised recovery plan with owners and dates:\n{previous_output}"),
                     QString()),
                 WorkflowStep::make(QStringLiteral("Save Health Check"), WorkflowStepType::saveDocument,
                                    QStringLiteral("Health Check — {project_name}"), QString()),
                 WorkflowStep::make(QStringLiteral("Track"), WorkflowStepType::createTask,
                                    QStringLiteral("Review recovery plan for {project_name}"), QString()),
             }),
        // 16
        make(QStringLiteral("Client Follow-Up Sweep"), WorkflowCategory::networking,
             QStringLiteral("person.crop.circle.badge.clock"), QStringLiteral("cyan"),
             QStringLiteral("Find relationships that have gone quiet and draft personalised check-ins"),
             {
                 WorkflowStep::make(
                     QStringLiteral("Who Needs Contact"), WorkflowStepType::aiAnalyze,
                     QStringLiteral(
                         "From these signals, list the people I should contact this week and why:\n{work_signals}"),
                     QString()),
                 WorkflowStep::make(
                     QStringLiteral("Draft Check-ins"), WorkflowStepType::aiGenerate,
                     QStringLiteral("Draft a short, personal check-in message for each person:\n{previous_output}"),
                     QStringLiteral("Warm, specific, under 80 words each. No salesy language.")),
                 WorkflowStep::make(QStringLiteral("Reminder"), WorkflowStepType::createReminder,
                                    QStringLiteral("Send client check-ins"), QString()),
             }),
    };
    // Returning a reference is sound only because the list is static; a plain local would be gone
    // when the function returns. The reference stays good until static objects are destroyed at
    // program exit, so it should not be used from another static object's destructor. As it is
    // const, callers cannot change the entries they share, and one that needs a changed template
    // has to copy it first.
    return templates;
}

// The result is a new list that belongs to the caller, with the first ten in front: Interview Prep
// Pipeline is at index 0, Weekly Work Report at 10 and Client Follow-Up Sweep at 15. The static
// list is only read, so it stays at six entries however often this runs. Each call builds the
// first ten again, so code that needs the catalogue repeatedly does better to keep the result. Two
// results are separate lists, but the same index means the same template in both.
QList<Workflow> WorkflowEngine::catalogue() { return firstTemplates() + extendedTemplates(); }
