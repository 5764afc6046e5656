#include "EmsUSQLRilevazione.h"

#include "EmsUExamRule.h"

#include <QStringList>

#include <functional>

namespace {

const QString kFemale = QStringLiteral(" AND TAna.iSexId = 2");

// The final score of the candidate TCan, by the rule of the reports.
const QString kFinalScore = EmsFinalScoreSql(QStringLiteral("TCan.iCanId"));

QString score(const QString &comparison)
{
    return QStringLiteral(" AND ") + kFinalScore + QLatin1Char(' ') + comparison;
}

const QString kCandidates = QStringLiteral(
    "FROM TCan_Candidati TCan "
    "INNER JOIN TSit_Situazioni TSit ON TSit.iSitId = TCan.iSitId AND TSit.iSitOrdine = 1 "
    "INNER JOIN TAna_Anagrafiche TAna ON TAna.iAnaId = TSit.iAnaId ");
const QString kClassJoin =
    QStringLiteral("INNER JOIN TClsPst ON TClsPst.iClsPstId = TSit.iClsPstId "
                   "INNER JOIN TCls_Classi TCls ON TCls.iClsId = TClsPst.iClsId ");
const QString kCommissionJoin =
    QStringLiteral("INNER JOIN TCmmClsPst TCCP ON TCCP.iClsPstId = TSit.iClsPstId "
                   "INNER JOIN TCMM_COMMISSIONI TCmmC ON TCmmC.iCmmId = TCCP.iCmmId ");
const QString kCitizenshipJoin =
    QStringLiteral("INNER JOIN TAnaCitt TAnaCit ON TAnaCit.iAnaId = TAna.iAnaId ");

using TCounter = std::function<QString(const QString &condition)>;

// Candidates of the year by their situation's class at the seat.
QString byClass(const QString &condition)
{
    return QStringLiteral("(SELECT COUNT(*) ") + kCandidates + kClassJoin +
           QStringLiteral("WHERE TCls.iDwgId = ::CURR_DWG AND TCan.dStart = ::CURR_DSTART") +
           condition + QLatin1Char(')');
}

// Candidates of the year by their class with the pupil's citizenship and its state.
QString byClassCitizenship(const QString &condition)
{
    return QStringLiteral("(SELECT COUNT(*) ") + kCandidates + kClassJoin + kCitizenshipJoin +
           QStringLiteral("INNER JOIN TSta_Stati TSta ON TSta.iStaId = TAnaCit.iStaId "
                          "WHERE TCls.iDwgId = ::CURR_DWG AND TCan.dStart = ::CURR_DSTART "
                          "AND TAnaCit.iStaId <> 1") +
           condition + QLatin1Char(')');
}

// Candidates of the year by the commission of their situation's class-plan, over the seat.
QString byCommission(const QString &condition)
{
    return QStringLiteral("(SELECT COUNT(*) ") + kCandidates + kCommissionJoin +
           QStringLiteral("WHERE TCmmC.iDwgId = ::CURR_DWG AND TCan.dStart = ::CURR_DSTART") +
           condition + QLatin1Char(')');
}

// Foreign candidates of the outer row's commission code.
QString foreign(const QString &condition)
{
    return QStringLiteral("(SELECT COUNT(*) ") + kCandidates + kCommissionJoin + kCitizenshipJoin +
           QStringLiteral("WHERE TCmmC.iDwgId = ::CURR_DWG AND TCan.dStart = ::CURR_DSTART "
                          "AND TAnaCit.iStaId <> 1 AND TCmmC.sCmmCodMecc = TCmm.sCmmCodMecc") +
           condition + QLatin1Char(')');
}

// Evening-course candidates (the eighth character of the seat's code is 5) of the outer row's
// commission code.
QString evening(const QString &condition)
{
    return QStringLiteral("(SELECT COUNT(*) ") + kCandidates + kCommissionJoin + kClassJoin +
           QStringLiteral("INNER JOIN VSed_Sedi VSed ON VSed.iDwgSedId = TCls.iDwgSedId "
                          "WHERE TCmmC.iDwgId = ::CURR_DWG AND TCan.dStart = ::CURR_DSTART "
                          "AND SUBSTRING(VSed.sSedMecCod FROM 8 FOR 1) = '5' "
                          "AND TCmmC.sCmmCodMecc = TCmm.sCmmCodMecc") +
           condition + QLatin1Char(')');
}

// The counts of both sexes and of the females only, as <name>MF and <name>F.
void pair(QStringList &columns, const QString &name, const TCounter &count,
          const QString &condition)
{
    columns << count(condition) + QStringLiteral(" AS ") + name + QStringLiteral("MF");
    columns << count(condition + kFemale) + QStringLiteral(" AS ") + name + QStringLiteral("F");
}

const QString kInternal = QStringLiteral(" AND TCan.iCstId = 1");
const QString kExternal = QStringLiteral(" AND TCan.iCstId = 2");
const QString kPassed = score(QStringLiteral(">= 60"));

QString oneRow(const QStringList &columns)
{
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM TSex_Sesso TSex WHERE TSex.iSexId = 1");
}

const QString kCommissions =
    QStringLiteral(" FROM TCMM_COMMISSIONI TCmm WHERE TCmm.iDwgId = ::CURR_DWG "
                   "AND TCmm.dStart = ::CURR_DSTART");

// One row per commission of the pushed code.
QString ofCode(const QStringList &columns)
{
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + kCommissions +
           QStringLiteral(" AND TCmm.sCmmCodMecc = :sCmmCodMecc");
}

// The ten counts of a band (Int, Est and Tot over the seat, Stranieri and Serali of the code).
QString bandTemplate(const QString &infix, const QString &condition, bool seat, bool code)
{
    QStringList columns;
    if (seat) {
        pair(columns, QStringLiteral("SezC_Int") + infix, byCommission, kInternal + condition);
        pair(columns, QStringLiteral("SezC_Est") + infix, byCommission, kExternal + condition);
        pair(columns, QStringLiteral("SezC_Tot") + infix, byCommission, condition);
    }
    if (code) {
        pair(columns, QStringLiteral("SezC_Stranieri") + infix, foreign, condition);
        pair(columns, QStringLiteral("SezC_Serali") + infix, evening, condition);
    }
    return ofCode(columns);
}

QString sectionA()
{
    const TCounter assessed = [](const QString &condition) {
        return QStringLiteral("(SELECT COUNT(*) FROM TSit_Situazioni TSit "
                              "INNER JOIN TAna_Anagrafiche TAna ON TAna.iAnaId = TSit.iAnaId ") +
               kClassJoin +
               QStringLiteral("INNER JOIN TAcs_AnniCorso TAcs ON TAcs.iAcsId = TCls.iAcsId "
                              "WHERE TCls.iDwgId = ::CURR_DWG AND TSit.dStart = ::CURR_DSTART "
                              "AND TSit.iSitOrdine = 1 AND TSit.iSitPosReg > 0 "
                              "AND TSit.iIesId = 1 AND TAcs.iAcsAnnoCorso = 5") +
               condition + QLatin1Char(')');
    };
    QStringList c;
    pair(c, QStringLiteral("SezA_Scrutinati"), assessed, QString());
    pair(c, QStringLiteral("SezA_Interni_Ammessi"), byClass, kInternal);
    pair(c, QStringLiteral("SezA_Interni_AmmMerito"), byClass,
         kInternal + QStringLiteral(" AND TCan.iPrsId = 1"));
    pair(c, QStringLiteral("SezA_Esterni_AmmSupEsPrel"), byClass,
         kExternal + QStringLiteral(" AND TCan.iPrsId = 4"));
    pair(c, QStringLiteral("SezA_Esterni_AmmSenza_EsPrel"), byClass,
         kExternal + QStringLiteral(" AND TCan.iPrsId = 5"));
    return oneRow(c);
}

QString sectionB()
{
    QStringList c;
    pair(c, QStringLiteral("SezB_Interni"), byClass, kInternal);
    pair(c, QStringLiteral("SezB_Esterni"), byClass, kExternal);
    pair(c, QStringLiteral("SezB_Totale"), byClass, QString());
    return oneRow(c);
}

QString sectionC()
{
    QStringList c;
    c << QStringLiteral("DISTINCT (TCmm.sCmmCodMecc)");
    pair(c, QStringLiteral("SezC_IntEsaminati"), byCommission, kInternal);
    pair(c, QStringLiteral("SezC_IntDiplomati"), byCommission, kInternal + kPassed);
    pair(c, QStringLiteral("SezC_EstEsaminati"), byCommission, kExternal);
    pair(c, QStringLiteral("SezC_EstDiplomati"), byCommission, kExternal + kPassed);
    return QStringLiteral("SELECT ") + c.join(QStringLiteral(", ")) + kCommissions;
}

QString sectionC2()
{
    QStringList c;
    pair(c, QStringLiteral("SezC_TotEsaminati"), byCommission, QString());
    pair(c, QStringLiteral("SezC_TotDiplomati"), byCommission, kPassed);
    return ofCode(c);
}

QString sectionC3()
{
    QStringList c;
    pair(c, QStringLiteral("SezC_StranieriEsaminati"), foreign, QString());
    pair(c, QStringLiteral("SezC_StranieriDiplomati"), foreign, kPassed);
    pair(c, QStringLiteral("SezC_SeraliEsaminati"), evening, QString());
    pair(c, QStringLiteral("SezC_SeraliDiplomati"), evening, kPassed);
    return ofCode(c);
}

// Diploma holders by birth year, internal then external, for two bands.
QString sectionD(const QList<std::pair<QString, QString>> &bands)
{
    QStringList c;
    for (const auto &[infix, year] : bands) {
        const QString born =
            year.isEmpty() ? QString()
                           : QStringLiteral(" AND EXTRACT(YEAR FROM TAna.dAnaNascita) ") + year;
        pair(c, QStringLiteral("SezD_Int") + infix, byClass, kInternal + kPassed + born);
        pair(c, QStringLiteral("SezD_Est") + infix, byClass, kExternal + kPassed + born);
    }
    return oneRow(c);
}

// Foreign diploma holders: every position, by citizenship.
QString sectionE(const QList<std::pair<QString, QString>> &groups)
{
    QStringList c;
    for (const auto &[name, condition] : groups)
        pair(c, QStringLiteral("SezE_Dip") + name, byClassCitizenship, kPassed + condition);
    return oneRow(c);
}

QString state(int id)
{
    return QStringLiteral(" AND TAnaCit.iStaId = %1").arg(id);
}

QString bandPair()
{
    return QStringLiteral(">= %d AND ") + kFinalScore + QStringLiteral(" <= %d");
}

} // namespace

const QString sqlRilevazioneSezCPun =
    bandTemplate(QStringLiteral("Pun60"), score(QStringLiteral("= %d")), true, true);
const QString sqlRilevazioneSezCFascia =
    bandTemplate(QStringLiteral("Pun61_69"), score(bandPair()), true, false);
const QString sqlRilevazioneSezCFasciaStrSer =
    bandTemplate(QStringLiteral("Pun61_69"), score(bandPair()), false, true);
const QString sqlRilevazioneSezCLode =
    bandTemplate(QStringLiteral("Lode"), QStringLiteral(" AND TCan.lCanLode = 1"), true, true);

QString EmsFormatSurveySql(const QString &statement, const QList<int> &values)
{
    QString out;
    out.reserve(statement.size() + 4 * values.size());
    int next = 0;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        if (statement.at(i) == QLatin1Char('%') && i + 1 < statement.size() &&
            statement.at(i + 1) == QLatin1Char('d') && next < values.size()) {
            out += QString::number(values.at(next++));
            ++i;
        } else {
            out += statement.at(i);
        }
    }
    return out;
}

QList<TEmsSurveyStatement> EmsSurveyStatements()
{
    const auto repeat = [](int n, std::initializer_list<int> values) {
        QList<int> out;
        for (int i = 0; i < n; ++i)
            out << QList<int>(values);
        return out;
    };
    const auto pun = [&](int score) {
        return EmsFormatSurveySql(
            QString(sqlRilevazioneSezCPun)
                .replace(QStringLiteral("Pun60"), QStringLiteral("Pun%1").arg(score)),
            repeat(10, {score}));
    };
    const auto band = [&](const QString &statement, int counts, int low, int high) {
        return EmsFormatSurveySql(
            QString(statement).replace(QStringLiteral("61_69"),
                                       QStringLiteral("%1_%2").arg(low).arg(high)),
            repeat(counts, {low, high}));
    };
    const QString c = QStringLiteral("qquRilevazioneSezC");
    QList<TEmsSurveyStatement> list = {
        {QStringLiteral("qquRilevazioneSezA"), sectionA(), ftInteger},
        {QStringLiteral("qquRilevazioneSezB"), sectionB(), ftInteger},
        {c, sectionC(), ftInteger},
        {c + QStringLiteral("_2"), sectionC2(), ftString},
        {c + QStringLiteral("_3"), sectionC3(), ftString},
        {c + QStringLiteral("_4"), pun(60), ftString},
        {c + QStringLiteral("_5"), band(sqlRilevazioneSezCFascia, 6, 61, 69), ftString},
        {c + QStringLiteral("_6"), band(sqlRilevazioneSezCFasciaStrSer, 4, 61, 69), ftString},
        {c + QStringLiteral("_7"), band(sqlRilevazioneSezCFascia, 6, 70, 79), ftString},
        {c + QStringLiteral("_8"), band(sqlRilevazioneSezCFasciaStrSer, 4, 70, 79), ftString},
        {c + QStringLiteral("_15"), pun(80), ftString},
        {c + QStringLiteral("_9"), band(sqlRilevazioneSezCFascia, 6, 80, 89), ftString},
        {c + QStringLiteral("_10"), band(sqlRilevazioneSezCFasciaStrSer, 4, 80, 89), ftString},
        {c + QStringLiteral("_11"), band(sqlRilevazioneSezCFascia, 6, 90, 99), ftString},
        {c + QStringLiteral("_12"), band(sqlRilevazioneSezCFasciaStrSer, 4, 90, 99), ftString},
        {c + QStringLiteral("_13"), pun(100), ftString},
        {c + QStringLiteral("_14"), sqlRilevazioneSezCLode, ftString},
    };
    const QString d = QStringLiteral("qquRilevazioneSezD");
    list << TEmsSurveyStatement{d,
                                sectionD({{QStringLiteral("Prima83"), QStringLiteral("< 1983")},
                                          {QStringLiteral("83"), QStringLiteral("= 1983")}}),
                                ftInteger};
    list << TEmsSurveyStatement{d + QStringLiteral("_2"),
                                sectionD({{QStringLiteral("84"), QStringLiteral("= 1984")},
                                          {QStringLiteral("85"), QStringLiteral("= 1985")}}),
                                ftInteger};
    list << TEmsSurveyStatement{d + QStringLiteral("_3"),
                                sectionD({{QStringLiteral("86"), QStringLiteral("= 1986")},
                                          {QStringLiteral("87"), QStringLiteral("= 1987")}}),
                                ftInteger};
    list << TEmsSurveyStatement{d + QStringLiteral("_4"),
                                sectionD({{QStringLiteral("88"), QStringLiteral("= 1988")},
                                          {QStringLiteral("89"), QStringLiteral("= 1989")}}),
                                ftInteger};
    list << TEmsSurveyStatement{d + QStringLiteral("_5"),
                                sectionD({{QStringLiteral("Dopo89"), QStringLiteral("> 1989")},
                                          {QStringLiteral("Tot"), QString()}}),
                                ftInteger};
    const QString e = QStringLiteral("qquRilevazioneSezE");
    list << TEmsSurveyStatement{
        e,
        sectionE({{QStringLiteral("NonIta"), QString()},
                  {QStringLiteral("UE"), QStringLiteral(" AND TSta.sStaCee = 'CEE'")},
                  {QStringLiteral("NONUE"), QStringLiteral(" AND TSta.sStaCee = 'NON CEE'")}}),
        ftInteger};
    list << TEmsSurveyStatement{e + QStringLiteral("_2"),
                                sectionE({{QStringLiteral("ALBANIA"), state(2)},
                                          {QStringLiteral("MAROCCO"), state(123)},
                                          {QStringLiteral("ROMANIA"), state(24)},
                                          {QStringLiteral("PERU"), state(177)}}),
                                ftInteger};
    list << TEmsSurveyStatement{e + QStringLiteral("_3"),
                                sectionE({{QStringLiteral("CINA"), state(53)},
                                          {QStringLiteral("ECUADOR"), state(174)},
                                          {QStringLiteral("FILIPP"), state(60)},
                                          {QStringLiteral("BRASILE"), state(171)}}),
                                ftInteger};
    return list;
}
