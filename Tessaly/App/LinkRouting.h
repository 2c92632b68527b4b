#pragma once
// Where an opened link goes. Links are claims from outside, not verified senders:
// nothing here creates a record; hand-offs and shared lists wait in their sheets for
// the user's confirmation, and an assistant question waits in the assistant's inbox.
#include "Tessaly/Navigation/IncomingHandoff.h"
#include "Tessaly/Navigation/LinkScheme.h"

#include <QString>
#include <optional>

class AppRouter;
class AssistantInbox;

// What the root view offers the link handler.
class RootLinkTarget {
public:
    virtual ~RootLinkTarget() = default;
    virtual void refreshShareInbox() = 0;
    virtual void setIncomingHandoff(std::optional<IncomingHandoff> handoff) = 0;
    virtual void setSharedImport(std::optional<SharedImportRequest> item) = 0;
};

namespace ts::app {

// The fixed order: share hand-over (host exactly "share"), assistant question, area,
// hand-off, shared list or chores.
void handleOpenURL(const QString& link, AppRouter& router, AssistantInbox& inbox, RootLinkTarget& root);

}  // namespace ts::app
