// libFuzzer target: the commission files as the score imports read them (Can.cds, cmm.xml,
// can.xml, vto.xml), either client-dataset format, into their records.
#include "BrClientDataSet.h"
#include "BrExceptions.h"
#include "EmsUCmmFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TBrClientDataSet ds;
    try {
        ds = TBrClientDataSet::LoadFromBytes(bytes, QStringLiteral("fuzz"));
    } catch (const EBrError &) {
        return 0;
    }
    // Each reader refuses what it cannot read with a message, never with a crash.
    try {
        (void)EmsReadOrmaCandidates(ds);
    } catch (const EBrError &) {
    }
    try {
        (void)EmsReadCommissionText(ds);
    } catch (const EBrError &) {
    }
    try {
        (void)EmsReadCmmCandidates(ds);
    } catch (const EBrError &) {
    }
    try {
        (void)EmsReadCmmScores(ds);
    } catch (const EBrError &) {
    }
    return 0;
}
