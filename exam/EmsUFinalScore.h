#pragma once

#include <QString>

// The final score of a candidate as the career export reads it: the stored final score (score
// type 7) when it is above 0, otherwise the sum of all the candidate's scores, plus the school
// credits and the credit integrations of every situation of the same pupil that does not start
// later than the candidate's own (a missing sum counts 0). A candidate passes at 60 or more.

// The rule as an SQL expression over a candidate row (alias of TCan_Candidati) and its situation
// (alias of TSit_Situazioni); the aliases are the caller's own constants.
QString EmsCareerFinalScoreSql(const QString &candidate, const QString &situation);

// The same rule on values already read.
int EmsCareerFinalScore(int storedFinal, int scoreSum, int credits, int integrations);

// The score from which a candidate passes the exam.
constexpr int EmsPassScore = 60;
