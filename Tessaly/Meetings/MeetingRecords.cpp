#include "Tessaly/Meetings/MeetingRecords.h"
