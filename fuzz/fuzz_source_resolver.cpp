// The address resolver on arbitrary text for every kind. Input is refused with the
// subsystem's error or gives an https address (another scheme only for a quick link);
// a suggested name never fails.
#include "Tessaly/Sources/SourceResolver.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const SourceHosts hosts;
    for (const SourceKind kind : ts::allCases<SourceKind>()) {
        try {
            const auto url = SourceResolver::resolve(text, kind, hosts, NewsLocale{"de", "CH"});
            if (kind == SourceKind::appLink) {
                if (url) std::abort();
                const QString scheme = SourceResolver::appLink(text).scheme().toLower();
                if (scheme == u"http" || scheme == u"javascript" || scheme == u"file" || scheme == u"data")
                    std::abort();
            } else if (!url || url->scheme() != u"https" || url->host().isEmpty()) {
                std::abort();
            }
        } catch (const SourceResolver::ResolveError& e) {
            if (e.message().isEmpty()) std::abort();
        }
        (void)SourceResolver::suggestedName(kind, text.trimmed(), hosts);
    }
    return 0;
}
