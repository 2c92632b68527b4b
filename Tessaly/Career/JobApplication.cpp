#include "Tessaly/Career/JobApplication.h"

int pipelineIndex(ApplicationStatus status) {
    switch (status) {
    case ApplicationStatus::rejected:
    case ApplicationStatus::withdrawn: return -1;
    default: return static_cast<int>(status);
    }
}
