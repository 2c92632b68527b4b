#pragma once
// Registers the application's habit, wellness, health-data and life-admin stores as the
// readers of the life analysis, each with its own change signal.
class LifeReaders;

void registerLifeStoreReaders(LifeReaders& readers);
