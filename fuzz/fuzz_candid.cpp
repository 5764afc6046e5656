// libFuzzer target: the reader of the candidate file of a SIDI commission download.
#include "BrExceptions.h"
#include "ValxCandidFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QVector<TValxCandidLine> lines = ValxReadCandidFile(bytes);
        for (const TValxCandidLine &l : lines)
            if (l.SidiCode.size() > 22 || l.SidiCode != l.SidiCode.trimmed())
                __builtin_trap();
    } catch (const EBrError &) {
    }
    return 0;
}
