#pragma once
// "Open AI Settings" under an AI request that failed for want of set-up: the button
// closes the dialog it sits in (a modal dialog would block the settings window), then
// opens the AI Settings window through its link.
class QDialog;
class QPushButton;

QPushButton* openAISettingsButton(QDialog* dialog);
