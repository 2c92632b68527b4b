#pragma once
// Qt sets up every new font engine (each text size and weight, in every thread) with a
// fontconfig substitution and match of the same few elements, 0.4 ms each on the UI thread
// as a screen first shows its text sizes. This program's own definitions of
// FcConfigSubstitute and FcFontMatch stand in front of fontconfig's: they remember the
// result of a call with the current configuration and its font sets as they are, and give
// it again to the same call from any thread. A change of configuration or of the sets
// (an application font added) starts over.
#include <QFont>
#include <QList>

namespace ts::design {

// The calling thread's counts of the calls served from what was remembered and of those
// fontconfig answered.
struct FontMatchCounts {
    int remembered = 0;
    int answered = 0;
};
FontMatchCounts fontMatchCounts();

// Makes fontconfig's answers for these fonts' engines, as Qt will ask for them, without
// Qt's font database (whose lock the UI thread's text layout takes): a worker does it for
// the first screen's fonts while the window is built.
void prepareFontMatches(const QList<QFont>& fonts);

}  // namespace ts::design
