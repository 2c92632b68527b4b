#pragma once
// The developer screenshot mode's launch arguments:
//   -CorvaneCaptureTag NAME        turns the mode on; the image is NAME.png
//   -CorvaneForceLightMode         light appearance before the capture
//   -CorvaneForceLandscape         a window taller than wide is turned wide
//   -CorvaneTapSegmentedIndex N    selects segment N in every segmented control
//   -CorvaneOpenSettingsSheet      opens the settings sheet before the capture
//   -TessalyCaptureKeys=KEYS       types KEYS (key sequences apart by spaces, such as
//                                  "Ctrl+2 Down" or "Alt+H") before the capture
// The tag becomes a file name, so only a plain file-name component is accepted.
#include <QString>
#include <QStringList>
#include <optional>

namespace ts::capture {

inline constexpr const char* kTagArgument = "-CorvaneCaptureTag";
inline constexpr const char* kForceLightArgument = "-CorvaneForceLightMode";
inline constexpr const char* kForceLandscapeArgument = "-CorvaneForceLandscape";
inline constexpr const char* kTapSegmentedIndexArgument = "-CorvaneTapSegmentedIndex";
inline constexpr const char* kOpenSettingsArgument = "-CorvaneOpenSettingsSheet";
inline constexpr const char* kKeysArgument = "-TessalyCaptureKeys=";
inline constexpr const char* kCaptureFolderName = "RealCaptures";

struct ScreenCaptureRequest {
    bool forceLight = false;
    bool forceLandscape = false;
    std::optional<qint64> tapIndex;
    bool openSettings = false;
    QStringList keys;  // key sequences, typed in order
    QString tag;
};

// What the arguments ask: no mode (no tag, or the tag option is the last
// argument), a capture, or a refused tag.
struct CaptureArguments {
    std::optional<ScreenCaptureRequest> request;
    bool refused = false;  // a tag was given but is no plain file name
};
CaptureArguments parseCaptureArguments(const QStringList& arguments);

// The integer after the first "-CorvaneTapSegmentedIndex": a decimal integer in
// the 64-bit signed range, optionally signed; nothing otherwise.
std::optional<qint64> tapSegmentedIndexArgument(const QStringList& arguments);

// True for a name usable as one file name in one folder: not empty, not "." or
// "..", without "/" or NUL.
bool isPlainFileName(const QString& name);

// The arguments with every capture option (and the values of the tag and tap
// options) taken out, so the rest can be read as links and files.
QStringList withoutCaptureArguments(const QStringList& arguments);

// The folder "RealCaptures" in the application's documents folder, and the
// image of a tag.
QString captureFolder();
QString captureFile(const QString& tag);

}  // namespace ts::capture
