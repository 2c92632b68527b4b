/*
 * Keeps the one Readers that callers share, built on first use.
 */
#include "Tessaly/Connections/WorkspaceRecords.h"

workspace::Readers& workspace::Readers::shared() {
    static Readers readers;
    return readers;
}
