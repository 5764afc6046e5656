// The demo report templates of the report tree, printed headless from the demo school: the
// prepared pages carry the candidates, scores, commissions and presidents of the database.
#include "BrApplication.h"
#include "BrDBGrid.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrMultiSelect.h"
#include "BrReport.h"
#include "BrReportTree.h"
#include "EmsMRpt.h"
#include "EmsTestSupport.h"
#include "EmsURptUtil.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

// Prints the reports 9050, 9051, 9052 and 9057 through a report runner and compares the texts of
// the prepared pages with values read from the same database by SQL of the tests' own.
// initTestCase connects, fixes the print date, binds the data module to the runner and installs a
// modal hook that answers the select form from chosen and pick. A test therefore sets one of the
// two before it calls print, and pick wins while it is not empty. Connection, module, runner and
// global variables are shared, so a test that changes stored data or the print date puts them
// back.
class tst_EmsRptTemplates : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    std::unique_ptr<TdmEmsRpt> m;
    std::unique_ptr<TBrReportRunner> runner;
    QTemporaryDir dir;
    QList<int> chosen; // rows to tick in the select form; empty: all
    QString pick;      // else the row of the candidate of that name

    // Reads a single value with named parameters. Expected values come through here, or through a
    // QSqlQuery where several rows are needed, and not from the report's own output.
    QVariant one(const QString &sql, const QVariantHash &p = {}) { return c->SelectValue(sql, p); }

    // Prepares a report of the tree, writes its PDF and returns it.
    std::unique_ptr<TfrReport> print(int id)
    {
        // A failed preparation, such as a cancelled select form, ends as a null pointer, so
        // callers check the result before they use it. On success the caller owns the report and
        // reads its prepared pages.
        auto r = runner->CreateReport(id);
        bool ok = r->PrepareReport();
        if (!ok)
            return nullptr;
        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(id));
        r->ExportToPdf(pdf);
        // QFileInfo gives size 0 for a file that does not exist, so a PDF that was never written
        // fails here just like one that is too small.
        if (QFileInfo(pdf).size() < 1000)
            return nullptr;
        if (qEnvironmentVariableIsSet("EMS_REPORT_PNG_DIR")) { // to look at the pages
            // At most the first two pages are saved. Pages count from 0 but file names from 1, so
            // page 0 of report 9050 becomes 9050_1.png.
            for (int p = 0; p < std::min(2, r->PageCount()); ++p)
                r->RenderPage(p, 110).save(qEnvironmentVariable("EMS_REPORT_PNG_DIR") +
                                           QStringLiteral("/%1_%2.png").arg(id).arg(p + 1));
        }
        return r;
    }

    // Pages count from 0 and the page must exist. The joined text suits searches for a fragment; a
    // test that needs the value beside a label takes the list from Texts() instead.
    static QString pageText(const TfrReport &r, int page)
    {
        return r.PreparedPages().at(page).Text();
    }

    // The final score as the reports print it: the stored one when above 0, else the scores,
    // credits and credit integrations of the pupil up to the candidate's year.
    int finalScore(int can)
    {
        const QVariantHash p{{QStringLiteral("C"), can}};
        // COALESCE turns a missing row of type 7 into 0, so no stored score and a stored 0 both
        // lead on to the sum.
        const int stored =
            one(QStringLiteral("SELECT COALESCE(MAX(iCvtVoto), 0) FROM TCvt_Voti WHERE iCanId = :C "
                               "AND iTvtId = 7"),
                p)
                .toInt();
        if (stored > 0)
            return stored;
        // Type 7 is not excluded here: this point is reached with no stored final score above 0,
        // so a cleared row adds nothing.
        const int scores =
            one(QStringLiteral(
                    "SELECT COALESCE(SUM(iCvtVoto), 0) FROM TCvt_Voti WHERE iCanId = :C"),
                p)
                .toInt();
        // S is the situation of the candidate and S2 those of the same person that started no
        // later, which brings in the credits of the earlier years. With scores of 42, credits of
        // 28 and integrations of 2 the method returns 42 + 30 = 72. A pupil without credits gets 0
        // from both sums.
        const int credits =
            one(QStringLiteral("SELECT COALESCE(SUM(R.iCreCredito), 0) + "
                               "COALESCE(SUM(R.iCreRecup), 0) FROM TCan_Candidati C "
                               "INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId INNER JOIN "
                               "TSit_Situazioni S2 ON "
                               "S2.iAnaId = S.iAnaId AND S2.dStart <= S.dStart INNER JOIN "
                               "TCre_Crediti R ON R.iSitId = S2.iSitId "
                               "WHERE C.iCanId = :C"),
                p)
                .toInt();
        return scores + credits;
    }

private slots:
    // Also called by the cancel test to restore the hook and rebuild the shared objects, so it
    // must stay fit to run more than once.
    void initTestCase()
    {
        TBrScriptedDialogs::Install();
        c = EmsTest::ConnectDemo();
        // With the use of today's date off and a fixed date set, the certificate prints "5 luglio
        // 2027" on whatever day the tests run.
        xgvmGlobalVar().SetValues(QStringLiteral("EMSP_ReportToday"), false);
        xgvmGlobalVar().SetValues(QStringLiteral("EMSP_ReportDate"), QDate(2027, 7, 5));
        xgvmGlobalVar().SetValues(QStringLiteral("EMSP_ReportDateFormat"),
                                  QStringLiteral("d mmmm yyyy"));
        RegisterEmsReportLibraries();
        m = std::make_unique<TdmEmsRpt>();
        runner = std::make_unique<TBrReportRunner>(QStringLiteral("EMS"));
        // The module gets a plain pointer; the runner stays owned by this class and is still alive
        // when cleanupTestCase destroys the module.
        m->BindReportRunner(runner.get());
        // The hook reads chosen and pick when a dialog opens, not when it is installed, so each
        // print can have its own selection. Dialogs other than the select form are cancelled.
        BrSetModalHook([this](QDialog *d) {
            auto *form = qobject_cast<TfmBrMultiSelect *>(d);
            if (!form)
                return int(mrCancel);
            // Rows are compared by the text of the name column, and the loop does not stop at the
            // first match: pupils sharing the name are all ticked. Without a match nothing is
            // ticked and the form is still accepted.
            if (!pick.isEmpty()) {
                TBrDataSet *ds = form->grSelect->Model()->DataSet();
                const int col = ds->FieldByName(QStringLiteral("sananomecogn"))->Index();
                for (int i = 0; i < form->grSelect->Model()->rowCount(); ++i) {
                    if (ds->RowValue(i, col).toString() == pick)
                        form->grSelect->Model()->SetChecked(i, true);
                }
                return int(mrOk);
            }
            if (chosen.isEmpty())
                form->grSelect->Model()->SetAllChecked(true);
            // Row numbers count from 0 in the order of the form. With an empty list this loop does
            // nothing and the ticks set on all rows above stand.
            for (int row : std::as_const(chosen))
                form->grSelect->Model()->SetChecked(row, true);
            return int(mrOk);
        });
    }

    void cleanupTestCase()
    {
        // The hook holds a pointer to this object, so it is removed before anything it works with
        // goes away. The module is destroyed before the report libraries are unregistered.
        BrSetModalHook(nullptr);
        m.reset();
        UnRegisterEmsReportLibraries();
    }

    void treeListsTheDemoReports()
    {
        QStringList names;
        for (const auto &n : runner->Tree().Nodes())
            if (!n.Folder)
                names << QStringLiteral("%1 %2").arg(n.Id).arg(n.Desc);
        // The comparison covers the order too. It is the order of the tree and not of the numbers:
        // 9052 comes after 9060.
        QCOMPARE(names,
                 (QStringList{"9050 Certificato del candidato", "9051 Elenco delle commissioni",
                              "9057 Elenco dei candidati per classe",
                              "9060 Rilevazione statistica degli esiti",
                              "9052 Lettera al commissario"}));
    }

    void certificate()
    {
        chosen = {0, 1};
        auto r = print(9050);
        QVERIFY(r);
        QCOMPARE(r->PageCount(), 2); // one page per chosen candidate
        // Opened after the print with no refresh of the statements in between. The first record
        // has to be the candidate of page 0, which the check of the name below confirms.
        m->qcdCand->Open();
        const QString name = m->qcdCand->FieldByName(QStringLiteral("sananomecogn"))->AsString();
        const int can = m->qcdCand->FieldByName(QStringLiteral("ICANID"))->AsInteger();
        const QVariant ana = m->qcdCand->FieldByName(QStringLiteral("IANAID"))->Value();
        m->CloseReportDataSets();
        const QString text = pageText(*r, 0);
        QVERIFY2(text.contains(name), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("CERTIFICATO DI ESAME DI STATO")));
        QVERIFY(text.contains(QStringLiteral("Anno scolastico 2026/2027")));
        QVERIFY(text.contains(QStringLiteral("I.I.S. \"Alessandro Volta\" - Sede centrale")));
        // Every score of the candidate, and the final one through ESTRAI_VOTO.
        QSqlQuery q = c->NewQuery();
        q.prepare(QStringLiteral(
            "SELECT T.STVTDESC, V.iCvtVoto, T.ITVTID FROM TCvt_Voti V INNER JOIN TTVT_TIPOVOTO T "
            "ON T.ITVTID = V.iTvtId WHERE V.iCanId = ?"));
        q.addBindValue(can);
        QVERIFY(q.exec());
        int scores = 0;
        // Texts() keeps the text items apart and in order, so a value can be found by its distance
        // from its label. In the score table the score is the item right after the description.
        QStringList lines = r->PreparedPages().at(0).Texts();
        while (q.next()) {
            ++scores;
            // Two types need care: type 6 is printed under a label other than its description in
            // the table, and type 7 may be stored as 0, in which case the page shows the sum from
            // finalScore.
            const int type = q.value(2).toInt();
            const QString desc =
                type == 6 ? QStringLiteral("Punteggio aggiuntivo") : q.value(0).toString();
            const int at = lines.indexOf(desc);
            QVERIFY2(at >= 0, qPrintable(desc));
            QCOMPARE(lines.at(at + 1),
                     type == 7 ? QString::number(finalScore(can)) : q.value(1).toString());
        }
        // Without this a candidate with no score rows would pass the loop above unchecked.
        QVERIFY(scores >= 4);
        const QString final = QString::number(finalScore(can));
        QVERIFY(text.contains(QStringLiteral("Punteggio finale: %1/100").arg(final)));
        // The dash is part of the search because "NON DIPLOMATO" also contains the word
        // "DIPLOMATO". The limit is inclusive: 60 expects the diploma, 59 does not.
        QVERIFY(text.contains(final.toInt() >= 60 ? QStringLiteral("- DIPLOMATO")
                                                  : QStringLiteral("NON DIPLOMATO")));
        // Credits of the third year, the print date in the configured format, the president.
        const QString credit3 = QString::number(
            one(QStringLiteral("SELECT COALESCE(SUM(R.iCreCredito), 0) FROM TSit_Situazioni S "
                               "INNER JOIN TClsPst CP ON CP.iClsPstId = S.iClsPstId "
                               "INNER JOIN TCls_Classi K ON K.iClsId = CP.iClsId INNER JOIN "
                               "TAcs_AnniCorso A ON A.iAcsId = K.iAcsId "
                               "INNER JOIN TCre_Crediti R ON R.iSitId = S.iSitId WHERE S.iAnaId = "
                               ":A AND A.iAcsAnnoCorso = 3 "
                               "AND (S.iSitOrdine = 1 OR R.LCRECONSIDERACURRDIS = 1)"),
                {{QStringLiteral("A"), ana}})
                .toInt());
        QCOMPARE(lines.at(lines.indexOf(QStringLiteral("Terzo anno")) + 1), credit3);
        QVERIFY(text.contains(QStringLiteral("5 luglio 2027")));
        // The way to the president leads from the candidate's class section to its commission and
        // on to the member whose role has the code P. The result must equal a whole text item, as
        // the list is searched and not the joined text.
        const QString president =
            one(QStringLiteral(
                    "SELECT A.sAnaCognome || ' ' || A.sAnaNome FROM TCan_Candidati C INNER JOIN "
                    "TSit_Situazioni S ON S.iSitId = C.iSitId "
                    "INNER JOIN TCmmClsPst CCP ON CCP.iClsPstId = S.iClsPstId INNER JOIN TCMMANA M "
                    "ON M.iCmmId = CCP.iCmmId "
                    "INNER JOIN TAna_Anagrafiche A ON A.iAnaId = M.iAnaId INNER JOIN TTCO_TIPOCOMM "
                    "T ON T.ITCOID = M.ITCOID INNER JOIN TINE_INTEST I ON I.IINEID = T.IINEID "
                    "WHERE C.iCanId = :C AND I.SINESIGLA = 'P'"),
                {{QStringLiteral("C"), can}})
                .toString();
        QVERIFY(!president.isEmpty());
        QVERIFY(lines.contains(president));
        QVERIFY(text.contains(QStringLiteral("Pagina 1 di 2")));
        // The photo of the first candidate.
        bool photo = false;
        // A picture object alone is not enough, since it could be printed with a null image.
        for (const auto &item : r->PreparedPages().at(0).items)
            photo = photo || (item.kind == TfrObject::Picture && !item.image.isNull());
        QVERIFY(photo);
        // The second page is the second candidate's.
        QVERIFY(!pageText(*r, 1).contains(name));
    }

    void certificateWithoutPrintDate()
    {
        xgvmGlobalVar().SetValues(QStringLiteral("EMSP_ReportDate"), QVariant()); // never set
        chosen = {0};
        auto r = print(9050);
        // The date comes back before the result is checked: a failing QVERIFY leaves the method at
        // once, and the later tests would then print without a date.
        xgvmGlobalVar().SetValues(QStringLiteral("EMSP_ReportDate"), QDate(2027, 7, 5));
        QVERIFY(r);
        QVERIFY(pageText(*r, 0).contains(QStringLiteral("__________")));
    }

    void commissionList()
    {
        // An empty list makes the hook tick every row, so all the commissions offered are printed.
        chosen.clear();
        auto r = print(9051);
        QVERIFY(r);
        const int commissions = one(QStringLiteral("SELECT COUNT(*) FROM TCMM_COMMISSIONI WHERE "
                                                   "DSTART = '2026-09-01' AND IDWGID = 1"))
                                    .toInt();
        QVERIFY(commissions >= 2);
        // Not an equality, since a commission may run over more than one page.
        QVERIFY(r->PageCount() >= commissions);
        QStringList all;
        for (const auto &p : r->PreparedPages())
            all << p.Texts();
        QSqlQuery q = c->NewQuery();
        // The filter on start date and IDWGID is that of the count above. The subselect gives null
        // for a commission without a president, and the check of that line is then skipped.
        q.prepare(QStringLiteral(
            "SELECT C.SCMMNUMERO, C.SCMMDENOM, (SELECT FIRST 1 A.sAnaCognome || ' ' || A.sAnaNome "
            "FROM TCMMANA M "
            "INNER JOIN TAna_Anagrafiche A ON A.iAnaId = M.iAnaId INNER JOIN TTCO_TIPOCOMM T ON "
            "T.ITCOID = M.ITCOID "
            "INNER JOIN TINE_INTEST I ON I.IINEID = T.IINEID WHERE M.iCmmId = C.iCmmId AND "
            "I.SINESIGLA = 'P'), "
            "(SELECT COUNT(*) FROM TCMMANA M WHERE M.iCmmId = C.iCmmId) "
            "FROM TCMM_COMMISSIONI C WHERE C.DSTART = '2026-09-01' AND C.IDWGID = 1"));
        QVERIFY(q.exec());
        while (q.next()) {
            // Both values go into one arg call, which replaces them in a single pass: a percent
            // sign and digit inside the number or name would not be taken for a placeholder.
            QVERIFY2(all.contains(QStringLiteral("Commissione %1 - %2")
                                      .arg(q.value(0).toString(), q.value(1).toString())),
                     qPrintable(q.value(1).toString()));
            if (!q.value(2).isNull())
                QVERIFY(all.contains(QStringLiteral("Presidente: ") + q.value(2).toString()));
        }
        QVERIFY(all.contains(QStringLiteral("Componenti")));
        QVERIFY(all.filter(QStringLiteral("Totale candidati: ")).size() >= 2);
    }

    void commissionerLetter()
    {
        chosen = {0};
        auto r = print(9052);
        QVERIFY(r);
        QCOMPARE(r->PageCount(), 1);
        // As with the certificate, the first record of the query after the print must be the
        // person of the letter.
        m->qcdComsari->Open();
        const QString name = m->qcdComsari->FieldByName(QStringLiteral("sananomecogn"))->AsString();
        const QVariant ana = m->qcdComsari->FieldByName(QStringLiteral("IANAID"))->Value();
        m->CloseReportDataSets();
        const QString text = pageText(*r, 0);
        QVERIFY(text.contains(name));
        // A person may sit on several commissions of the year; the one with the lowest number is
        // expected in the letter.
        const QString cmm =
            one(QStringLiteral(
                    "SELECT FIRST 1 C.SCMMDENOM FROM TCMMANA M INNER JOIN TCMM_COMMISSIONI C ON "
                    "C.iCmmId = M.iCmmId "
                    "WHERE M.iAnaId = :A AND C.DSTART = '2026-09-01' ORDER BY C.SCMMNUMERO"),
                {{QStringLiteral("A"), ana}})
                .toString();
        QVERIFY2(text.contains(cmm), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("anno scolastico 2026/2027")));
    }

    void classList9057()
    {
        chosen = {0};
        auto r = print(9057);
        QVERIFY(r);
        m->qcdCls->Open();
        const QString cls = m->qcdCls->FieldByName(QStringLiteral("SCLSDESC"))->AsString();
        const QVariant clsId = m->qcdCls->FieldByName(QStringLiteral("ICLSID"))->Value();
        m->CloseReportDataSets();
        QStringList all;
        for (const auto &p : r->PreparedPages())
            all << p.Texts();
        QVERIFY(all.contains(QStringLiteral("Classe ") + cls));
        // Every candidate of the class with the final score and the credits read for that row.
        QSqlQuery q = c->NewQuery();
        // The rows are read in name order, the order in which the list is expected to number them.
        q.prepare(QStringLiteral(
            "SELECT A.sAnaCognome || ' ' || A.sAnaNome, C.iCanId "
            "FROM TCan_Candidati C INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId "
            "INNER JOIN TAna_Anagrafiche A ON A.iAnaId = S.iAnaId INNER JOIN TClsPst CP ON "
            "CP.iClsPstId = S.iClsPstId "
            "WHERE CP.iClsId = ? ORDER BY A.sAnaCognomeNomeIdx"));
        q.addBindValue(clsId);
        QVERIFY(q.exec());
        int n = 0;
        int from = 0; // two pupils may share a name: look after the previous row
        QStringList expected, printed;
        while (q.next()) {
            ++n;
            const int at = all.indexOf(q.value(0).toString(), from);
            // Position 0 is refused too, because the item before the name is read next as the
            // running number.
            QVERIFY2(at > 0, qPrintable(q.value(0).toString()));
            from = at + 1;
            QCOMPARE(all.at(at - 1), QString::number(n));
            const QString score = QString::number(finalScore(q.value(1).toInt()));
            expected << q.value(0).toString() + QLatin1Char('|') + score;
            // The score cell is the sixth item after the name, and its first word is the score. A
            // cell beginning "72 " gives "72".
            printed << all.at(at) + QLatin1Char('|') +
                           all.at(at + 6).section(QLatin1Char(' '), 0, 0);
        }
        // Pupils with the same name may be printed in either order, which would swap their scores
        // between the two lists. Once sorted, "X|70", "X|80" equals "X|80", "X|70", while a wrong
        // score still shows.
        expected.sort();
        printed.sort();
        QCOMPARE(printed, expected);
        QVERIFY(n >= 5);
        QVERIFY(all.contains(QStringLiteral("Candidati della classe: %1").arg(n)));
    }

    // A candidate whose stored final score was cleared by a post of the candidates window: the
    // certificate and the class list print the sum, the outcome follows it, and the maxima are
    // those of the candidate's exam rule (two written tests from 2019/2020 on).
    void clearedFinalScoreIsPrintedAsTheSum()
    {
        // Earlier tests have printed through this same module, so the statements are refreshed
        // before the walk over the candidates.
        m->RefreshReportSQL();
        m->qcdCand->Open();
        // The first candidate with a stored final score whose sum passes too.
        int row = 0;
        for (; !m->qcdCand->Eof(); m->qcdCand->Next(), ++row) {
            const int id = m->qcdCand->FieldByName(QStringLiteral("ICANID"))->AsInteger();
            const int stored =
                one(QStringLiteral("SELECT COALESCE(MAX(iCvtVoto), 0) FROM TCvt_Voti WHERE "
                                   "iCanId = :C AND iTvtId = 7"),
                    {{QStringLiteral("C"), id}})
                    .toInt();
            const int sum =
                one(QStringLiteral(
                        "SELECT COALESCE(SUM(iCvtVoto), 0) FROM TCvt_Voti WHERE iCanId = :C "
                        "AND iTvtId <> 7"),
                    {{QStringLiteral("C"), id}})
                    .toInt();
            // The sum holds test scores without credits, so 40 is a first sieve: with 40 points at
            // least 20 credits are needed to pass. The check against 60 below settles it.
            if (stored > 0 && sum >= 40)
                break;
        }
        // Reaching the end means that no candidate fits, and the fields read next would belong to
        // none.
        QVERIFY(!m->qcdCand->Eof());
        const int can = m->qcdCand->FieldByName(QStringLiteral("ICANID"))->AsInteger();
        const QString name = m->qcdCand->FieldByName(QStringLiteral("sananomecogn"))->AsString();
        const QVariant cls =
            one(QStringLiteral(
                    "SELECT CP.iClsId FROM TCan_Candidati C INNER JOIN TSit_Situazioni S ON "
                    "S.iSitId = C.iSitId "
                    "INNER JOIN TClsPst CP ON CP.iClsPstId = S.iClsPstId WHERE C.iCanId = :C"),
                {{QStringLiteral("C"), can}});
        m->CloseReportDataSets();
        const QVariant stored =
            one(QStringLiteral("SELECT iCvtVoto FROM TCvt_Voti WHERE iCanId = :C AND iTvtId = 7"),
                {{QStringLiteral("C"), can}});
        QVERIFY(stored.toInt() > 0);
        c->ExecSQL(
            QStringLiteral("UPDATE TCvt_Voti SET iCvtVoto = 0 WHERE iCanId = :C AND iTvtId = 7"),
            {{QStringLiteral("C"), can}});
        // The guard writes the score back on every way out, including the early return of a
        // failing check. It is declared after the values it refers to, so it runs while they still
        // exist.
        auto restore = qScopeGuard([&] {
            c->ExecSQL(QStringLiteral(
                           "UPDATE TCvt_Voti SET iCvtVoto = :V WHERE iCanId = :C AND iTvtId = 7"),
                       {{QStringLiteral("C"), can}, {QStringLiteral("V"), stored}});
        });
        // With the stored score at 0 finalScore now takes its second path and returns scores plus
        // credits.
        const int sum = finalScore(can);
        QVERIFY2(sum >= 60, qPrintable(QString::number(sum)));
        // The select form lists the candidates in its own order: tick the one by its name.
        pick = name;
        auto r = print(9050);
        // Cleared before the result is checked, because a name left behind would make the hook
        // ignore chosen in the prints that follow.
        pick.clear();
        QVERIFY(r);
        const QString text = pageText(*r, 0);
        QVERIFY2(text.contains(name), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Punteggio finale: %1/100").arg(sum)),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("- DIPLOMATO")));
        QVERIFY(!text.contains(QStringLiteral("NON DIPLOMATO")));
        const QStringList lines = r->PreparedPages().at(0).Texts();
        // Score, then maximum, beside each test's name.
        const QList<std::tuple<QString, int>> maxima = {
            {QStringLiteral("Prima prova scritta"), 8},
            {QStringLiteral("Seconda prova scritta"), 9},
            {QStringLiteral("Colloquio"), 11},
            {QStringLiteral("Punteggio aggiuntivo"), 6},
            {QStringLiteral("Punteggio finale"), 7}};
        // The expected maximum is read from the table of score types by number, and it stands two
        // items after the label.
        for (const auto &[desc, type] : maxima) {
            const int at = lines.indexOf(desc);
            QVERIFY2(at >= 0, qPrintable(desc));
            QCOMPARE(lines.at(at + 2),
                     one(QStringLiteral("SELECT ITVTMAX FROM TTVT_TIPOVOTO WHERE ITVTID = :T"),
                         {{QStringLiteral("T"), type}})
                         .toString());
        }
        // The list search compares whole items, so it finds the label in the table and not the
        // line that starts "Punteggio finale: ".
        QCOMPARE(lines.at(lines.indexOf(QStringLiteral("Punteggio finale")) + 1),
                 QString::number(sum));
        QVERIFY(!lines.contains(QStringLiteral("Punteggio integrativo")));

        // The class list of the candidate's class.
        m->qcdCls->Open();
        row = 0;
        // The position of the class in this query serves as its row in the select form, so both
        // must list the classes in the same order.
        for (m->qcdCls->First(); !m->qcdCls->Eof(); m->qcdCls->Next(), ++row) {
            if (m->qcdCls->FieldByName(QStringLiteral("ICLSID"))->Value() == cls)
                break;
        }
        m->CloseReportDataSets();
        chosen = {row};
        auto list = print(9057);
        QVERIFY(list);
        QStringList all;
        for (const auto &p : list->PreparedPages())
            all << p.Texts();
        const int at = all.indexOf(name);
        QVERIFY2(at > 0, qPrintable(name));
        // Same layout as in the class list test: the score is the first word of the sixth item
        // after the name.
        QCOMPARE(all.at(at + 6).section(QLatin1Char(' '), 0, 0), QString::number(sum));
    }

    void cancelInTheSelectFormStopsTheReport()
    {
        BrSetModalHook([](QDialog *) { return int(mrCancel); });
        auto r = runner->CreateReport(9050);
        QVERIFY(!r->PrepareReport());
        // A cancelled report must leave no query of the module open.
        for (TEmsRptQuery *q : m->DataSets())
            QVERIFY(!q->Active()); // the end event closed everything
        // The hook above would cancel every later select form, so the usual one is installed again
        // together with a new module and runner.
        initTestCase();
    }
};

QTEST_MAIN(tst_EmsRptTemplates)
#include "tst_EmsRptTemplates.moc"
