// The rows of the settings screen's sections other than AI Configuration.
#include "Tessaly/Settings/Screens/TSSettingsTabView.h"

#include <QVBoxLayout>

void TSSettingsTabView::securitySection(QVBoxLayout*) {}
void TSSettingsTabView::notificationsSection(QVBoxLayout*) {}
void TSSettingsTabView::appearanceSection(QVBoxLayout*) {}
void TSSettingsTabView::accessibilitySection(QVBoxLayout*) {}
void TSSettingsTabView::formatSection(QVBoxLayout*) {}
void TSSettingsTabView::secretarySection(QVBoxLayout*) {}
void TSSettingsTabView::careerSection(QVBoxLayout*) {}
void TSSettingsTabView::crmSection(QVBoxLayout*) {}
void TSSettingsTabView::draftsSection(QVBoxLayout*) {}
void TSSettingsTabView::docSecuritySection(QVBoxLayout*) {}
void TSSettingsTabView::docToolsSection(QVBoxLayout*) {}
void TSSettingsTabView::auditSection(QVBoxLayout*) {}
void TSSettingsTabView::dataPrivacySection(QVBoxLayout*) {}
void TSSettingsTabView::aboutSection(QVBoxLayout*) {}
QWidget* TSSettingsTabView::accessibilityFooter() { return new QWidget; }
QWidget* TSSettingsTabView::recommendBlock() { return nullptr; }
QWidget* TSSettingsTabView::supportBlock() { return nullptr; }
