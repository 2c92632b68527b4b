#pragma once
// Qt sets up every new font engine (each text size and weight, in every thread) with a
// fontconfig substitution and match of the same few elements, 0.4 ms each on the UI thread
// as a screen first shows its text sizes. This program's own definitions of
// FcConfigSubstitute and FcFontMatch stand in front of fontconfig's: they remember the
// result of a call with the current configuration and its font sets as they are, and give
// it again to the same call from any thread. A change of configuration or of the sets
// (an application font added) starts over.
#include <QByteArray>
#include <QFont>
#include <QList>
#include <QString>

namespace ts::design {

// The calling thread's counts of the calls served from what was remembered and of those
// fontconfig answered.
struct FontMatchCounts {
    int remembered = 0;
    int answered = 0;
};
FontMatchCounts fontMatchCounts();
// Drops what was remembered (fontconfig is asked again).
void forgetFontMatches();

// Makes fontconfig's answers for these fonts' engines, as Qt will ask for them, without
// Qt's font database (whose lock the UI thread's text layout takes): a worker does it for
// the first screen's fonts while the window is built.
void prepareFontMatches(const QList<QFont>& fonts);

// fontconfig's answers kept from one start to the next, with the fingerprint of the fonts
// and configuration they were given under (fontFingerprint()). Restoring takes every
// answer of the file when the fingerprint and the counts of fonts are today's, and each
// answer comes back as fontconfig gave it; a file that is missing, damaged, cut short or
// from other fonts restores nothing. Keeping writes the answers of the current fonts, whole
// or not at all, when fontconfig gave one since the last restore or keep.
bool restoreFontMatches(const QString& path, const QByteArray& fingerprint);
bool keepFontMatches(const QString& path, const QByteArray& fingerprint, QString* error = nullptr);

// The file's layout, for a reader that checks it.
inline constexpr quint32 kFontMatchesMagic = 0x5453464d;  // "TSFM"
inline constexpr quint32 kFontMatchesVersion = 2;

}  // namespace ts::design
