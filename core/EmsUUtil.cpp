#include "EmsUUtil.h"

#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrGlobalVar.h"
#include "BrQueryCollection.h"
#include "BrSQLConnection.h"
#include "BrSimpleTabEdit.h"
#include "BrSqlParams.h"

#include <QSqlQuery>

#include <climits>
#include <memory>

namespace {
std::unique_ptr<TBrRDBMSConst> g_rdbmsConst = std::make_unique<TBrRDBMSConst>(rdbFirebird);
int g_lookups = 0;

const QString kSchoolYearSql = QStringLiteral(
    "SELECT iAnsValore, DANSBRENAINIZIO, DANSBRENAFINE FROM TAns_AnniScolast WHERE iAnsId = :ID");
const QString kXmlSql = QStringLiteral(
    "SELECT TYXar.bYXarXmlFile FROM TYXar_XmlArchivio TYXar INNER JOIN TYXls_XmlLista TYXls ON "
    "(TYXls.iYXlsId = TYXar.iYXlsId) WHERE sYXarCodice = :sYXarCodice AND TYXls.sYXlsCodice = "
    ":sYXlsCodice");
const QString kLanguageSql =
    QStringLiteral("SELECT MAT.SMATLINGUASTRA FROM TMAT_MATERIE MAT WHERE MAT.IMATID=:IMATID");

// Runs the school-year statement for an id (0: the current year).
bool readSchoolYear(int ansId, QVariantList &row, bool expand)
{
    CheckGlobalConnection(true);
    if (!CheckSchoolYearParam(nullptr))
        throw EBrInternalError(QStringLiteral("Parametri non assegnati correttamente"));
    const QVariant id = ansId != 0 ? QVariant(ansId) : QVariant(EmsCurrentAnsId());
    ++g_lookups;
    QSqlQuery q(qqoBrGlobConn()->Database());
    q.setForwardOnly(true);
    BrExecPrepared(q, expand ? ExpandSqlMacros(kSchoolYearSql) : kSchoolYearSql,
                   [&](const QString &, bool &found) -> QVariant {
                       found = true;
                       return BrVariant::ToInt(id);
                   });
    if (!q.next())
        return false;
    row = {q.value(0), q.value(1), q.value(2)};
    return true;
}
} // namespace

TBrRDBMSConst *RDBMSConst = g_rdbmsConst.get();

int EmsSchoolYearLookups()
{
    return g_lookups;
}

QString ExpandSqlMacros(const QString &sql)
{
    QString out = sql;
    static const QString start = QStringLiteral("::CURR_DSTART");
    static const QString end = QStringLiteral("::CURR_DEND");
    static const QString dwg = QStringLiteral("::CURR_DWG");
    static const QString aggr = QStringLiteral("::CURR_AGGREGATE_DWG");
    if (out.contains(start, Qt::CaseSensitive))
        out.replace(start, RDBMSConst->QuotedDate(GetSchoolYearDate(0, 1)), Qt::CaseSensitive);
    if (out.contains(end, Qt::CaseSensitive))
        out.replace(end, RDBMSConst->QuotedDate(GetSchoolYearDate(0, 2)), Qt::CaseSensitive);
    // The seat reaches the SQL text: only as a whole number written by us.
    auto seatId = [] {
        const QVariant v = xgvmGlobalVar().GetValues(EmsKey::DwgId);
        bool ok = false;
        const int seat = BrVariant::ToString(v).trimmed().toInt(&ok);
        if (!ok)
            throw EBrError(
                QStringLiteral("'%1' non è un valore intero valido").arg(BrVariant::ToString(v)));
        return seat;
    };
    if (out.contains(dwg, Qt::CaseSensitive)) {
        // No seat set gives the empty text; a value that is not a whole number is refused.
        const bool unset = BrVariant::IsNull(xgvmGlobalVar().GetValues(EmsKey::DwgId));
        out.replace(dwg, unset ? QString() : QString::number(seatId()), Qt::CaseSensitive);
    }
    if (out.contains(aggr, Qt::CaseSensitive))
        out.replace(aggr, QString::number(AggregateiDwgId(seatId())), Qt::CaseSensitive);
    return out;
}

bool CheckGlobalConnection(bool raise)
{
    TBrSQLConnection *c = qqoBrGlobConn();
    const bool ok = c && c->Connected();
    if (!ok && raise)
        throw EBrInternalError(QStringLiteral("Connessione globale non assegnata"), 0);
    return ok;
}

namespace {
int positiveGlobal(const QString &key)
{
    const QVariant v = xgvmGlobalVar().GetValues(key);
    if (BrVariant::IsNull(v))
        return 0;
    bool ok = false;
    const int id = BrVariant::ToString(v).trimmed().toInt(&ok);
    return ok && id > 0 ? id : 0;
}
} // namespace

int EmsCurrentAnsId()
{
    return positiveGlobal(EmsKey::AnsId);
}

int EmsCurrentSeatId()
{
    return positiveGlobal(EmsKey::DwgId);
}

bool CheckSchoolYearParam(TBrParamManager *paramManager)
{
    const bool set = EmsCurrentAnsId() != 0;
    if (!set && paramManager) {
        BrMessageDlg(
            QStringLiteral("E' necessario impostare l'anno scolastico e la sede di lavoro."),
            mtWarning, mbOK, 0);
        paramManager->Execute();
    }
    return set;
}

int GetSchoolYearValue(int ansId)
{
    QVariantList row;
    if (!readSchoolYear(ansId, row, false))
        return 0;
    return BrVariant::ToInt(row.at(0));
}

QDate GetSchoolYearDate(int ansId, int which)
{
    QVariantList row;
    if (!readSchoolYear(ansId, row, true))
        return QDate();
    if (which == 1)
        return BrVariant::ToDate(row.at(1));
    if (which == 2)
        return BrVariant::ToDate(row.at(2));
    return QDate();
}

QString SchoolYearText(int year)
{
    return QStringLiteral("%1/%2").arg(year).arg(year + 1);
}

void RefreshParamsFromCommandText(TBrQueryCollection *dataSet)
{
    if (dataSet)
        dataSet->Params().ParseSQL(dataSet->CommandText(), false);
}

void LoadIdDescList(TBrStringList &list, const QString &sql, const TBrParams *params)
{
    CheckGlobalConnection(true);
    list.Clear();
    QSqlQuery q(qqoBrGlobConn()->Database());
    q.setForwardOnly(true);
    BrExecPrepared(q, sql, [&](const QString &name, bool &found) -> QVariant {
        TBrParam *p = params ? params->FindParam(name) : nullptr;
        found = p != nullptr;
        return p ? p->Value : QVariant();
    });
    while (q.next())
        list.Add(q.value(1).toString(), q.value(0).toInt());
}

void LoadXmlFromDb(TBrStringList &list, const QString &xmlCode, const QString &listCode)
{
    CheckGlobalConnection(true);
    const QString list_ = listCode.isEmpty() ? QStringLiteral("EMS") : listCode;
    QSqlQuery q(qqoBrGlobConn()->Database());
    q.setForwardOnly(true);
    BrExecPrepared(q, kXmlSql, [&](const QString &name, bool &found) -> QVariant {
        found = true;
        return name.compare(QLatin1String("sYXarCodice"), Qt::CaseInsensitive) == 0 ? xmlCode
                                                                                    : list_;
    });
    if (!q.next())
        throw EBrError(QStringLiteral("XML codice %1 Non trovato nel DB").arg(xmlCode), 0);
    const QVariant v = q.value(0);
    list.SetText(v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray())
                                                     : v.toString());
}

void SetupSimpleTable(TfrBrSimpleTabEdit *frame, int kind, QString &caption)
{
    QString sql;
    switch (kind) {
    case 0:
        caption = QStringLiteral("Presentazione candidato");
        sql = QStringLiteral("SELECT IPRSID, SPRSDESC, ILOCKED FROM TPRS_PRESENTAZ");
        break;
    case 1:
        caption = QStringLiteral("Documenti");
        sql = QStringLiteral("SELECT IDOCID, SDOCDESC, ILOCKED FROM TDOC_DOCUMENTI");
        break;
    case 3:
        caption = QStringLiteral("Profilo voti candidato");
        sql = QStringLiteral("SELECT ITVTID, STVTDESC, ITVTORDINE, ITVTMIN, ITVTMAX, ILOCKED "
                             "FROM TTVT_TIPOVOTO WHERE (DEND IS NULL)");
        break;
    case 5:
        caption = QStringLiteral("Situazione handicap");
        sql = QStringLiteral("SELECT ISHAID, SSHADESC, ILOCKED FROM TSha_SitHandicap");
        break;
    default:
        return;
    }
    frame->SetCaption(caption);
    frame->SetCommandText(ExpandSqlMacros(sql));
    TBrSimpleTabProps &props = frame->Props();
    switch (kind) {
    case 0:
        props.Add(QStringLiteral("sPrsDesc"), QStringLiteral("Descrizione"), sttText, INT_MAX);
        break;
    case 1:
        props.Add(QStringLiteral("sDocDesc"), QStringLiteral("Descrizione"), sttText, INT_MAX);
        break;
    case 3:
        props.Add(QStringLiteral("iTvtOrdine"), QStringLiteral("Ordine"), sttNumber, 50);
        props.Add(QStringLiteral("sTvtDesc"), QStringLiteral("Descrizione"), sttText, INT_MAX);
        props.Add(QStringLiteral("iTvtMin"), QStringLiteral("Minimo"), sttNumber, 50);
        props.Add(QStringLiteral("iTvtMax"), QStringLiteral("Massimo"), sttNumber, 50);
        break;
    case 5:
        props.Add(QStringLiteral("sShaDesc"), QStringLiteral("Descrizione"), sttText, INT_MAX);
        break;
    }
    frame->Execute();
}

QString GetSubjectForeignLanguage(int matId)
{
    CheckGlobalConnection(true);
    QSqlQuery q(qqoBrGlobConn()->Database());
    q.setForwardOnly(true);
    BrExecPrepared(q, kLanguageSql, [&](const QString &, bool &found) -> QVariant {
        found = true;
        return matId;
    });
    if (!q.next() || q.value(0).isNull())
        return QString();
    return q.value(0).toString();
}

void SetParamNull(TBrParam *param, TBrFieldType type)
{
    if (param)
        param->SetNull(type);
}
