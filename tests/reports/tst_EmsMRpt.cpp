// The report data module on the demo school: the column contract of every statement, the key
// pushes between masters and details, the select form and the start without a school year.
#include "BrApplication.h"
#include "BrDBGrid.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrGlobalVar.h"
#include "BrMultiSelect.h"
#include "BrReport.h"
#include "BrSQLConnection.h"
#include "EmsMRpt.h"
#include "EmsTestSupport.h"
#include "EmsUUtil.h"

#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QtTest>

namespace {

// The four candidate statements must give exactly these columns in this order. The comparison
// folds case, so the mixed spelling here is harmless, but a column added, dropped or moved in one
// statement has to be changed in the other three and here.
const QStringList kCandidateColumns = {"ICANID",
                                       "SCANGIUDIZIO",
                                       "DCANDATAESAMI",
                                       "SCANTRACCIA",
                                       "BCANNOTE",
                                       "BCANCREDFORM",
                                       "BCANGIUDIZAMM",
                                       "SSCULDESC",
                                       "sIscLDesc",
                                       "SANACAGCODE",
                                       "sananomecogn",
                                       "IANAID",
                                       "iclsordine",
                                       "sAnaCognomeNomeIdx",
                                       "SCLSDESC",
                                       "SCLSSDESC",
                                       "IPSTID",
                                       "iSitId",
                                       "SPRSDESC",
                                       "SCSTSDESC",
                                       "SCSTLDESC",
                                       "smatldesc",
                                       "smatsdesc",
                                       "iCurId",
                                       "sDocDesc",
                                       "SCANNRDOC",
                                       "SCANNRDIPLOMA",
                                       "lCanDatiPers",
                                       "sShaDesc",
                                       "MediaVoti",
                                       "iSitPosReg",
                                       "iSitPosScu",
                                       "lCanLode",
                                       "sCanTraccia3",
                                       "sCanPresenza",
                                       "lCanAttestato",
                                       "lCanProvaDiff",
                                       "lcanvoti",
                                       "lcanvoti4",
                                       "lcanvoti3",
                                       "DANAGMEDATADIPLOMA",
                                       "DANAGMEDTCONSDIP",
                                       "sede_esame",
                                       "sedeCOM_esame",
                                       "BCANARGCOLL",
                                       "BSITESPALTLAV"};

// Folds case while keeping order and count, so comparing two such lists still catches a missing,
// extra or moved column.
QStringList upper(const QStringList &l)
{
    QStringList out;
    for (const QString &s : l)
        out << s.toUpper();
    return out;
}

} // namespace

// The tests share one connection and one module. Qt runs init() before each test function and each
// data row, and that reset is what lets a test change the current year or seat, or leave a query
// open, without disturbing the next one. A new test can therefore count on closed queries and null
// parameters at its start, but should not count on anything an earlier test did.
class tst_EmsMRpt : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    // Declared after the connection, so it would be destroyed first even if cleanupTestCase() had
    // not run.
    std::unique_ptr<TdmEmsRpt> m;

    // Gives the value back as a QVariant, so a key read with it can be passed on as a parameter
    // unconverted, as emptyDetailPushesNull() does.
    QVariant one(const QString &sql, const QVariantHash &p = {}) { return c->SelectValue(sql, p); }

private slots:
    // The order matters: the connection has to exist when the module is built, because its
    // constructor already sets and prepares the statements.
    void initTestCase()
    {
        TBrScriptedDialogs::Install();
        c = EmsTest::ConnectDemo();
        m = std::make_unique<TdmEmsRpt>();
        // True without any call to RefreshReportSQL(): with a school year current the constructor
        // does the work itself. startWithoutSchoolYear() shows the opposite case.
        QVERIFY(m->StatementsSet());
        // Building a module makes it the global one. The tests that build a second module check or
        // put back this pointer for that reason.
        QCOMPARE(dmEmsRpt, m.get());
    }

    // Releases the module while the connection is still open; the connection goes later, with the
    // test object.
    void cleanupTestCase() { m.reset(); }

    // The refresh comes after the year and seat are set, so the statements are set with those
    // values in place. It also closes the queries and empties their parameters, which
    // refreshClosesAndClears() verifies.
    void init()
    {
        EmsTest::SetDemoYearAndSeat();
        m->RefreshReportSQL();
    }

    // One row for each of the 26 queries counted in everyComponentIsThere(). A new query needs a
    // row here and a higher count there. The first value is the object name used to find the
    // query, the second its complete column list in order.
    void columnContract_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("qcdCand") << "qcdCand" << kCandidateColumns;
        QTest::newRow("qquCand_DataEs") << "qquCand_DataEs" << kCandidateColumns;
        QTest::newRow("qquCand_xCmm") << "qquCand_xCmm" << kCandidateColumns;
        QTest::newRow("qquCand_xcls") << "qquCand_xcls" << kCandidateColumns;
        QTest::newRow("qcdCommni")
            << "qcdCommni"
            << QStringList{"ICMMID",        "SCMMNUMERO",   "SCMMCODMECC", "SCMMDENOM",
                           "SCMMINDIRIZZO", "ICMMNRCLASSE", "SCMMCODIST",  "SCMMCODSED"};
        QTest::newRow("qcdComsari") << "qcdComsari"
                                    << QStringList{"IANAID", "sAnaCagCode", "sananomecogn",
                                                   "sAnaCognomeNomeIdx", "icmmAnaid"};
        QTest::newRow("qcdCls") << "qcdCls"
                                << QStringList{"iclsid", "SCLSDESC", "cmmdesc", "SCLSLDESC",
                                               "icmmid"};
        QTest::newRow("qquAnaSit")
            << "qquAnaSit"
            << QStringList{"IANAID",    "ISITID",           "DSTART",           "SSITANNOSCOL",
                           "SCLSSDESC", "SINDLDESC",        "SINDSDESC",        "SPSTLDESC",
                           "SPSTSDESC", "SSTAFINDETTSDESC", "SSTAFINDETTLDESC", "MediaVoti"};
        QTest::newRow("qquSitDeb")
            << "qquSitDeb"
            << QStringList{"sMatLDesc", "sMatSDesc", "sMatCodUser", "sDtdLDesc", "sDedLDesc"};
        QTest::newRow("qquCvt") << "qquCvt"
                                << QStringList{"ITVTID",  "ITVTORDINE", "STVTDESC", "ITVTMIN",
                                               "ITVTMAX", "ICVTID",     "ICVTVOTO", "ICANID"};
        QTest::newRow("qquMatPst")
            << "qquMatPst"
            << QStringList{"IMATID",          "iMatRmaPstOrdine", "SMATLDESC", "sMatCodBrena",
                           "SUM_IOANANNUALI", "sDtdLDesc",        "sDedLDesc"};
        QTest::newRow("qquANA") << "qquANA"
                                << QStringList{"IANAID",
                                               "SANACODFISCALE",
                                               "SANANOME",
                                               "SANACOGNOME",
                                               "DANANASCITA",
                                               "ISRPCID",
                                               "SANACAGCODE",
                                               "sSexSDesc",
                                               "sSexLDesc",
                                               "CITT",
                                               "tipo_Handicap",
                                               "grado_Handicap",
                                               "INTEGR_CRESCO",
                                               "UNANIM_CRESCO",
                                               "UNANIM_CRESCO_4Anno",
                                               "UNANIM_CRESCO_3Anno",
                                               "SANACODALUSIDI",
                                               "MEDIA_VOTI_5",
                                               "MEDIA_VOTI_4",
                                               "MEDIA_VOTI_3"};
        QTest::newRow("qquSRPC") << "qquSRPC"
                                 << QStringList{"IREGID",        "SREGDESC",      "SREGSIGLA",
                                                "ISTAID",        "SSTALDESC",     "SSTASDESC",
                                                "SSTACITTLDESC", "SSTACITTSDESC", "SPRODESC",
                                                "SPROSIGLA",     "ICOMID",        "SCOMDESC",
                                                "SCOMBILINGUA"};
        QTest::newRow("qquAnaRes")
            << "qquAnaRes"
            << QStringList{"SCAPVALUE",     "sabtindirizzo", "SSTALDESC", "SSTASDESC",
                           "SSTACITTLDESC", "SSTACITTSDESC", "SREGDESC",  "SREGSIGLA",
                           "SPRODESC",      "SPROSIGLA",     "SCOMDESC",  "STELTELEFONO",
                           "STELDESCR"};
        QTest::newRow("qquIstituto")
            << "qquIstituto" << QStringList{"ssednomldesc",     "ssednomsdesc", "ssednomcodicefisc",
                                            "ssedindindirizzo", "ssedmeccod",   "ssedteltelefono",
                                            "ssedemlemail",     "scomdesc",     "scombilingua",
                                            "sprodesc",         "sprosigla",    "sscuordcodmin",
                                            "sscuordldesc",     "sscuordsdesc", "sscutplgldesc",
                                            "sscutplgsdesc",    "sscutypldesc", "sscutypsdesc",
                                            "sscugraldesc",     "sscugrasdesc"};
        QTest::newRow("qquCmmClsPst")
            << "qquCmmClsPst"
            << QStringList{"SCLSDESC",  "SCLSSDESC",     "SSEZLDESC", "SSEZSDESC", "SACSLDESC",
                           "SACSSDESC", "IACSANNOCORSO", "SINDLDESC", "SINDSDESC", "SINDCODMIN",
                           "sSpeDesc",  "sSpeCod",       "ICLSID"};
        QTest::newRow("qquCmmAna")
            << "qquCmmAna"
            << QStringList{"ITCOID",      "STCODESC",       "SINEDESC",       "SINESIGLA",
                           "IINEID",      "IANAID",         "ICMMANAID",      "SCRLDESC",
                           "SCRLSIGLA",   "ICRLID",         "IADIID",         "SADILDESC",
                           "SADISDESC",   "SANACODFISCALE", "SANANOME",       "SANACOGNOME",
                           "DANANASCITA", "ISRPCID",        "SANACAGCODE",    "ICLSID",
                           "SCLSDESC",    "SCLSSDESC",      "comune_nascita", "prov_nascita"};
        QTest::newRow("qquCmmAnaMat")
            << "qquCmmAnaMat"
            << QStringList{"SMATLDESC", "SMATSDESC", "SMATCODMIN", "SADILDESC", "SADISDESC"};
        QTest::newRow("qquCmmCan")
            << "qquCmmCan" << QStringList{"ICMMID",      "SCMMNUMERO",    "SCMMDENOM",
                                          "SCMMCODMECC", "SCMMINDIRIZZO", "ICMMNRCLASSE",
                                          "SCMMCODIST",  "SCMMCODSED",    "DCMMFINEPAG"};
        QTest::newRow("qquPstIndDpl")
            << "qquPstIndDpl"
            << QStringList{"SDPLSDESC",  "SDPLLDESC", "BDPLPROSTD", "SINDLDESC", "SINDSDESC",
                           "SINDCODMIN", "SINDCOD",   "BPSTCARATT", "SPSTLDESC", "SPSTSDESC"};
        QTest::newRow("qquCur") << "qquCur"
                                << QStringList{"sCurDesc",   "iCurNrAnni",   "sCurCodMin",
                                               "bCurCaratt", "bCurProsStud", "iCurTotOre"};
        QTest::newRow("qquCurMat")
            << "qquCurMat"
            << QStringList{"iCurMatOrdine",    "sMatLDescBI", "sMatLDesc",     "iCurMatAnniCorso",
                           "lCurMatUltimAnno", "iCurMatOre",  "lCurMatBaseInd"};
        QTest::newRow("qquTotCredito")
            << "qquTotCredito" << QStringList{"iTotCredito", "iTotCreditoRecup"};
        QTest::newRow("qquCmmPresidente")
            << "qquCmmPresidente"
            << QStringList{"sCognomeNome", "DANANASCITA", "SANACODFISCALE", "STCODESC"};
        QTest::newRow("qquComsariCmm")
            << "qquComsariCmm"
            << QStringList{"ICMMID",        "SCMMNUMERO",   "SCMMDENOM",  "SCMMCODMECC",
                           "SCMMINDIRIZZO", "ICMMNRCLASSE", "SCMMCODIST", "SCMMCODSED",
                           "STCODESC",      "SINEDESC",     "SINESIGLA",  "SCRLDESC",
                           "SCRLSIGLA",     "SADILDESC",    "SADISDESC"};
        QTest::newRow("qquAnaFoto") << "qquAnaFoto" << QStringList{"bfotfoto"};
    }

    // Opens each query alone, without scrolling a master first. A detail may then have no rows,
    // which does not matter, since the column names are known from the open statement even when
    // the result is empty.
    void columnContract()
    {
        QFETCH(QString, component);
        QFETCH(QStringList, columns);
        TEmsRptQuery *q = m->findChild<TEmsRptQuery *>(component);
        QVERIFY(q);
        // Holds because init() has just refreshed the module. A query left open by the previous
        // data row would fail here instead of being compared in a stale state.
        QVERIFY(!q->Active());
        q->Open();
        QCOMPARE(upper(q->FieldNames()), upper(columns));
        q->Close();
    }

    void everyComponentIsThere()
    {
        // Must equal the number of rows in columnContract_data(), otherwise some query has no
        // column check.
        QCOMPARE(m->DataSets().size(), 26);
        // Looked up by object name among the module's children, so a renamed or unparented dataset
        // is reported by its name.
        for (const char *name :
             {"fddAnaSit", "fddCvt", "fddMatPst", "fddANA", "fddSRPC", "fddCmmClsPst", "fddCmmAna",
              "fddCmmAnaMat", "fddCand_DataEs", "fddCmmCan", "fddAnaRes", "fddPstIndDpl", "fddCur",
              "fddCurMat", "fddCand_xCmm", "fddSitDeb", "fddComsariCmm", "fddCand_xcls",
              "fddAnaFoto"})
            QVERIFY2(m->findChild<TfrDBDataSet *>(QLatin1String(name)), name);
        // These three start without a query behind them, unlike fddCvt below, which is wired from
        // the start. Code that uses them has to expect a null DataSet.
        QCOMPARE(m->fddAnaRes->DataSet, nullptr);
        QCOMPARE(m->fddPstIndDpl->DataSet, nullptr);
        QCOMPARE(m->fddCur->DataSet, nullptr);
        QCOMPARE(m->fddCvt->DataSet, m->qquCvt);
        // Templates reach them by name, without regard to case.
        QCOMPARE(frFindComponent(QStringLiteral("dmEmsRpt.fddCvt")), m->fddCvt);
        // The first two lookups carry the module name and the second is in another case; the third
        // has no module name at all. The three forms have to resolve to the same objects the
        // module holds.
        QCOMPARE(frFindComponent(QStringLiteral("DMEMSRPT.XFDDCAND")), m->xfddCand);
        QCOMPARE(frFindComponent(QStringLiteral("qquTotCredito")), m->qquTotCredito);
        // The four master lists a user can pick from. Each needs the form switched on, the step
        // after the selection switched on and the form's class name; selectFormSetUp() then runs
        // one of them.
        for (TBrfrDBDataSet *x : {m->xfddCand, m->xfddCommni, m->xfddComsari, m->xfddCls}) {
            QVERIFY(x->ShowSelectForm);
            QVERIFY(x->DoAfterSelect);
            QCOMPARE(x->SelectFormClass, QStringLiteral("TfmBrMultiSelect"));
        }
    }

    // Puts the module in a used state first, with a master open and a detail holding a key, so
    // that the refresh really has something to close and clear.
    void refreshClosesAndClears()
    {
        m->qcdCand->Open();
        // Opening the master alone is enough to bind the key in a detail that is still closed.
        QVERIFY(m->qquCvt->ParamByName(QStringLiteral("ICANID"))->Bound);
        m->qquCvt->Open();
        m->RefreshReportSQL();
        for (TEmsRptQuery *q : m->DataSets()) {
            // The query's name is the failure message, since otherwise the loop would not tell
            // which of the queries stayed open.
            QVERIFY2(!q->Active(), qPrintable(q->Name));
            for (int i = 0; i < q->Params().Count(); ++i)
                QVERIFY2(q->Params().Items(i)->IsNull(), qPrintable(q->Name));
        }
        // A detail opened before any master scroll selects nothing.
        m->qquCvt->Open();
        // The key is null here, and in SQL a comparison with null is not true for any row, so the
        // detail opens empty rather than with somebody's data.
        QVERIFY(m->qquCvt->IsEmpty());
        m->qquCand_xCmm->Open();
        QVERIFY(m->qquCand_xCmm->IsEmpty());
    }

    // Covers both ways a detail gets its rows: one already open is read again at each scroll of
    // the master, and a closed one just receives the key and uses it when it is opened later.
    void candidatePushes()
    {
        m->qquCvt->Open(); // open: follows the master
        m->qcdCand->Open();
        // More than one candidate is needed for the scroll below; the demo school has plenty.
        QVERIFY(m->qcdCand->RecordCount() > 20);
        QVERIFY(!m->qquAnaSit->Active()); // closed details stay closed
        QVERIFY(m->qquAnaFoto->Active()); // the photo is opened at every scroll
        const int can = m->qcdCand->FieldByName(QStringLiteral("ICANID"))->AsInteger();
        // qquCvt was opened first, with a null key, so these rows can come only from the push made
        // when the master opened.
        QCOMPARE(m->qquCvt->FieldByName(QStringLiteral("ICANID"))->AsInteger(), can);
        QCOMPARE(m->qquAnaSit->ParamByName(QStringLiteral("IANAID"))->Value,
                 m->qcdCand->FieldByName(QStringLiteral("IANAID"))->Value());
        m->qcdCand->Next();
        const int can2 = m->qcdCand->FieldByName(QStringLiteral("ICANID"))->AsInteger();
        // Guards the next check: if both rows had the same id, a detail that had not followed the
        // scroll would still match.
        QVERIFY(can2 != can);
        QCOMPARE(m->qquCvt->FieldByName(QStringLiteral("ICANID"))->AsInteger(), can2);
        // Opened only now, after the scroll, so it has to use the key of the second candidate and
        // not that of the first.
        m->qquAnaSit->Open();
        QCOMPARE(m->qquAnaSit->FieldByName(QStringLiteral("IANAID"))->Value(),
                 m->qcdCand->FieldByName(QStringLiteral("IANAID"))->Value());
        QVERIFY(m->qquAnaSit->RecordCount() >= 3); // three school years
        // Also closes qquAnaFoto, which the module had opened by itself, so the loop runs over
        // every query and not just those opened here.
        m->CloseReportDataSets();
        for (TEmsRptQuery *q : m->DataSets())
            QVERIFY(!q->Active());
    }

    // The pushes of the person and commission masters: as the candidate changes, each detail
    // holds the rows of its master's current key (a broken push prints the previous person's
    // places and debts).
    void personAndCommissionPushes_data()
    {
        // The third column names the master's field whose value selects the detail's rows. The
        // test gives that one value to every parameter of the detail, so a detail that also takes
        // something else, such as the school year, cannot be listed here.
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("key");
        QTest::newRow("qquANA birthplace") << "qquANA"
                                           << "qquSRPC"
                                           << "ISRPCID";
        QTest::newRow("qquANA residence") << "qquANA"
                                          << "qquAnaRes"
                                          << "IANAID";
        QTest::newRow("qquAnaSit debts") << "qquAnaSit"
                                         << "qquSitDeb"
                                         << "ISITID";
        QTest::newRow("qquCmmCan members") << "qquCmmCan"
                                           << "qquCmmAna"
                                           << "ICMMID";
        QTest::newRow("qquCmmCan classes") << "qquCmmCan"
                                           << "qquCmmClsPst"
                                           << "ICMMID";
        QTest::newRow("qquCmmCan president") << "qquCmmCan"
                                             << "qquCmmPresidente"
                                             << "ICMMID";
    }

    // Checks a chain of two pushes: the candidate list drives the master, and the master drives
    // the detail. For each master row the detail is compared with the same statement run
    // separately for that key.
    void personAndCommissionPushes()
    {
        QFETCH(QString, master);
        QFETCH(QString, detail);
        QFETCH(QString, key);
        // Searches the module's own list without regard to case, so the names in the data rows
        // need not match the spelling of the objects.
        auto find = [this](const QString &name) {
            for (TEmsRptQuery *q : m->DataSets())
                if (q->Name.compare(name, Qt::CaseInsensitive) == 0)
                    return q;
            // The cast is needed because a lambda without a declared return type must return the
            // same type everywhere, and a bare nullptr has a different type from q.
            return static_cast<TEmsRptQuery *>(nullptr);
        };
        TEmsRptQuery *mq = find(master);
        TEmsRptQuery *dq = find(detail);
        QVERIFY(mq && dq);
        // QCOMPARE and QVERIFY return from the function when they fail, so the closing is left to
        // a guard that runs on that path too.
        auto cleanup = qScopeGuard([this] { m->CloseReportDataSets(); });
        // Opened from the top of the chain down, so each query already has its key when it opens.
        m->qcdCand->Open();
        mq->Open();
        dq->Open();
        // The rows a fresh query gives for a key, as text.
        auto rowsFor = [&](const QVariant &value) {
            // A separate query that belongs to no module, so no push can reach it. That makes it a
            // reference independent of the mechanism under test.
            TBrQueryCollection fresh;
            fresh.SetConnection(c.get());
            fresh.SetCommandText(dq->CommandText());
            // Every parameter gets the same key, which is right as long as the detail selects by
            // that key alone.
            for (int i = 0; i < fresh.Params().Count(); ++i)
                fresh.Params().Items(i)->SetValue(value);
            fresh.Open();
            QStringList out;
            for (; !fresh.Eof(); fresh.Next()) {
                QStringList row;
                for (int f = 0; f < fresh.FieldCount(); ++f)
                    row << fresh.Fields(f)->AsString();
                // One text per row with its fields joined by a bar: fields 7 and Roma become
                // "7|Roma". A difference in a single field then shows up in the failure message.
                out << row.join(QLatin1Char('|'));
            }
            return out;
        };
        // Reads the live detail from its first row and leaves it at the end. Row order counts in
        // the comparison, which is fair because both sides run the same statement text.
        auto rowsOf = [](TBrDataSet *ds) {
            QStringList out;
            for (ds->First(); !ds->Eof(); ds->Next()) {
                QStringList row;
                for (int f = 0; f < ds->FieldCount(); ++f)
                    row << ds->Fields(f)->AsString();
                out << row.join(QLatin1Char('|'));
            }
            return out;
        };
        // The distinct keys met and, next to them, the number of keys that had rows. Both are
        // checked after the loop so that the test cannot pass without having compared anything
        // useful.
        QSet<QString> keys;
        int withRows = 0;
        // Stops at 40 candidates or at the end of the list, whichever comes first, to limit the
        // number of fresh queries.
        for (int n = 0; n < 40 && !m->qcdCand->Eof(); ++n, m->qcdCand->Next()) {
            // Each scroll makes the open queries read again; they must come out of it open, or the
            // loops below would look at nothing.
            QVERIFY(mq->Active() && dq->Active());
            // Every row of a master with several (the situations of a person) pushes its key.
            for (mq->First(); !mq->IsEmpty() && !mq->Eof(); mq->Next()) {
                // Read inside the loop, because moving to another master row is itself what pushes
                // the next key. With three situations for one person, three different keys are
                // compared.
                const QVariant value = mq->FieldByName(key)->Value();
                keys.insert(value.toString());
                const QStringList expected = rowsFor(value);
                withRows += expected.isEmpty() ? 0 : 1;
                QCOMPARE(rowsOf(dq), expected);
            }
        }
        // With a single key a detail that was filled once and not updated again would pass. The
        // message lists the keys that were found.
        QVERIFY2(keys.size() >= 2, qPrintable(QStringList(keys.values()).join(QLatin1Char(','))));
        // Two empty lists compare equal, so at least one key must have had rows.
        QVERIFY(withRows > 0);
    }

    // A candidate whose class has no commission must not print the commission and president
    // of the candidate before.
    void emptyDetailPushesNull()
    {
        // The candidate with the highest id among those starting on 2026-09-01 in classes of seat
        // 1. Taking the last id makes it unlikely to be the first row of the list, and the loop
        // further down copes if it is.
        const int lonely =
            one(QStringLiteral(
                    "SELECT FIRST 1 C.iCanId FROM TCan_Candidati C INNER JOIN TSit_Situazioni S ON "
                    "S.iSitId = C.iSitId "
                    "INNER JOIN TClsPst CP ON CP.iClsPstId = S.iClsPstId INNER JOIN TCls_Classi K "
                    "ON K.iClsId = CP.iClsId "
                    "WHERE C.dStart = '2026-09-01' AND K.iDwgId = 1 ORDER BY C.iCanId DESC"))
                .toInt();
        const QVariant cp =
            one(QStringLiteral("SELECT S.iClsPstId FROM TCan_Candidati C INNER JOIN "
                               "TSit_Situazioni S ON S.iSitId = C.iSitId WHERE C.iCanId = :C"),
                {{QStringLiteral("C"), lonely}});
        // Called before the delete and with the same condition, and held until the end of the
        // test: the other tests use the same database and need these rows.
        const auto restore =
            EmsTest::KeepRows(c.get(), QStringLiteral("TCmmClsPst"), QStringLiteral("ICMMCLSPSTID"),
                              QStringLiteral("iClsPstId = :P"), {{QStringLiteral("P"), cp}});
        // Removes the commission link of the whole class record, so every candidate with the same
        // iClsPstId loses its commission, not just the chosen one.
        c->ExecSQL(QStringLiteral("DELETE FROM TCmmClsPst WHERE iClsPstId = :P"),
                   {{QStringLiteral("P"), cp}});
        // Opened before the candidate list so that they follow its scrolls; the president's query
        // is left to GetPresidentField().
        m->qquCmmCan->Open();
        m->qquCmmAna->Open();
        m->qcdCand->Open();
        // Starts from some other candidate, because the test is about what remains from the one
        // before.
        while (m->qcdCand->FieldByName(QStringLiteral("ICANID"))->AsInteger() == lonely)
            m->qcdCand->Next();
        // These three checks prove that a commission, its members and a president were loaded.
        // Without them the empty results below would show nothing.
        QVERIFY(!m->qquCmmCan->IsEmpty());
        QVERIFY(!m->qquCmmAna->IsEmpty());
        QVERIFY(!m->GetPresidentField(QStringLiteral("sCognomeNome")).isEmpty());
        QVERIFY(m->qcdCand->Locate(QStringLiteral("ICANID"), lonely));
        // The push runs through two levels: the candidate empties qquCmmCan, and qquCmmCan, having
        // no row to take a key from, must still pass a null on to its own details.
        QVERIFY(m->qquCmmCan->IsEmpty());
        QVERIFY(m->qquCmmAna->IsEmpty());
        // The parameter is checked as well as the rows: an old key left in it would bring the
        // previous commission back the next time the query is opened.
        QVERIFY(m->qquCmmAna->ParamByName(QStringLiteral("ICMMID"))->IsNull());
        QVERIFY(m->qquCmmPresidente->ParamByName(QStringLiteral("ICMMID"))->IsNull());
        QCOMPARE(m->GetPresidentField(QStringLiteral("sCognomeNome")), QString());
        QVariant v;
        // The same value by the way a report asks for it, through its label. It has to be empty
        // text too.
        m->ReportGetValue(QStringLiteral("Presidente: Cognome Nome"), v);
        QCOMPARE(v.toString(), QString());
        m->CloseReportDataSets();
    }

    // The commission list and the class list are masters in their own right, without the candidate
    // list being open.
    void commissionAndClassPushes()
    {
        m->qquCmmAna->Open();
        m->qquCand_xCmm->Open();
        m->qcdCommni->Open();
        QVERIFY(m->qcdCommni->RecordCount() >= 2);
        const QVariant cmm = m->qcdCommni->FieldByName(QStringLiteral("ICMMID"))->Value();
        QVERIFY(!m->qquCmmAna->IsEmpty());
        // The president's query is closed at this point and still gets the key, like any closed
        // detail.
        QCOMPARE(m->qquCmmPresidente->ParamByName(QStringLiteral("ICMMID"))->Value, cmm);
        QVERIFY(!m->qquCand_xCmm->IsEmpty());
        // The candidates of a commission are its master for scores too.
        m->qquCvt->Open();
        // Moves away from the first row, so the score key has to come from this scroll and not
        // from the opening.
        m->qquCand_xCmm->Last();
        QCOMPARE(m->qquCvt->ParamByName(QStringLiteral("ICANID"))->Value,
                 m->qquCand_xCmm->FieldByName(QStringLiteral("ICANID"))->Value());
        // qcdCand is closed in this test, so the candidates in use are those of the commission.
        QCOMPARE(m->CandidateDataSet(), m->qquCand_xCmm);
        m->CloseReportDataSets();

        // A class without a commission has a null commission: its details select nothing.
        m->qcdCls->Open();
        QVERIFY(m->qcdCls->RecordCount() >= 3);
        m->qquCand_xcls->Open();
        QVERIFY(!m->qquCand_xcls->IsEmpty());
        QCOMPARE(m->qquCand_xcls->FieldByName(QStringLiteral("SCLSDESC"))->AsString(),
                 m->qcdCls->FieldByName(QStringLiteral("SCLSDESC"))->AsString());
        m->CloseReportDataSets();
    }

    // The class list is the classes (and commissions) of the year's candidates at the seat.
    void classListIsTheCandidatesClasses_data()
    {
        // The values are the ids of the school years named in the row labels; 57 is the one init()
        // makes current.
        QTest::addColumn<int>("year");
        QTest::newRow("2026/27") << 57;
        QTest::newRow("2024/25") << 55;
    }

    void classListIsTheCandidatesClasses()
    {
        QFETCH(int, year);
        // Runs on a failed check as well, and brings back both the year and the statements that
        // depend on it.
        const auto restore = qScopeGuard([this, year] {
            if (year != 57) {
                xgvmGlobalVar().SetValues(EmsKey::AnsId, 57);
                m->RefreshReportSQL();
            }
        });
        // The year is changed before the refresh, so that the statements are set again with the
        // new one in place.
        if (year != 57) {
            xgvmGlobalVar().SetValues(EmsKey::AnsId, year);
            m->RefreshReportSQL();
        }
        QSet<QString> expected;
        QSqlQuery q(c->Database());
        // Runs straight on the database, apart from the module. The left join keeps a class that
        // has no commission, and a class in two commissions gives two rows.
        QVERIFY(
            q.exec(QStringLiteral("SELECT DISTINCT CP.ICLSID, CCP.ICMMID FROM TCAN_CANDIDATI CAN "
                                  "INNER JOIN TAns_AnniScolast A ON A.DANSBRENAINIZIO = CAN.DSTART "
                                  "INNER JOIN TSIT_SITUAZIONI SIT ON SIT.ISITID = CAN.ISITID "
                                  "INNER JOIN TCLSPST CP ON CP.ICLSPSTID = SIT.ICLSPSTID "
                                  "INNER JOIN TCLS_CLASSI CLS ON CLS.ICLSID = CP.ICLSID "
                                  "LEFT JOIN TCMMCLSPST CCP ON CCP.ICLSPSTID = CP.ICLSPSTID "
                                  "WHERE A.IANSID = %1 AND CLS.IDWGID = 1")
                       .arg(year)));
        while (q.next())
            expected << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
        QVERIFY(!expected.isEmpty());
        QSet<QString> listed;
        m->qcdCls->Open();
        for (m->qcdCls->First(); !m->qcdCls->Eof(); m->qcdCls->Next())
            listed << m->qcdCls->FieldByName(QStringLiteral("ICLSID"))->AsString() +
                          QLatin1Char('/') +
                          m->qcdCls->FieldByName(QStringLiteral("ICMMID"))->AsString();
        // A set swallows duplicates, so the row count is compared with its size to make sure that
        // no pair is listed twice.
        QCOMPARE(m->qcdCls->RecordCount(), int(listed.size()));
        m->CloseReportDataSets();
        QCOMPARE(listed, expected);
    }

    void commissionerPushesAndYearAtOpening()
    {
        m->qcdComsari->Open();
        QVERIFY(!m->qcdComsari->IsEmpty());
        m->qquComsariCmm->Open();
        QVERIFY(!m->qquComsariCmm->IsEmpty());
        QCOMPARE(m->qquComsariCmm->ParamByName(QStringLiteral("IANSID"))->AsInteger(), 57);
        // The year current at the opening, not at the push.
        xgvmGlobalVar().SetValues(EmsKey::AnsId, 56);
        m->qquComsariCmm->Close();
        m->qquComsariCmm->Open();
        QCOMPARE(m->qquComsariCmm->ParamByName(QStringLiteral("IANSID"))->AsInteger(), 56);
        m->CloseReportDataSets();
    }

    void schoolReadsTheMainSeat()
    {
        xgvmGlobalVar().SetValues(EmsKey::DwgId, 2);
        m->RefreshReportSQL();
        QCOMPARE(m->GetSchoolField(QStringLiteral("ssedmeccod")), QStringLiteral("MIIS01200T"));
        QVERIFY(!m->qquIstituto->Active());
    }

    void selectFormSetUp()
    {
        m->qcdCand->Open();
        int columns = 0, indexes = 0;
        QString firstIndex, firstTitle;
        BrSetModalHook([&](QDialog *d) {
            auto *form = qobject_cast<TfmBrMultiSelect *>(d);
            columns = form->grSelect->Columns().Count();
            indexes = form->grSelect->ColsIndex().Count();
            firstIndex = form->grSelect->ColsIndex().Items(0)->AscFields;
            firstTitle = form->grSelect->Columns().Items(0)->Title;
            form->grSelect->Model()->SetChecked(0, true);
            form->grSelect->Model()->SetChecked(2, true);
            return int(mrOk);
        });
        QVERIFY(m->xfddCand->SelectForm());
        BrSetModalHook(nullptr);
        QCOMPARE(columns, 4);
        QCOMPARE(firstTitle, QStringLiteral("Pos"));
        QCOMPARE(indexes, 4);
        QCOMPARE(firstIndex, QStringLiteral("sCstSDesc;iclsordine;sanacognomenomeidx"));
        QCOMPARE(m->xfddCand->SelectedKeys().size(), 2);
        m->CloseReportDataSets();
    }

    // The computed texts of the person are exactly the short codes, without padding.
    void personCodesAreExactTexts()
    {
        QHash<QString, QSet<QString>> seen;
        const QStringList codes = {"CITT",          "TIPO_HANDICAP",       "INTEGR_CRESCO",
                                   "UNANIM_CRESCO", "UNANIM_CRESCO_4ANNO", "UNANIM_CRESCO_3ANNO"};
        m->qquANA->Open();
        m->qcdCand->Open();
        for (; !m->qcdCand->Eof(); m->qcdCand->Next()) {
            for (; !m->qquANA->Eof(); m->qquANA->Next()) {
                for (const QString &f : codes) {
                    const TBrField *field = m->qquANA->FieldByName(f);
                    if (!field->IsNull())
                        seen[f].insert(field->AsString());
                }
            }
        }
        m->CloseReportDataSets();
        const QSet<QString> yesNo = {"U", "M"};
        QVERIFY(seen.value("CITT").contains("I"));
        QVERIFY(seen.value("CITT").subtract({"I", "E", "N"}).isEmpty());
        QVERIFY(seen.value("TIPO_HANDICAP").contains("CH"));
        QVERIFY(seen.value("TIPO_HANDICAP").subtract({"CH", "DH", "EH"}).isEmpty());
        QCOMPARE(seen.value("INTEGR_CRESCO"), QSet<QString>{QStringLiteral("Sì")});
        for (const char *f : {"UNANIM_CRESCO", "UNANIM_CRESCO_4ANNO", "UNANIM_CRESCO_3ANNO"}) {
            QVERIFY2(seen.value(f).contains("U"), f);
            QVERIFY2(QSet<QString>(seen.value(f)).subtract(yesNo).isEmpty(), f);
        }
    }

    void startWithoutSchoolYear()
    {
        xgvmGlobalVar().SetValues(EmsKey::AnsId, QVariant());
        TdmEmsRpt *saved = dmEmsRpt;
        {
            TdmEmsRpt noYear; // built all the same
            QVERIFY(!noYear.StatementsSet());
            int asked = 0;
            noYear.OnAskSchoolYear = [&] { ++asked; };
            QVERIFY_THROWS_EXCEPTION(EBrWarning, noYear.PrepareReportDataSets());
            QCOMPARE(asked, 1);
            // The year set in the parameter dialog: the report goes on.
            noYear.OnAskSchoolYear = [&] { xgvmGlobalVar().SetValues(EmsKey::AnsId, 57); };
            noYear.PrepareReportDataSets();
            QVERIFY(noYear.StatementsSet());
        }
        dmEmsRpt = saved;
        frRegisterDataModule(QStringLiteral("dmEmsRpt"), saved);
    }

    // Every statement is prepared when it is set: a faulty one raises at once, and a module that
    // cannot be built leaves the one before registered.
    void refreshRaisesAStatementThatDoesNotPrepare()
    {
        auto broken = EmsTest::Connect(EmsTest::FreshDatabase(true));
        broken->ExecSQL(QStringLiteral("ALTER TABLE TTEL_TELEFONO DROP STELDESCR"));
        bool raised = false;
        try {
            TdmEmsRpt module;
        } catch (const EBrDatabaseError &e) {
            raised = true;
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("STELDESCR"),
                                                          Qt::CaseInsensitive) ||
                         e.Statement().contains(QStringLiteral("STELDESCR")),
                     e.what());
        }
        SetBrGlobConn(c.get());
        QVERIFY(raised);
        QCOMPARE(dmEmsRpt, m.get());
        QCOMPARE(frFindComponent(QStringLiteral("dmEmsRpt.qquCvt")), m->qquCvt);
        m->RefreshReportSQL(); // the demo school's statements all prepare
        QVERIFY(m->StatementsSet());
    }
};

QTEST_MAIN(tst_EmsMRpt)
#include "tst_EmsMRpt.moc"
