#include "BrExceptions.h"

#include "BrLogging.h"

EBrError::EBrError(const QString &message, int code)
    : m_message(message), m_code(code), m_utf8(message.toUtf8())
{}

void BrLogStatementOf(const std::exception &e)
{
    if (auto *d = dynamic_cast<const EBrDatabaseError *>(&e); d && !d->Statement().isEmpty())
        qCWarning(lcBrData).noquote() << "statement of the error:"
                                      << BrLogSafeText(d->Statement());
}
