// The RTF-to-text converter on arbitrary bytes.
#include "System/RichText/RtfConverter.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ts::rtfToPlainText(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
