#pragma once

#include "BrStringList.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TBrSQLConnection;

// Program parameters: kept per application code in the parameter store of the database
// (table TYPRM_PARAMETRI) and published as global values under their keys.
// BRUP_AnsId is stored as the calendar year in which the school year begins and published as
// the school year's id (iAnsId); BRUP_DwgId is the seat id in both.

// The keys of the school year and the seat.
namespace BrParamKey {
inline const QString SchoolYear = QStringLiteral("BRUP_AnsId");
inline const QString Seat = QStringLiteral("BRUP_DwgId");
} // namespace BrParamKey

enum TBrParamType {
    bptString,
    bptInteger,
    bptBoolean,
    bptDate,
    bptSchoolYear, // a combo of the years as "YYYY/YYYY+1" texts
    bptSeat,       // a combo of the seats
    bptList,       // a combo filled by FillListParam
};

class TBrParamItem
{
public:
    QString Key;
    QString Caption;
    QString CodAppl;
    TBrParamType Type = bptString;
    QString Value; // the stored text
    bool HasValue = false;
};

class TBrParamManager : public QObject
{
    Q_OBJECT
public:
    explicit TBrParamManager(QObject *parent = nullptr);
    ~TBrParamManager() override;

    // The application codes with their versions ("EMS=1.0", "BR=1.0").
    QStringList ApplicationCodes;
    void SetConnection(TBrSQLConnection *connection) { m_connection = connection; }
    TBrSQLConnection *Connection() const;

    TBrParamItem *AddParam(const QString &key, const QString &caption, TBrParamType type,
                           const QString &codAppl = QStringLiteral("BR"));
    TBrParamItem *FindParam(const QString &key) const;
    int Count() const { return int(m_items.size()); }
    TBrParamItem *Items(int i) const { return m_items.at(size_t(i)).get(); }

    // Reads the stored values of every parameter and publishes them as global values. A stored
    // id (seat, integer) that is not a whole number is published as unset; the user is told
    // and offered the parameter dialog.
    void Load();
    // The captions of the parameters whose stored id is not a whole number (after Load).
    QStringList InvalidParams() const;
    // The stored value, null when unset.
    QVariant StoredValue(const QString &key) const;
    // Writes a parameter's text to the store (empty text: unset) and publishes it. An id that is
    // not a whole number is refused (EBrError) and nothing is stored.
    void SetStoredValue(const QString &key, const QString &value);

    // The parameter dialog; true when confirmed. The GUI installs the runner; without one the
    // dialog cannot open and Execute answers false.
    bool Execute();
    using TDialogRunner = std::function<bool(TBrParamManager &)>;
    static void SetDialogRunner(TDialogRunner runner);

    // The school years as the dialog lists them: "YYYY/YYYY+1" texts with iAnsValore as object.
    TBrStringList SchoolYears() const;
    QString SchoolYearsQuery =
        QStringLiteral("SELECT IANSVALORE, IANSID FROM TANS_ANNISCOLAST ORDER BY IANSVALORE");
    QString SeatsQuery = QStringLiteral(
        "SELECT IDWGID, MIN(SSEDNOMLDESC) FROM VSED_SEDI GROUP BY IDWGID ORDER BY IDWGID");
    // The seats: description with the seat id as object.
    TBrStringList Seats() const;

signals:
    // editor: the parameter's editor widget; a handler that does the work clears the flag.
    void ReadParam(QObject *editor, TBrParamItem *param, bool &defaultProcessing);
    void WriteParam(QObject *editor, TBrParamItem *param, bool &defaultProcessing);
    void FillListParam(QObject *editor, TBrParamItem *param, bool &defaultProcessing);
    void AfterExecute(bool confirmed);

private:
    void publish(const TBrParamItem &item);
    static bool isId(const TBrParamItem &item);
    static bool validValue(const TBrParamItem &item, const QString &value);

    TBrSQLConnection *m_connection = nullptr;
    std::vector<std::unique_ptr<TBrParamItem>> m_items;
};

// The parameter value from the store, null when unset (BRUP_AnsId: the start year).
QVariant GetBruParamValue(const QString &key);
// The default parameter manager (published by the main window), or nullptr.
TBrParamManager *BrDefaultParamManager();
void SetBrDefaultParamManager(TBrParamManager *manager);

// The seat that owns the rows the seats of one school share: the aggregate recorded for the seat
// in TYDWA_DWGAGGREGATE, else the seat itself.
int AggregateiDwgId(int dwgId);

// Dialect constants: the date format of a date literal of the database in use.
enum TBrRDBMS { rdbFirebird = 0 };
class TBrRDBMSConst
{
public:
    explicit TBrRDBMSConst(TBrRDBMS dialect = rdbFirebird) : m_dialect(dialect) {}
    // Qt date format of the dialect's literal ("yyyy-MM-dd" for Firebird).
    QString DateFormat() const;
    // The date as a quoted literal; an invalid date gives the zero date of the run-time
    // (30/12/1899), as the callers expect of a missing year.
    QString QuotedDate(const QDate &date) const;

private:
    TBrRDBMS m_dialect;
};

// Fills the list from a statement: per row the text of column 2 with the integer of column 1.
void LoadEnumValues(TBrSQLConnection *connection, TBrStringList &list, const QString &sql);
