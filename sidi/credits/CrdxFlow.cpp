/*
 * Builds the credits flow in two stages. BuildCreditsFlow first lists pupils without a final
 * outcome, then queries the others and passes them to WriteCreditRecords, which checks each row,
 * fills the two report datasets and hands the finished lines to the main window for saving. Rows
 * travel as maps keyed by lower-case column name, so the SQL aliases and the names used by the
 * checks must change together. The user can stop the run at either list of problems, and a false
 * result means that no flow was saved.
 */
#include "CrdxFlow.h"

#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrMemDataSet.h"
#include "BrQueryCollection.h"
#include "SidiProgress.h"
#include "FDatiNonImportati.h"
#include "ValxFMain.h"
#include "ValxMRpt.h"
#include "ValxUtil.h"

#include <QScopeGuard>
#include <QSet>

namespace {
// The name must be in lower case, as readRows stores it; a missing key or a NULL gives an empty
// text.
QString str(const TCrdxRow &r, const char *name)
{
    return r.value(QString::fromLatin1(name)).toString();
}
// NULL, a missing key and text that is not a number all give 0, which the range checks then report
// as out of range.
int num(const TCrdxRow &r, const char *name)
{
    return r.value(QString::fromLatin1(name)).toInt();
}
// An integer as text; empty when missing.
QString opt(const TCrdxRow &r, const char *name)
{
    const QVariant v = r.value(QString::fromLatin1(name));
    return v.isNull() ? QString() : QString::number(v.toInt());
}
bool admitted(const TCrdxRow &r)
{
    // Compares with the very text that CreditsStatement selects for istafinid = 1, accent
    // included.
    return str(r, "ammesso_esame") == QStringLiteral("Sì");
}
const QString kYes = QStringLiteral("Sì");
const QString kNo = QStringLiteral("No");

// The first credit row of a course year over the pupil's counted situations, latest first.
QString creditOf(const char *column, int year, const char *alias)
{
    // A correlated sub-select: sit.iAnaId comes from the outer statement, so it works only where
    // that alias exists. A pupil without a counted row for the year gets NULL even when the column
    // is wrapped in COALESCE, because there is no row for COALESCE to act on. The arguments are
    // spliced in as text, so pass constants only.
    return QStringLiteral("(SELECT FIRST 1 %1 FROM TCre_Crediti cr "
                          "JOIN TSit_Situazioni s2 ON s2.iSitId = cr.iSitId "
                          "JOIN TClsPst p2 ON p2.iClsPstId = s2.iClsPstId "
                          "JOIN TCls_Classi c2 ON c2.iClsId = p2.iClsId "
                          "JOIN TAcs_AnniCorso a2 ON a2.iAcsId = c2.iAcsId "
                          "WHERE s2.iAnaId = sit.iAnaId AND (s2.iSitOrdine = 1 OR "
                          "cr.LCRECONSIDERACURRDIS = 1) AND a2.iAcsAnnoCorso = %2 "
                          "ORDER BY p2.DSTART DESC) AS %3")
        .arg(QString::fromLatin1(column))
        .arg(year)
        .arg(QString::fromLatin1(alias));
}

QString votiOf(const char *canColumn, int year, const char *alias)
{
    // The candidate's own value wins whenever it is not NULL, even a 0 over a situation marked 1.
    // Otherwise the sub-select looks only at rows marked 1, so a single marked situation in that
    // course year is enough to give 1, and none gives 0.
    return QStringLiteral(
               "COALESCE(can.%1, (SELECT FIRST 1 s2.ISITVOTIMAGG8 FROM TSit_Situazioni s2 "
               "JOIN TClsPst p2 ON p2.iClsPstId = s2.iClsPstId "
               "JOIN TCls_Classi c2 ON c2.iClsId = p2.iClsId "
               "JOIN TAcs_AnniCorso a2 ON a2.iAcsId = c2.iAcsId "
               "WHERE s2.iAnaId = sit.iAnaId AND s2.iSitOrdine = 1 AND s2.ISITVOTIMAGG8 = 1 "
               "AND a2.iAcsAnnoCorso = %2 ORDER BY p2.DSTART DESC), 0) AS %3")
        .arg(QString::fromLatin1(canColumn))
        .arg(year)
        .arg(QString::fromLatin1(alias));
}

// The same test for counted situations as in creditOf, but without course year or FIRST 1, so the
// totals run over all counted credit rows. The two conditions must stay alike, or the totals and
// the yearly values would rest on different rows.
const char *kCounted = "FROM TCre_Crediti cr JOIN TSit_Situazioni s2 ON s2.iSitId = cr.iSitId "
                       "WHERE s2.iAnaId = sit.iAnaId AND (s2.iSitOrdine = 1 OR "
                       "cr.LCRECONSIDERACURRDIS = 1)";
} // namespace

namespace CrdxFlow {

QStringList CheckMessages(const TCrdxRow &r)
{
    QStringList m;
    if (str(r, "sanacodalusidi").trimmed().isEmpty())
        m << QStringLiteral("Codice alunno SIDI non trovato");
    // Missing credits read as 0 and so fail their range. Years 3 and 4 are checked for everyone,
    // year 5 and the total only for admitted pupils.
    const int c3 = num(r, "icre3anno"), c4 = num(r, "icre4anno"), c5 = num(r, "icre5anno");
    if (c3 < 11 || c3 > 18)
        m << QStringLiteral("Valore credito 3° anno non compreso tra 11 e 18");
    if (c4 < 10 || c4 > 20)
        m << QStringLiteral("Valore credito 4° anno non compreso tra 10 e 20");
    if (admitted(r) && (c5 < 11 || c5 > 22))
        m << QStringLiteral("Valore credito 5° anno non compreso tra 11 e 22");
    // The limits are the sums of the yearly ones: 11+10+11 = 32 and 18+20+22 = 60. The total also
    // includes recovered credits, so it can fail when each year passes: 18, 20 and 22 with 1
    // recovered make 61.
    const int tot = num(r, "itotcredito");
    if (admitted(r) && (tot < 32 || tot > 60))
        m << QStringLiteral("Valore totale credito non compreso tra 32 e 60");
    return m;
}

QString LodeFlag(const TCrdxRow &r)
{
    // All conditions must hold together. 60 reached as 59 plus 1 recovered is refused by the
    // second test, and a NULL unanimity flag counts as 0 and gives "No".
    const bool ok = num(r, "itotcredito") == 60 && num(r, "itotcreditorecuperato") == 0 &&
                    num(r, "unanim_cresco_3anno") == 1 && num(r, "unanim_cresco_4anno") == 1 &&
                    num(r, "unanim_cresco_5anno") == 1 && num(r, "votimay8_3") == 1 &&
                    num(r, "votimay8_4") == 1 && num(r, "votimay8_5") == 1;
    return ok ? kYes : kNo;
}

QString Record(const TCrdxRow &r)
{
    auto t = [](const QString &s) { return TValxUtil::FlowText(s); };
    // The order of this list is the record layout. An admitted pupil with id 123, credits 12, 13
    // and 14, no flags and no text gives "123|S|12|13|14|N|N|N|39||": the last field is closed by
    // a separator too. Missing credits stay empty instead of becoming 0. The long text is cut
    // before cleaning, which cannot lengthen it, so it stays within 1024 characters.
    QStringList f{t(str(r, "sanacodalusidi")),
                  t(str(r, "ammesso_esame")).left(1),
                  opt(r, "icre3anno"),
                  opt(r, "icre4anno"),
                  opt(r, "icre5anno"),
                  LodeFlag(r).left(1),
                  t(str(r, "disabilita")).left(1),
                  t(str(r, "dsa")).left(1),
                  opt(r, "itotcredito"),
                  t(str(r, "delib_amm").left(1024))};
    return f.join(QLatin1Char('|')) + QLatin1Char('|');
}

QString NoOutcomeStatement(const QString &classFilter)
{
    // Takes the pupils whose iposfinid is NULL, where CreditsStatement asks for NOT NULL, so no
    // situation appears in both results. The outer joins keep a pupil whose current position is
    // missing; the description is then empty. The caller must bind DATA.
    return TValxUtil::ApplyClassFilter(
        QStringLiteral("SELECT vc.SCLSDESC, ana.sanacognome, ana.sananome, "
                       "sad.sstaattdettsdesc FROM TSit_Situazioni sit "
                       "INNER JOIN TClsPst cp ON cp.iclspstid = sit.iclspstid "
                       "INNER JOIN VCLS_CLASSI vc ON vc.iclsid = cp.iclsid "
                       "INNER JOIN TAna_Anagrafiche ana ON ana.ianaid = sit.ianaid "
                       "LEFT JOIN TPOSFIN pf ON pf.iposfinid = sit.iposfinid "
                       "LEFT JOIN tposatt pa ON pa.iposattid = sit.iposattid "
                       "LEFT JOIN tstaattdett sad ON sad.istaattdettid = pa.istaattdettid "
                       "WHERE sit.dstart = :DATA AND sit.iiesid = 1 "
                       "AND vc.iclsid IN (%##FLT_CLS##%) AND sit.iposfinid IS NULL "
                       "ORDER BY vc.SCLSDESC, sit.ISITPOSREG"),
        classFilter);
}

QString CreditsStatement(const QString &classFilter)
{
    const QString counted = QString::fromLatin1(kCounted);
    // The aliases become the row keys once lowered: iCre3Anno is read as "icre3anno". For
    // Disabilita and DSA the pupil's first Tanahdc row by IANAHDCID decides alone, and having no
    // row gives 'No'. For delib_amm the candidate's text comes before the first matching
    // judgement, and it is NULL when neither exists.
    const QStringList cols{
        QStringLiteral("ana.sanacodalusidi"),
        QStringLiteral("CAST(CASE WHEN pf.istafinid = 1 THEN 'Sì' ELSE 'No' END AS VARCHAR(2)) "
                       "AS ammesso_esame"),
        creditOf("COALESCE(cr.iCreCredito, 0)", 3, "iCre3Anno"),
        creditOf("COALESCE(cr.iCreCredito, 0)", 4, "iCre4Anno"),
        creditOf("COALESCE(cr.iCreCredito, 0)", 5, "iCre5Anno"),
        creditOf("cr.LCREUNANIMCRE", 3, "UNANIM_CRESCO_3Anno"),
        creditOf("cr.LCREUNANIMCRE", 4, "UNANIM_CRESCO_4Anno"),
        creditOf("cr.LCREUNANIMCRE", 5, "UNANIM_CRESCO_5Anno"),
        QStringLiteral("(SELECT COALESCE(SUM(cr.iCreRecup), 0) %1) AS iTotCreditoRecuperato")
            .arg(counted),
        votiOf("LCANVOTI3", 3, "votimay8_3"),
        votiOf("LCANVOTI4", 4, "votimay8_4"),
        votiOf("LCANVOTI", 5, "votimay8_5"),
        QStringLiteral("(SELECT COALESCE(SUM(cr.iCreCredito), 0) + COALESCE(SUM(cr.iCreRecup), 0) "
                       "%1) AS iTotCredito")
            .arg(counted),
        QStringLiteral("CAST(CASE WHEN (SELECT FIRST 1 h.IHDCID FROM Tanahdc h WHERE h.IANAID = "
                       "sit.iAnaId ORDER BY h.IANAHDCID) IN (91, 92, 93, 94, 95) THEN 'Sì' "
                       "ELSE 'No' END AS VARCHAR(2)) AS Disabilita"),
        QStringLiteral("CAST(CASE WHEN (SELECT FIRST 1 h.IDSAID FROM Tanahdc h WHERE h.IANAID = "
                       "sit.iAnaId ORDER BY h.IANAHDCID) IS NULL THEN 'No' ELSE 'Sì' END "
                       "AS VARCHAR(2)) AS DSA"),
        QStringLiteral("COALESCE(can.BCANGIUDIZAMM, (SELECT FIRST 1 g.BGDZGIUDIZIO FROM "
                       "TGdz_Giudizi g JOIN TAnsSesDwg asd ON asd.IANSSESDWGID = "
                       "g.IANSSESDWGID WHERE g.ISITID = sit.iSitId AND asd.ISFIID = 2 "
                       "ORDER BY g.IGDZID)) AS delib_amm"),
        QStringLiteral("vc.SCLSDESC"),
        QStringLiteral("vc.ICLSID"),
        QStringLiteral("ana.sanacognome"),
        QStringLiteral("ana.sananome"),
        QStringLiteral("sit.ISITID"),
        QStringLiteral("sit.ISITPOSREG"),
    };
    // The sort by class is part of the contract: WriteCreditRecords closes a class summary
    // whenever iclsid changes, so the rows of a class must follow one another.
    return TValxUtil::ApplyClassFilter(
        QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
            QStringLiteral(" FROM TSit_Situazioni sit "
                           "INNER JOIN TClsPst cp ON cp.iclspstid = sit.iclspstid "
                           "INNER JOIN VCLS_CLASSI vc ON vc.iclsid = cp.iclsid "
                           "INNER JOIN TAna_Anagrafiche ana ON ana.ianaid = sit.ianaid "
                           "LEFT JOIN TPOSFIN pf ON pf.iposfinid = sit.iposfinid "
                           "LEFT JOIN TCan_Candidati can ON can.isitid = sit.isitid "
                           "WHERE sit.dstart = :DATA AND sit.iiesid = 1 "
                           "AND vc.iclsid IN (%##FLT_CLS##%) AND sit.iposfinid IS NOT NULL "
                           "AND pf.istafinid IN (1, 2) ORDER BY vc.SCLSDESC, sit.ISITPOSREG"),
        classFilter);
}

} // namespace CrdxFlow

namespace {
QVector<TCrdxRow> readRows(TBrDataSet &q)
{
    // Copying the rows lets WriteCreditRecords go through them twice, once to check and once to
    // write, without moving the cursor again.
    QVector<TCrdxRow> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        TCrdxRow r;
        for (int i = 0; i < q.FieldCount(); ++i)
            r.insert(q.Fields(i)->FieldName.toLower(), q.Fields(i)->Value());
        rows << r;
    }
    return rows;
}
} // namespace

bool TCrdxCreditsFlow::BuildCreditsFlow(int seatId, const QString &mecc, int startYear,
                                        const QString &bookingCode)
{
    m_main.SetStatus(QStringLiteral("Creazione flusso crediti scoltastici"));
    try {
        TBrQueryCollection none;
        none.SetConnection(m_main.Connection());
        none.SetCommandText(CrdxFlow::NoOutcomeStatement(m_main.ClassFilter));
        none.ParamByName(QStringLiteral("DATA"))->SetAsDate(TValxUtil::StartDate(startYear));
        none.Open();
        // These pupils do not block the run: with OK it goes on without them, as the next query
        // leaves them out. Any other answer ends it.
        if (!none.IsEmpty()) {
            QStringList lines;
            for (const TCrdxRow &r : readRows(none))
                lines << str(r, "sclsdesc") + QStringLiteral(" - ") + str(r, "sanacognome") +
                             QLatin1Char(' ') + str(r, "sananome") +
                             QStringLiteral(" : Posizione attuale : ") + str(r, "sstaattdettsdesc");
            auto *win = new TfmDatiNonImportati(m_main.Build().LogName, &m_main);
            win->DatiNonCorretti = true;
            BrMessageDlg(QStringLiteral("Non saranno elaborati i seguenti alunni per mancanza di "
                                        "esito finale :"),
                         mtWarning, mbOK, 0);
            win->SetLines(lines);
            if (win->Execute() != mrOk)
                return false;
        }
        TBrQueryCollection query;
        query.SetConnection(m_main.Connection());
        query.SetCommandText(CrdxFlow::CreditsStatement(m_main.ClassFilter));
        query.ParamByName(QStringLiteral("DATA"))->SetAsDate(TValxUtil::StartDate(startYear));
        query.Open();
        // Besides informing the user, this guarantees at least one row to WriteCreditRecords,
        // which reads the first row unconditionally.
        if (query.IsEmpty()) {
            BrMessageDlg(QStringLiteral("ATTENZIONE! Nessun alunno trovato per l'anno scolastico "
                                        "e le classi selezionate.\r\nImpossibile procedere"),
                         mtWarning, mbOK, 0);
            return false;
        }
        // Stays inside the try, so that errors raised while checking or saving are also shown and
        // turned into false.
        return WriteCreditRecords(query, mecc, startYear, seatId, bookingCode);
    } catch (const EBrAbort &) {
        // Handlers are tried in order. With this one first, an abort goes on to the caller without
        // a message, while the errors below are shown and end in false.
        throw;
    } catch (const EBrError &e) {
        BrMessageDlg(QStringLiteral("ERRORE: ") + e.Message(), mtError, mbOK, 0);
    } catch (const std::exception &e) {
        BrMessageDlg(QStringLiteral("ERRORE: ") + QString::fromLocal8Bit(e.what()), mtError, mbOK,
                     0);
    }
    return false;
}

bool TCrdxCreditsFlow::WriteCreditRecords(TBrDataSet &query, const QString &mecc, int startYear,
                                          int seatId, const QString &bookingCode)
{
    TdmValxRpt *rpt = m_main.dmRpt;
    // Clears the rows of an earlier run, which would otherwise be mixed with the new ones in the
    // report.
    rpt->EmptyDataSets();
    const QVector<TCrdxRow> rows = readRows(query);
    QStringList errors, lines;
    QSet<int> rejected;
    for (const TCrdxRow &r : rows) {
        const QStringList msgs = CrdxFlow::CheckMessages(r);
        if (msgs.isEmpty())
            continue;
        // Rejection goes by situation id, once per pupil row however many messages it has; each
        // message still gets its own line in the list.
        rejected.insert(num(r, "isitid"));
        for (const QString &m : msgs)
            errors << str(r, "sclsdesc") + QStringLiteral(" - ") + str(r, "sanacognome") +
                          QLatin1Char(' ') + str(r, "sananome") + QStringLiteral(": ") + m;
    }
    if (!rejected.isEmpty()) {
        auto *win = new TfmDatiNonImportati(m_main.Build().LogName, &m_main);
        win->DatiNonCorretti = true;
        BrMessageDlg(QStringLiteral("Elaborazione crediti non conclusa correttamente: \r\r\n"
                                    "Alcuni campi obbligatori non sono completi o hanno valori "
                                    "non corretti. "),
                     mtError, mbOK, 0);
        win->SetLines(errors);
        // OK means going on without the rejected pupils; they are skipped in the second pass but
        // still counted in the summary.
        if (win->Execute() != mrOk) {
            BrMessageDlg(QStringLiteral("Impossibile creare il file : operazione interrotta "
                                        "dall'utente."),
                         mtError, mbOK, 0);
            return false;
        }
    }
    // Starts on the first row's class with a count of 0, so that row takes the "same class" branch
    // below and is counted there.
    int clsId = num(rows.first(), "iclsid");
    QString clsDesc = str(rows.first(), "sclsdesc");
    int count = 0, skipped = 0;
    // Captures by reference and so writes the values of the moment: it must run before the class
    // variables are overwritten.
    auto addSummary = [&] {
        TdmValxRpt::AppendCut(rpt->cdsRiepilogo, {clsId, clsDesc, count, count - skipped, skipped});
    };
    TSidiProgress progress(&m_main, QStringLiteral("Creazione flusso crediti scolastici"),
                           QStringLiteral("Alunno"), int(rows.size()));
    for (const TCrdxRow &r : rows) {
        progress.Step();
        if (num(r, "iclsid") != clsId) {
            // Closes the class just finished; the current row already belongs to the next one,
            // hence the count of 1. With rows A, A, B and the second A rejected, the summary gets
            // A 2, 1, 1 here and B 1, 1, 0 after the loop.
            addSummary();
            clsId = num(r, "iclsid");
            clsDesc = str(r, "sclsdesc");
            count = 1;
            skipped = 0;
        } else {
            ++count;
        }
        // Tested after the counting, so that rejected pupils are part of the class total and the
        // written ones come out as count - skipped.
        if (rejected.contains(num(r, "isitid"))) {
            ++skipped;
            continue;
        }
        // Keeps a NULL credit empty in the report, where num would show 0; a pupil not admitted
        // may well have no fifth-year value.
        auto optv = [&r](const char *n) {
            const QVariant v = r.value(QString::fromLatin1(n));
            return v.isNull() ? QVariant() : QVariant(v.toInt());
        };
        // The values go in by position, so their order must match the fields of cdsDettaglio. For
        // delib_amm the report shows just whether there is a text, while the flow carries the text
        // itself.
        TdmValxRpt::AppendCut(rpt->cdsDettaglio,
                              {clsId, str(r, "sanacognome") + QLatin1Char(' ') + str(r, "sananome"),
                               str(r, "sanacodalusidi"), str(r, "ammesso_esame"), optv("icre3anno"),
                               optv("icre4anno"), optv("icre5anno"), CrdxFlow::LodeFlag(r),
                               str(r, "disabilita"), str(r, "dsa"), num(r, "itotcredito"),
                               r.value(QStringLiteral("delib_amm")).isNull() ? kNo : kYes,
                               num(r, "isitposreg")});
        lines << CrdxFlow::Record(r);
    }
    // The loop writes a class only when the next one begins, so the last class is still open here.
    addSummary();
    progress.Close();
    // Happens when all pupils were rejected and the user still chose to go on. The report datasets
    // are already filled by then, but no file is written.
    if (lines.isEmpty()) {
        BrMessageDlg(QStringLiteral("Impossibile creare il file perchè non sono presenti dati "
                                    "validi!"),
                     mtError, mbOK, 0);
        return false;
    }
    return m_main.SaveFlowFiles(lines, mecc, startYear, seatId, bookingCode);
}
