// Curricula: PEMS_CLONECURR copies a curriculum with its subjects, PEms_CurrDescMatBI gives the
// printed description of a subject, and the subjects go with their curriculum.
#include "EmsTestSupport.h"

#include "BrExceptions.h"
#include "BrSQLConnection.h"

#include <QTest>

// Exercises the curriculum procedures of the database through plain SQL and compares the rows they
// leave behind. Qt Test calls init and cleanup around every test function and every data row, so
// each run has its own connection in m_c, opened on what FreshDatabase(true) returns. The tests
// reach it mostly through the helpers: firstCurriculum picks a source, clone runs the copy, and
// subjects counts its rows in TCurMat. Expected values rest on the rows the database starts with,
// above all the curricula that start on 2026-09-01.
class tst_Curricula : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cloneWithinItsYear();
    void cloneIntoAnotherYear();
    void alreadyPresent_data();
    void alreadyPresent();
    void unknownCurriculum();
    void subjectsGoWithTheCurriculum();
    void printedDescription_data();
    void printedDescription();

private:
    QVariant value(const QString &sql, const QVariantHash &p = {})
    {
        return m_c->SelectValue(sql, p);
    }
    // The ordering makes repeated calls return the same curriculum as long as descriptions differ,
    // which tests that ask twice rely on.
    int firstCurriculum(const QString &start)
    {
        return value(QStringLiteral("SELECT FIRST 1 iCurId FROM TCur_Curricoli WHERE dStart = :D "
                                    "ORDER BY sCurDesc"),
                     {{QStringLiteral("D"), start}})
            .toInt();
    }
    // Selecting from the procedure also does the writing. An ans of -1 copies within the source's
    // own year; otherwise ans is the id of the target year. The result is the new id, or -1 when
    // nothing was copied.
    int clone(int cur, int ans)
    {
        return value(QStringLiteral("SELECT iNewCurId FROM PEMS_CLONECURR(:C, :A)"),
                     {{QStringLiteral("C"), cur}, {QStringLiteral("A"), ans}})
            .toInt();
    }
    int subjects(int cur)
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM TCurMat WHERE iCurId = :C"),
                     {{QStringLiteral("C"), cur}})
            .toInt();
    }

    std::unique_ptr<TBrSQLConnection> m_c;
};

void tst_Curricula::init()
{
    // The tests insert and delete rows, one of them with the fixed year id 58, so they cannot
    // share one database.
    m_c = EmsTest::Connect(EmsTest::FreshDatabase(true), false);
}

void tst_Curricula::cleanup()
{
    // Without this the old connection would still be open while the next init runs FreshDatabase,
    // because the assignment there evaluates its right side first.
    m_c.reset();
}

void tst_Curricula::cloneWithinItsYear()
{
    const int cur = firstCurriculum(QStringLiteral("2026-09-01"));
    const int n = subjects(cur);
    // Keeps the comparisons below meaningful: with n = 0 an empty copy would match as well.
    QVERIFY(n > 5);
    const int copy = clone(cur, -1);
    QVERIFY(copy >= 1000000);
    QVERIFY(copy != cur);
    const QVariantHash p{{QStringLiteral("A"), cur}, {QStringLiteral("B"), copy}};
    // Both ids pick one row, so the count is 1 when all listed columns agree and 0 otherwise. A
    // NULL in a compared column also gives 0, since NULL = NULL is not true in SQL.
    QCOMPARE(
        value(QStringLiteral("SELECT COUNT(*) FROM TCur_Curricoli A, TCur_Curricoli B "
                             "WHERE A.iCurId = :A AND B.iCurId = :B AND A.sCurDesc = B.sCurDesc "
                             "AND A.dStart = B.dStart AND A.dEnd = B.dEnd "
                             "AND A.iCurNrAnni = B.iCurNrAnni AND A.sCurCodMin = B.sCurCodMin"),
              p)
            .toInt(),
        1);
    QCOMPARE(subjects(copy), n);
    // Same subjects, order, hours and flags.
    QCOMPARE(
        value(QStringLiteral("SELECT COUNT(*) FROM TCurMat A INNER JOIN TCurMat B ON "
                             "B.iMatId = A.iMatId AND B.iCurMatOrdine = A.iCurMatOrdine AND "
                             "B.iCurMatOre = A.iCurMatOre AND B.lCurMatBaseInd = A.lCurMatBaseInd "
                             "WHERE A.iCurId = :A AND B.iCurId = :B"),
              p)
            .toInt(),
        n);
    // -1 skips the test of a curriculum already present: a second copy is made.
    QVERIFY(clone(cur, -1) > copy);
}

void tst_Curricula::cloneIntoAnotherYear()
{
    const int cur = firstCurriculum(QStringLiteral("2026-09-01"));
    // Year ids in the demo are the year minus 1969 and end with 57 for 2026, so 58 is free for
    // 2027.
    m_c->ExecSQL(
        QStringLiteral("INSERT INTO TAns_AnniScolast (iAnsId, iAnsValore, DANSBRENAINIZIO, "
                       "DANSBRENAFINE) VALUES (58, 2027, '2027-09-01', '2028-08-31')"));
    const int copy = clone(cur, 58);
    QVERIFY(copy > 0);
    // The dates must come from the target year's row, not from the source, which starts in 2026.
    QCOMPARE(value(QStringLiteral("SELECT dStart FROM TCur_Curricoli WHERE iCurId = :C"),
                   {{QStringLiteral("C"), copy}})
                 .toDate(),
             QDate(2027, 9, 1));
    QCOMPARE(value(QStringLiteral("SELECT dEnd FROM TCur_Curricoli WHERE iCurId = :C"),
                   {{QStringLiteral("C"), copy}})
                 .toDate(),
             QDate(2028, 8, 31));
    QCOMPARE(subjects(copy), subjects(cur));
    // The second copy into that year finds it there and writes nothing.
    const int curricula = value(QStringLiteral("SELECT COUNT(*) FROM TCur_Curricoli")).toInt();
    // Counted after the first copy, in both tables, so a refused copy that still wrote only a
    // header or only subjects would show.
    const int rows = value(QStringLiteral("SELECT COUNT(*) FROM TCurMat")).toInt();
    QCOMPARE(clone(cur, 58), -1);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TCur_Curricoli")).toInt(), curricula);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TCurMat")).toInt(), rows);
}

void tst_Curricula::alreadyPresent_data()
{
    QTest::addColumn<int>("targetYear");
    QTest::addColumn<int>("expected"); // -1, or 1 for a new curriculum
    // The ids stand for 2026 (57), 2025 (56) and 2019 (50).
    QTest::newRow("own year") << 57 << -1;
    QTest::newRow("year with the same curricula") << 56 << -1;
    QTest::newRow("year without curricula") << 50 << 1;
}

void tst_Curricula::alreadyPresent()
{
    QFETCH(int, targetYear);
    QFETCH(int, expected);
    const int cur = firstCurriculum(QStringLiteral("2026-09-01"));
    const int result = clone(cur, targetYear);
    if (expected == -1)
        QCOMPARE(result, -1);
    else
        QVERIFY(result >= 1000000);
}

void tst_Curricula::unknownCurriculum()
{
    QCOMPARE(clone(12345, -1), -1);
    bool refused = false;
    try {
        // Id 99 would be 2068, which has no year row. Unlike an unknown curriculum, which yields
        // -1, an unknown year has to raise EBrError.
        m_c->ExecSQL(QStringLiteral("EXECUTE PROCEDURE PEMS_CLONECURR(:C, 99)"),
                     {{QStringLiteral("C"), firstCurriculum(QStringLiteral("2026-09-01"))}});
    } catch (const EBrError &) {
        refused = true;
    }
    QVERIFY(refused);
}

void tst_Curricula::subjectsGoWithTheCurriculum()
{
    const int cur = firstCurriculum(QStringLiteral("2026-09-01"));
    // Deleting a copy leaves the source as a control: its subjects must survive.
    const int copy = clone(cur, -1);
    QVERIFY(subjects(copy) > 0);
    m_c->ExecSQL(QStringLiteral("DELETE FROM TCur_Curricoli WHERE iCurId = :C"),
                 {{QStringLiteral("C"), copy}});
    // The DELETE names only the curriculum table, so a count of 0 shows that the database removed
    // the subjects itself.
    QCOMPARE(subjects(copy), 0);
    QVERIFY(subjects(cur) > 0);
}

void tst_Curricula::printedDescription_data()
{
    // The columns are QVariant because a QString or int column could not carry a null into the
    // query.
    QTest::addColumn<QVariant>("desc");
    QTest::addColumn<QVariant>("flag");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("plain") << QVariant(QStringLiteral("Fisica")) << QVariant(0)
                           << QVariant(QStringLiteral("Fisica"));
    QTest::newRow("course subject") << QVariant(QStringLiteral("Fisica")) << QVariant(1)
                                    << QVariant(QStringLiteral("Fisica (indirizzo)"));
    QTest::newRow("no flag") << QVariant(QStringLiteral("Storia")) << QVariant()
                             << QVariant(QStringLiteral("Storia"));
    QTest::newRow("no subject") << QVariant() << QVariant(1) << QVariant();
}

void tst_Curricula::printedDescription()
{
    QFETCH(QVariant, desc);
    QFETCH(QVariant, flag);
    QFETCH(QVariant, expected);
    const QVariantHash p{{QStringLiteral("D"), desc}, {QStringLiteral("F"), flag}};
    // Even null input must give exactly one row, or the join at the end would lose or repeat
    // subjects.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM PEms_CurrDescMatBI(:D, :F)"), p).toInt(),
             1);
    const QVariant v =
        value(QStringLiteral("SELECT sMatLDescBI FROM PEms_CurrDescMatBI(:D, :F)"), p);
    // Nullness is compared on its own because toString() turns a null into an empty string.
    QCOMPARE(v.isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(v.toString(), expected.toString());
    // The subject list joins every row of the curriculum with the procedure.
    const int cur = firstCurriculum(QStringLiteral("2026-09-01"));
    // The procedure takes its arguments from each joined row. A subject for which it returned no
    // row would drop out of the count, and one with two rows would count twice.
    QCOMPARE(
        value(QStringLiteral("SELECT COUNT(*) FROM TCurMat LEFT JOIN TMat_Materie TMat ON "
                             "TMat.iMatId = TCurMat.iMatId, PEms_CurrDescMatBI(TMat.sMatLDesc, "
                             "TCurMat.lCurMatBaseInd) P WHERE TCurMat.iCurId = :C"),
              {{QStringLiteral("C"), cur}})
            .toInt(),
        subjects(cur));
}

QTEST_GUILESS_MAIN(tst_Curricula)
#include "tst_curricula.moc"
