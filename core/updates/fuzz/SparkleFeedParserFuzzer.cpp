// Any text must give items or nothing, never a crash or a hang.
#include "updates/SparkleFeedParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto items = SparkleFeedParser::parse(text)) {
        for (const SparkleFeedItem &item : *items)
            (void)item.id();
    }
    return 0;
}
