// Any bytes must give a profile list or a decoding error, never a crash; once written, a list must read
// back to the same bytes.
#include "profiles/JsonDecoding.h"
#include "profiles/ProfileFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<ProjectProfile> profiles;
    try {
        profiles = decodeProfileFile(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const JsonDecodingError &) {
        return 0;
    }
    try {
        const QByteArray written = encodeProfileFile(profiles);
        if (encodeProfileFile(decodeProfileFile(written)) != written)
            std::abort();
    } catch (const JsonEncodingError &) {
    }
    for (const ProjectProfile &profile : profiles) {
        for (const ReleaseManifest &release : profile.releases())
            (void)release.id();
    }
    return 0;
}
