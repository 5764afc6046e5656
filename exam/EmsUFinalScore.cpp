/*
 * Holds the career export's final-score rule twice, as SQL text and as plain arithmetic, so the
 * two must change together.
 */
#include "EmsUFinalScore.h"

QString EmsCareerFinalScoreSql(const QString &candidate, const QString &situation)
{
    // Both arguments are pasted in as aliases, so the enclosing query must define them.
    return QStringLiteral(
               "COALESCE((SELECT FIRST 1 FV.iCvtVoto FROM VCvtTvt FV WHERE FV.iCanId = %1.iCanId "
               "AND FV.iTvtId = 7 AND FV.iCvtVoto > 0), "
               "COALESCE((SELECT SUM(FV.iCvtVoto) FROM VCvtTvt FV WHERE FV.iCanId = %1.iCanId), 0) "
               "+ COALESCE((SELECT SUM(FR.iCreCredito) FROM TCre_Crediti FR INNER JOIN "
               "TSit_Situazioni FS ON FS.iSitId = FR.iSitId WHERE FS.iAnaId = %2.iAnaId AND "
               "FS.dStart <= %2.dStart), 0) "
               "+ COALESCE((SELECT SUM(FR.iCreRecup) FROM TCre_Crediti FR INNER JOIN "
               "TSit_Situazioni FS ON FS.iSitId = FR.iSitId WHERE FS.iAnaId = %2.iAnaId AND "
               "FS.dStart <= %2.dStart), 0))")
        .arg(candidate, situation);
}

int EmsCareerFinalScore(int storedFinal, int scoreSum, int credits, int integrations)
{
    // A stored 85 wins outright; a stored 0 with 50, 30 and 2 gives 82.
    return storedFinal > 0 ? storedFinal : scoreSum + credits + integrations;
}
