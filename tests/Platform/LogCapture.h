#pragma once
// Every log line written while it lives ("[category] message"); nothing goes elsewhere.
#include "Tessaly/Platform/TSAppLogger.h"

#include <QStringList>

struct LogCapture {
    QStringList lines;
    LogCapture() {
        TSAppLogger::setSinkForTesting([this](TSAppLogger::Level, const QString& line) { lines.append(line); });
    }
    ~LogCapture() { TSAppLogger::setSinkForTesting({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
};
