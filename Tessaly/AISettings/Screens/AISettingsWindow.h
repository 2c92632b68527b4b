#pragma once
// The AI settings screen in its own window, opened from the settings sheet, from AI
// errors that send the user to the AI settings and by the link "tessaly://ai-settings"
// (optionally "?tab=providers" and so on). One window at a time.
#include "Tessaly/AISettings/LLMSettingsComponents.h"

class QWidget;
class LLMSettingsView;

namespace ts::aisettings {

inline constexpr const char* kLinkHost = "ai-settings";
inline constexpr const char* kScanKeyLinkHost = "scan-key";

// Opens (or raises) the window over `parent`'s window and shows the tab.
LLMSettingsView* openAISettings(QWidget* parent, TSSettingsTab tab = TSSettingsTab::overview);
// Registers the link hosts (the settings and the key scanner); `parent` gives the window
// to open over.
void registerAISettingsLink(QWidget* parent);

}  // namespace ts::aisettings
