#include "EmsUExamRule.h"

#include "BrDataSet.h"
#include "BrGlobalVar.h"
#include "EmsUUtil.h"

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
    case TEmsExamRule::ThreeWritten: return 3;
    case TEmsExamRule::TwoWritten: return 2;
    case TEmsExamRule::InterviewOnly: return 0;
    }
    return 0;
}

int EmsWrittenMaxType(TEmsExamRule rule, int test)
{
    if (test < 1 || test > EmsWrittenTests(rule))
        return 0;
    if (rule == TEmsExamRule::ThreeWritten)
        return test;
    return test == 1 ? 8 : 9;
}

int EmsInterviewMaxType(TEmsExamRule rule)
{
    switch (rule) {
    case TEmsExamRule::ThreeWritten: return 5;
    case TEmsExamRule::TwoWritten: return 11;
    case TEmsExamRule::InterviewOnly: return 12;
    }
    return 5;
}

int EmsScoreMaxType(TEmsExamRule rule, int type)
{
    switch (type) {
    case 1:
    case 2:
    case 3: return EmsWrittenMaxType(rule, type);
    case EmsInterviewScoreType: return EmsInterviewMaxType(rule);
    case EmsAdditionalScoreType: return EmsAdditionalScoreType;
    }
    return 0;
}

int EmsCreditMax(TEmsExamRule rule)
{
    switch (rule) {
    case TEmsExamRule::ThreeWritten: return 25;
    case TEmsExamRule::TwoWritten: return 40;
    case TEmsExamRule::InterviewOnly: return 60;
    }
    return 25;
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
