/*
 * Keeps the tab and the section as two separate values; a tab write reaches the section only
 * through a later syncSectionFromTab, which goes through setSection and so announces it.
 */
#include "Tessaly/Life/AppRouter.h"

AppRouter& AppRouter::shared() {
    // Made on first use and never deleted, so it outlives the other statics at exit.
    static AppRouter* instance = new AppRouter;
    return *instance;
}

AppRouter::AppRouter(QObject* parent) : QObject(parent) {}

void AppRouter::setSelectedTab(TessalyTab tab) {
    m_selectedTab = tab;
    Q_EMIT selectedTabChanged(tab);
}

void AppRouter::setSection(RootSection section) {
    m_section = section;
    Q_EMIT sectionChanged(section);
}

void AppRouter::syncSectionFromTab() {
    switch (m_selectedTab) {
    case TessalyTab::today: setSection(RootSection::today); return;
    case TessalyTab::work: setSection(RootSection::tasks); return;
    case TessalyTab::life: setSection(RootSection::life); return;
    case TessalyTab::assistant: setSection(RootSection::assistant); return;
    case TessalyTab::career: return;  // the visible section stays
    }
}

#include "moc_AppRouter.cpp"
