#pragma once
// Permission to record from the microphone, as the desktop has it: the desktop's
// privacy setting "disable-microphone" (org.gnome.desktop.privacy) refuses it; where
// the desktop has no such setting every program may record. Read on a worker thread.
#include <QCoro/QCoroTask>

namespace ts::audio {

// True when the desktop lets programs use the microphone.
bool recordPermissionGranted();
QCoro::Task<bool> requestRecordPermission();

}  // namespace ts::audio
