#include "BrExceptions.h"

#include "BrLogging.h"

EBrError::EBrError(const QString &message, int code)
    : m_message(message), m_code(code), m_utf8(message.toUtf8())
{
}

namespace {
struct TBrEngineErrorText
{
    const char *fragment; // matched without regard to case
    const char *sentence;
};

// The first fragment found in the engine's text chooses the sentence.
const TBrEngineErrorText kEngineErrors[] = {
    {"shutdown", "Il database è chiuso (shutdown): riprovare quando sarà di nuovo disponibile."},
    {"unable to complete network request",
     "Il server del database non è raggiungibile: controllare il nome del server, la porta e la "
     "rete."},
    {"failed to establish a connection",
     "Il server del database non è raggiungibile: controllare il nome del server, la porta e la "
     "rete."},
    {"connection refused",
     "Il server del database non è raggiungibile: controllare il nome del server, la porta e la "
     "rete."},
    {"\"lock\" operation", "Il file del database è bloccato: è già in uso da un altro programma."},
    {"device or resource busy",
     "Il file del database è bloccato: è già in uso da un altro programma."},
    {"no such file or directory", "Il file del database non esiste o non è raggiungibile."},
    {"permission denied", "Il file del database non è accessibile: permessi insufficienti."},
    {"not a valid database", "Il file indicato non è un database."},
};
} // namespace

QString BrEngineErrorText(const QString &engineText)
{
    for (const TBrEngineErrorText &e : kEngineErrors) {
        if (engineText.contains(QLatin1String(e.fragment), Qt::CaseInsensitive))
            return QString::fromUtf8(e.sentence) + QStringLiteral("\n\n") + engineText;
    }
    return engineText;
}

void BrLogStatementOf(const std::exception &e)
{
    if (auto *d = dynamic_cast<const EBrDatabaseError *>(&e); d && !d->Statement().isEmpty())
        qCWarning(lcBrData).noquote() << "statement of the error:" << BrLogSafeText(d->Statement());
}
