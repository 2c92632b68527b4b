/*
 * Runs the agent engine against a fake model server and compares the prompts and system texts it
 * sends with whole literals, then checks the title, sections and action items made from the reply.
 * A test fills the fixture's profile, secretary and career, then passes an agent call to ask(),
 * which queues one reply and waits for the result; sentPrompt() and sentSystem() then show what
 * that run sent. Failing runs go through caughtFrom(), which hands back the error for inspection.
 * The fixture's clock stands at May 6, 2024, 10:00, and at(day, hour, minute) gives times in that
 * month, so what counts as today, overdue or upcoming depends on it. A changed word, blank line or
 * special space in the engine's texts needs the same change here.
 */
#include "System/Calendar/CalendarStore.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Assistant/DayContext.h"
#include "Tessaly/Career/CareerManager.h"
#include "tests/AI/Caught.h"
#include "tests/Agents/AgentFixture.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <gtest/gtest.h>

using namespace agent_fixture;
using ts::test::makeMeeting;
using ts::test::makeTask;

namespace agent_engine_tests {

// Adds a filled-in profile and the ask() helper to the shared agent fixture. The expected prompts
// quote these profile values, so a change to one of them means changing several literals below.
struct AgentEngineTest : AgentFixture {
    // The base set-up runs first, and the profile is filled in afterwards. First and last name
    // appear joined as "Ada Byron", and the number 12 as "12 years experience" or "12 years".
    void SetUp() override {
        AgentFixture::SetUp();
        profile.firstName = QStringLiteral("Ada");
        profile.lastName = QStringLiteral("Byron");
        profile.headline = QStringLiteral("Staff Engineer");
        // The line break is deliberate input: the meeting and LinkedIn prompts must carry the
        // summary over two lines, without joining or escaping it.
        profile.summary = QStringLiteral("Builds compilers.\nLikes tea.");
        profile.linkedIn = QStringLiteral("linkedin.com/in/ada");
        profile.yearsOfExperience = 12;
    }
    // Queues one successful reply, then drives the task until its result is there. The agent call
    // is an argument and so is evaluated before this body, but the reply is in place before run()
    // waits for the result. The default reply has one heading and one bullet, which gives one
    // section and one action item. A test that wants an error must not use this helper, since it
    // queues a success.
    AgentResult ask(QCoro::Task<AgentResult>&& task, const QString& reply = QStringLiteral("## Next Steps\n- Do it")) {
        groq.enqueue(FakeProviderServer::ok(reply));
        return ts::test::run(std::move(task));
    }
};

// Kept apart from its test because of its length. It is compared whole, so line breaks and blank
// lines count as much as the words. The raw string lets the quotes around "that's our final offer"
// stand unescaped.
const QString kNegotiationSystem = QStringLiteral(
    R"(You are Tessaly Negotiation Coach — an expert in compensation negotiation and professional advocacy.

Generate a DETAILED negotiation strategy with these sections:

## Market Analysis
- Salary range for this role/location/experience (cite percentiles: 25th, 50th, 75th, 90th)
- Total compensation breakdown (base, bonus, equity, benefits)
- Industry trends and demand factors

## Your Leverage
- Unique value propositions based on experience
- Market demand for your skills
- Counter-leverage the employer might use

## Negotiation Strategy
- Opening position and rationale
- Walk-away number and reasoning
- Concession strategy (what to give, what to hold firm)
- Timing recommendations

## Scripts & Phrases
- Opening statement for the negotiation
- Response to lowball offers
- Response to "that's our final offer"
- How to ask for time to consider
- How to counter-offer professionally

## Beyond Base Salary
- Benefits worth negotiating (remote work, PTO, equity, signing bonus, etc.)
- Estimated total value of each benefit
- Priority ranking of non-salary items

## Risk Assessment
- Probability of success for each ask
- Potential deal-breakers to avoid
- Signs the employer is at their limit

## Action Plan
- Step-by-step negotiation timeline
- Preparation checklist
- Follow-up strategy

Be specific with numbers. Use real market data patterns. No generic advice.)");

}  // namespace agent_engine_tests
using namespace agent_engine_tests;

// This agent puts the user's situation in the system text and leaves the prompt to the command
// alone. The context holds counts, not titles: "Late" and "Open" make 2 pending tasks, and "Late",
// due May 5, is the 1 overdue on May 6.
TEST_F(AgentEngineTest, ExecutiveAssistantCarriesTheContextInItsSystemText) {
    secretary->addTask(makeTask(QStringLiteral("Late"), TaskPriority::high, TaskCategory::general, at(5, 9, 0)));
    secretary->addTask(makeTask(QStringLiteral("Open")));
    // The meeting is on the clock's own day, so it counts under TODAY'S MEETINGS.
    secretary->addMeeting(makeMeeting(QStringLiteral("Standup"), at(6, 11, 0)));
    // The career figures are set after the fixture's set-up and still reach the text, so the
    // engine has to read them when it runs, not when it is built.
    career.activeApplications = 3;
    career.upcomingInterviews = {{QStringLiteral("Panel"), at(8, 14, 0), {}}};
    // Two blanks are not an empty command: they pass the check that makes an empty string fail in
    // AFailedRunResetsTheFlagsAndKeepsTheLastResult.
    const AgentResult r = ask(agents->runExecutiveAssistant(QStringLiteral("  ")));
    EXPECT_EQ(sentPrompt(), QStringLiteral("  "));  // blanks are sent as they are
    // The time has a narrow no-break space, U+202F, before AM. A raw string does not interpret
    // escapes, so that character sits in an ordinary literal between two raw ones, and the
    // compiler joins the three. An ordinary space there would look the same in a failure message
    // and still not match.
    EXPECT_EQ(
        sentSystem(),
        QStringLiteral(
            R"(You are Tessaly Executive Assistant — an elite AI personal secretary. You are proactive, precise, and professional.

CONTEXT:
USER PROFILE: Ada Byron, Staff Engineer, 12 years experience
PENDING TASKS: 2 (1 overdue)
TODAY'S MEETINGS: 1
ACTIVE JOB APPLICATIONS: 3
UPCOMING INTERVIEWS: 1
CURRENT DATE/TIME: Monday, May 6, 2024 at 10:00)"
            "\u202F"
            R"(AM


CAPABILITIES:
- Task management (create, prioritize, delegate)
- Meeting scheduling and preparation
- Email drafting and communication strategy
- Career advice and job search support
- Document creation and analysis
- Daily planning and time management
- Professional networking guidance

RESPONSE FORMAT:
Always respond with structured, actionable output. Use clear sections with headers.
Include specific action items when appropriate.
Be concise but thorough. Anticipate follow-up needs.
If the user's request is ambiguous, make smart assumptions and note them.)"));
    EXPECT_EQ(r.agent, AgentType::executive);
    EXPECT_EQ(r.title, QStringLiteral("Executive Assistant"));
    // The content keeps the reply as it came, heading and bullet marks included; sections and
    // action items are taken from it in addition.
    EXPECT_EQ(r.content, QStringLiteral("## Next Steps\n- Do it"));
    // ASSERT stops the test when the count is wrong, so that the index on the next line cannot go
    // out of range.
    ASSERT_EQ(r.sections.size(), 1);
    EXPECT_EQ(r.sections[0].heading, QStringLiteral("Next Steps"));
    ASSERT_EQ(r.actionItems.size(), 1);
    // The result is compared by id: the engine must remember the very run it returned, not merely
    // one with equal text.
    EXPECT_EQ(agents->lastResult()->id, r.id);
    EXPECT_FALSE(agents->isProcessing());
}

// Covers the wording for omitted input: an empty job description becomes "Not provided" and empty
// notes become "None", while the interview type is plain text that appears as passed.
TEST_F(AgentEngineTest, MeetingPrepPromptAndSystemText) {
    const AgentResult r = ask(
        agents->runMeetingPrep(QStringLiteral("Initech"), QStringLiteral("Lead"), QStringLiteral("general"), {}, {}));
    EXPECT_EQ(sentPrompt(), QStringLiteral(R"(Prepare a comprehensive meeting/interview preparation package:

COMPANY: Initech
ROLE: Lead
INTERVIEW TYPE: general
JOB DESCRIPTION: Not provided
ADDITIONAL NOTES: None

MY BACKGROUND: Staff Engineer, 12 years experience
MY SUMMARY: Builds compilers.
Likes tea.)"));
    // Unlike the executive assistant's, this system text holds no user data; the background and
    // summary travel in the prompt checked above.
    EXPECT_EQ(
        sentSystem(),
        QStringLiteral(
            R"(You are Tessaly Meeting Prep Agent — an expert at preparing professionals for high-stakes meetings and interviews.

Generate a COMPREHENSIVE preparation package with these EXACT sections:

## Company Intelligence
- Company overview, mission, recent news/developments
- Culture and values
- Key competitors and market position
- Recent financial highlights or funding

## Role Analysis
- Key responsibilities and expectations
- Skills alignment with candidate background
- Potential challenges and growth areas
- Team structure insights

## Talking Points
- 5-7 key talking points that showcase relevant experience
- Specific achievements to highlight with metrics
- Stories that demonstrate cultural fit

## Question Bank
### Questions They May Ask (with suggested answers)
- 8-10 likely questions with STAR-method response frameworks

### Questions You Should Ask
- 5-7 intelligent questions that show genuine interest and research

## Negotiation Prep
- Expected salary range for this role
- Key benefits to inquire about
- Leverage points from your experience

## Action Items
- Pre-meeting checklist
- Documents to bring/prepare
- Follow-up plan

Be specific, data-driven, and practical. No generic advice.)"));
    // The title joins company and role with an em dash, not a hyphen.
    EXPECT_EQ(r.title, QStringLiteral("Meeting Prep: Initech — Lead"));
}

// Runs the agent twice, once with nothing but purpose and tone and once with every field filled,
// to pin both the placeholders and the optional reply block.
TEST_F(AgentEngineTest, EmailPromptWithAndWithoutAReplyText) {
    const AgentResult r =
        ask(agents->runEmailAgent(AgentEmailPurpose::thankYou, {}, {}, {}, AgentMessageTone::friendly, {}));
    // With no mail to answer, the reply block leaves an empty line of its own, so two blank lines
    // stand between TONE and SENDER. In the second prompt the block takes the place of the first
    // of them and one blank line remains.
    EXPECT_EQ(sentPrompt(), QStringLiteral(R"(Generate a professional email:

PURPOSE: Thank You
RECIPIENT: Not specified
SUBJECT: Auto-generate
CONTEXT: None
TONE: Friendly


SENDER: Ada Byron, Staff Engineer)"));
    EXPECT_EQ(sentSystem(),
              QStringLiteral(R"(You are Tessaly Email Intelligence Agent — an expert at professional communication.

Generate the email with these sections:

## Subject Line
- Primary subject line
- 2 alternative subject lines

## Email Body
- Full email text, properly formatted
- Clear call to action
- Professional signature block

## Tone Analysis
- Current tone assessment
- Suggestions for tone adjustment if needed

## Follow-Up Strategy
- Recommended follow-up timing
- Follow-up email template (shorter)

## Tips
- What to avoid in this type of email
- Best time to send
- Any etiquette considerations

Write emails that are concise, impactful, and get results.)"));
    EXPECT_EQ(r.title, QStringLiteral("Email: Thank You"));

    // The returned result is not needed here, only the prompt. The old mail has a line break to
    // show that it is quoted over several lines below REPLYING TO.
    ask(agents->runEmailAgent(AgentEmailPurpose::feedbackRequest, QStringLiteral("Bo"), QStringLiteral("Hi"),
                              QStringLiteral("ctx"), AgentMessageTone::assertive, QStringLiteral("Old\nmail")));
    EXPECT_EQ(sentPrompt(), QStringLiteral(R"(Generate a professional email:

PURPOSE: Feedback Request
RECIPIENT: Bo
SUBJECT: Hi
CONTEXT: ctx
TONE: Assertive
REPLYING TO:
Old
mail

SENDER: Ada Byron, Staff Engineer)"));
}

// The first run has no tasks, meetings or interviews and pins the "None" lines; the second goes
// past both limits. The order matters, because what the second half adds to the secretary and
// career stays there for the rest of the test.
TEST_F(AgentEngineTest, DailyPlannerListsAtMost20TasksAnd5Interviews) {
    const AgentResult empty = ask(agents->runDailyPlanner({}, AgentEnergyLevel::medium, 8, {}));
    EXPECT_EQ(sentPrompt(), QStringLiteral(R"(Create an optimized daily plan:

AVAILABLE HOURS: 8
ENERGY LEVEL: Medium Energy
FOCUS AREAS: General
USER PRIORITIES: Auto-prioritize

PENDING TASKS:
None

TODAY'S MEETINGS:
None

UPCOMING INTERVIEWS:
None

OVERDUE TASKS: 0)"));
    EXPECT_EQ(sentSystem(), QStringLiteral(R"(You are Tessaly Daily Planner Agent — an expert productivity strategist.

Generate an OPTIMIZED daily plan with these sections:

## Today's Priority Matrix
- Urgent & Important (DO NOW)
- Important but Not Urgent (SCHEDULE)
- Urgent but Not Important (DELEGATE)
- Neither (ELIMINATE)

## Optimized Schedule
- Hour-by-hour time blocks
- Factor in energy levels (hardest tasks when energy is highest)
- Include breaks and transition time
- Buffer time for unexpected tasks

## Focus Blocks
- 2-3 deep work sessions (90 min each)
- What to accomplish in each block
- Environment recommendations

## Quick Wins
- 5-minute tasks to knock out first
- Tasks that unblock other work

## Tomorrow's Prep
- Items to prepare for tomorrow
- Follow-ups to schedule
- Tasks to carry over

## Productivity Tips
- Personalized tips based on energy level and workload
- When to stop working
- Self-care reminder

Be specific with time allocations. Account for context switching costs.)"));
    // The date in the title comes from the fixture's clock, which is why it can be a fixed text.
    EXPECT_EQ(empty.title, QStringLiteral("Daily Plan — May 6, 2024"));

    // Makes 25 tasks, five more than the plan lists. "Ship" is added last but must come first in
    // the prompt, so the list has to be ordered before it is cut; cutting first would lose it.
    QList<SecretaryTask> tasks;
    for (int i = 0; i < 24; ++i) tasks << makeTask(QStringLiteral("Low %1").arg(i), TaskPriority::low);
    tasks << makeTask(QStringLiteral("Ship"), TaskPriority::urgent, TaskCategory::general, at(4, 12, 0));
    secretary->addTasks(tasks);
    // 15:30 on the clock's day: it has to appear as a meeting of today, written in 12-hour form as
    // 3:30 PM.
    secretary->addMeeting(makeMeeting(QStringLiteral("Review"), at(6, 15, 30)));
    // Six interviews, on May 7 to May 12, one more than the limit. Only the first has notes, so
    // the expected text shows a line with the " — " suffix as well as lines without it.
    for (int i = 0; i < 6; ++i)
        career.upcomingInterviews << AgentInterview{QStringLiteral("Video Call"), at(7 + i, 9, 0),
                                                    i == 0 ? QStringLiteral("bring notes") : QString()};
    // The second focus area is an empty string on purpose. It is not dropped before joining, so
    // the line ends in a comma and a space: "FOCUS AREAS: Job search, ".
    ask(agents->runDailyPlanner({QStringLiteral("Job search"), QString()}, AgentEnergyLevel::recovering, 5,
                                {QStringLiteral("A"), QStringLiteral("B")}));
    // The expected prompt is built as a list of lines, where an empty QString stands for a blank
    // line; joining with line feeds leaves none at the end.
    QStringList expected{QStringLiteral("Create an optimized daily plan:"),
                         QString(),
                         QStringLiteral("AVAILABLE HOURS: 5"),
                         QStringLiteral("ENERGY LEVEL: Recovering"),
                         QStringLiteral("FOCUS AREAS: Job search, "),
                         QStringLiteral("USER PRIORITIES: A, B"),
                         QString(),
                         QStringLiteral("PENDING TASKS:"),
                         QStringLiteral("[URGENT] Ship (due: May 4, 2024)")};
    // "Ship" takes one of the 20 places, which leaves 19 for the others: Low 0 to Low 18, in the
    // order they were added. Low 19 to Low 23 must not appear.
    for (int i = 0; i < 19; ++i) expected << QStringLiteral("[LOW] Low %1").arg(i);
    expected << QString() << QStringLiteral("TODAY'S MEETINGS:") << QStringLiteral("Review at 3:30\u202FPM")
             << QString() << QStringLiteral("UPCOMING INTERVIEWS:")
             << QStringLiteral("Video Call on May 7, 2024, 9:00\u202FAM — bring notes");
    // With the May 7 line above, these four make five interviews; the one on May 12 falls to the
    // limit.
    for (int d = 8; d <= 11; ++d) expected << QStringLiteral("Video Call on May %1, 2024, 9:00\u202FAM").arg(d);
    // Only "Ship", due May 4, is overdue. The low tasks are given no due date and so do not count.
    expected << QString() << QStringLiteral("OVERDUE TASKS: 1");
    EXPECT_EQ(sentPrompt(), expected.join(u'\n'));
}

// Checks the fallbacks of the prompt first, then that each task picks its own system text.
TEST_F(AgentEngineTest, LinkedInPromptAndTheSystemTextPerTask) {
    const AgentResult r = ask(agents->runLinkedInAgent(AgentLinkedInTask::profileOptimization, {}, {}, {}));
    // With no target role given, the profile's headline takes its place, so "Staff Engineer"
    // appears under both TARGET ROLE and Headline. An empty industry becomes "General" and empty
    // content "None provided".
    EXPECT_EQ(sentPrompt(), QStringLiteral(R"(LinkedIn optimization task:

TASK: Profile Optimization
TARGET ROLE: Staff Engineer
INDUSTRY: General
CURRENT CONTENT: None provided

PROFILE:
Name: Ada Byron
Headline: Staff Engineer
Experience: 12 years
Summary: Builds compilers.
Likes tea.
LinkedIn: linkedin.com/in/ada)"));
    EXPECT_EQ(r.title, QStringLiteral("LinkedIn: Profile Optimization"));
    EXPECT_EQ(sentSystem(),
              QStringLiteral(R"(You are Tessaly LinkedIn Optimizer — an expert at maximizing LinkedIn profile impact.

Generate a COMPLETE profile optimization with:

## Headline Options (5 variations)
- Each optimized for searchability and impact
- Include relevant keywords

## About Section
- Compelling narrative (2000 char max)
- Hook in first line (visible before "see more")
- Keywords naturally integrated
- Clear call to action

## Experience Bullet Points
- Achievement-focused (not duty-focused)
- Quantified results where possible
- Action verb starters

## Skills to Add
- Top 10 skills for this role/industry
- Endorsement strategy

## Profile Completeness Checklist
- Missing sections to fill
- Photo/banner recommendations
- Featured section suggestions

## SEO Keywords
- Top 20 keywords for discoverability
- Where to place each keyword)"));

    // Pairs each remaining task with its full system text. A new AgentLinkedInTask value is not
    // picked up by itself; it needs an entry here to be covered.
    const std::pair<AgentLinkedInTask, QString> others[] = {
        {AgentLinkedInTask::postGeneration,
         QStringLiteral(
             R"(You are Tessaly LinkedIn Content Creator — an expert at creating viral, professional LinkedIn posts.

Generate 3 post variations with:

## Post Option 1 (Story-based)
- Personal narrative with professional insight
- Hook first line
- Paragraph breaks for readability
- Relevant hashtags (5-8)
- Call to engagement

## Post Option 2 (Value-based)
- Actionable tips or insights
- Numbered list format
- Industry-specific value
- Hashtags and engagement prompt

## Post Option 3 (Thought Leadership)
- Industry trend or opinion
- Data or evidence backing
- Provocative but professional
- Discussion starter

## Posting Strategy
- Best time to post
- Comment strategy for first hour
- How to repurpose across platforms)")},
        {AgentLinkedInTask::connectionMessages,
         QStringLiteral(R"(You are Tessaly Networking Expert — craft personalized connection messages.

Generate:
## Connection Request (300 char limit)
- 3 variations: warm, mutual interest, value-offering

## Follow-Up Message After Connection
- 3 variations for different scenarios

## InMail Template
- For reaching people outside network

## Engagement Strategy
- How to warm up before connecting
- Content to engage with first)")},
        {AgentLinkedInTask::jobSearchStrategy, QStringLiteral(R"(You are Tessaly LinkedIn Job Search Strategist.

Generate:
## Profile Optimization for Job Search
- #OpenToWork settings recommendation
- Headline adjustments
- Featured section updates

## Search Strategy
- Keywords and filters to use
- Companies to target
- Alerts to set up

## Networking Plan
- Who to connect with (roles, companies)
- Informational interview scripts
- Recruiter engagement strategy

## Content Strategy During Job Search
- What to post and how often
- Thought leadership topics
- Engagement targets

## Application Tracker Integration
- How to track LinkedIn applications
- Follow-up timing for each application)")},
    };
    // Takes away the fallback for the target role. With no role passed either, the line must stay
    // in the prompt with nothing after "TARGET ROLE: ", and no other placeholder steps in.
    profile.headline.clear();
    for (const auto& [task, system] : others) {
        // The arguments after the task are current content, target role and industry, in that
        // order: "draft" turns up under CURRENT CONTENT and "Fintech" under INDUSTRY.
        ask(agents->runLinkedInAgent(task, QStringLiteral("draft"), {}, QStringLiteral("Fintech")));
        // The streamed raw value names the task, since the loop would otherwise not tell which
        // entry failed.
        EXPECT_EQ(sentSystem(), system) << ts::rawValue(task).toStdString();
        EXPECT_TRUE(
            sentPrompt().contains(QStringLiteral("\nTARGET ROLE: \nINDUSTRY: Fintech\nCURRENT CONTENT: draft\n")));
    }
}

// The first run leaves everything empty, the second fills it and parses a reply with all seven
// headings.
TEST_F(AgentEngineTest, NegotiationCoachPromptAndSystemTextAreExact) {
    const AgentResult blank = ask(agents->runNegotiationCoach({}, {}, {}, 0, {}, {}, {}));
    // Not every empty field has a placeholder: role and company stay blank, while location, both
    // compensations and the offer get a wording of their own. The negotiation type is not an
    // argument and reads the same in both runs.
    EXPECT_EQ(sentPrompt(), QStringLiteral("Generate a comprehensive negotiation strategy:\n\n"
                                           "NEGOTIATION TYPE: Salary Negotiation\nROLE: \nCOMPANY: \n"
                                           "LOCATION: Not specified\nYEARS EXPERIENCE: 0\n"
                                           "CURRENT COMPENSATION: Not disclosed\n"
                                           "TARGET COMPENSATION: Need recommendation\nOFFER DETAILS: Pending"));
    EXPECT_EQ(sentSystem(), kNegotiationSystem);
    // The count includes blank lines. Splitting gives 43 parts only without a trailing line feed,
    // since one at the end would add an empty 44th.
    EXPECT_EQ(AgentEngine::negotiationSystemText().split(u'\n').size(), 43);
    // Both names are empty, which leaves two spaces after the colon and one after "at".
    EXPECT_EQ(blank.title, QStringLiteral("Negotiation:  at "));
    EXPECT_EQ(blank.agent, AgentType::negotiation);

    // Five of the headings have no text below them, so the parser has to keep a section even when
    // its body is empty. "$150k" is a plain line, not a bullet, and must not become an action
    // item.
    const QString reply = QStringLiteral(
        "## Market Analysis\n$150k\n## Your Leverage\n## Negotiation Strategy\n"
        "## Scripts & Phrases\n## Beyond Base Salary\n## Risk Assessment\n"
        "## Action Plan\n- Ask for 10% more\n- Optional: signing bonus");
    // Placeholders replace empty text only: the single blank given as location is sent as it is,
    // giving two spaces after "LOCATION:". The years go through as given too, here -2.
    const AgentResult r = ask(agents->runNegotiationCoach(QStringLiteral("Product Manager"), QStringLiteral("Apple"),
                                                          QStringLiteral(" "), -2, QStringLiteral("$120,000"),
                                                          QStringLiteral("$160,000"), QStringLiteral("Base 140k")),
                              reply);
    EXPECT_EQ(sentPrompt(), QStringLiteral("Generate a comprehensive negotiation strategy:\n\n"
                                           "NEGOTIATION TYPE: Salary Negotiation\nROLE: Product Manager\n"
                                           "COMPANY: Apple\nLOCATION:  \nYEARS EXPERIENCE: -2\n"
                                           "CURRENT COMPENSATION: $120,000\nTARGET COMPENSATION: $160,000\n"
                                           "OFFER DETAILS: Base 140k"));
    EXPECT_EQ(r.title, QStringLiteral("Negotiation: Product Manager at Apple"));
    QStringList headings;
    for (const auto& s : r.sections) headings << s.heading;
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Market Analysis"), QStringLiteral("Your Leverage"),
                                     QStringLiteral("Negotiation Strategy"), QStringLiteral("Scripts & Phrases"),
                                     QStringLiteral("Beyond Base Salary"), QStringLiteral("Risk Assessment"),
                                     QStringLiteral("Action Plan")}));
    // Items keep the order of the reply, so the second is "Optional: signing bonus", the one
    // expected to have low priority.
    ASSERT_EQ(r.actionItems.size(), 2);
    EXPECT_EQ(r.actionItems[1].priority, AgentActionPriority::low);
}

// Looks at two kinds of failure, one reported by the server and one found before a request is
// made. After either, the engine must be idle again and ready for the next run.
TEST_F(AgentEngineTest, AFailedRunResetsTheFlagsAndKeepsTheLastResult) {
    // A successful run comes first, so that there is an earlier result the failing run could
    // wrongly replace or clear.
    const AgentResult first = ask(agents->runNegotiationCoach({}, {}, {}, 1, {}, {}, {}));
    std::vector<std::pair<bool, std::optional<AgentType>>> seen;
    // Connected only after the successful run, so the first recorded pair belongs to the failing
    // one. The slot reads the engine's state at the moment of each signal.
    QObject::connect(agents.get(), &AgentEngine::changed, agents.get(),
                     [&] { seen.emplace_back(agents->isProcessing(), agents->activeAgent()); });
    // Set as the default reply rather than queued once, so it answers however many requests the
    // run makes.
    groq.setDefaultReply(FakeProviderServer::status(401));
    const Caught failed = caughtFrom(agents->runNegotiationCoach(QStringLiteral("x"), {}, {}, 1, {}, {}, {}));
    ASSERT_TRUE(failed.as<LLMError>());
    // The first signal must already show both values: a listener that reads the engine on
    // changed() sees it busy and knows which agent is running.
    EXPECT_EQ((seen.front()), (std::pair<bool, std::optional<AgentType>>{true, AgentType::negotiation}));
    EXPECT_FALSE(agents->isProcessing());
    EXPECT_FALSE(agents->activeAgent());
    // The error reaches the caller alone; the last result still has the id of the successful run.
    EXPECT_EQ(agents->lastResult()->id, first.id);

    // An empty command fails before any model is asked.
    const qsizetype before = groq.requests().size();
    // The server would still answer 401 here, so the unchanged request count is what shows that
    // the command was turned down locally. The error kind is invalidResponse although no response
    // was involved.
    const Caught empty = caughtFrom(agents->runExecutiveAssistant(QString()));
    ASSERT_TRUE(empty.as<LLMError>());
    EXPECT_EQ(empty.as<LLMError>()->kind(), LLMError::Kind::invalidResponse);
    EXPECT_EQ(groq.requests().size(), before);
    EXPECT_FALSE(agents->isProcessing());
    EXPECT_FALSE(agents->activeAgent());
}

// Career records stored in the data folder reach the agents' figures and the day context.
TEST_F(AgentEngineTest, StoredCareerRecordsReachTheFiguresAndTheDayContext) {
    // Each kind of record comes as a pair, one that should count and one that should not: an open
    // and a rejected application, an interview on May 8 and one on May 1, before the clock's day.
    JobApplication open, closed;
    open.company = QStringLiteral("Acme");
    open.dateApplied = open.lastUpdated = at(1, 9, 0);
    closed = open;
    // The copy took over the first application's id, and the two must be told apart as separate
    // records.
    closed.id = QUuid::createUuid();
    closed.status = ApplicationStatus::rejected;
    Interview call;
    call.id = QUuid::createUuid();
    call.date = at(8, 14, 0);
    call.interviewType = InterviewType::video;
    Interview past = call;
    past.date = at(1, 14, 0);
    // The records are written as JSON under the manager's own keys, before it is built over the
    // same store. The figures below can therefore come only from decoding stored data, not from
    // objects already in memory.
    store.setData(ts::json::encode(QList<JobApplication>{open, closed}).value(), CareerManager::applicationsKey);
    store.setData(ts::json::encode(QList<Interview>{past, call}).value(), CareerManager::interviewsKey);
    CareerManager careerStore(store, clockFunction());

    // Replaces the hand-set figures of the other tests with ones worked out from the manager; the
    // engine picks them up on the next run.
    career = careerFigures(careerStore);
    ask(agents->runExecutiveAssistant(QStringLiteral("Plan")));
    EXPECT_TRUE(sentSystem().contains(QStringLiteral("ACTIVE JOB APPLICATIONS: 1\nUPCOMING INTERVIEWS: 1\n")))
        << sentSystem().toStdString();
    // The May 1 interview is left out, and the remaining one carries the display name of
    // InterviewType::video, not the enum's value.
    ASSERT_EQ(career.upcomingInterviews.size(), 1);
    EXPECT_EQ(career.upcomingInterviews[0].type, QStringLiteral("Video Call"));

    // The day context is given the manager itself, not the figures, and lists each interview on a
    // line where the assistant's system text gives a count. The check stops after "on ", before
    // the date.
    const QString day = dayContextText(*secretary, profile, clock, std::nullopt, &careerStore);
    EXPECT_TRUE(
        day.contains(QStringLiteral("\n\nACTIVE JOB APPLICATIONS: 1\n\nUPCOMING INTERVIEWS:\n- Video Call on ")))
        << day.toStdString();
}
