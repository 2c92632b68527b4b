#pragma once
// The privacy centre and the security settings in windows of their own, opened from
// the settings sheet and by the links tessaly://privacy and tessaly://security.
class PrivacyCenterView;
class TSSecuritySettingsView;
class QWidget;
struct PrivacyCenterActions;

// The centre's calls into the stores that own the data.
PrivacyCenterActions privacyCenterActions();
PrivacyCenterView* openPrivacyCenter(QWidget* parent);
TSSecuritySettingsView* openSecuritySettings(QWidget* parent);
void registerPrivacyLinks(QWidget* root);
