// libFuzzer target: the binary client-dataset packet reader, its current view and its writer.
#include "fuzz_cds_common.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const TBrCdsPacket packet = BrCdsReadBinary(bytes, QStringLiteral("fuzz.cds"));
        const TBrClientDataSet ds =
            TBrClientDataSet::FromPacket(packet, QStringLiteral("fuzz.cds"));
        touchEveryValue(ds);
        // What was read can be written again and reads back alike.
        const QByteArray again = BrCdsWriteBinary(ds.ToPacket());
        const TBrClientDataSet back = TBrClientDataSet::LoadFromBytes(again, QStringLiteral("x"));
        if (back.RecordCount() != ds.RecordCount() || back.FieldCount() != ds.FieldCount())
            __builtin_trap();
    } catch (const EBrError &) {
    }
    return 0;
}
