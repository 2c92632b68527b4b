/*
 * Turns a request for one of several assistants into a prompt and a system text, sends both to the
 * language model and parses the reply into an AgentResult. The public run methods gather what they
 * need from the profile, the secretary and the career figures, then all end in run(). That method
 * alone changes the shared state, which is the busy flag, the active agent and the last result,
 * and emits changed() at the start and end of a request. The data sources come in through
 * Services, so shared() can wire the live ones and other callers can pass their own.
 */
#include "Tessaly/Agents/AgentEngine.h"

#include "System/Foundation/Cancellation.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/Career/CareerManager.h"
#include "Tessaly/Secretary/SecretaryManager.h"

namespace {

// Joins with single line breaks and adds none at the end. An empty string in the list becomes a
// blank line: "A", "", "B" gives A, a blank line, then B. The prompts below use this for spacing.
QString joined(std::initializer_list<QString> lines) { return QStringList(lines).join(u'\n'); }

// Only an empty value is replaced. A value of blanks counts as text and goes into the prompt as it
// is.
QString orText(const QString& value, const QString& fallback) { return value.isEmpty() ? fallback : value; }

// Takes qsizetype so that both container sizes and plain int counts fit. The digits come without
// group separators whatever the locale, so 1200 stays "1200".
QString number(qsizetype n) { return QString::number(n); }

// The space is added in any case: with an empty last name the result ends in a space, and an empty
// profile gives just that space.
QString fullName(const UserProfile& p) { return p.firstName + u' ' + p.lastName; }

// Writes "None" for an empty list, so a heading in the prompt is followed by a clear statement and
// not by a gap the model might fill in by itself.
QString block(const QStringList& lines) { return lines.isEmpty() ? QStringLiteral("None") : lines.join(u'\n'); }

}  // namespace

// Copies the few career values the prompts use into a plain struct. The agents then work on a
// snapshot and need no CareerManager, which lets the career service be any function that returns
// such a struct.
AgentCareerFigures careerFigures(const CareerManager& career) {
    AgentCareerFigures figures;
    figures.activeApplications = int(career.activeApplications().size());
    // Takes over all upcoming interviews in the order given; a limit is applied only where a
    // prompt lists them. The type is kept as its raw value, which is the text the daily planner
    // prints.
    for (const Interview& interview : career.upcomingInterviews())
        figures.upcomingInterviews.append({ts::rawValue(interview.interviewType), interview.date, interview.notes});
    return figures;
}

// Created on the first call and never deleted, so it is not torn down at program exit while other
// static objects are going away. The profile and career functions ask their managers anew at each
// call, so a prompt sees the data of that moment. The empty last member leaves the clock unset,
// which makes now() use the system time.
AgentEngine& AgentEngine::shared() {
    static auto* instance = new AgentEngine(Services{&LLMClient::shared(),
                                                     &SecretaryManager::shared(),
                                                     [] { return ProfileManager::shared().profile(); },
                                                     [] { return careerFigures(CareerManager::shared()); },
                                                     {}});
    return *instance;
}

// The llm and secretary pointers are kept as given and used without a null test, so they must be
// set for the methods that need them and must outlive the engine. The profile, career and clock
// functions may be left empty.
AgentEngine::AgentEngine(Services services, QObject* parent) : QObject(parent), m_services(std::move(services)) {}

// Without a clock this is the current time in UTC. A fixed clock makes both the date in the
// prompts and the timestamp of a result repeatable.
QDateTime AgentEngine::now() const { return m_services.clock ? m_services.clock() : QDateTime::currentDateTimeUtc(); }

// Without a profile function the prompts are still built, from a default UserProfile, instead of
// calling an empty std::function, which would throw.
UserProfile AgentEngine::profile() const { return m_services.profile ? m_services.profile() : UserProfile{}; }

// Each call asks the service again. A method that needs several figures should keep the returned
// copy so that they belong to the same moment.
AgentCareerFigures AgentEngine::career() const {
    return m_services.career ? m_services.career() : AgentCareerFigures{};
}

// The one path to the model. The arguments are taken by value because a coroutine keeps its own
// copies across co_await, while references to a caller's locals could dangle by the time the reply
// arrives.
QCoro::Task<AgentResult> AgentEngine::run(AgentType type, QString title, QString prompt, QString system) {
    // A QCoro task starts running when it is called, so the busy state is set and changed() has
    // been emitted before the caller gets the task back, let alone awaits it.
    m_isProcessing = true;
    m_activeAgent = type;
    Q_EMIT changed();
    QString reply;
    try {
        // The call is inside the try block together with the await, so a failure while the request
        // is being made is handled like one during the wait. Both strings are moved from here and
        // are not to be read afterwards.
        QCoro::Task<QString> request = m_services.llm->generate(std::move(prompt), std::move(system));
        reply = co_await std::move(request);
    } catch (...) {
        // Whatever was thrown, the busy state is cleared and announced before the exception goes
        // on to the caller. Without this, observers would show a running agent after a failed
        // request. m_lastResult is untouched, so the previous result remains available.
        m_isProcessing = false;
        m_activeAgent.reset();
        Q_EMIT changed();
        throw;
    }
    AgentResult result;
    result.agent = type;
    // Taken after the await, so it is the time of the reply and not of the request.
    result.timestamp = now();
    // Only the planner's title is completed here, and from the same timestamp as the result. A
    // plan requested at 23:59 and answered at 00:01 therefore carries the new day in both places.
    // The planner passes its title with a trailing dash and space for the date to follow.
    result.title =
        type == AgentType::planner ? title + ts::Formatters::date(result.timestamp, ts::DateStyle::Abbreviated) : title;
    result.content = reply;
    // Both parsers read the full reply independently, and content keeps that reply unchanged, so
    // text that neither of them picks up is not lost.
    result.sections = agent_reply::parseResultSections(reply);
    result.actionItems = agent_reply::parseActionItems(reply);
    // Stored before changed() is emitted, so a slot that reacts to the end of the request already
    // reads the new result. The signal also comes before co_return, so observers hear of the
    // result before the awaiting caller receives it.
    m_lastResult = result;
    m_isProcessing = false;
    m_activeAgent.reset();
    Q_EMIT changed();
    co_return result;
}

// ---- executive assistant ----------------------------------------------------------------------

QCoro::Task<AgentResult> AgentEngine::runExecutiveAssistant(QString command) {
    // Here the user's command is the whole prompt, and what is known about the user goes into the
    // system text. The other agents do it the other way round: their system text holds fixed
    // instructions and their prompt holds the data.
    const UserProfile p = profile();
    SecretaryManager& s = *m_services.secretary;
    // Read once, so that the application count and the interview count below come from the same
    // snapshot.
    const AgentCareerFigures c = career();
    // The context consists of counts, not of titles or names of tasks and meetings: with 3 pending
    // tasks and 1 overdue the line reads "PENDING TASKS: 3 (1 overdue)". The time line is taken
    // now, while run() reads the clock again for the result's timestamp, so the two can differ by
    // the length of the request.
    const QString system = joined({
        QStringLiteral("You are Tessaly Executive Assistant — an elite AI personal secretary. You are proactive, "
                       "precise, and professional."),
        QString(),
        QStringLiteral("CONTEXT:"),
        QStringLiteral("USER PROFILE: ") + fullName(p) + QStringLiteral(", ") + p.headline + QStringLiteral(", ") +
            number(p.yearsOfExperience) + QStringLiteral(" years experience"),
        QStringLiteral("PENDING TASKS: ") + number(s.pendingTaskCount()) + QStringLiteral(" (") +
            number(s.overdueTaskCount()) + QStringLiteral(" overdue)"),
        QStringLiteral("TODAY'S MEETINGS: ") + number(s.todayMeetings().size()),
        QStringLiteral("ACTIVE JOB APPLICATIONS: ") + number(c.activeApplications),
        QStringLiteral("UPCOMING INTERVIEWS: ") + number(c.upcomingInterviews.size()),
        QStringLiteral("CURRENT DATE/TIME: ") +
            ts::Formatters::dateTime(now(), ts::DateStyle::Complete, ts::TimeStyle::Short),
        QString(),
        QString(),
        QStringLiteral("CAPABILITIES:"),
        QStringLiteral("- Task management (create, prioritize, delegate)"),
        QStringLiteral("- Meeting scheduling and preparation"),
        QStringLiteral("- Email drafting and communication strategy"),
        QStringLiteral("- Career advice and job search support"),
        QStringLiteral("- Document creation and analysis"),
        QStringLiteral("- Daily planning and time management"),
        QStringLiteral("- Professional networking guidance"),
        QString(),
        QStringLiteral("RESPONSE FORMAT:"),
        QStringLiteral("Always respond with structured, actionable output. Use clear sections with headers."),
        QStringLiteral("Include specific action items when appropriate."),
        QStringLiteral("Be concise but thorough. Anticipate follow-up needs."),
        QStringLiteral("If the user's request is ambiguous, make smart assumptions and note them."),
    });
    // The command is moved into run() since nothing here needs it any more. The title is fixed, so
    // results of different commands are told apart by timestamp and content.
    QCoro::Task<AgentResult> request =
        run(AgentType::executive, QStringLiteral("Executive Assistant"), std::move(command), system);
    // An exception rethrown by run() comes out of this await and passes on to this method's
    // caller. The other agents hand failures on in the same way.
    co_return co_await std::move(request);
}

// ---- meeting preparation ----------------------------------------------------------------------

QCoro::Task<AgentResult> AgentEngine::runMeetingPrep(QString company, QString role, QString interviewType,
                                                     QString jobDescription, QString additionalNotes) {
    const UserProfile p = profile();
    // Only the job description and the notes have a fallback text. An empty company, role or
    // interview type leaves its label with nothing after it, so callers should fill these in. Of
    // the profile, the headline, the years and the summary are sent, but not the name.
    const QString prompt = joined({
        QStringLiteral("Prepare a comprehensive meeting/interview preparation package:"),
        QString(),
        QStringLiteral("COMPANY: ") + company,
        QStringLiteral("ROLE: ") + role,
        QStringLiteral("INTERVIEW TYPE: ") + interviewType,
        QStringLiteral("JOB DESCRIPTION: ") + orText(jobDescription, QStringLiteral("Not provided")),
        QStringLiteral("ADDITIONAL NOTES: ") + orText(additionalNotes, QStringLiteral("None")),
        QString(),
        QStringLiteral("MY BACKGROUND: ") + p.headline + QStringLiteral(", ") + number(p.yearsOfExperience) +
            QStringLiteral(" years experience"),
        QStringLiteral("MY SUMMARY: ") + p.summary,
    });
    // Contains no user data. The headings and bullets requested here shape the reply that run()
    // gives to parseResultSections() and parseActionItems(), so a change of format has to be
    // checked against those two parsers.
    const QString system = joined({
        QStringLiteral("You are Tessaly Meeting Prep Agent — an expert at preparing professionals for high-stakes "
                       "meetings and interviews."),
        QString(),
        QStringLiteral("Generate a COMPREHENSIVE preparation package with these EXACT sections:"),
        QString(),
        QStringLiteral("## Company Intelligence"),
        QStringLiteral("- Company overview, mission, recent news/developments"),
        QStringLiteral("- Culture and values"),
        QStringLiteral("- Key competitors and market position"),
        QStringLiteral("- Recent financial highlights or funding"),
        QString(),
        QStringLiteral("## Role Analysis"),
        QStringLiteral("- Key responsibilities and expectations"),
        QStringLiteral("- Skills alignment with candidate background"),
        QStringLiteral("- Potential challenges and growth areas"),
        QStringLiteral("- Team structure insights"),
        QString(),
        QStringLiteral("## Talking Points"),
        QStringLiteral("- 5-7 key talking points that showcase relevant experience"),
        QStringLiteral("- Specific achievements to highlight with metrics"),
        QStringLiteral("- Stories that demonstrate cultural fit"),
        QString(),
        QStringLiteral("## Question Bank"),
        QStringLiteral("### Questions They May Ask (with suggested answers)"),
        QStringLiteral("- 8-10 likely questions with STAR-method response frameworks"),
        QString(),
        QStringLiteral("### Questions You Should Ask"),
        QStringLiteral("- 5-7 intelligent questions that show genuine interest and research"),
        QString(),
        QStringLiteral("## Negotiation Prep"),
        QStringLiteral("- Expected salary range for this role"),
        QStringLiteral("- Key benefits to inquire about"),
        QStringLiteral("- Leverage points from your experience"),
        QString(),
        QStringLiteral("## Action Items"),
        QStringLiteral("- Pre-meeting checklist"),
        QStringLiteral("- Documents to bring/prepare"),
        QStringLiteral("- Follow-up plan"),
        QString(),
        QStringLiteral("Be specific, data-driven, and practical. No generic advice."),
    });
    // Company and role go into the title unchecked. For the role "Analyst" it ends in " —
    // Analyst", and for an empty role it ends in the dash and a space.
    QCoro::Task<AgentResult> request =
        run(AgentType::meetingPrep, QStringLiteral("Meeting Prep: ") + company + QStringLiteral(" — ") + role, prompt,
            system);
    co_return co_await std::move(request);
}

// ---- e-mail -----------------------------------------------------------------------------------

QCoro::Task<AgentResult> AgentEngine::runEmailAgent(AgentEmailPurpose purpose, QString recipient, QString subject,
                                                    QString context, AgentMessageTone tone, QString replyingTo) {
    const UserProfile p = profile();
    // Built as a list and joined only at the call of run(), because the block in the middle
    // depends on whether there is a message to answer.
    QStringList lines{
        QStringLiteral("Generate a professional email:"),
        QString(),
        QStringLiteral("PURPOSE: ") + ts::displayText(purpose),
        QStringLiteral("RECIPIENT: ") + orText(recipient, QStringLiteral("Not specified")),
        QStringLiteral("SUBJECT: ") + orText(subject, QStringLiteral("Auto-generate")),
        QStringLiteral("CONTEXT: ") + orText(context, QStringLiteral("None")),
        QStringLiteral("TONE: ") + ts::displayText(tone),
    };
    // Either branch ends with an empty entry, so the sender line is always set apart by a blank
    // line. Without a message the tone is followed by two blank lines and then the sender. With
    // one, "REPLYING TO:" comes directly under the tone, then the message with its own line
    // breaks, one blank line and the sender.
    if (replyingTo.isEmpty())
        lines << QString() << QString();
    else
        lines << QStringLiteral("REPLYING TO:") << replyingTo << QString();
    // Added last, after the quoted message, so the sender's details are not taken for a part of
    // it. The name is needed for the signature that the system text asks for.
    lines << QStringLiteral("SENDER: ") + fullName(p) + QStringLiteral(", ") + p.headline;
    // Asks for more than the mail itself: the subject lines, tone notes and follow-up template
    // come back in the same reply. A caller that wants only the mail's text has to pick it out of
    // the result.
    const QString system = joined({
        QStringLiteral("You are Tessaly Email Intelligence Agent — an expert at professional communication."),
        QString(),
        QStringLiteral("Generate the email with these sections:"),
        QString(),
        QStringLiteral("## Subject Line"),
        QStringLiteral("- Primary subject line"),
        QStringLiteral("- 2 alternative subject lines"),
        QString(),
        QStringLiteral("## Email Body"),
        QStringLiteral("- Full email text, properly formatted"),
        QStringLiteral("- Clear call to action"),
        QStringLiteral("- Professional signature block"),
        QString(),
        QStringLiteral("## Tone Analysis"),
        QStringLiteral("- Current tone assessment"),
        QStringLiteral("- Suggestions for tone adjustment if needed"),
        QString(),
        QStringLiteral("## Follow-Up Strategy"),
        QStringLiteral("- Recommended follow-up timing"),
        QStringLiteral("- Follow-up email template (shorter)"),
        QString(),
        QStringLiteral("## Tips"),
        QStringLiteral("- What to avoid in this type of email"),
        QStringLiteral("- Best time to send"),
        QStringLiteral("- Any etiquette considerations"),
        QString(),
        QStringLiteral("Write emails that are concise, impactful, and get results."),
    });
    // The title names the purpose only. Two mails with the same purpose but different recipients
    // get the same title.
    QCoro::Task<AgentResult> request =
        run(AgentType::email, QStringLiteral("Email: ") + ts::displayText(purpose), lines.join(u'\n'), system);
    co_return co_await std::move(request);
}

// ---- daily planner ----------------------------------------------------------------------------

QCoro::Task<AgentResult> AgentEngine::runDailyPlanner(QStringList focusAreas, AgentEnergyLevel energy,
                                                      int availableHours, QStringList priorities) {
    // This agent uses no profile data; it works from the secretary's tasks and meetings, the
    // interviews and the arguments. The lists are formatted before the request is sent, so later
    // changes to them do not affect a plan under way.
    SecretaryManager& s = *m_services.secretary;
    QStringList tasks;
    for (const SecretaryTask& t : s.pendingTasks(20)) {
        // With the priority text "High" and the title "Call bank" the line is "[HIGH] Call bank".
        // The order in which the secretary returns the tasks is kept.
        QString line = u'[' + ts::displayText(t.priority).toUpper() + QStringLiteral("] ") + t.title;
        // The due date is optional and is read only after this test. A task without one gets no
        // bracket at all, so the model is not shown an empty date.
        if (t.dueDate)
            line += QStringLiteral(" (due: ") + ts::Formatters::date(*t.dueDate, ts::DateStyle::Abbreviated) + u')';
        tasks << line;
    }
    QStringList meetings;
    // The time alone is enough here because the heading in the prompt already says that these are
    // today's meetings.
    for (const Meeting& m : s.todayMeetings())
        meetings << m.title + QStringLiteral(" at ") + ts::Formatters::time(m.startTime, ts::TimeStyle::Short);
    QStringList interviews;
    // At most the first five are listed: 8 interviews give 5 lines, 3 give 3, and none gives
    // "None" through block(). mid() returns a list of its own, which the loop keeps alive although
    // the figures it was cut from are a temporary. Nothing is sorted here, so which five appear
    // depends on the order the career service delivers.
    for (const AgentInterview& i : career().upcomingInterviews.mid(0, 5)) {
        // Unlike the meetings, interviews can fall on any day, so the date is given along with the
        // time.
        QString line = i.type + QStringLiteral(" on ") +
                       ts::Formatters::dateTime(i.date, ts::DateStyle::Abbreviated, ts::TimeStyle::Short);
        // Notes are appended to the same line to keep one line per interview, as long as the notes
        // themselves hold no line break.
        if (!i.notes.isEmpty()) line += QStringLiteral(" — ") + i.notes;
        interviews << line;
    }
    // Every part has a wording for the empty case, so a call with no focus areas, no priorities
    // and no data still makes a complete prompt. Two focus areas "Writing" and "Admin" become
    // "Writing, Admin"; an entry that contains a comma itself would look like two. The overdue
    // tasks appear as a number only, taken separately from the task list above.
    const QString prompt = joined({
        QStringLiteral("Create an optimized daily plan:"),
        QString(),
        QStringLiteral("AVAILABLE HOURS: ") + number(availableHours),
        QStringLiteral("ENERGY LEVEL: ") + ts::displayText(energy),
        QStringLiteral("FOCUS AREAS: ") +
            (focusAreas.isEmpty() ? QStringLiteral("General") : focusAreas.join(QStringLiteral(", "))),
        QStringLiteral("USER PRIORITIES: ") +
            (priorities.isEmpty() ? QStringLiteral("Auto-prioritize") : priorities.join(QStringLiteral(", "))),
        QString(),
        QStringLiteral("PENDING TASKS:"),
        block(tasks),
        QString(),
        QStringLiteral("TODAY'S MEETINGS:"),
        block(meetings),
        QString(),
        QStringLiteral("UPCOMING INTERVIEWS:"),
        block(interviews),
        QString(),
        QStringLiteral("OVERDUE TASKS: ") + number(s.overdueTaskCount()),
    });
    // Fixed text: the hours and the energy level it refers to are found only in the prompt, so
    // those labels and these instructions have to be kept in step.
    const QString system = joined({
        QStringLiteral("You are Tessaly Daily Planner Agent — an expert productivity strategist."),
        QString(),
        QStringLiteral("Generate an OPTIMIZED daily plan with these sections:"),
        QString(),
        QStringLiteral("## Today's Priority Matrix"),
        QStringLiteral("- Urgent & Important (DO NOW)"),
        QStringLiteral("- Important but Not Urgent (SCHEDULE)"),
        QStringLiteral("- Urgent but Not Important (DELEGATE)"),
        QStringLiteral("- Neither (ELIMINATE)"),
        QString(),
        QStringLiteral("## Optimized Schedule"),
        QStringLiteral("- Hour-by-hour time blocks"),
        QStringLiteral("- Factor in energy levels (hardest tasks when energy is highest)"),
        QStringLiteral("- Include breaks and transition time"),
        QStringLiteral("- Buffer time for unexpected tasks"),
        QString(),
        QStringLiteral("## Focus Blocks"),
        QStringLiteral("- 2-3 deep work sessions (90 min each)"),
        QStringLiteral("- What to accomplish in each block"),
        QStringLiteral("- Environment recommendations"),
        QString(),
        QStringLiteral("## Quick Wins"),
        QStringLiteral("- 5-minute tasks to knock out first"),
        QStringLiteral("- Tasks that unblock other work"),
        QString(),
        QStringLiteral("## Tomorrow's Prep"),
        QStringLiteral("- Items to prepare for tomorrow"),
        QStringLiteral("- Follow-ups to schedule"),
        QStringLiteral("- Tasks to carry over"),
        QString(),
        QStringLiteral("## Productivity Tips"),
        QStringLiteral("- Personalized tips based on energy level and workload"),
        QStringLiteral("- When to stop working"),
        QStringLiteral("- Self-care reminder"),
        QString(),
        QStringLiteral("Be specific with time allocations. Account for context switching costs."),
    });
    // The date is added when the reply arrives.
    QCoro::Task<AgentResult> request = run(AgentType::planner, QStringLiteral("Daily Plan — "), prompt, system);
    co_return co_await std::move(request);
}

// ---- LinkedIn ---------------------------------------------------------------------------------

QString AgentEngine::linkedInSystemText(AgentLinkedInTask task) {
    // There is no default case, so a compiler that checks switches over enums can report a task
    // added without a text. The numbers and character limits in these texts are requests to the
    // model; nothing here measures the reply against them.
    switch (task) {
    case AgentLinkedInTask::profileOptimization:
        return joined({
            QStringLiteral("You are Tessaly LinkedIn Optimizer — an expert at maximizing LinkedIn profile impact."),
            QString(),
            QStringLiteral("Generate a COMPLETE profile optimization with:"),
            QString(),
            QStringLiteral("## Headline Options (5 variations)"),
            QStringLiteral("- Each optimized for searchability and impact"),
            QStringLiteral("- Include relevant keywords"),
            QString(),
            QStringLiteral("## About Section"),
            QStringLiteral("- Compelling narrative (2000 char max)"),
            QStringLiteral("- Hook in first line (visible before \"see more\")"),
            QStringLiteral("- Keywords naturally integrated"),
            QStringLiteral("- Clear call to action"),
            QString(),
            QStringLiteral("## Experience Bullet Points"),
            QStringLiteral("- Achievement-focused (not duty-focused)"),
            QStringLiteral("- Quantified results where possible"),
            QStringLiteral("- Action verb starters"),
            QString(),
            QStringLiteral("## Skills to Add"),
            QStringLiteral("- Top 10 skills for this role/industry"),
            QStringLiteral("- Endorsement strategy"),
            QString(),
            QStringLiteral("## Profile Completeness Checklist"),
            QStringLiteral("- Missing sections to fill"),
            QStringLiteral("- Photo/banner recommendations"),
            QStringLiteral("- Featured section suggestions"),
            QString(),
            QStringLiteral("## SEO Keywords"),
            QStringLiteral("- Top 20 keywords for discoverability"),
            QStringLiteral("- Where to place each keyword"),
        });
    // Asks for three finished posts in one reply, each under its own heading, followed by one
    // strategy section common to them.
    case AgentLinkedInTask::postGeneration:
        return joined({
            QStringLiteral("You are Tessaly LinkedIn Content Creator — an expert at creating viral, professional "
                           "LinkedIn posts."),
            QString(),
            QStringLiteral("Generate 3 post variations with:"),
            QString(),
            QStringLiteral("## Post Option 1 (Story-based)"),
            QStringLiteral("- Personal narrative with professional insight"),
            QStringLiteral("- Hook first line"),
            QStringLiteral("- Paragraph breaks for readability"),
            QStringLiteral("- Relevant hashtags (5-8)"),
            QStringLiteral("- Call to engagement"),
            QString(),
            QStringLiteral("## Post Option 2 (Value-based)"),
            QStringLiteral("- Actionable tips or insights"),
            QStringLiteral("- Numbered list format"),
            QStringLiteral("- Industry-specific value"),
            QStringLiteral("- Hashtags and engagement prompt"),
            QString(),
            QStringLiteral("## Post Option 3 (Thought Leadership)"),
            QStringLiteral("- Industry trend or opinion"),
            QStringLiteral("- Data or evidence backing"),
            QStringLiteral("- Provocative but professional"),
            QStringLiteral("- Discussion starter"),
            QString(),
            QStringLiteral("## Posting Strategy"),
            QStringLiteral("- Best time to post"),
            QStringLiteral("- Comment strategy for first hour"),
            QStringLiteral("- How to repurpose across platforms"),
        });
    // The limit of 300 characters stands in the heading of the connection request only; the
    // follow-up and InMail sections are left without one.
    case AgentLinkedInTask::connectionMessages:
        return joined({
            QStringLiteral("You are Tessaly Networking Expert — craft personalized connection messages."),
            QString(),
            QStringLiteral("Generate:"),
            QStringLiteral("## Connection Request (300 char limit)"),
            QStringLiteral("- 3 variations: warm, mutual interest, value-offering"),
            QString(),
            QStringLiteral("## Follow-Up Message After Connection"),
            QStringLiteral("- 3 variations for different scenarios"),
            QString(),
            QStringLiteral("## InMail Template"),
            QStringLiteral("- For reaching people outside network"),
            QString(),
            QStringLiteral("## Engagement Strategy"),
            QStringLiteral("- How to warm up before connecting"),
            QStringLiteral("- Content to engage with first"),
        });
    // Overlaps with the profile task but looks at the profile only as far as it serves a job
    // search. A caller who wants the full rewrite should use profileOptimization.
    case AgentLinkedInTask::jobSearchStrategy:
        return joined({
            QStringLiteral("You are Tessaly LinkedIn Job Search Strategist."),
            QString(),
            QStringLiteral("Generate:"),
            QStringLiteral("## Profile Optimization for Job Search"),
            QStringLiteral("- #OpenToWork settings recommendation"),
            QStringLiteral("- Headline adjustments"),
            QStringLiteral("- Featured section updates"),
            QString(),
            QStringLiteral("## Search Strategy"),
            QStringLiteral("- Keywords and filters to use"),
            QStringLiteral("- Companies to target"),
            QStringLiteral("- Alerts to set up"),
            QString(),
            QStringLiteral("## Networking Plan"),
            QStringLiteral("- Who to connect with (roles, companies)"),
            QStringLiteral("- Informational interview scripts"),
            QStringLiteral("- Recruiter engagement strategy"),
            QString(),
            QStringLiteral("## Content Strategy During Job Search"),
            QStringLiteral("- What to post and how often"),
            QStringLiteral("- Thought leadership topics"),
            QStringLiteral("- Engagement targets"),
            QString(),
            QStringLiteral("## Application Tracker Integration"),
            QStringLiteral("- How to track LinkedIn applications"),
            QStringLiteral("- Follow-up timing for each application"),
        });
    }
    // Reached only by a value that matches none of the cases, for instance one cast from a number.
    // The request would then go out with an empty system text.
    return {};
}

QCoro::Task<AgentResult> AgentEngine::runLinkedInAgent(AgentLinkedInTask task, QString currentContent,
                                                       QString targetRole, QString industry) {
    const UserProfile p = profile();
    // The layout is the same for all tasks; the TASK line and the system text make the difference.
    // An empty target role is replaced by the profile's headline, so with the headline "Data
    // analyst" that text appears under both TARGET ROLE and Headline. If the headline is empty
    // too, the label stays bare.
    const QString prompt = joined({
        QStringLiteral("LinkedIn optimization task:"),
        QString(),
        QStringLiteral("TASK: ") + ts::displayText(task),
        QStringLiteral("TARGET ROLE: ") + orText(targetRole, p.headline),
        QStringLiteral("INDUSTRY: ") + orText(industry, QStringLiteral("General")),
        QStringLiteral("CURRENT CONTENT: ") + orText(currentContent, QStringLiteral("None provided")),
        QString(),
        QStringLiteral("PROFILE:"),
        QStringLiteral("Name: ") + fullName(p),
        QStringLiteral("Headline: ") + p.headline,
        QStringLiteral("Experience: ") + number(p.yearsOfExperience) + QStringLiteral(" years"),
        QStringLiteral("Summary: ") + p.summary,
        QStringLiteral("LinkedIn: ") + p.linkedIn,
    });
    // The title and the TASK line use the same display text, so a result can be matched to the
    // task that was sent.
    QCoro::Task<AgentResult> request = run(AgentType::linkedin, QStringLiteral("LinkedIn: ") + ts::displayText(task),
                                           prompt, linkedInSystemText(task));
    co_return co_await std::move(request);
}

// ---- negotiation coach ------------------------------------------------------------------------

QString AgentEngine::negotiationSystemText() {
    // Takes no arguments and holds no figures of the user's case, so the text is the same for each
    // negotiation. The salary, the target and the offer reach the model through the prompt alone.
    return joined({
        QStringLiteral("You are Tessaly Negotiation Coach — an expert in compensation negotiation and professional "
                       "advocacy."),
        QString(),
        QStringLiteral("Generate a DETAILED negotiation strategy with these sections:"),
        QString(),
        QStringLiteral("## Market Analysis"),
        QStringLiteral("- Salary range for this role/location/experience (cite percentiles: 25th, 50th, 75th, 90th)"),
        QStringLiteral("- Total compensation breakdown (base, bonus, equity, benefits)"),
        QStringLiteral("- Industry trends and demand factors"),
        QString(),
        QStringLiteral("## Your Leverage"),
        QStringLiteral("- Unique value propositions based on experience"),
        QStringLiteral("- Market demand for your skills"),
        QStringLiteral("- Counter-leverage the employer might use"),
        QString(),
        QStringLiteral("## Negotiation Strategy"),
        QStringLiteral("- Opening position and rationale"),
        QStringLiteral("- Walk-away number and reasoning"),
        QStringLiteral("- Concession strategy (what to give, what to hold firm)"),
        QStringLiteral("- Timing recommendations"),
        QString(),
        QStringLiteral("## Scripts & Phrases"),
        QStringLiteral("- Opening statement for the negotiation"),
        QStringLiteral("- Response to lowball offers"),
        QStringLiteral("- Response to \"that's our final offer\""),
        QStringLiteral("- How to ask for time to consider"),
        QStringLiteral("- How to counter-offer professionally"),
        QString(),
        QStringLiteral("## Beyond Base Salary"),
        QStringLiteral("- Benefits worth negotiating (remote work, PTO, equity, signing bonus, etc.)"),
        QStringLiteral("- Estimated total value of each benefit"),
        QStringLiteral("- Priority ranking of non-salary items"),
        QString(),
        QStringLiteral("## Risk Assessment"),
        QStringLiteral("- Probability of success for each ask"),
        QStringLiteral("- Potential deal-breakers to avoid"),
        QStringLiteral("- Signs the employer is at their limit"),
        QString(),
        QStringLiteral("## Action Plan"),
        QStringLiteral("- Step-by-step negotiation timeline"),
        QStringLiteral("- Preparation checklist"),
        QStringLiteral("- Follow-up strategy"),
        QString(),
        QStringLiteral("Be specific with numbers. Use real market data patterns. No generic advice."),
    });
}

QCoro::Task<AgentResult> AgentEngine::runNegotiationCoach(QString role, QString company, QString location,
                                                          int yearsOfExperience, QString currentSalary,
                                                          QString targetSalary, QString offerDetails) {
    // Assembled as one string in which each label brings its own leading line break, so a new
    // field needs one as well or it runs on from the value before it. With no location and 5 years
    // the middle reads "LOCATION: Not specified", then "YEARS EXPERIENCE: 5" on the next line. The
    // years come from the argument, not from the profile. Salaries are free text, passed on as
    // typed, so currency and period are known only if the user wrote them.
    const QString prompt =
        QStringLiteral("Generate a comprehensive negotiation strategy:\n\nNEGOTIATION TYPE: Salary Negotiation") +
        QStringLiteral("\nROLE: ") + role + QStringLiteral("\nCOMPANY: ") + company + QStringLiteral("\nLOCATION: ") +
        orText(location, QStringLiteral("Not specified")) + QStringLiteral("\nYEARS EXPERIENCE: ") +
        number(yearsOfExperience) + QStringLiteral("\nCURRENT COMPENSATION: ") +
        orText(currentSalary, QStringLiteral("Not disclosed")) + QStringLiteral("\nTARGET COMPENSATION: ") +
        orText(targetSalary, QStringLiteral("Need recommendation")) + QStringLiteral("\nOFFER DETAILS: ") +
        orText(offerDetails, QStringLiteral("Pending"));
    // Role and company have no fallback, neither in the prompt nor in this title: with both empty
    // the title is "Negotiation:  at ", so they should be filled in before the call.
    QCoro::Task<AgentResult> request =
        run(AgentType::negotiation, QStringLiteral("Negotiation: ") + role + QStringLiteral(" at ") + company, prompt,
            negotiationSystemText());
    co_return co_await std::move(request);
}

#include "moc_AgentEngine.cpp"
