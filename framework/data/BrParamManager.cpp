#include "BrParamManager.h"

#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrGlobalVar.h"
#include "BrSQLConnection.h"
#include "BrSqlParams.h"

#include <QSqlQuery>

namespace {
TBrParamManager::TDialogRunner &dialogRunner()
{
    static TBrParamManager::TDialogRunner runner;
    return runner;
}

TBrParamManager *&defaultManager()
{
    static TBrParamManager *m = nullptr;
    return m;
}

const QString &kSchoolYearKey = BrParamKey::SchoolYear;
const QString &kSeatKey = BrParamKey::Seat;

QVariant storeRead(TBrSQLConnection *c, const QString &key)
{
    if (!c || !c->Connected())
        return QVariant();
    return c->SelectValue(QStringLiteral("SELECT FIRST 1 sYPrmValore FROM TYPRM_PARAMETRI "
                                         "WHERE UPPER(sYPrmChiave) = UPPER(:K) "
                                         "ORDER BY sYPrmCodAppl"),
                          {{QStringLiteral("K"), key}});
}
} // namespace

TBrParamManager::TBrParamManager(QObject *parent) : QObject(parent)
{
    ApplicationCodes << QStringLiteral("BR=1.0");
    AddParam(kSchoolYearKey, QStringLiteral("Anno scolastico"), bptSchoolYear);
    AddParam(kSeatKey, QStringLiteral("Sede di lavoro"), bptSeat);
}

TBrParamManager::~TBrParamManager()
{
    if (defaultManager() == this)
        defaultManager() = nullptr;
}

TBrSQLConnection *TBrParamManager::Connection() const
{
    return m_connection ? m_connection : qqoBrGlobConn();
}

TBrParamItem *TBrParamManager::AddParam(const QString &key, const QString &caption,
                                        TBrParamType type, const QString &codAppl)
{
    if (TBrParamItem *p = FindParam(key)) {
        p->Caption = caption;
        p->Type = type;
        p->CodAppl = codAppl;
        return p;
    }
    auto item = std::make_unique<TBrParamItem>();
    item->Key = key;
    item->Caption = caption;
    item->Type = type;
    item->CodAppl = codAppl;
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

TBrParamItem *TBrParamManager::FindParam(const QString &key) const
{
    for (const auto &p : m_items) {
        if (p->Key.compare(key, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    return nullptr;
}

void TBrParamManager::Load()
{
    TBrSQLConnection *c = Connection();
    if (!c || !c->Connected())
        throw EBrInternalError(QStringLiteral("Connessione globale non assegnata"));
    for (auto &item : m_items) {
        QSqlQuery q(c->Database());
        q.setForwardOnly(true);
        BrExecPrepared(q,
                       QStringLiteral("SELECT sYPrmValore FROM TYPRM_PARAMETRI WHERE "
                                      "sYPrmCodAppl = :A AND UPPER(sYPrmChiave) = UPPER(:K)"),
                       [&](const QString &n, bool &found) -> QVariant {
                           found = true;
                           return n == QLatin1String("A") ? QVariant(item->CodAppl)
                                                          : QVariant(item->Key);
                       });
        if (q.next() && !q.value(0).isNull()) {
            item->Value = q.value(0).toString();
            item->HasValue = true;
        } else {
            item->Value.clear();
            item->HasValue = false;
        }
        publish(*item);
    }
    const QStringList invalid = InvalidParams();
    if (invalid.isEmpty())
        return;
    const int answer = BrMessageDlg(
        QStringLiteral("Il valore memorizzato di questi parametri non è un numero intero valido "
                       "e non viene usato:\r\n  %1\r\nImpostare ora i parametri?")
            .arg(invalid.join(QStringLiteral("\r\n  "))),
        mtWarning, mbYesNo, 0);
    if (answer == mrYes)
        Execute();
}

QStringList TBrParamManager::InvalidParams() const
{
    QStringList out;
    for (const auto &item : m_items) {
        if (item->HasValue && !validValue(*item, item->Value))
            out << item->Caption;
    }
    return out;
}

bool TBrParamManager::isId(const TBrParamItem &item)
{
    return item.Type == bptInteger || item.Type == bptSeat || item.Type == bptSchoolYear;
}

bool TBrParamManager::validValue(const TBrParamItem &item, const QString &value)
{
    if (!isId(item) || value.trimmed().isEmpty())
        return true;
    bool ok = false;
    value.trimmed().toInt(&ok);
    return ok;
}

void TBrParamManager::publish(const TBrParamItem &item)
{
    if (!item.HasValue || item.Value.isEmpty()) {
        xgvmGlobalVar().SetValues(item.Key, QVariant());
        return;
    }
    if (item.Key.compare(kSchoolYearKey, Qt::CaseInsensitive) == 0) {
        // Stored: the start year; published: the school year's id.
        bool ok = false;
        const int year = item.Value.trimmed().toInt(&ok);
        QVariant id;
        TBrSQLConnection *c = Connection();
        if (ok && c && c->Connected())
            id = c->SelectValue(QStringLiteral("SELECT FIRST 1 IANSID FROM TANS_ANNISCOLAST "
                                               "WHERE IANSVALORE = :Y ORDER BY IANSID"),
                                {{QStringLiteral("Y"), year}});
        xgvmGlobalVar().SetValues(item.Key, id);
        return;
    }
    switch (item.Type) {
    case bptInteger:
    case bptSeat: {
        // An id reaches SQL text: a value that is not a whole number is not published.
        bool ok = false;
        const int v = item.Value.trimmed().toInt(&ok);
        xgvmGlobalVar().SetValues(item.Key, ok ? QVariant(v) : QVariant());
        break;
    }
    default:
        xgvmGlobalVar().SetValues(item.Key, item.Value);
        break;
    }
}

QVariant TBrParamManager::StoredValue(const QString &key) const
{
    TBrParamItem *p = FindParam(key);
    if (p)
        return p->HasValue && !p->Value.isEmpty() ? QVariant(p->Value) : QVariant();
    return storeRead(Connection(), key);
}

void TBrParamManager::SetStoredValue(const QString &key, const QString &value)
{
    TBrParamItem *p = FindParam(key);
    if (!p)
        p = AddParam(key, key, bptString);
    if (!validValue(*p, value))
        throw EBrError(QStringLiteral("Il valore \"%1\" del parametro \"%2\" non è un numero "
                                      "intero valido.")
                           .arg(value, p->Caption));
    TBrSQLConnection *c = Connection();
    if (!c || !c->Connected())
        throw EBrInternalError(QStringLiteral("Connessione globale non assegnata"));
    const QVariantHash params{
        {QStringLiteral("A"), p->CodAppl},
        {QStringLiteral("K"), p->Key},
        {QStringLiteral("V"), value.isEmpty() ? QVariant() : QVariant(value)}};
    const int n = c->ExecSQL(QStringLiteral("UPDATE TYPRM_PARAMETRI SET sYPrmValore = :V WHERE "
                                            "sYPrmCodAppl = :A AND UPPER(sYPrmChiave) = UPPER(:K)"),
                             params);
    if (n == 0)
        c->ExecSQL(QStringLiteral("INSERT INTO TYPRM_PARAMETRI (iYPrmId, sYPrmCodAppl, "
                                  "sYPrmChiave, sYPrmValore) VALUES ((SELECT L_iCntId FROM "
                                  "PYSetGetId('TYPRM_PARAMETRI', 0)), :A, :K, :V)"),
                   params);
    p->Value = value;
    p->HasValue = !value.isEmpty();
    publish(*p);
}

bool TBrParamManager::Execute()
{
    bool confirmed = false;
    if (dialogRunner())
        confirmed = dialogRunner()(*this);
    emit AfterExecute(confirmed);
    return confirmed;
}

void TBrParamManager::SetDialogRunner(TDialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

TBrStringList TBrParamManager::SchoolYears() const
{
    TBrStringList out;
    TBrSQLConnection *c = Connection();
    if (!c || !c->Connected())
        return out;
    QSqlQuery q(c->Database());
    q.setForwardOnly(true);
    if (q.exec(SchoolYearsQuery)) {
        while (q.next()) {
            const int y = q.value(0).toInt();
            out.Add(QStringLiteral("%1/%2").arg(y).arg(y + 1), y);
        }
    }
    return out;
}

TBrStringList TBrParamManager::Seats() const
{
    TBrStringList out;
    TBrSQLConnection *c = Connection();
    if (!c || !c->Connected())
        return out;
    LoadEnumValues(c, out, SeatsQuery);
    return out;
}

QVariant GetBruParamValue(const QString &key)
{
    if (TBrParamManager *m = BrDefaultParamManager())
        return m->StoredValue(key);
    return storeRead(qqoBrGlobConn(), key);
}

TBrParamManager *BrDefaultParamManager()
{
    return defaultManager();
}

void SetBrDefaultParamManager(TBrParamManager *manager)
{
    defaultManager() = manager;
    xgvmGlobalVar().SetObject(QStringLiteral("DefaultParamManager"), manager);
}

int AggregateiDwgId(int dwgId)
{
    TBrSQLConnection *c = qqoBrGlobConn();
    if (!c || !c->Connected())
        return dwgId;
    const QVariant v = c->SelectValue(
        QStringLiteral("SELECT iDwgIdAggr FROM TYDWA_DWGAGGREGATE WHERE iDwgId = :D"),
        {{QStringLiteral("D"), dwgId}});
    return v.isNull() ? dwgId : v.toInt();
}

QString TBrRDBMSConst::DateFormat() const
{
    switch (m_dialect) {
    case rdbFirebird:
        return QStringLiteral("yyyy-MM-dd");
    }
    return QStringLiteral("yyyy-MM-dd");
}

QString TBrRDBMSConst::QuotedDate(const QDate &date) const
{
    const QDate d = date.isValid() ? date : QDate(1899, 12, 30);
    return QLatin1Char('\'') + d.toString(DateFormat()) + QLatin1Char('\'');
}

void LoadEnumValues(TBrSQLConnection *connection, TBrStringList &list, const QString &sql)
{
    list.Clear();
    if (!connection || !connection->Connected())
        throw EBrInternalError(QStringLiteral("Connessione globale non assegnata"));
    QSqlQuery q(connection->Database());
    q.setForwardOnly(true);
    BrExecPrepared(q, sql, [](const QString &, bool &found) -> QVariant {
        found = false;
        return {};
    });
    while (q.next())
        list.Add(q.value(1).toString(), q.value(0).toInt());
}
