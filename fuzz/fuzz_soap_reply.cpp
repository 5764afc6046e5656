// libFuzzer target: the reader of SOAP 1.1 replies of the booking-code service.
#include "BrSoapClient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const TBrSoapReply r = BrParseSoapReply(bytes);
    // A reply is one of: a result, a fault, or an error with its reason.
    if (int(r.Ok) + int(r.Fault) + int(!r.Error.isEmpty()) != 1)
        __builtin_trap();
    return 0;
}
