// Reading inline Markdown from outside (AI replies, mail) whose markers never close:
// 200,000 "[" without "](", emphasis markers without a closer, and an ordinary reply
// of the same length. Each figure is the reader's time beside the peer's, escaping the
// same text for a label (QString::toHtmlEscaped), which any reading must do; the ratio
// stays small and does not grow with the length.
#include "Tessaly/Secretary/InlineMarkdown.h"

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double millis(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

int main() {
    const QString ordinary =
        QStringLiteral("**Today:** call the *bank* about `REF-12`, then see [the notes](https://example.org/n). ");
    const std::pair<const char*, QString> texts[] = {
        {"200,000 \"[\"", QString(200000, u'[')},
        {"\"*a \" x 70,000", QStringLiteral("*a ").repeated(70000)},
        {"\"_a \" x 70,000", QStringLiteral("_a ").repeated(70000)},
        {"\"[a](\" x 50,000", QStringLiteral("[a](").repeated(50000)},
        {"ordinary reply, 200,000 chars", ordinary.repeated(200000 / ordinary.size())},
    };
    std::printf("%-32s %10s %10s %8s\n", "text", "reader ms", "escape ms", "ratio");
    for (const auto& [name, text] : texts) {
        QString out;
        const double reader = millis([&] { out = secretary::inlineMarkdownHtml(text); });
        const double peer = millis([&] { out = text.toHtmlEscaped(); });
        std::printf("%-32s %10.1f %10.1f %8.1f\n", name, reader, peer, reader / std::max(peer, 0.001));
    }
    return 0;
}
