// Feeds arbitrary bytes to every reader. Whatever reads successfully must survive a binary write and read back
// unchanged, and an XML write must either fail cleanly or read back too.

#include "plist/PlistReader.h"
#include "plist/PlistWriter.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const PlistReadResult results[] = {PlistReader::readBinary(bytes), PlistReader::readXml(bytes),
        PlistReader::readOpenStep(bytes), PlistReader::read(bytes)};
    for (const PlistReadResult &result : results) {
        if (!result.ok()) {
            if (result.error.isEmpty() || result.value.isValid())
                std::abort();
            continue;
        }
        const auto binary = PlistWriter::toBinary(result.value);
        if (!binary.ok())
            std::abort();
        const auto again = PlistReader::readBinary(binary.bytes);
        if (!again.ok() || !(again.value == result.value))
            std::abort();
        const auto xml = PlistWriter::toXml(result.value);
        if (xml.ok() && !PlistReader::readXml(xml.bytes).ok())
            std::abort();
    }
    return 0;
}
