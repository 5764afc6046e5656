// libFuzzer target: the SIDI evaluation flow reader, after the line-break repair, with every
// field accessor the import uses.
#include "BrExceptions.h"
#include "EmsUSidiFlow.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray repaired = EmsRepairSidiLineBreaks(bytes);
    if (repaired.size() != bytes.size())
        __builtin_trap(); // the repair never changes the length
    (void)EmsSidiCommissionCode(QString::fromLatin1(bytes.left(40)));
    try {
        const QList<TEmsSidiRecord> records =
            EmsParseSidiFlow(repaired, QStringLiteral("fuzz.txt"));
        for (const TEmsSidiRecord &r : records) {
            if (r.Fields.size() < EmsSidi::kFields)
                __builtin_trap();
            for (int p = 0; p < EmsSidi::kFields; ++p) {
                (void)r.Score(p);
                (void)r.IsFlagYes(p);
                (void)r.IsFlagNo(p);
                (void)EmsParseSidiDate(r.Field(p));
            }
            (void)r.Integration();
        }
    } catch (const EBrError &) {
        // a damaged flow: refused with a message, as it should be
    }
    return 0;
}
