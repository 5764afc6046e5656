// libFuzzer target: the XML client-dataset packet reader and its current view.
#include "fuzz_cds_common.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const TBrCdsPacket packet = BrCdsReadXml(bytes, QStringLiteral("fuzz.xml"));
        const TBrClientDataSet ds =
            TBrClientDataSet::FromPacket(packet, QStringLiteral("fuzz.xml"));
        touchEveryValue(ds);
    } catch (const EBrError &) {
    }
    return 0;
}
