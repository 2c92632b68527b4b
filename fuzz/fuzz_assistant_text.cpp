// The assistant's readers of reply text on arbitrary input: action and suggestion
// lines, plain text, titles, Markdown blocks and HTML reduced to text. None may crash or
// hang; a title is never longer than its limit.
#include "System/Foundation/Text.h"
#include "Tessaly/Assistant/AssistantText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const AssistantActionParser::Parsed parsed = AssistantActionParser::parse(text);
    for (const auto& list : {parsed.actions, parsed.suggestions})
        for (const AssistantItemRequest& item : list)
            if (item.title.isEmpty()) std::abort();  // lines without a title are skipped
    const QString stripped = AssistantActionParser::stripActionLines(text);
    if (stripped.size() > text.size()) std::abort();
    (void)plainReplyText(text);
    if (ts::graphemeCount(assistantTitleFromText(text)) > 49) std::abort();  // 48 characters and "…"
    (void)MarkdownBlock::parse(text);
    (void)ts::stripHTMLToText(text);
    return 0;
}
