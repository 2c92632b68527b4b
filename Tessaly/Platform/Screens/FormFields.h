#pragma once
// The parts the platform's forms share: password fields and the small grey footer text
// under a section.
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// A password field named `name`, labelled by its placeholder (also its accessible name).
QLineEdit* secureField(const QString& name, const QString& placeholder, QWidget* parent);
// Wrapped plain text in the footnote size and the secondary label colour.
QLabel* footerLabel(const QString& text, QWidget* parent);
