// The repair of missing SIDI pupil codes from a commission download built in the test.
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrSQLConnection.h"
#include "BrZip.h"
#include "EmsTestSupport.h"
#include "ValxMCheck.h"
#include "ValxUtil.h"

#include <QDir>
#include <QSqlQuery>
#include <QTest>

namespace {
const QString kMecc = QStringLiteral("MIIS01200T");

// One candidate to repair: the commission whose download is asked for, the tax code the lines are
// matched by, and the key of the TAna_Anagrafiche row that receives the code.
struct Missing
{
    QString Commission;
    QString FiscalCode;
    int AnaId;
};

// Reads the stored code straight from the table, so the tests judge what was written and not what
// the repair reports. A NULL becomes an empty string, which is why the comparisons with QString()
// hold for a pupil without a code.
QString code(TBrSQLConnection *c, int anaId)
{
    return c
        ->SelectValue(QStringLiteral("SELECT SANACODALUSIDI FROM TAna_Anagrafiche WHERE "
                                     "IANAID = :I"),
                      {{QStringLiteral("I"), anaId}})
        .toString();
}
} // namespace

class tst_ValxMCheck : public QObject
{
    Q_OBJECT
private:
    // One connection to one database for all tests. Changes outlive the test that makes them, so a
    // test that stores codes has to remove them again.
    std::unique_ptr<TBrSQLConnection> m_conn;
    TBrScriptedDialogs *m_dialogs = nullptr;
    // Restricts the repair to the classes of the seat that have candidates in 2024/2025; handed to
    // PrepareCheck() in every test that runs the repair.
    QString m_filter;
    QList<Missing> m_missing; // the seat's candidates of 2024/2025 without a code

    // A download of one commission with the lines given.
    QString download(const QString &cmm, const QStringList &lines, const QString &entry = {})
    {
        // Counts the downloads across all tests, so each one gets its own folder and no archive
        // mixes with an earlier one.
        static int n = 0;
        const QString dir = EmsTest::TempDir() + QStringLiteral("/zip%1").arg(++n);
        QDir().mkpath(dir);
        // By default the entry is named after seat and commission. Passing another name gives an
        // archive in which no entry fits.
        const QString name =
            entry.isEmpty() ? kMecc + cmm + QStringLiteral("_006CANDID.txt") : entry;
        EmsTest::WriteFile(dir + QLatin1Char('/') + name,
                           lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
        // A second entry that the repair must ignore. Its line has the same pipe-separated form,
        // so the right file has to be found by its name.
        EmsTest::WriteFile(dir + QStringLiteral("/altro.txt"), "1|2|3|NONQUI|5|6\r\n");
        const QString zip =
            dir + QLatin1Char('/') + kMecc + cmm + QStringLiteral("2011ESDPSIDI_20250610.zip");
        TZip z;
        z.SetFilename(zip);
        z.Add(dir + QLatin1Char('/') + name);
        z.Add(dir + QStringLiteral("/altro.txt"));
        return zip;
    }
    // Only the fourth field, the pupil code, and the sixth, the tax code, matter to the reader;
    // the others are filler that keeps these two in place.
    static QString line(const QString &sidi, const QString &cf)
    {
        return QStringLiteral("2024|MIIS01200T|X|%1|ROSSI|%2|MARIA|F").arg(sidi, cf);
    }

private slots:
    void initTestCase()
    {
        m_dialogs = TBrScriptedDialogs::Install();
        m_conn = EmsTest::Connect(EmsTest::FreshDatabase(true), false);
        QSqlQuery q = m_conn->NewQuery();
        // DISTINCT is needed because the join yields one row per candidate, and a class would
        // otherwise appear in the filter once for each of them.
        QVERIFY(q.exec(QStringLiteral(
            "SELECT DISTINCT cls.iClsId FROM TCan_Candidati can JOIN TSit_Situazioni sit ON "
            "sit.iSitId = can.iSitId JOIN TClsPst cp ON cp.iClsPstId = sit.iClsPstId JOIN "
            "TCls_Classi cls ON cls.iClsId = cp.iClsId JOIN VSed_Sedi sed ON sed.IDWGSEDID = "
            "cls.IDWGSEDID WHERE can.dStart = '2024-09-01' AND sed.SSEDMECCOD = 'MIIS01200T'")));
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        m_filter = TValxUtil::ClassFilter(ids);
        // NULL and blank codes both count as missing. The inner joins leave out candidates whose
        // class has no commission. Ordering by commission and then by key makes first() a
        // candidate of the lowest commission code, the one the tests expect to be asked about
        // first.
        QVERIFY(q.exec(QStringLiteral(
            "SELECT cmm.SCMMCODMECC, ana.SANACODFISCALE, ana.IANAID FROM TCan_Candidati can "
            "JOIN TSit_Situazioni sit ON sit.iSitId = can.iSitId JOIN TAna_Anagrafiche ana ON "
            "ana.iAnaId = sit.iAnaId JOIN TClsPst cp ON cp.iClsPstId = sit.iClsPstId JOIN "
            "TCls_Classi cls ON cls.iClsId = cp.iClsId JOIN VSed_Sedi sed ON sed.IDWGSEDID = "
            "cls.IDWGSEDID JOIN TCmmClsPst ccp ON ccp.iClsPstId = sit.iClsPstId JOIN "
            "TCMM_COMMISSIONI cmm ON cmm.iCmmId = ccp.iCmmId WHERE can.dStart = '2024-09-01' "
            "AND sed.SSEDMECCOD = 'MIIS01200T' AND COALESCE(TRIM(ana.SANACODALUSIDI), '') = '' "
            "ORDER BY 1, 3")));
        while (q.next())
            m_missing.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()});
        // The tests build on the first commission having at least two such candidates and on a
        // further one to ask about. A skip in initTestCase() skips all the tests, so a demo
        // database without this data does not count as a failure.
        if (m_missing.size() < 3)
            QSKIP("the demo school has no candidates without a SIDI code");
    }
    void init() { EmsTest::ClearDialogs(m_dialogs); }

    void repairMatchesWholeTaxCodesOnly()
    {
        const Missing &a = m_missing.first(); // the first commission with missing codes
        QList<Missing> same;
        for (const Missing &m : m_missing)
            if (m.Commission == a.Commission)
                same << m;
        // The second entry is used below as same[1]; the first one is the candidate a itself.
        QVERIFY(same.size() >= 2);
        // A pupil of the commission that has a code already.
        const QVariant has = m_conn->SelectValue(
            QStringLiteral("SELECT FIRST 1 ana.IANAID FROM TCan_Candidati can JOIN "
                           "TSit_Situazioni sit ON sit.iSitId = can.iSitId JOIN TAna_Anagrafiche "
                           "ana ON ana.iAnaId = sit.iAnaId JOIN TCmmClsPst ccp ON ccp.iClsPstId = "
                           "sit.iClsPstId JOIN TCMM_COMMISSIONI cmm ON cmm.iCmmId = ccp.iCmmId "
                           "WHERE can.dStart = '2024-09-01' AND cmm.SCMMCODMECC = :C AND "
                           "COALESCE(ana.SANACODALUSIDI, '') <> ''"),
            {{QStringLiteral("C"), a.Commission}});
        const QString hasCf =
            m_conn
                ->SelectValue(QStringLiteral("SELECT SANACODFISCALE FROM "
                                             "TAna_Anagrafiche WHERE IANAID = :I"),
                              {{QStringLiteral("I"), has}})
                .toString();
        // Remembered before the repair, to prove afterwards that an existing code was left alone.
        const QString hasCode = code(m_conn.get(), has.toInt());
        const QString zip =
            download(a.Commission,
                     {line(QStringLiteral("EMPTYCF"), QString()),           // no tax code: skipped
                      line(QStringLiteral("PREFIX"), a.FiscalCode.left(6)), // a prefix: no match
                      line(QString(), same[1].FiscalCode),                  // no code: skipped
                      line(QStringLiteral("SIDI0001"), a.FiscalCode.toLower()), // any case
                      line(QStringLiteral("SIDI0002"), QLatin1Char(' ') + same[1].FiscalCode + ' '),
                      line(QStringLiteral("SIDI0099"), a.FiscalCode), // a second, conflicting line
                      line(QStringLiteral("NEVER"), hasCf), // has a code: never overwritten
                      line(QStringLiteral("NOBODY"), QStringLiteral("ZZZZZZ99Z99Z999Z"))});
        // Yes to the first commission, with the archive as the chosen file, and No to the next
        // one, which ends the repair.
        m_dialogs->Answers << mrYes << mrNo;
        m_dialogs->FileAnswers << zip;
        TdmValxCheck check(m_conn.get());
        check.PrepareCheck(kMecc, 2024, m_filter);
        try {
            check.RepairSidiCodes();
        } catch (const EBrError &e) {
            // An unexpected error becomes a test failure that shows its message, instead of an
            // exception that leaves the test function.
            QFAIL(qPrintable(e.Message()));
        }
        // The tax code was in lower case in the file, so case does not matter. The later line with
        // SIDI0099 for the same pupil must not replace the code of the first one.
        QCOMPARE(code(m_conn.get(), a.AnaId), QStringLiteral("SIDI0001"));
        // The blanks around the tax code in the file must not prevent the match. The earlier line
        // for this pupil, which had no code, must not have used up the match either.
        QCOMPARE(code(m_conn.get(), same[1].AnaId), QStringLiteral("SIDI0002"));
        QCOMPARE(code(m_conn.get(), has.toInt()), hasCode);
        // Searches the whole table, so a refused code that ended up with some other pupil would be
        // found as well.
        QCOMPARE(m_conn
                     ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TAna_Anagrafiche WHERE "
                                                  "SANACODALUSIDI IN ('EMPTYCF', 'PREFIX', "
                                                  "'NOBODY', 'NEVER', 'SIDI0099')"))
                     .toInt(),
                 0);
        const QStringList texts = m_dialogs->Texts();
        QVERIFY(texts.first().contains(QStringLiteral("per la commissione ") + a.Commission));
        QVERIFY(texts.first().contains(QStringLiteral("\"DATI PRESENTAZIONE CANDIDATO\"")));
        // The conflicting line is reported, then the next commission is asked (No).
        QVERIFY(texts.value(1).contains(QStringLiteral("SIDI0099")));
        QCOMPARE(check.Asked.size(), 2);
        // Undo for the next tests.
        for (const Missing &m : same)
            m_conn->ExecSQL(QStringLiteral("UPDATE TAna_Anagrafiche SET SANACODALUSIDI = NULL "
                                           "WHERE IANAID = :I"),
                            {{QStringLiteral("I"), m.AnaId}});
    }

    void noOnTheFirstCommissionStops()
    {
        m_dialogs->Answers << mrNo;
        TdmValxCheck check(m_conn.get());
        check.PrepareCheck(kMecc, 2024, m_filter);
        check.RepairSidiCodes();
        QCOMPARE(check.Asked.size(), 1);
        QCOMPARE(m_dialogs->Messages.size(), 1);
        // Cancelling the file choice stops too.
        EmsTest::ClearDialogs(m_dialogs);
        m_dialogs->Answers << mrYes;
        // The same object is used a second time. Asked must hold 1 again and not 2, so a new run
        // may not add to the questions of the previous one.
        check.PrepareCheck(kMecc, 2024, m_filter);
        check.RepairSidiCodes();
        QCOMPARE(check.Asked.size(), 1);
        QVERIFY(check.Written.isEmpty());
    }

    void entryMissing()
    {
        const Missing &a = m_missing.first();
        // The archive opens and holds a valid line, but neither of its entries carries the
        // expected name. The error must tell the user that the wrong file was chosen.
        const QString zip = download(a.Commission, {line(QStringLiteral("X1"), a.FiscalCode)},
                                     QStringLiteral("ALTRO_006CANDID.txt"));
        m_dialogs->Answers << mrYes;
        m_dialogs->FileAnswers << zip;
        TdmValxCheck check(m_conn.get());
        check.PrepareCheck(kMecc, 2024, m_filter);
        try {
            check.RepairSidiCodes();
            // QFAIL returns from the function and throws nothing, so the catch below cannot
            // swallow it.
            QFAIL("no error");
        } catch (const EBrError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Nessun file candidati trovato. Verificare di "
                                                 "aver scelto il file commissioni scaricato dal "
                                                 "SIDI."));
        }
        QCOMPARE(code(m_conn.get(), a.AnaId), QString());
    }

    void damagedFileWritesNothing()
    {
        const Missing &a = m_missing.first();
        const QString zip = download(a.Commission, {line(QStringLiteral("OK1"), a.FiscalCode),
                                                    line(QString(40, 'Q'), QStringLiteral("X"))});
        m_dialogs->Answers << mrYes;
        m_dialogs->FileAnswers << zip;
        TdmValxCheck check(m_conn.get());
        check.PrepareCheck(kMecc, 2024, m_filter);
        try {
            check.RepairSidiCodes();
            QFAIL("no error");
        } catch (const EBrError &e) {
            QVERIFY(e.Message().contains(QStringLiteral("riga 2")));
        }
        QCOMPARE(code(m_conn.get(), a.AnaId), QString());
    }

    void noQuestionWhenNoCodeIsMissing()
    {
        // Gives each of the missing candidates a code built from its key, so that no two are
        // equal: key 12 would get T12.
        for (const Missing &m : m_missing)
            m_conn->ExecSQL(QStringLiteral("UPDATE TAna_Anagrafiche SET SANACODALUSIDI = :C "
                                           "WHERE IANAID = :I"),
                            {{QStringLiteral("C"), QStringLiteral("T%1").arg(m.AnaId)},
                             {QStringLiteral("I"), m.AnaId}});
        TdmValxCheck check(m_conn.get());
        check.PrepareCheck(kMecc, 2024, m_filter);
        check.RepairSidiCodes();
        // With nothing to repair, neither a question nor any other message may appear.
        QVERIFY(check.Asked.isEmpty());
        QVERIFY(m_dialogs->Messages.isEmpty());
        // Takes the codes away again, since the connection and its data are shared with the other
        // tests.
        for (const Missing &m : m_missing)
            m_conn->ExecSQL(QStringLiteral("UPDATE TAna_Anagrafiche SET SANACODALUSIDI = NULL "
                                           "WHERE IANAID = :I"),
                            {{QStringLiteral("I"), m.AnaId}});
    }

    void candidFileReader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("firstCode");
        QTest::newRow("crlf") << QByteArray("a|b|c|S1|e|CF1\r\na|b|c|S2|e|CF2\r\n") << 2 << "S1";
        // Lines with too few fields are no error: the first lacks the tax code and the second has
        // a single field, yet both are counted.
        QTest::newRow("lf, short lines") << QByteArray("a|b|c|S1\nx\n") << 2 << "S1";
        // An empty file gives an empty list and no exception.
        QTest::newRow("empty") << QByteArray() << 0 << "";
        // Byte E8 is è in Latin-1, and the blanks around the code are trimmed, so " S\xe8 " is
        // read as "Sè". Read as UTF-8, that single byte would be invalid.
        QTest::newRow("latin1") << QByteArray("a|b|c| S\xe8 |e|CF\r\n") << 1
                                << QString::fromUtf8("S\u00e8");
    }
    void candidFileReader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, lines);
        QFETCH(QString, firstCode);
        const auto read = ValxReadCandidFile(bytes);
        QCOMPARE(read.size(), lines);
        // first() may not be called on an empty list, so the code is compared only when lines are
        // expected.
        if (lines)
            QCOMPARE(read.first().SidiCode, firstCode);
        try {
            // The length 5 is passed explicitly; without it the array would end before the zero
            // byte and hold only "a|b". A zero byte marks the content as binary, which must raise
            // an error.
            ValxReadCandidFile(QByteArray("a|b\0c", 5));
            QFAIL("binary accepted");
        } catch (const EBrError &) {
        }
    }
};

// The scripted dialogs replace the windows, so no GUI application is needed here.
QTEST_GUILESS_MAIN(tst_ValxMCheck)
#include "tst_ValxMCheck.moc"
