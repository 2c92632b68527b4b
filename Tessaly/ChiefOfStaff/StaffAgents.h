#pragma once
// The eight staff agents: each turns the staff context into proposals for its area, in
// a fixed order, and changes nothing. The same subject always gives the same id: the
// agent's raw value, a rule word and the subject's keys joined by "|".
#include "Tessaly/ChiefOfStaff/Proposal.h"
#include "Tessaly/ChiefOfStaff/StaffContext.h"
#include "Tessaly/ChiefOfStaff/StageUpdate.h"

QList<Proposal> inboxProposals(const StaffContext& context);
QList<Proposal> calendarProposals(const StaffContext& context);
QList<Proposal> careerProposals(const StaffContext& context);
QList<Proposal> healthProposals(const StaffContext& context);
QList<Proposal> moneyProposals(const StaffContext& context);
QList<Proposal> peopleProposals(const StaffContext& context);
QList<Proposal> taskProposals(const StaffContext& context);
// The first six connected signals as proposals of the connected agent.
QList<Proposal> connectedSignalProposals(const StaffContext& context);

Proposal meetingPrepProposal(const Meeting& meeting);
std::optional<Proposal> focusBlockProposal(const CalendarDayLoad& day, const QDateTime& now);
Proposal stageProposal(const StageUpdate& update);
Proposal checkInProposal(const PersonCard& person, const QDateTime& now);
Proposal connectedSignalProposal(const ConnectedSignal& signal, const StaffContext& context);
// The day is not earlier than today minus seven days.
bool isInLastSevenDays(const QDateTime& day, const QDateTime& today);

// All eight agents in their order; task proposals that repeat an open task's title
// (ignoring case) are dropped; the rest in proposal order.
QList<Proposal> runStaffAgents(const StaffContext& context);
