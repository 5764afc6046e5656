/*
 * Turns the records of the commission's data sets into plain structs, one output entry per record
 * and in file order. Two tables drive the Can.cds reader: one maps candidate columns to fields and
 * to a way of reading them, the other pairs each score kind with its value and deliberation
 * fields. Whole numbers pass through int32Of, whose exception leaves the reader before it returns
 * anything, so a caller gets a complete list or none. The readers share no state and can be called
 * in any order; matching candidates with scores is left to the caller.
 */
#include "EmsUCmmFiles.h"

#include "BrClientDataSet.h"
#include "BrExceptions.h"

#include <QSet>

#include <limits>

namespace {
// How a column of the candidate update is read from its field.
enum class TRead { Text, Trimmed, Integer, DatePart };

// Both pointers refer to string literals, so table entries own nothing and stay valid for the
// whole run.
struct TColumnOfField
{
    // Column and field names may differ: BCANNOTE, for instance, is filled from ULTSPECVAL.
    const char *Column;
    const char *Field;
    TRead Read;
};

// The candidate columns that Can.cds gives as they are; the form adds the score profile, the
// subject with its language, the position and the exam date.
const TColumnOfField kOrmaColumns[] = {
    {"sCanTraccia", "TRACCIA1SCRITTO", TRead::Trimmed},
    {"lCanLode", "LCANLODE", TRead::Integer},
    {"BCANNOTE", "ULTSPECVAL", TRead::Trimmed},
    {"BCANARGCOLL", "ARGCOLL", TRead::Trimmed},
    {"SCANTRACCIA3", "TRACCIA3SCRITTO", TRead::Text},
    {"LCANPROVADIFF", "LCANPROVADIFF", TRead::Integer},
    {"LCANATTESTATO", "LCANATTESTATO", TRead::Integer},
    {"SCANPRESENZA", "SCANPRESENZA", TRead::Text},
    {"SCANPROVAMAT", "TIPOMATEMATICA", TRead::Text},
    {"DCANDATADELIBCMM", "DCANDATADELIBCMM", TRead::DatePart},
    {"SCANMESESESES", "SCANMESESESES", TRead::Text},
    {"ICAN2P1QS", "ICAN2P1QS", TRead::Integer},
    {"ICAN2P2QS", "ICAN2P2QS", TRead::Integer},
    {"SCANTPLIC", "SCANTPLIC", TRead::Text},
    {"LCANQ1LIC", "LCANQ1LIC", TRead::Integer},
    {"LCANQ2LIC", "LCANQ2LIC", TRead::Integer},
    {"LCANQ3LIC", "LCANQ3LIC", TRead::Integer},
    {"LCANQ4LIC", "LCANQ4LIC", TRead::Integer},
    {"LCANQ5LIC", "LCANQ5LIC", TRead::Integer},
    {"LCANQ6LIC", "LCANQ6LIC", TRead::Integer},
    {"LCANQ7LIC", "LCANQ7LIC", TRead::Integer},
    {"LCANQ8LIC", "LCANQ8LIC", TRead::Integer},
    {"LCANQ1TEC", "LCANQ1TEC", TRead::Integer},
    {"LCANQ2TEC", "LCANQ2TEC", TRead::Integer},
    {"LCANQ3TEC", "LCANQ3TEC", TRead::Integer},
    {"LCANQ4TEC", "LCANQ4TEC", TRead::Integer},
};

// The scores of Can.cds: kind, value field and deliberation field (none: flag 0).
struct TScoreOfField
{
    // Copied unchanged into TEmsScore::Kind; the order of the table is the order of a candidate's
    // Scores.
    int Kind;
    const char *Value;
    const char *Delibera;
};
const TScoreOfField kOrmaScores[] = {
    {EmsTvt::Scritto1, "VOTO1SCRITTO", "lCanDelib1Prova"},
    {EmsTvt::Scritto2, "VOTO2SCRITTO", "lCanDelib2Prova"},
    {EmsTvt::Scritto3, "VOTO3SCRITTO", "lCanDelib3Prova"},
    {EmsTvt::Colloquio, "PUNTCOLLOQUIO", "lCanDelibColloquio"},
    {EmsTvt::Bonus, "BONUS", nullptr},
    {EmsTvt::Finale, "VOTOFINALE", nullptr},
};

// An integer field that must fit the database's integers.
int int32Of(const TBrClientDataSet &ds, int row, const QString &field)
{
    // Read as 64 bits so that the range can be tested before narrowing: 2147483648 is refused here
    // instead of turning into a different 32-bit number.
    const qint64 v = ds.AsInteger(row, field);
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        throw EBrError(QStringLiteral("Il campo %1 del file %2 contiene un numero fuori dai "
                                      "limiti: %3")
                           .arg(field, ds.FileName())
                           .arg(v));
    return int(v);
}

// The type of the returned variant follows c.Read: string, int, date or null.
QVariant readColumn(const TBrClientDataSet &ds, int row, const TColumnOfField &c)
{
    const QString field = QLatin1String(c.Field);
    switch (c.Read) {
    case TRead::Text:
        return ds.AsString(row, field);
    case TRead::Trimmed:
        return ds.AsString(row, field).trimmed();
    case TRead::Integer:
        return int32Of(ds, row, field);
    case TRead::DatePart: {
        const QDate d = ds.AsDate(row, field);
        // An invalid date becomes an untyped null variant, so the column is still present in the
        // list but holds no value.
        return d.isValid() ? QVariant(d) : QVariant();
    }
    }
    // Reached only if Read holds none of the listed values.
    return {};
}

// A value that may be empty: null stays empty, else it must read as an integer.
bool optionalInt(const TBrClientDataSet &ds, int row, const QString &field, int &value)
{
    // Text made only of blanks counts as empty too, and is caught before the integer read.
    if (ds.IsNull(row, field) || ds.AsString(row, field).trimmed().isEmpty()) {
        // The return value is what tells an empty field from a real 0, since both leave 0 in
        // value.
        value = 0;
        return false;
    }
    value = int32Of(ds, row, field);
    return true;
}
} // namespace

QStringList EmsOrmaFileColumns()
{
    QStringList out;
    // Walks the same table as EmsReadOrmaCandidates, so name i here matches entry i of a
    // candidate's Columns; a row added to the table reaches both.
    for (const TColumnOfField &c : kOrmaColumns)
        out << QLatin1String(c.Column);
    return out;
}

QList<TEmsOrmaCandidate> EmsReadOrmaCandidates(const TBrClientDataSet &can)
{
    QList<TEmsOrmaCandidate> out;
    out.reserve(can.RecordCount());
    for (int r = 0; r < can.RecordCount(); ++r) {
        TEmsOrmaCandidate c;
        c.Row = r;
        c.CanId = int32Of(can, r, QStringLiteral("ICANID"));
        c.Year = int32Of(can, r, QStringLiteral("iIncAnsValore"));
        c.Position = can.AsString(r, QStringLiteral("SCSTSDESC"));
        // Position is not trimmed and the comparison is case-sensitive, so "e" or "E " does not
        // count as external.
        c.External = c.Position == QLatin1String("E");
        c.Integration = int32Of(can, r, QStringLiteral("INTEGR_CRESCO_5"));
        c.Thesis = can.AsString(r, QStringLiteral("SCANTITTES")).trimmed();
        const QString cred = QStringLiteral("credfrmdoc");
        // Null is kept apart from text, so an empty field does not become an empty string.
        c.CredForm = can.IsNull(r, cred) ? QVariant() : QVariant(can.AsString(r, cred));
        c.MatId = int32Of(can, r, QStringLiteral("IMATID"));
        c.Interview = can.AsDateTime(r, QStringLiteral("DATACOLLOQUIO"));
        for (const TColumnOfField &col : kOrmaColumns)
            c.Columns.append({QLatin1String(col.Column), readColumn(can, r, col)});
        for (const TScoreOfField &s : kOrmaScores) {
            TEmsScore score;
            score.Kind = s.Kind;
            score.Value = int32Of(can, r, QLatin1String(s.Value));
            // The pointer is tested first because scores without a deliberation field, such as
            // Bonus and Finale, have no name to look up.
            score.Delibera = s.Delibera ? int32Of(can, r, QLatin1String(s.Delibera)) : 0;
            c.Scores << score;
        }
        out << c;
    }
    return out;
}

QString EmsReadCommissionText(const TBrClientDataSet &cmm)
{
    const int r = 0;
    // A file with no records is accepted and gives just the separating space.
    const bool any = cmm.RecordCount() > 0;
    const QString number = any ? cmm.AsString(r, QStringLiteral("sCmmNumero")) : QString();
    const QString name = any ? cmm.AsString(r, QStringLiteral("sCmmDenom")) : QString();
    if (!any) {
        // The fields must be there all the same.
        cmm.RequiredField(QStringLiteral("sCmmNumero"));
        cmm.RequiredField(QStringLiteral("sCmmDenom"));
    }
    return number + QLatin1Char(' ') + name;
}

QList<TEmsCmmCandidate> EmsReadCmmCandidates(const TBrClientDataSet &can)
{
    // Checked before the loop so that a file without records is still refused when these fields
    // are missing.
    can.RequiredField(QStringLiteral("iCanId"));
    can.RequiredField(QStringLiteral("iPrvId"));
    // This field is optional, so its presence is asked once for the file and a missing one gives 0
    // on each row.
    const bool hasLode = can.HasField(QStringLiteral("lCanLode"));
    QList<TEmsCmmCandidate> out;
    for (int r = 0; r < can.RecordCount(); ++r) {
        TEmsCmmCandidate c;
        c.Row = r;
        c.HasId = optionalInt(can, r, QStringLiteral("iCanId"), c.CanId);
        c.HasProfile = optionalInt(can, r, QStringLiteral("iPrvId"), c.PrvId);
        c.Lode = hasLode ? int32Of(can, r, QStringLiteral("lCanLode")) : 0;
        out << c;
    }
    return out;
}

QList<TEmsCmmScore> EmsReadCmmScores(const TBrClientDataSet &vto)
{
    // All four fields are checked up front, which also covers a file with no rows.
    for (const char *f : {"iCanId", "iPrvId", "iTvtId", "iCvtVoto"})
        vto.RequiredField(QLatin1String(f));
    QList<TEmsCmmScore> out;
    QSet<QString> seen;
    for (int r = 0; r < vto.RecordCount(); ++r) {
        TEmsCmmScore s;
        s.Row = r;
        s.CanId = int32Of(vto, r, QStringLiteral("iCanId"));
        s.PrvId = int32Of(vto, r, QStringLiteral("iPrvId"));
        s.Kind = int32Of(vto, r, QStringLiteral("iTvtId"));
        s.Value = int32Of(vto, r, QStringLiteral("iCvtVoto"));
        // The slashes keep different triples apart: candidate 1 with profile 23 gives "1/23/...",
        // candidate 12 with profile 3 gives "12/3/...".
        const QString key = QStringLiteral("%1/%2/%3").arg(s.CanId).arg(s.PrvId).arg(s.Kind);
        // Rows with candidate 0 may repeat and are all kept. For the others the first repeat stops
        // the reading, even when both values are equal; the message counts rows from 1, while Row
        // counts from 0.
        if (s.CanId != 0 && seen.contains(key))
            throw EBrError(QStringLiteral("Il file %1 contiene due volte il punteggio di tipo %2 "
                                          "del candidato %3 (riga %4).")
                               .arg(vto.FileName())
                               .arg(s.Kind)
                               .arg(s.CanId)
                               .arg(r + 1));
        seen.insert(key);
        out << s;
    }
    return out;
}
