#pragma once
// The connections screens of the user's life data opened by link: path ["calendar"]
// opens Calendar Insights and ["social"] the social hub, each in a window of its own
// over `parent`. The caller has checked the scheme and host; false for other paths.
#include <QStringList>

class QWidget;

bool openLifeDataScreenLink(const QStringList& path, QWidget* parent);
