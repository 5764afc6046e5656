/*
 * Turns a school-year id into the limits of the exam: the id picks a rule, and the rule picks how
 * many written tests there are and which score type supplies the maximum of each score. The SQL
 * builders put the same choices into query text, with EmsFinalScoreSql wrapping EmsScoreSumSql as
 * its fallback. EmsFinalScore runs that expression for one candidate on the global connection, so
 * a single score and a report query follow one formula. The functions keep no state between calls.
 */
#include "EmsUExamRule.h"

#include "BrDataSet.h"
#include "BrSQLConnection.h"
#include "BrGlobalVar.h"
#include "EmsUUtil.h"

#include <QString>

TEmsExamRule EmsExamRuleOf(int ansId)
{
    if (ansId == 50 || ansId == 51)
        return TEmsExamRule::InterviewOnly;
    if (ansId < 49)
        return TEmsExamRule::ThreeWritten;
    return TEmsExamRule::TwoWritten;
}

TEmsExamRule EmsCurrentExamRule()
{
    return EmsExamRuleOf(EmsCurrentAnsId());
}

int EmsWrittenTests(TEmsExamRule rule)
{
    switch (rule) {
    case TEmsExamRule::ThreeWritten:
        return 3;
    case TEmsExamRule::TwoWritten:
        return 2;
    case TEmsExamRule::InterviewOnly:
        return 0;
    }
    return 0;
}

int EmsWrittenMaxType(TEmsExamRule rule, int test)
{
    // InterviewOnly has zero written tests, so every test number stops here and gives 0.
    if (test < 1 || test > EmsWrittenTests(rule))
        return 0;
    if (rule == TEmsExamRule::ThreeWritten)
        return test;
    // The guard above leaves only tests 1 and 2 of TwoWritten, which take types 8 and 9.
    return test == 1 ? 8 : 9;
}

int EmsInterviewMaxType(TEmsExamRule rule)
{
    switch (rule) {
    case TEmsExamRule::ThreeWritten:
        return 5;
    case TEmsExamRule::TwoWritten:
        return 11;
    case TEmsExamRule::InterviewOnly:
        return 12;
    }
    return 5;
}

int EmsScoreMaxType(TEmsExamRule rule, int type)
{
    switch (type) {
    // Types 1 to 3 double as the test number. Type 3 under TwoWritten gives 0, because that rule
    // stops at test 2.
    case 1:
    case 2:
    case 3:
        return EmsWrittenMaxType(rule, type);
    case EmsInterviewScoreType:
        return EmsInterviewMaxType(rule);
    case EmsAdditionalScoreType:
        return EmsAdditionalScoreType;
    }
    return 0;
}

int EmsCreditMax(TEmsExamRule rule)
{
    switch (rule) {
    case TEmsExamRule::ThreeWritten:
        return 25;
    case TEmsExamRule::TwoWritten:
        return 40;
    case TEmsExamRule::InterviewOnly:
        return 60;
    }
    return 25;
}

QString EmsMaxTypeSql(TEmsExamRule rule, const QString &typeExpr)
{
    QString cases;
    // TwoWritten over a column X builds "CASE X WHEN 1 THEN 8 WHEN 2 THEN 9 WHEN 5 THEN 11 ELSE X
    // END". A type without a branch maps to itself, where EmsScoreMaxType may answer 0.
    for (int test = 1; test <= EmsWrittenTests(rule); ++test)
        cases += QStringLiteral(" WHEN %1 THEN %2").arg(test).arg(EmsWrittenMaxType(rule, test));
    cases += QStringLiteral(" WHEN 5 THEN %1").arg(EmsInterviewMaxType(rule));
    return QStringLiteral("CASE %1%2 ELSE %1 END").arg(typeExpr, cases);
}

QString EmsScoreSumSql(const QString &canIdExpr)
{
    // S0 is the candidate's own situation and S1 walks the same pupil's situations up to its start
    // date. The summed column is left as %2, so one text serves both credits and integrations.
    const QString credits = QStringLiteral(
        "(SELECT SUM(CR.%2) FROM TCan_Candidati C0 "
        "INNER JOIN TSit_Situazioni S0 ON S0.iSitId = C0.iSitId "
        "INNER JOIN TSit_Situazioni S1 ON S1.iAnaId = S0.iAnaId AND S1.dStart <= S0.dStart "
        "INNER JOIN TCre_Crediti CR ON CR.iSitId = S1.iSitId WHERE C0.iCanId = %1 "
        "AND (S1.iSitOrdine = 1 OR S1.iSitId = S0.iSitId OR CR.lCreConsideraCurrDis = 1))");
    // SUM over no rows is NULL, and one NULL term would make the whole addition NULL, so each sum
    // has its own COALESCE.
    return QStringLiteral("(COALESCE((SELECT SUM(VS.iCvtVoto) FROM VCvtTvt VS "
                          "WHERE VS.iCanId = %1), 0) + COALESCE(%2, 0) + COALESCE(%3, 0))")
        .arg(canIdExpr, credits.arg(canIdExpr, QStringLiteral("iCreCredito")),
             credits.arg(canIdExpr, QStringLiteral("iCreRecup")));
}

QString EmsFinalScoreSql(const QString &canIdExpr)
{
    // A stored final score of 0 fails the "> 0" filter, the subquery gives NULL and COALESCE moves
    // on to the sum.
    return QStringLiteral("COALESCE((SELECT FIRST 1 VF.iCvtVoto FROM VCvtTvt VF "
                          "WHERE VF.iCanId = %1 AND VF.iTvtId = 7 AND VF.iCvtVoto > 0), %2)")
        .arg(canIdExpr, EmsScoreSumSql(canIdExpr));
}

int EmsFinalScore(int canId)
{
    CheckGlobalConnection(true);
    // RDB$DATABASE is Firebird's one-row system table, so the expression is evaluated exactly
    // once, even for a candidate that has no rows.
    const QVariant v =
        qqoBrGlobConn()->SelectValue(QStringLiteral("SELECT %1 FROM RDB$DATABASE")
                                         .arg(EmsFinalScoreSql(QStringLiteral(":ICANID"))),
                                     {{QStringLiteral("ICANID"), canId}});
    return v.isNull() ? 0 : v.toInt();
}

int EmsInterviewFixedMax()
{
    const QVariant v = xgvmGlobalVar().GetValues(QStringLiteral("EMSP_DefaultTerremoto"));
    return BrVariant::ToBool(v) ? 75 : 0;
}

QString EmsMaxLabel(int max)
{
    return EmsMaxLabel(QString::number(max));
}

QString EmsMaxLabel(const QString &max)
{
    return QStringLiteral("/ ") + max;
}
