#pragma once

#include "EmsUScoreImport.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

class TBrClientDataSet;

// The files that the commission software hands back, read into plain records before anything is
// written: a field missing, or a number or date that does not read, refuses the whole file with
// EBrError naming the field and the file. No database is needed to read them.

// One candidate of the commission edition's Can.cds.
struct TEmsOrmaCandidate
{
    int Row = 0;           // 0-based record
    int CanId = 0;         // ICANID
    int Year = 0;          // iIncAnsValore
    QString Position;      // SCSTSDESC
    bool External = false; // SCSTSDESC is exactly "E"
    int Integration = 0;   // INTEGR_CRESCO_5
    QString Thesis;        // SCANTITTES, trimmed
    QVariant CredForm;     // credfrmdoc as the file gives it (null when empty)
    int MatId = 0;         // IMATID
    QDateTime Interview;   // DATACOLLOQUIO (invalid when empty)
    // The columns of the candidate update that come straight from the file, by column name.
    TEmsParams Columns;
    // Kinds 1, 2, 3, 5, 6 and 7 in this order, as the file gives them.
    QList<TEmsScore> Scores;
};

// Reads every record of Can.cds.
QList<TEmsOrmaCandidate> EmsReadOrmaCandidates(const TBrClientDataSet &can);
// The candidate columns that EmsReadOrmaCandidates fills, in the update's order.
QStringList EmsOrmaFileColumns();

// cmm.xml: the commission's number, a space and its name (first record).
QString EmsReadCommissionText(const TBrClientDataSet &cmm);

// A row of can.xml.
struct TEmsCmmCandidate
{
    int Row = 0;
    bool HasId = false; // iCanId not empty
    int CanId = 0;
    bool HasProfile = false; // iPrvId not empty
    int PrvId = 0;
    int Lode = 0; // lCanLode, 0 when the packet has no such field
};
QList<TEmsCmmCandidate> EmsReadCmmCandidates(const TBrClientDataSet &can);

// A row of vto.xml.
struct TEmsCmmScore
{
    int Row = 0;
    int CanId = 0;
    int PrvId = 0;
    int Kind = 0;
    int Value = 0;
};
// Two rows with the same candidate, profile and kind refuse the packet.
QList<TEmsCmmScore> EmsReadCmmScores(const TBrClientDataSet &vto);
