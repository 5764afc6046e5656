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

// Keys read in one statement when a report run asks for one that it has not read yet.
constexpr int kBatch = 32;

// The list of placeholders ":K0, :K1, ..." of a batched statement.
QString batchPlaceholders()
{
    QStringList p;
    for (int i = 0; i < kBatch; ++i)
        p << QStringLiteral(":K%1").arg(i);
    return p.join(QStringLiteral(", "));
}

// The values of kind for key (field name -> value). Inside a report run a key not read yet is
// read together with the keys of the master's next rows (the pages to come), in one statement of
// kBatch bound keys (the unused ones NULL) whose rows start with their key; addRow adds a row to
// its key's values. Every key of the batch is kept, a key without rows with no values. Outside a
// run the key alone is read.
QVariantHash batched(const QString &kind, int key, const TBrDataSet *master,
                     const QString &keyField,
                     const std::function<void(const TBrQueryCollection &, QVariantHash &)> &addRow,
                     TBrQueryCollection &(*statement)())
{
    TdmEmsRpt *m = module();
    const auto name = [&kind](int k) { return kind + QString::number(k); };
    QVariant v;
    if (m->FindRunValue(name(key), v))
        return v.toHash();
    QList<int> keys{key};
    const TBrField *f = master && m->InRun() ? master->FindField(keyField) : nullptr;
    if (f) {
        for (int r = master->CurrentRow() + 1; r < master->RecordCount() && keys.size() < kBatch;
             ++r) {
            const QVariant k = master->RowValue(r, f->Index());
            if (BrVariant::IsNull(k))
                continue;
            const int id = BrVariant::ToInt(k);
            if (!keys.contains(id) && !m->FindRunValue(name(id), v))
                keys << id;
        }
    }
    TBrQueryCollection &q = statement();
    for (int i = 0; i < kBatch; ++i) {
        TBrParam *p = q.ParamByName(QStringLiteral("K%1").arg(i));
        if (i < keys.size())
            p->SetAsInteger(keys.at(i));
        else
            p->SetNull(ftInteger);
    }
    QHash<int, QVariantHash> found;
    q.Open();
    for (; !q.Eof(); q.Next())
        addRow(q, found[q.Fields(0)->AsInteger()]);
    q.Close();
    for (int k : std::as_const(keys))
        m->KeepRunValue(name(k), found.value(k));
    return found.value(key);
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
        m->RunValue(QStringLiteral("tipo-finale:") + code, [m, &code] {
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
        // The final score as the exam computes it, for this candidate and the next ones.
        const QVariantHash score = batched(
            QStringLiteral("voto-finale:"), canId, m->CandidateDataSet(), QStringLiteral("iCanId"),
            [](const TBrQueryCollection &q, QVariantHash &values) {
                values.insert(QStringLiteral("VOTO"),
                              q.Fields(1)->IsNull() ? 0 : q.Fields(1)->AsInteger());
            },
            []() -> TBrQueryCollection & {
                return *module()->RunQuery(
                    QStringLiteral("qquVotoFinale"),
                    QStringLiteral("SELECT C.ICANID, %1 FROM TCAN_CANDIDATI C WHERE C.ICANID IN "
                                   "(%2)")
                        .arg(EmsFinalScoreSql(QStringLiteral("C.ICANID")), batchPlaceholders()));
            });
        return QString::number(score.value(QStringLiteral("VOTO"), 0).toInt());
    }
    // A template may print the same score twice on a page (the score, then a test on it).
    return m
        ->RunValue(QStringLiteral("voto:%1:%2").arg(canId).arg(code),
                   [&]() -> QVariant {
                       TBrQueryCollection *q = m->RunQuery(m_query->Name, m_query->CommandText());
                       q->ParamByName(QStringLiteral("iCanId"))->SetAsInteger(canId);
                       q->ParamByName(QStringLiteral("sRecCode"))->SetAsString(code);
                       q->Open();
                       const QString v = q->IsEmpty() || q->Fields(0)->IsNull()
                                             ? QStringLiteral("0")
                                             : QString::number(q->Fields(0)->AsInteger());
                       q->Close();
                       return v;
                   })
        .toString();
}

int TEmsFunctionLibrary::ExtractCreditField(int year, const QString &column)
{
    TBrDataSet *master = module()->CandidateDataSet();
    const QVariant anaId = currentValue(master, QStringLiteral("iAnaId"));
    if (BrVariant::IsNull(anaId))
        return 0;
    // Every year of course of the pupil ("year:COLUMN" -> sum): a certificate asks for three
    // columns of three years.
    const QVariantHash sums = batched(
        QStringLiteral("crediti:"), BrVariant::ToInt(anaId), master, QStringLiteral("iAnaId"),
        [](const TBrQueryCollection &q, QVariantHash &sums) {
            for (const char *c : {"iCredito", "iIntegrazCredito", "lCreUnanimcre"})
                sums.insert(q.Fields(1)->AsString() + QLatin1Char(':') +
                                QString::fromLatin1(c).toUpper(),
                            q.FieldByName(QLatin1String(c))->AsInteger());
        },
        []() -> TBrQueryCollection & {
            return *module()->RunQuery(
                QStringLiteral("qquCrediti"),
                QStringLiteral("SELECT TSit.iAnaId, TAcs.iAcsAnnoCorso, SUM(TCre.iCreCredito) AS "
                               "iCredito, "
                               "SUM(TCre.iCreRecup) AS iIntegrazCredito, "
                               "SUM(TCre.lCreUnanimcre) AS lCreUnanimcre FROM TSit_Situazioni TSit "
                               "LEFT JOIN TClsPst CP ON CP.iClsPstId = TSit.iClsPstId "
                               "LEFT JOIN TCls_Classi TCls ON TCls.iClsId = CP.iClsId "
                               "LEFT JOIN TAcs_AnniCorso TAcs ON TAcs.iAcsId = TCls.iAcsId "
                               "LEFT JOIN TCre_Crediti TCre ON TCre.iSitId = TSit.iSitId "
                               "WHERE TSit.iAnaId IN (%1) AND TAcs.iAcsAnnoCorso IS NOT NULL "
                               "AND (TSit.isitordine = 1 OR TCre.LCRECONSIDERACURRDIS = 1) "
                               "GROUP BY TSit.iAnaId, TAcs.iAcsAnnoCorso")
                    .arg(batchPlaceholders()));
        });
    return sums.value(QString::number(year) + QLatin1Char(':') + column.toUpper()).toInt();
}

namespace {
// The engine compares the codes without trailing blanks: so does the lookup here.
QString scoreCodeKey(QString c)
{
    while (c.endsWith(QLatin1Char(' ')))
        c.chop(1);
    return c;
}
} // namespace

QString TEmsFunctionLibrary::ExtractScoreDeliberation(const QString &code)
{
    TBrDataSet *master = module()->CandidateDataSet();
    const QVariant canId = currentValue(master, QStringLiteral("iCanId"));
    if (BrVariant::IsNull(canId))
        return QStringLiteral("U");
    // The candidate's deliberation of every score (code -> majority).
    const QVariantHash majority = batched(
        QStringLiteral("delibere:"), BrVariant::ToInt(canId), master, QStringLiteral("iCanId"),
        [](const TBrQueryCollection &q, QVariantHash &codes) {
            const QString c = scoreCodeKey(q.Fields(1)->AsString());
            if (!codes.contains(c))
                codes.insert(c, q.Fields(2)->AsInteger() != 0);
        },
        []() -> TBrQueryCollection & {
            return *module()->RunQuery(
                QStringLiteral("qquDelibera"),
                QStringLiteral("SELECT ICANID, STVTSDESC, LCVTDELIBERA FROM VCvtTvt WHERE "
                               "ICANID IN (%1) AND STVTSDESC IS NOT NULL")
                    .arg(batchPlaceholders()));
        });
    return majority.value(scoreCodeKey(code)).toBool() ? QStringLiteral("M") : QStringLiteral("U");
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
