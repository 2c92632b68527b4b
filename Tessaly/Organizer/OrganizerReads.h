#pragma once
// The stores the digests, the connected signals and the glance snapshot read: the
// shared instances in the application, given ones in tests. A missing store reads as
// empty.
class ChoreStore;
class ListStore;
class MedicationStore;
class RenewalStore;
class SecretaryManager;
class SourceHub;
class TripReading;
namespace ts {
class Preferences;
}

struct OrganizerReads {
    const SecretaryManager* secretary = nullptr;
    const SourceHub* sources = nullptr;
    const ChoreStore* chores = nullptr;
    const RenewalStore* renewals = nullptr;
    const ListStore* lists = nullptr;
    const MedicationStore* medications = nullptr;
    // The trips of the life readers; none until the travel store registers.
    const TripReading* trips = nullptr;
    const ts::Preferences* preferences = nullptr;

    // The application's shared stores and the standard preferences (main thread).
    static OrganizerReads shared();
};
