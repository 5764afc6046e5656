#pragma once

#include "BrDataSet.h"
#include "BrParamManager.h"
#include "BrStringList.h"

#include <QDate>
#include <QString>

class TBrQueryCollection;
class TfrBrSimpleTabEdit;

// Routines that bind the main program's SQL to the current school year and seat, and small
// helpers shared by its windows, frames and data modules. All run on the global connection.

// Names of the global values that hold the current school year and seat.
namespace EmsKey {
inline const QString &AnsId = BrParamKey::SchoolYear;
inline const QString &DwgId = BrParamKey::Seat;
} // namespace EmsKey

// The current school-year id (global value BRUP_AnsId): a positive integer, 0 when not set or
// not a whole number.
int EmsCurrentAnsId();
// The current seat id (global value BRUP_DwgId): a positive integer, 0 when not set or not a
// whole number.
int EmsCurrentSeatId();

// The dialect's date format, for the date macros.
extern TBrRDBMSConst *RDBMSConst;

// Replaces ::CURR_DSTART, ::CURR_DEND (quoted start and end date of the current school year),
// ::CURR_DWG (current seat) and ::CURR_AGGREGATE_DWG (its aggregate seat); case-sensitive,
// every occurrence; the year is looked up only when a date macro is present.
QString ExpandSqlMacros(const QString &sql);

// True when the global connection exists and is connected; raises EBrInternalError
// "Connessione globale non assegnata" when not and raise is true.
bool CheckGlobalConnection(bool raise);

// True when the current school year (global value BRUP_AnsId) is set. When it is not and a
// parameter manager is given, warns and runs the parameter dialog (the answer stays the one
// from before the dialog).
bool CheckSchoolYearParam(TBrParamManager *paramManager = nullptr);

// iAnsValore of the school year (0: the current one); 0 when the row is missing.
int GetSchoolYearValue(int ansId);
// Start (which = 1) or end (which = 2) date of the school year (0: the current one); an
// invalid date (the zero date) when missing or for another selector.
QDate GetSchoolYearDate(int ansId, int which);
// "2008/2009" for 2008.
QString SchoolYearText(int year);

// Rebuilds the dataset's parameter list from its command text (names in text order, no values).
void RefreshParamsFromCommandText(TBrQueryCollection *dataSet);
// Refills the list from the statement: text of column 2, integer of column 1 as object.
void LoadIdDescList(TBrStringList &list, const QString &sql, const TBrParams *params = nullptr);
// The XML definition of the archive (list code "EMS" when empty) as the whole text of the list;
// EBrError "XML codice %s Non trovato nel DB" when missing.
void LoadXmlFromDb(TBrStringList &list, const QString &xmlCode,
                   const QString &listCode = QString());
// Configures the simple-table editor for lookup table kind 0, 1, 3 or 5 and runs it; other
// kinds do nothing.
void SetupSimpleTable(TfrBrSimpleTabEdit *frame, int kind, QString &caption);
// SMATLINGUASTRA of the subject, empty when missing.
QString GetSubjectForeignLanguage(int matId);
// A typed NULL parameter.
void SetParamNull(TBrParam *param, TBrFieldType type);

// How many school-year look-ups ran (diagnostics for tests and benchmarks).
int EmsSchoolYearLookups();
