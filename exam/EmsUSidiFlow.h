#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The SIDI evaluation flow (*_010VALUT.TXT): text, one record per CR LF line, fields separated
// by "|", no title line. Reading it needs no database, so that the reader can be tried on any
// bytes on its own.

namespace EmsSidi {
// Positions of the record (from 0) that the import reads.
enum Position {
    Anno = 0,
    CodFiscale = 2,
    Presenza = 3,
    ProvaDiff = 4,
    Attestato = 5,
    Voto1 = 6,
    Traccia1 = 7,
    Voto2 = 8,
    Voto3 = 9,
    Colloquio = 11,
    Bonus = 12,
    Finale = 13,
    Lode = 14,
    CodSidi = 15,
    TipoCandidato = 16,
    IntegrCredito = 18,
    CredForm = 19,
    Note = 20,
    Unanime1 = 22,
    Unanime2 = 23,
    Unanime3 = 24,
    TipoLiceo = 25,
    UnanimeColloquio = 27,
    DataDelibera = 28,
    MeseEsame = 29,
};
// A record has at least this many fields.
constexpr int kFields = 30;
} // namespace EmsSidi

// Line breaks inside a field are bare line feeds, records end with CR LF: every line feed not
// preceded by a carriage return becomes a space. The length does not change.
QByteArray EmsRepairSidiLineBreaks(const QByteArray &bytes);

struct TEmsSidiRecord
{
    int Line = 0;       // 1-based line of the file
    QStringList Fields; // at least EmsSidi::kFields
    int Year = 0;       // position 0
    QDate Delibera;     // position 28; invalid when blank

    QString Field(int position) const { return Fields.value(position); }
    // A score field: a whole number, 0 when empty or not one.
    int Score(int position) const;
    // "S" and "N" after upper-casing and trimming.
    bool IsFlagYes(int position) const;
    bool IsFlagNo(int position) const;
    // The credit integration: a whole number, 0 when it is not one.
    int Integration() const { return Score(EmsSidi::IntegrCredito); }
};

// Reads a repaired flow (UTF-8 when valid, else Windows-1252). Blank lines are passed over.
// A line with fewer than 30 fields, a year that is not a whole number or a deliberation date
// that cannot be read make the whole file refused with EBrError, naming file and line.
QList<TEmsSidiRecord> EmsParseSidiFlow(const QByteArray &bytes, const QString &fileName);

// The deliberation date: day, month and year in this order, separated by "/", "-", "." or a
// space, the month as a number or an English three-letter name in any case ("15-jun-2021");
// "yyyy-mm-dd" as well; a time of day after the date is ignored; a two-digit year is of the
// 2000s. Invalid date when the text cannot be read.
QDate EmsParseSidiDate(const QString &text);

// The commission code in the name of a flow file: the nine characters from the eleventh (the
// name starts with the school's ten-character code).
QString EmsSidiCommissionCode(const QString &fileName);
