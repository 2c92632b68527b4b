#pragma once
// The one navigation state of the application: the selected area tab and the visible
// root section. Writers that send the user to an area set selectedTab and then call
// syncSectionFromTab; the "Go" menu and the end of onboarding set section only.
// Nothing is persisted: every launch starts at today / today.
#include "Tessaly/Navigation/RootSection.h"
#include "Tessaly/Navigation/TessalyTab.h"

#include <QObject>

class AppRouter : public QObject {
    Q_OBJECT
public:
    static AppRouter& shared();
    explicit AppRouter(QObject* parent = nullptr);

    TessalyTab selectedTab() const { return m_selectedTab; }
    RootSection section() const { return m_section; }

    // Each write announces the change, also when the value stays the same.
    void setSelectedTab(TessalyTab tab);
    void setSection(RootSection section);

    // today → today, work → tasks, life → life, assistant → assistant; career writes nothing.
    void syncSectionFromTab();

Q_SIGNALS:
    void selectedTabChanged(TessalyTab tab);
    void sectionChanged(RootSection section);

private:
    TessalyTab m_selectedTab = TessalyTab::today;
    RootSection m_section = RootSection::today;
};
