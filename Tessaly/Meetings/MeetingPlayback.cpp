/*
 * Defines the destructor where QTimer is complete, as its unique_ptr needs.
 */
#include "Tessaly/Meetings/MeetingPlayback.h"

#include <QTimer>

MeetingPlayback::MeetingPlayback(QObject* parent) : QObject(parent) {}

MeetingPlayback::~MeetingPlayback() = default;

#include "moc_MeetingPlayback.cpp"
