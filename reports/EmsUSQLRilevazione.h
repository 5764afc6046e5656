#pragma once

#include "BrDataSet.h"

#include <QList>
#include <QString>

// The statements of the statistical survey of the exam results ("Rilevazione"): sections A to
// E, read by the survey template through the report data module's queries qquRilevazioneSez*.
// Every query returns counts whose column names are the contract with the template; "MF" columns
// count both sexes, "F" columns the females only.

// The four templates of the score bands of section C. sqlRilevazioneSezCPun compares the final
// score with ten "%d" by equality, sqlRilevazioneSezCFascia (six counts) and
// sqlRilevazioneSezCFasciaStrSer (four counts) with pairs ">= %d" and "<= %d";
// sqlRilevazioneSezCLode counts honours and has no placeholder. Their column names carry the band
// of their first use ("Pun60", "61_69").
extern const QString sqlRilevazioneSezCPun;
extern const QString sqlRilevazioneSezCFascia;
extern const QString sqlRilevazioneSezCFasciaStrSer;
extern const QString sqlRilevazioneSezCLode;

// A template with each "%d" replaced, in order, by the next value.
QString EmsFormatSurveySql(const QString &statement, const QList<int> &values);

struct TEmsSurveyStatement
{
    QString component; // the query of the report data module
    QString statement; // before macro expansion
    TBrFieldType type; // the data type of all its parameters
};

// The 25 survey statements in the order they are set: sections A, B and C, the numbered C
// queries with their bands, section D, section E.
QList<TEmsSurveyStatement> EmsSurveyStatements();
