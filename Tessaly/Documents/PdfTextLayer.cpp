#include "Tessaly/Documents/PdfTextLayer.h"

#include <QSet>
#include <cstring>
#include <optional>

namespace documents {

namespace {

// "<XXXX>" as four hex digits, or nothing.
std::optional<char16_t> hexCode(QByteArrayView token) {
    // A code is six bytes: <2F42> has its digits at 1 to 4 and gives U+2F42.
    if (token.size() != 6 || token[0] != '<' || token[5] != '>') return std::nullopt;
    bool ok = false;
    const uint code = token.sliced(1, 4).toByteArray().toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return char16_t(code);
}

}  // namespace

QFont pdfTextFont(QFont font) {
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

QByteArray withTextAsWritten(QByteArray pdf, const QString& written) {
    QSet<char16_t> present;
    for (const QChar c : written) present.insert(c.unicode());
    const auto standsFor = [&](char16_t code) -> std::optional<char16_t> {
        // A character the text really holds is left alone, and half of a surrogate pair is no
        // character by itself.
        if (present.contains(code) || QChar::isSurrogate(code)) return std::nullopt;
        const QString form = QString(QChar(code)).normalized(QString::NormalizationForm_KC);
        // For ⽂ (2F42) the form is 文 (6587), taken only when the text holds 文; a form of several
        // characters would not fit the four digits.
        if (form.size() != 1 || form[0].unicode() == code || !present.contains(form[0].unicode())) return std::nullopt;
        return form[0].unicode();
    };
    // Each entry "<first> <last> <code>" or "<first> <last> [<code> <code> …]"; a range of
    // one glyph or an array names one glyph per code, a longer range counts up from its code.
    static const QByteArray cmapStart("/CIDInit /ProcSet findresource begin");
    qsizetype at = 0;
    while ((at = pdf.indexOf(cmapStart, at)) >= 0) {
        const qsizetype end = pdf.indexOf("endcmap", at);
        if (end < 0) break;
        qsizetype line = pdf.indexOf("beginbfrange\n", at);
        while (line >= 0 && line < end) {
            const qsizetype next = pdf.indexOf('\n', line);
            if (next < 0 || next > end) break;
            const QByteArrayView text(pdf.constData() + line, next - line);
            // In "<0003> <0003> <2F42>" the spaces stand at 6 and 13 and the code starts at 14, or
            // at 15 after a "["; the beginbfrange line itself fails this test and is passed over.
            if (text.size() > 15 && text[0] == '<' && text[6] == ' ' && text[13] == ' ') {
                const bool oneGlyph = text.sliced(1, 4) == text.sliced(8, 4);
                const bool array = text[14] == '[';
                for (qsizetype token = array ? 15 : 14; token + 6 <= text.size(); token += 7) {
                    const std::optional<char16_t> code = hexCode(text.sliced(token, 6));
                    if (!code) break;
                    // In a longer range a new first code would move every code counted up from it.
                    if (oneGlyph || array)
                        if (const std::optional<char16_t> as = standsFor(*code))
                            std::memcpy(pdf.data() + line + token + 1,
                                        QByteArray::number(uint(*as), 16).toUpper().rightJustified(4, '0').constData(),
                                        4);
                    if (!array) break;
                }
            }
            line = next + 1;
        }
        at = end;
    }
    return pdf;
}

}  // namespace documents
