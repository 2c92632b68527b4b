#pragma once
// Small pieces the agent screens share: plain labels, the thin divider, the back button and
// reply text with inline Markdown whose links open only when safe.
#include "Tessaly/Design/Screens/DesignWidgets.h"

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace agent_ui {

QLabel* plainLabel(const QString& text, ts::design::TextStyle style, QFont::Weight weight = QFont::Normal);
// A plain label in the secondary label colour.
QLabel* secondaryLabel(const QString& text, ts::design::TextStyle style, const QPalette& palette);
QFrame* divider();
// Adds a frameless scroll area to `outer` and gives the column of its page (standard
// margins, `spacing` between blocks).
QVBoxLayout* scrollColumn(QVBoxLayout* outer, int spacing);
using ts::design::backButton;
// Inline Markdown (bold, italics, code, links) as rich text; only http, https and mailto
// links open.
QLabel* markdownLabel(const QString& text, ts::design::TextStyle style);

}  // namespace agent_ui
