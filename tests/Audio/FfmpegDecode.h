#pragma once
// Decodes an audio file with ffmpeg, the independent reader the recording tests judge by.
#include <QProcess>
#include <QString>

namespace ts::test {

struct Decoded {
    double seconds = -1;  // the mono samples it decoded at `rate`; -1 when it failed
    QString errors;       // what ffmpeg reported wrong
};

inline Decoded ffmpegDecode(const QString& path, int rate) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                  QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ac"), QStringLiteral("1"),
                  QStringLiteral("-ar"), QString::number(rate), QStringLiteral("-")});
    Decoded out;
    if (!ffmpeg.waitForFinished(60000)) {
        ffmpeg.kill();
        out.errors = QStringLiteral("ffmpeg did not finish");
        return out;
    }
    const QByteArray samples = ffmpeg.readAllStandardOutput();
    out.errors = QString::fromUtf8(ffmpeg.readAllStandardError()).trimmed();
    if (ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0)
        out.seconds = double(samples.size()) / 2 / rate;
    else
        out.errors += QStringLiteral(" (exit %1)").arg(ffmpeg.exitCode());
    return out;
}

}  // namespace ts::test
