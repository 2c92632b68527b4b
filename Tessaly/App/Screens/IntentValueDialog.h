#pragma once
// The small dialog in which `tessaly intent` asks for a required value when it has no
// terminal (a launcher's action ran it).
#include <QCoreApplication>
#include <QString>
#include <memory>
#include <optional>

// A widgets application, for a dialog on the display.
std::unique_ptr<QCoreApplication> makeIntentApplication(int& argc, char** argv);
// Asks for one value in a dialog titled `title`; nothing when it is cancelled or left empty.
std::optional<QString> askIntentValue(const QString& title);
