#pragma once
// The reminder agent, `tessaly --notifier`: started with the desktop session (an XDG
// autostart entry), it delivers due notifications while the main window is closed.
// While the application runs, the application delivers them itself; each request is
// shown by exactly one of the two (see NotificationCenter).
#include <QUrl>
#include <functional>

// Runs the agent until the session ends; returns the exit code. Creates the Qt
// application object when none exists yet. A second agent exits at once with 0.
int runNotifierAgent(int& argc, char** argv);

// In the application: delivers due notifications while it runs and hands the link of a
// chosen notification to `openLink` (an empty link: just bring the window forward).
void startApplicationNotificationDelivery(std::function<void(const QUrl&)> openLink);
