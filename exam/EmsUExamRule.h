#pragma once

#include <QString>

// The exam rules of a school year, chosen by the school-year id: three written tests before 49,
// the interview only for 50 and 51, two written tests for 49 and from 52 on. The ids 50 and 51
// are tested first. Every window and frame that depends on the rule asks here.

enum class TEmsExamRule { ThreeWritten, TwoWritten, InterviewOnly };

// The score types of the interview, the additional points and the total.
constexpr int EmsInterviewScoreType = 5;
constexpr int EmsAdditionalScoreType = 6;
constexpr int EmsTotalScoreType = 7;

TEmsExamRule EmsExamRuleOf(int ansId);
// The rule of the current school year (EmsCurrentAnsId()).
TEmsExamRule EmsCurrentExamRule();

// How many written tests the rule has (3, 2 or 0).
int EmsWrittenTests(TEmsExamRule rule);
// The score types whose maxima apply under the rule: the written tests (1-based) and the
// interview. The additional points always take type 6.
int EmsWrittenMaxType(TEmsExamRule rule, int test);
int EmsInterviewMaxType(TEmsExamRule rule);
// The type whose maximum applies to a score type under the rule (1-3 written tests, 5 interview,
// 6 additional points); 0 when the rule has no such score.
int EmsScoreMaxType(TEmsExamRule rule, int type);
// The maximum of the school credits the rule gives (25, 40 or 60).
int EmsCreditMax(TEmsExamRule rule);

class QString;

// A SQL expression giving, for the stored score type in typeExpr, the type whose ITVTMAX is its
// maximum under the rule (the written tests and the interview take their rule's types).
QString EmsMaxTypeSql(TEmsExamRule rule, const QString &typeExpr);

// The final score of a candidate as the reports, the career export and the outcome read it: the
// stored final score (type 7) when above 0, else EmsScoreSumSql. canIdExpr is a column or a
// parameter naming the candidate (TCan_Candidati.iCanId); the result is an integer expression.
QString EmsFinalScoreSql(const QString &canIdExpr);
// The sum of all the candidate's scores (VCvtTvt) plus the credits and the credit integrations
// of every situation of the same pupil that starts no later than the candidate's situation
// and counts (a main situation, the candidate's own, or a credit row marked to be counted, as
// the scores frame and the SIDI flows count them); each missing sum counts 0.
QString EmsScoreSumSql(const QString &canIdExpr);
// EmsFinalScoreSql for one candidate, on the global connection (0 for no candidate).
int EmsFinalScore(int canId);
// A candidate passes with a final score of 60 or more.
inline bool EmsPassed(int finalScore)
{
    return finalScore >= 60;
}

// The interview's maximum when the parameter EMSP_DefaultTerremoto fixes it (75), 0 when the
// maximum of the score type holds.
int EmsInterviewFixedMax();

// The label of a maximum beside its score: "/ 25".
QString EmsMaxLabel(int max);
QString EmsMaxLabel(const QString &max);
