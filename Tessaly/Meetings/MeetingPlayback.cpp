#include "Tessaly/Meetings/MeetingPlayback.h"

#include <QMediaPlayer>
#include <QTimer>

MeetingPlayback::MeetingPlayback(QObject* parent) : QObject(parent) {}

MeetingPlayback::~MeetingPlayback() = default;
