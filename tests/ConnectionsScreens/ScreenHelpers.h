#pragma once
// What the connections screen tests share: client ids per provider and visibility.
#include "tests/Connections/HubFixture.h"

#include <QWidget>

namespace connections_test {

// The fixture's clients with a sign-in client id for the providers given one.
inline ConnectionsHub::MailClients withClientIDs(hub_test::HubFixture& f, std::optional<QString> gmail,
                                                 std::optional<QString> outlook) {
    ConnectionsHub::MailClients clients = f.clients();
    clients.clientID = [gmail, outlook](MailProvider p) {
        return p == MailProvider::gmail ? gmail : p == MailProvider::outlook ? outlook : std::nullopt;
    };
    return clients;
}

// Shown once its window is (the tests do not always show the window).
inline bool shown(const QWidget* w) { return !w->isHidden(); }

}  // namespace connections_test
