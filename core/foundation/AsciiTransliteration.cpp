#include "AsciiTransliteration.h"

#include <memory>
#include <mutex>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace {

// Made once (reading ICU's rules takes a few tens of milliseconds); one transliteration runs at a time, since a
// transliterator may not be shared by threads that use it at once.
struct SharedTransliterator
{
    SharedTransliterator()
    {
        UErrorCode status = U_ZERO_ERROR;
        transliterator.reset(
            icu::Transliterator::createInstance(icu::UnicodeString(u"Any-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            transliterator.reset();
    }

    std::mutex lock;
    std::unique_ptr<icu::Transliterator> transliterator;
};

} // namespace

QString transliteratedToAscii(const QString &text)
{
    static SharedTransliterator shared;
    // Without ICU's rules the text stays as it is; what reads it keeps only what it takes anyway.
    if (!shared.transliterator)
        return text;
    icu::UnicodeString spelled(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
    {
        const std::lock_guard<std::mutex> holding(shared.lock);
        shared.transliterator->transliterate(spelled);
    }
    return QString::fromUtf16(spelled.getBuffer(), spelled.length());
}
