/*
 * Turns the raw bytes of a candidate file into trimmed code pairs, refusing bytes that are too
 * large or not text before any parsing. An empty result means no dataset or no fourth column.
 */
#include "ValxCandidFile.h"

#include "BrCsvDataLoad.h"
#include "BrExceptions.h"
#include "BrWin1252.h"

namespace {
constexpr int kMaxSidiCode = 22; // TAna_Anagrafiche.SANACODALUSIDI
constexpr qint64 kMaxCandidFile = 16 * 1024 * 1024;
} // namespace

QVector<TValxCandidLine> ValxReadCandidFile(const QByteArray &bytes)
{
    if (bytes.size() > kMaxCandidFile)
        throw EBrError(QStringLiteral("Il file candidati è troppo grande per essere un file "
                                      "commissioni del SIDI."));
    // Tested on the raw bytes, because after decoding a binary file could pass for odd text.
    if (bytes.contains('\0'))
        throw EBrError(QStringLiteral("Il file candidati non è un file di testo: verificare di "
                                      "aver scelto il file commissioni scaricato dal SIDI."));
    TCsvDataLoad csv;
    csv.Separator = QLatin1Char('|');
    csv.LoadFromText(BrWin1252::DecodeAuto(bytes));
    TBrMemDataSet &ds = csv.DataSet();
    QVector<TValxCandidLine> out;
    if (!ds.Active())
        return out;
    // Only the fourth column is required; without the sixth the tax codes stay empty and the
    // repair skips those lines.
    TBrField *f4 = ds.FindField(QStringLiteral("F_4"));
    TBrField *f6 = ds.FindField(QStringLiteral("F_6"));
    if (!f4)
        return out;
    int line = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ++line;
        TValxCandidLine l;
        l.Line = line;
        l.SidiCode = f4->AsString().trimmed();
        l.FiscalCode = f6 ? f6->AsString().trimmed() : QString();
        // One overlong code rejects the whole file: 22 characters pass, 23 raise, and the lines
        // already gathered are dropped.
        if (l.SidiCode.size() > kMaxSidiCode)
            throw EBrError(QStringLiteral("Il file candidati contiene alla riga %1 un codice SIDI "
                                          "non valido (più di %2 caratteri): nessun codice è "
                                          "stato acquisito.")
                               .arg(line)
                               .arg(kMaxSidiCode));
        out << l;
    }
    return out;
}
