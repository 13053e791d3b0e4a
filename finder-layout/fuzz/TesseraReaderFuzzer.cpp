// Any bytes must give a store or a TesseraError, never a crash, a hang or a read out of bounds. A store
// that was read must also write and read back.
#include "Tessera.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const Tessera store = Tessera::fromData(bytes);
        (void)store.description();
        const QByteArray written = store.data();
        const Tessera again = Tessera::fromData(written);
        if (again.data() != written)
            __builtin_trap();
    } catch (const TesseraError &) {
    }
    return 0;
}
