/*
 * Builds the evaluation flow of one seat as bar-separated text lines and fills the two report
 * tables along the way. BuildEvaluationFlow first lets the check module fill missing pupil codes,
 * then opens the query and hands it to WriteEvaluationRecords. There the rows are copied into
 * hashes, checked as a whole and, if the user accepts the rejections, written one by one. The
 * functions in ValxFlow keep no state and work on a single row or on the statement text. The
 * finished lines go to the main form, which saves them.
 */
#include "ValxFlow.h"

#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrMemDataSet.h"
#include "BrQueryCollection.h"
#include "SidiProgress.h"
#include "FDatiNonImportati.h"
#include "ValxFMain.h"
#include "ValxMCheck.h"
#include "ValxMRpt.h"
#include "ValxUtil.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace {
// A column that is absent and one that is NULL both give an empty string, so a misspelled name
// goes unnoticed. Names must be in lower case, as ReadRow stores them.
QString str(const TValxRow &r, const char *name)
{
    return r.value(QString::fromLatin1(name)).toString();
}
// NULL, absent and non-numeric values become 0, so callers can't tell a missing mark from a mark
// of zero.
int num(const TValxRow &r, const char *name)
{
    return r.value(QString::fromLatin1(name)).toInt();
}
bool blank(const TValxRow &r, const char *name)
{
    return str(r, name).trimmed().isEmpty();
}
QString first(const QString &s)
{
    return s.left(1);
}
// A long text of the record: its first 4000 characters on one line, trimmed.
QString longText(const QString &s)
{
    // The cut comes before the cleaning and the trimming, so a source longer than 4000 characters
    // can still give a shorter text.
    return TValxUtil::FlowText(s.left(4000)).trimmed();
}
// The session month as a number from 6 to 9, or -1.
int month(const TValxRow &r)
{
    const QString t = str(r, "scanmeseseses").trimmed();
    static const QRegularExpression digits(QStringLiteral("^\\d{1,2}$"));
    // One or two digits are accepted, so "06" gives 6, while "10" fails the range below and
    // "giugno" fails here.
    if (!digits.match(t).hasMatch())
        return -1;
    const int m = t.toInt();
    return m >= 6 && m <= 9 ? m : -1;
}
} // namespace

namespace ValxFlow {

QString HeaderLine()
{
    // This line counts as the first of the flow: WriteEvaluationRecords takes a list of one line
    // to mean that no record was written.
    return QStringLiteral("INFO|VALX|20180711|");
}

// Runs through the checks without stopping at the first failure, so the user sees everything to
// correct for a candidate at once. An empty list is what lets the row into the flow.
QStringList CheckMessages(const TValxRow &r)
{
    QStringList m;
    if (blank(r, "sanacodalusidi"))
        m << QStringLiteral("Codice alunno SIDI non trovato");
    if (blank(r, "sanacodfiscale"))
        m << QStringLiteral("Codice fiscale candidato non trovato");
    const QString pres = str(r, "scanpresenza");
    // Compared as stored, with no trimming or change of case, so "p" or "P " is refused.
    if (pres != QLatin1String("P") && pres != QLatin1String("I") && pres != QLatin1String("G"))
        m << QStringLiteral("Codice presenza candidato non trovato o non valido.");
    // A zero and a missing oral mark look alike through num, so both are reported. With prova_diff
    // at "Si" the mark may be missing.
    if (str(r, "prova_diff").trimmed() == QLatin1String("No") && num(r, "puntcoll") == 0)
        m << QStringLiteral("Punteggio colloquio non trovato.");
    if (blank(r, "scstsdesc"))
        m << QStringLiteral("Tipologia candidato non trovata");
    if (blank(r, "scmmcodmecc"))
        m << QStringLiteral("Codice commissione non trovato");
    // An absent column also ends up here, since a missing key reads as a null value.
    if (r.value(QStringLiteral("dcandatadelibcmm")).isNull() ||
        !r.value(QStringLiteral("dcandatadelibcmm")).toDate().isValid())
        m << QStringLiteral("Data delibera della commissione: dato obbligatorio");
    if (month(r) < 0)
        m << QStringLiteral("Mese sessione di esame: dato mancante o non comprenso tra 6 e 9");
    return m;
}

// With prova_diff at "Si" and a stored total of 85 the result is 85, whatever the single marks
// are. If that total is 0 or missing, or prova_diff is "No", the parts are added: 15 + 12 + 18 + 2
// + 30 gives 77.
int Total(const TValxRow &r)
{
    if (str(r, "prova_diff") == QLatin1String("Si") && num(r, "punttotale") > 0)
        return num(r, "punttotale");
    return num(r, "punt1prova") + num(r, "punt2prova") + num(r, "puntcoll") + num(r, "bonus") +
           num(r, "itotcredito");
}

// Fields are known by position alone, so the empty strings at places 10, 11 and 23 must stay:
// dropping one would shift what follows. The order here is independent of the column order in
// Statement, because values are fetched by name.
QString Record(const TValxRow &r, int startYear, const QString &mecc)
{
    auto t = [&r](const char *n) { return TValxUtil::FlowText(str(r, n)); };
    auto n = [&r](const char *f) { return QString::number(num(r, f)); };
    QStringList f;
    f.reserve(40);
    // Columns holding "Si" or "No" are cut to "S" or "N" by first; an empty value stays empty.
    f << QString::number(startYear) << TValxUtil::FlowText(mecc) << t("sanacodfiscale")
      << t("scanpresenza") << first(t("prova_diff")) << first(t("attestato")) << n("punt1prova")
      << t("traccia1s") << n("punt2prova") << QString() << QString() << n("puntcoll") << n("bonus")
      << QString::number(Total(r)) << first(t("lcanlode")) << t("sanacodalusidi") << t("scstsdesc")
      << t("scmmcodmecc") << longText(str(r, "ult_spe_val")) << longText(str(r, "progr_stud"))
      << first(t("un1prova")) << first(t("un2prova")) << QString() << first(t("scantplic"))
      << t("scanlingstra") << first(t("uncoll"));
    const QDate d = r.value(QStringLiteral("dcandatadelibcmm")).toDate();
    f << (d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    const int m = month(r);
    // Writes "06" as 6. The raw text is a fallback for a month outside the range, which
    // WriteEvaluationRecords doesn't let through because CheckMessages has already rejected the
    // row.
    f << (m > 0 ? QString::number(m) : t("scanmeseseses").trimmed());
    for (const char *q :
         {"lcanq1lic", "lcanq2lic", "lcanq3lic", "lcanq4lic", "lcanq5lic", "lcanq6lic", "lcanq7lic",
          "lcanq8lic", "lcanq1tec", "lcanq2tec", "lcanq3tec", "lcanq4tec"})
        f << t(q);
    // Joining 40 fields gives 39 bars; the added one closes the last field, as in the header line.
    return f.join(QLatin1Char('|')) + QLatin1Char('|');
}

// The result still contains the :DINI_ANS parameter, which the caller must set to the start date
// of the school year before opening the query.
QString Statement(const QString &classFilter)
{
    // Each mark is a subquery used as a single value, so it counts on at most one vote row per
    // candidate and kind. With no vote row the column is NULL, which num later reads as 0.
    auto vote = [](int kind, const char *alias) {
        return QStringLiteral("(SELECT v.iCvtVoto FROM TCvt_Voti v WHERE v.iCanId = can.iCanId "
                              "AND v.iTvtId = %1) AS %2")
            .arg(kind)
            .arg(QString::fromLatin1(alias));
    };
    // A vote row with lCvtDelibera at 1 gives "No" and with any other value, NULL included, gives
    // "Si". Without a vote row the column is NULL and its field in the record stays empty.
    auto unan = [](int kind, const char *alias) {
        return QStringLiteral("(SELECT CASE WHEN v.lCvtDelibera = 1 THEN 'No' ELSE 'Si' END "
                              "FROM TCvt_Voti v WHERE v.iCanId = can.iCanId AND v.iTvtId = %1) "
                              "AS %2")
            .arg(kind)
            .arg(QString::fromLatin1(alias));
    };
    // Both the source column and the alias come from the one argument, because arg replaces each
    // %1. A NULL flag becomes an empty text, distinct from "N".
    auto flag = [](const QString &name) {
        return QStringLiteral("CASE can.%1 WHEN 1 THEN 'S' WHEN 0 THEN 'N' ELSE '' END AS %1")
            .arg(name);
    };
    // The last column adds the credits and their recoveries over the pupil's situations that start
    // no later than this one, taking those with iSitOrdine 1 or with the LCRECONSIDERACURRDIS
    // mark. COALESCE turns a missing sum into 0, so one empty side doesn't blank the other: 25 and
    // NULL give 25.
    QStringList cols{
        QStringLiteral("can.scanpresenza"),
        QStringLiteral("CASE WHEN can.lcanprovadiff = 1 THEN 'Si' ELSE 'No' END AS prova_diff"),
        QStringLiteral("CASE WHEN can.lcanattestato = 1 THEN 'Si' ELSE 'No' END AS attestato"),
        vote(1, "punt1prova"),
        vote(2, "punt2prova"),
        vote(5, "puntColl"),
        vote(6, "bonus"),
        vote(7, "puntTotale"),
        QStringLiteral("can.scantraccia AS traccia1s"),
        QStringLiteral("CASE WHEN can.lcanlode = 1 THEN 'Si' ELSE 'No' END AS lcanlode"),
        unan(1, "un1prova"),
        unan(2, "un2prova"),
        unan(5, "uncoll"),
        QStringLiteral("ana.sanacodalusidi"),
        QStringLiteral("ana.sanacodfiscale"),
        QStringLiteral("ana.sanacognome"),
        QStringLiteral("ana.sananome"),
        QStringLiteral("cst.scstsdesc"),
        QStringLiteral("cmm.scmmcodmecc"),
        QStringLiteral("can.bcannote AS ult_spe_val"),
        QStringLiteral("cur.bcurprosstud AS progr_stud"),
        QStringLiteral("can.scanlingstra"),
        QStringLiteral("can.SCANTPLIC"),
        QStringLiteral("can.DCANDATADELIBCMM"),
        QStringLiteral("can.SCANMESESESES"),
        QStringLiteral("can.ISITID"),
        QStringLiteral("vc.SCLSDESC"),
        QStringLiteral("vc.iclsid"),
        QStringLiteral("sit.isitposreg"),
        QStringLiteral("(SELECT COALESCE(SUM(cr.iCreCredito), 0) + COALESCE(SUM(cr.iCreRecup), 0) "
                       "FROM TCre_Crediti cr JOIN TSit_Situazioni s2 ON s2.iSitId = cr.iSitId "
                       "WHERE s2.iAnaId = sit.iAnaId AND s2.dStart <= sit.dStart AND "
                       "(s2.iSitOrdine = 1 OR cr.LCRECONSIDERACURRDIS = 1)) AS iTotCredito"),
    };
    for (const char *q :
         {"LCANQ1LIC", "LCANQ2LIC", "LCANQ3LIC", "LCANQ4LIC", "LCANQ5LIC", "LCANQ6LIC", "LCANQ7LIC",
          "LCANQ8LIC", "LCANQ1TEC", "LCANQ2TEC", "LCANQ3TEC", "LCANQ4TEC"})
        cols << flag(QString::fromLatin1(q));
    // The inner joins require a situation and a class, while the left joins keep candidates who
    // lack personal data, status or commission, so that CheckMessages can report them instead of
    // their silently vanishing. The sort by class must stay too: the summary closes a class as
    // soon as the class id changes.
    const QString sql =
        QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
        QStringLiteral(" FROM TCan_Candidati can "
                       "INNER JOIN TSit_Situazioni sit ON sit.isitid = can.isitid "
                       "INNER JOIN TClsPst cp ON cp.iclspstid = sit.iclspstid "
                       "INNER JOIN VCLS_CLASSI vc ON vc.iclsid = cp.iclsid "
                       "LEFT JOIN TAna_Anagrafiche ana ON ana.ianaid = sit.ianaid "
                       "LEFT JOIN TCST_CANDSTATUS cst ON cst.icstid = can.icstid "
                       "LEFT JOIN TCmmClsPst ccp ON ccp.iclspstid = sit.iclspstid "
                       "LEFT JOIN TCMM_COMMISSIONI cmm ON cmm.icmmid = ccp.icmmid "
                       "LEFT JOIN TCur_Curricoli cur ON cur.icurid = can.icurid "
                       "WHERE can.dstart = :DINI_ANS AND vc.iclsid IN (%##FLT_CLS##%) "
                       "ORDER BY vc.sclsdesc, sit.isitposreg");
    return TValxUtil::ApplyClassFilter(sql, classFilter);
}

TValxRow ReadRow(const TBrDataSet &q)
{
    TValxRow r;
    for (int i = 0; i < q.FieldCount(); ++i) {
        const TBrField *f = q.Fields(i);
        // The statement mixes cases, as in puntColl and SCLSDESC, and hash keys are
        // case-sensitive, so without lowering the names the lookups would miss. Of two columns
        // with the same name the later one wins.
        r.insert(f->FieldName.toLower(), f->Value());
    }
    return r;
}

} // namespace ValxFlow

// Returns true only when SaveFlowFiles does. An empty query, a refusal by the user or an error
// caught here gives false after a message, whereas errors from the repair arise before the try
// block and reach the caller.
bool TValxEvaluationFlow::BuildEvaluationFlow(int seatId, const QString &mecc, int startYear,
                                              const QString &bookingCode)
{
    m_main.SetStatus(QStringLiteral("Creazione flusso valutazioni"));
    // Must run before the query opens, so that the codes just written are read back with the rows.
    // If the form holds no check module of this type, the cast gives null and the repair is
    // skipped.
    if (auto *check = qobject_cast<TdmValxCheck *>(m_main.dmCheck.data())) {
        check->PrepareCheck(mecc, startYear, m_main.ClassFilter);
        check->RepairSidiCodes();
    }
    TBrQueryCollection query;
    try {
        query.Name = QStringLiteral("quValutazioni");
        query.SetConnection(m_main.Connection());
        query.SetCommandText(ValxFlow::Statement(m_main.ClassFilter));
        query.ParamByName(QStringLiteral("DINI_ANS"))->SetAsDate(TValxUtil::StartDate(startYear));
        query.Open();
        // Besides informing the user, this guards WriteEvaluationRecords, which takes the first
        // row without testing for one.
        if (query.IsEmpty()) {
            BrMessageDlg(QStringLiteral("ATTENZIONE! Nessun candidato trovato per l'anno "
                                        "scolastico e le classi selezionate.\r\nImpossibile "
                                        "procedere"),
                         mtWarning, mbOK, 0);
            return false;
        }
        return WriteEvaluationRecords(query, mecc, startYear, seatId, bookingCode);
    } catch (const EBrAbort &) {
        // Passed on unchanged so that an abort reaches the caller without an error box; this
        // handler must stay ahead of the more general ones.
        throw;
    } catch (const EBrError &e) {
        BrMessageDlg(QStringLiteral("ERRORE: ") + e.Message(), mtError, mbOK, 0);
    } catch (const std::exception &e) {
        BrMessageDlg(QStringLiteral("ERRORE: ") + QString::fromLocal8Bit(e.what()), mtError, mbOK,
                     0);
    }
    return false;
}

// Works in two passes over the copied rows: the first collects the failures of the whole seat, the
// second writes. Splitting them lets the user decide once, with the complete list in view, before
// any record exists. The query must be open and hold at least one row.
bool TValxEvaluationFlow::WriteEvaluationRecords(TBrDataSet &query, const QString &mecc,
                                                 int startYear, int seatId,
                                                 const QString &bookingCode)
{
    TdmValxRpt *rpt = m_main.dmRpt;
    // The rows below are appended, so without this the tables would still show those of an earlier
    // run.
    rpt->EmptyDataSets();
    QStringList lines{ValxFlow::HeaderLine()};
    QStringList errors;
    QSet<int> rejected;
    QVector<TValxRow> rows;
    for (query.First(); !query.Eof(); query.Next())
        rows << ValxFlow::ReadRow(query);
    for (const TValxRow &r : rows) {
        const QStringList msgs = ValxFlow::CheckMessages(r);
        if (msgs.isEmpty())
            continue;
        // The id is what the second pass uses to skip the candidate. Three failed checks add three
        // error lines but a single id.
        rejected.insert(r.value(QStringLiteral("isitid")).toInt());
        const QString who = str(r, "sclsdesc") + QStringLiteral(" - ") + str(r, "sanacognome") +
                            QLatin1Char(' ') + str(r, "sananome") + QStringLiteral(": ");
        for (const QString &m : msgs)
            errors << who + m;
    }
    if (!rejected.isEmpty()) {
        auto *win = new TfmDatiNonImportati(m_main.Build().LogName, &m_main);
        win->DatiNonCorretti = true;
        BrMessageDlg(QStringLiteral("Elaborazione valutazioni non conclusa correttamente: \r\r\n"
                                    "Alcuni campi obbligatori non sono completi o hanno valori "
                                    "non corretti. "),
                     mtError, mbOK, 0);
        win->SetLines(errors);
        // OK means going on without the rejected candidates; any other answer gives up the flow
        // for this seat.
        if (win->Execute() != mrOk) {
            BrMessageDlg(QStringLiteral("Impossibile creare il file : operazione interrotta "
                                        "dall'utente."),
                         mtError, mbOK, 0);
            return false;
        }
    }
    // The summary: one row per class, told apart by the class id.
    int clsId = rows.first().value(QStringLiteral("iclsid")).toInt();
    QString clsDesc = str(rows.first(), "sclsdesc");
    QString clsComm = str(rows.first(), "scmmcodmecc");
    // The count starts at zero although the class is already that of the first row: that row finds
    // the same id in the loop and is counted there.
    int count = 0, skipped = 0;
    // Captures by reference, so each call writes the counters as they stand at that moment. A
    // class of 25 with 2 rejected gives 25, 23 and 2.
    auto addSummary = [&] {
        TdmValxRpt::AppendCut(rpt->cdsRiepilogo,
                              {clsId, clsDesc, count, count - skipped, skipped, clsComm});
    };
    TSidiProgress progress(&m_main, QStringLiteral("Creazione flusso valutazioni"),
                           QStringLiteral("Candidato"), int(rows.size()));
    for (const TValxRow &r : rows) {
        progress.Step();
        const int id = r.value(QStringLiteral("iclsid")).toInt();
        // A new id closes the previous class before its values are overwritten. The count restarts
        // at 1 because the current row already belongs to the new class.
        if (id != clsId) {
            addSummary();
            clsId = id;
            clsDesc = str(r, "sclsdesc");
            clsComm = str(r, "scmmcodmecc");
            count = 1;
            skipped = 0;
        } else {
            ++count;
        }
        // Tested after the counting, so a rejected candidate still appears in the class figures
        // but gets neither a detail row nor a record.
        if (rejected.contains(r.value(QStringLiteral("isitid")).toInt())) {
            ++skipped;
            continue;
        }
        const QDate d = r.value(QStringLiteral("dcandatadelibcmm")).toDate();
        // Values are matched to columns by position, so the two empty variants hold places that
        // the later values depend on. The month goes in as stored, "06" for instance, while the
        // record carries 6.
        TdmValxRpt::AppendCut(rpt->cdsDettaglio,
                              {id,
                               str(r, "sanacognome") + QLatin1Char(' ') + str(r, "sananome"),
                               str(r, "sanacodalusidi"),
                               str(r, "scanpresenza"),
                               str(r, "prova_diff"),
                               str(r, "attestato"),
                               num(r, "punt1prova"),
                               num(r, "punt2prova"),
                               QVariant(),
                               num(r, "puntcoll"),
                               num(r, "bonus"),
                               ValxFlow::Total(r),
                               str(r, "lcanlode"),
                               str(r, "scstsdesc"),
                               str(r, "un1prova"),
                               str(r, "un2prova"),
                               QVariant(),
                               str(r, "uncoll"),
                               num(r, "isitposreg"),
                               num(r, "itotcredito"),
                               d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                               str(r, "scanmeseseses")});
        lines << ValxFlow::Record(r, startYear, mecc);
    }
    // No row follows the last class to trigger its summary, so it is written here.
    addSummary();
    progress.Close();
    // Only the header is left when each candidate was rejected and the user still chose to go on.
    if (lines.size() <= 1) {
        BrMessageDlg(QStringLiteral("Impossibile creare il file perchè non sono presenti dati "
                                    "validi!"),
                     mtError, mbOK, 0);
        return false;
    }
    return m_main.SaveFlowFiles(lines, mecc, startYear, seatId, bookingCode);
}
