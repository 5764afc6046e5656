#include "EmsURptUtil.h"

#include "BrExceptions.h"
#include "BrSQLConnection.h"
#include "EmsMRpt.h"
#include "EmsUExamRule.h"
#include "TdruFrFunction.h"

TEmsFunctionLibrary::TEmsFunctionLibrary() : m_query(new TBrQueryCollection)
{
    m_query->Name = QStringLiteral("qquRptVoti");
    m_query->SetCommandText(QStringLiteral("SELECT iVoto FROM PEMS_RPTVOTI(:sRecCode, :iCanId)"));
    List << QStringLiteral("ESTRAI_VOTO") << QStringLiteral("ESTRAI_CREDITO")
         << QStringLiteral("INTEGRAZ_CREDITO") << QStringLiteral("ESTRAI_DELIBERA_VOTO")
         << QStringLiteral("ESTRAI_UNAN_CRE_SCO");
    const QString cat = QStringLiteral("Orma");
    AddFunctionDesc(
        QStringLiteral("ESTRAI_VOTO"), cat,
        QStringLiteral("ESTRAI_VOTO(<CodVoto>)/Estrae il voto specificato dal parametro"));
    AddFunctionDesc(
        QStringLiteral("ESTRAI_CREDITO"), cat,
        QStringLiteral("ESTRAI_CREDITO(<AnnoDiCorso>)/Estrae il credito scolastico dell'anno "
                       "di corso specificato dal parametro"));
    AddFunctionDesc(QStringLiteral("INTEGRAZ_CREDITO"), cat,
                    QStringLiteral("INTEGRAZ_CREDITO(<AnnoDiCorso>)/Estrae l'integrazione credito "
                                   "scolastico dell'anno di corso specificato dal parametro"));
    AddFunctionDesc(QStringLiteral("ESTRAI_DELIBERA_VOTO"), cat,
                    QStringLiteral("ESTRAI_DELIBERA_VOTO(<CodVoto>)/Estrae la delibera il voto "
                                   "specificato dal parametro"));
    AddFunctionDesc(QStringLiteral("ESTRAI_UNAN_CRE_SCO"), cat,
                    QStringLiteral("ESTRAI_UNAN_CRE_SCO(<AnnoDiCorso>)/Estrae l'unanimità credito "
                                   "scolastico dell'anno di corso specificato dal parametro"));
}

TEmsFunctionLibrary::~TEmsFunctionLibrary()
{
    delete m_query;
}

namespace {

TdmEmsRpt *module()
{
    if (!dmEmsRpt)
        throw EBrInternalError(QStringLiteral("Modulo delle stampe non creato"));
    return dmEmsRpt;
}

// The current row's value of a field (NULL without a row).
QVariant currentValue(const TBrDataSet *ds, const QString &field)
{
    if (!ds || !ds->Active() || ds->IsEmpty())
        return QVariant();
    const TBrField *f = ds->FindField(field);
    return f ? f->Value() : QVariant();
}

} // namespace

void TEmsFunctionLibrary::DoFunction(int no, const QString &p1, const QString &, const QString &,
                                     QVariant &val)
{
    // The argument arrives as the text written in the template.
    const QVariant arg = frParser()->Calc(p1);
    switch (no) {
    case 0:
        val = ExtractCandidateScore(TfrParser::ToText(arg));
        break;
    case 1:
        val = ExtractCreditField(int(TfrParser::ToNumber(arg)), QStringLiteral("iCredito"));
        break;
    case 2:
        val = ExtractCreditField(int(TfrParser::ToNumber(arg)), QStringLiteral("iIntegrazCredito"));
        break;
    case 3:
        val = ExtractScoreDeliberation(TfrParser::ToText(arg));
        break;
    case 4:
        val = ExtractCreditField(int(TfrParser::ToNumber(arg)), QStringLiteral("lCreUnanimcre")) > 0
                  ? QStringLiteral("U")
                  : QStringLiteral("M");
        break;
    }
}

QString TEmsFunctionLibrary::ExtractCandidateScore(const QString &code)
{
    TdmEmsRpt *m = module();
    if (!m->qquCvt->Active())
        m->qquCvt->Open();
    // qquCvt holds the scores of the candidate pushed last; candidate 0 without a row.
    const int canId = BrVariant::ToInt(currentValue(m->qquCvt, QStringLiteral("iCanId")));
    // Whether the code names the final score: the same answer for the whole run.
    const bool finalScore =
        m->RunValue(QStringLiteral("finale:") + code, [m, &code] {
             TBrQueryCollection *t = m->RunQuery(
                 QStringLiteral("qquTipoVoto"),
                 QStringLiteral("SELECT FIRST 1 ITVTID FROM TTVT_TIPOVOTO WHERE "
                                "UPPER(TRIM(STVTSDESC)) = UPPER(TRIM(:C)) ORDER BY ITVTID"));
             t->ParamByName(QStringLiteral("C"))->SetAsString(code);
             t->Open();
             const bool isFinal =
                 !t->IsEmpty() && !t->Fields(0)->IsNull() && t->Fields(0)->AsInteger() == 7;
             t->Close();
             return QVariant(isFinal);
         }).toBool();
    if (finalScore) {
        // The final score as the exam computes it, in a statement prepared once a run.
        TBrQueryCollection *f = m->RunQuery(QStringLiteral("qquVotoFinale"),
                                            QStringLiteral("SELECT %1 FROM RDB$DATABASE")
                                                .arg(EmsFinalScoreSql(QStringLiteral(":ICANID"))));
        f->ParamByName(QStringLiteral("ICANID"))->SetAsInteger(canId);
        f->Open();
        const int score = f->IsEmpty() || f->Fields(0)->IsNull() ? 0 : f->Fields(0)->AsInteger();
        f->Close();
        return QString::number(score);
    }
    TBrQueryCollection *q = m->RunQuery(m_query->Name, m_query->CommandText());
    q->ParamByName(QStringLiteral("iCanId"))->SetAsInteger(canId);
    q->ParamByName(QStringLiteral("sRecCode"))->SetAsString(code);
    q->Open();
    const QString v = q->IsEmpty() || q->Fields(0)->IsNull()
                          ? QStringLiteral("0")
                          : QString::number(q->Fields(0)->AsInteger());
    q->Close();
    return v;
}

int TEmsFunctionLibrary::ExtractCreditField(int year, const QString &column)
{
    TdmEmsRpt *m = module();
    const QVariant anaId = currentValue(m->CandidateDataSet(), QStringLiteral("iAnaId"));
    if (BrVariant::IsNull(anaId))
        return 0;
    // Every year of course of the pupil in one read, kept for the run: a certificate asks for
    // three columns of three years.
    const QVariantHash sums =
        m->RunValue(QStringLiteral("crediti:%1").arg(BrVariant::ToInt(anaId)), [m, &anaId] {
             TBrQueryCollection &q = *m->RunQuery(
                 QStringLiteral("qquCrediti"),
                 QStringLiteral(
                     "SELECT TAcs.iAcsAnnoCorso, SUM(TCre.iCreCredito) AS iCredito, "
                     "SUM(TCre.iCreRecup) AS iIntegrazCredito, "
                     "SUM(TCre.lCreUnanimcre) AS lCreUnanimcre FROM TSit_Situazioni TSit "
                     "LEFT JOIN TClsPst CP ON CP.iClsPstId = TSit.iClsPstId "
                     "LEFT JOIN TCls_Classi TCls ON TCls.iClsId = CP.iClsId "
                     "LEFT JOIN TAcs_AnniCorso TAcs ON TAcs.iAcsId = TCls.iAcsId "
                     "LEFT JOIN TCre_Crediti TCre ON TCre.iSitId = TSit.iSitId "
                     "WHERE TSit.iAnaId = :iAnaId AND TAcs.iAcsAnnoCorso IS NOT NULL "
                     "AND (TSit.isitordine = 1 OR TCre.LCRECONSIDERACURRDIS = 1) "
                     "GROUP BY TAcs.iAcsAnnoCorso"));
             q.ParamByName(QStringLiteral("iAnaId"))->SetAsInteger(BrVariant::ToInt(anaId));
             q.Open();
             QVariantHash byYear;
             for (; !q.Eof(); q.Next())
                 for (const char *c : {"iCredito", "iIntegrazCredito", "lCreUnanimcre"})
                     byYear.insert(q.Fields(0)->AsString() + QLatin1Char(':') +
                                       QString::fromLatin1(c).toUpper(),
                                   q.FieldByName(QLatin1String(c))->AsInteger());
             q.Close();
             return QVariant(byYear);
         }).toHash();
    return sums.value(QString::number(year) + QLatin1Char(':') + column.toUpper()).toInt();
}

QString TEmsFunctionLibrary::ExtractScoreDeliberation(const QString &code)
{
    TdmEmsRpt *m = module();
    const QVariant canId = currentValue(m->CandidateDataSet(), QStringLiteral("iCanId"));
    if (BrVariant::IsNull(canId))
        return QStringLiteral("U");
    // The engine compares the codes without trailing blanks: so does the lookup here.
    const auto key = [](QString c) {
        while (c.endsWith(QLatin1Char(' ')))
            c.chop(1);
        return c;
    };
    // The candidate's deliberations of every score in one read, kept for the run.
    const QVariantHash majority =
        m->RunValue(QStringLiteral("delibere:%1").arg(BrVariant::ToInt(canId)), [&] {
             TBrQueryCollection &q = *m->RunQuery(
                 QStringLiteral("qquDelibera"),
                 QStringLiteral("SELECT STVTSDESC, LCVTDELIBERA FROM VCvtTvt WHERE ICANID = "
                                ":ICANID AND STVTSDESC IS NOT NULL"));
             q.ParamByName(QStringLiteral("ICANID"))->SetAsInteger(BrVariant::ToInt(canId));
             q.Open();
             QVariantHash byCode;
             for (; !q.Eof(); q.Next()) {
                 const QString c = key(q.Fields(0)->AsString());
                 if (!byCode.contains(c))
                     byCode.insert(c, q.Fields(1)->AsInteger() != 0);
             }
             q.Close();
             return QVariant(byCode);
         }).toHash();
    return majority.value(key(code)).toBool() ? QStringLiteral("M") : QStringLiteral("U");
}

void RegisterEmsReportLibraries()
{
    frRegisterFunctionLibrary(QStringLiteral("TEmsFunctionLibrary"),
                              [] { return std::make_unique<TEmsFunctionLibrary>(); });
    RegisterTdrReportLibrary();
}

void UnRegisterEmsReportLibraries()
{
    frUnRegisterFunctionLibrary(QStringLiteral("TEmsFunctionLibrary"));
    UnRegisterTdrReportLibrary();
}
