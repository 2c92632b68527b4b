#pragma once
// The links of the connections screens: "tessaly://connected-apps" opens Connected Apps
// in a window of its own, "tessaly://connected-apps/add-email" the same with the add-account
// sheet open.
#include <QUrl>

class QWidget;

// True when the link was one of these and its screen was opened.
bool openConnectionsLink(const QUrl& url, QWidget* parent);
// Lets screens open these links through the app's screen links (parent: the main window).
void registerConnectionsLinks(QWidget* root);
