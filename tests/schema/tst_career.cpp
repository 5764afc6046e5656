// Pzrd_Giudizi writes the items of a pupil's career record that the career export sends.
#include "EmsTestSupport.h"

#include "BrExceptions.h"
#include "BrSQLConnection.h"

#include <QTest>

// The tests share one database and one person, and they build on each other. Qt Test runs the
// slots in the order of declaration: items() writes the record, then oneRowPerPerson() checks what
// those calls left behind, so moving or running that test alone breaks it.
class tst_Career : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void items_data();
    void items();
    void oneRowPerPerson();
    void unknownItem();

private:
    // The person whose record is written, chosen once in initTestCase() and used by every test.
    int m_ana = 0;
    std::unique_ptr<TBrSQLConnection> m_c;
};

// Runs once before the tests. If the check at the end fails, Qt Test skips the test functions, so
// none runs with person id 0.
void tst_Career::initTestCase()
{
    m_c = EmsTest::Connect(EmsTest::FreshDatabase(true), false);
    // The ORDER BY makes the choice repeatable: it is the person with the lowest id.
    m_ana = m_c->SelectValue(
                   QStringLiteral("SELECT FIRST 1 iAnaId FROM TAna_Anagrafiche ORDER BY iAnaId"))
                .toInt();
    QVERIFY(m_ana > 0);
}

void tst_Career::cleanupTestCase()
{
    m_c.reset();
}

// Each row carries its own statement because the value goes into a different argument: :V is the
// eighth for items 7 and 8, but the sixth for 9, 10 and 13. The fourth argument is the item
// number, and the third, 4, is the ISCUTYPID that items() reads back.
void tst_Career::items_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariant>("param");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("7 final score")
        << QStringLiteral("EXECUTE PROCEDURE Pzrd_Giudizi(:iAnaId, null, 4, 7, 0, null, null, :V, "
                          "null, null, 1)")
        << QVariant(QStringLiteral("87")) << QStringLiteral("SANAGMEVOTOORMA")
        << QVariant(QStringLiteral("87"));
    QTest::newRow("8 diploma date")
        << QStringLiteral("EXECUTE PROCEDURE Pzrd_Giudizi(:iAnaId, null, 4, 8, 0, null, null, :V, "
                          "null, null, 1)")
        << QVariant(QDate(2027, 7, 14)) << QStringLiteral("DANAGMEDATADIPLOMA")
        << QVariant(QDate(2027, 7, 14));
    QTest::newRow("9 diploma type")
        << QStringLiteral("EXECUTE PROCEDURE Pzrd_Giudizi(:iAnaId, null, 4, 9, 0, :V, null, null, "
                          "null, null, 1)")
        << QVariant(3) << QStringLiteral("IDPLID") << QVariant(3);
    QTest::newRow("10 honours") << QStringLiteral("EXECUTE PROCEDURE Pzrd_Giudizi(:iAnaId, null, "
                                                  "4, 10, 0, :V, null, null, null, null, 1)")
                                << QVariant(1) << QStringLiteral("LANAGMELODE") << QVariant(1);
    QTest::newRow("13 diploma number")
        << QStringLiteral("EXECUTE PROCEDURE Pzrd_Giudizi(:iAnaId, null, 4, 13, 0, :V, null, null, "
                          "null, null, 1)")
        << QVariant(26041) << QStringLiteral("IANAGMENRDIPLOMA") << QVariant(26041);
    // Has to stay after the first row for item 8, which stores 2027-07-14. Only then does a NULL
    // in the column show that an empty value clears an earlier date.
    QTest::newRow("8 without a date")
        << QStringLiteral("EXECUTE PROCEDURE Pzrd_Giudizi(:iAnaId, null, 4, 8, 0, null, null, :V, "
                          "null, null, 1)")
        << QVariant() << QStringLiteral("DANAGMEDATADIPLOMA") << QVariant();
}

void tst_Career::items()
{
    QFETCH(QString, statement);
    QFETCH(QVariant, param);
    QFETCH(QString, column);
    QFETCH(QVariant, expected);
    m_c->ExecSQL(statement, {{QStringLiteral("iAnaId"), m_ana}, {QStringLiteral("V"), param}});
    // A column name cannot be bound as a parameter, so it is put into the text. It comes only from
    // the fixed rows of items_data().
    const QVariant v = m_c->SelectValue(QStringLiteral("SELECT %1 FROM TANAGME WHERE IANAID = :A "
                                                       "AND ISCUTYPID = 4")
                                            .arg(column),
                                        {{QStringLiteral("A"), m_ana}});
    // NULL is compared first, since the conversions below would hide the difference between NULL
    // and an empty value. An expected NULL needs no further check.
    QCOMPARE(v.isNull(), expected.isNull());
    // Dates are compared as QDate, independent of how the driver would write them as text. Other
    // values are compared as strings, so 3 matches whatever numeric type the driver returns.
    if (expected.typeId() == QMetaType::QDate)
        QCOMPARE(v.toDate(), expected.toDate());
    else if (!expected.isNull())
        QCOMPARE(v.toString(), expected.toString());
}

// The six calls in items() must have updated one row instead of adding one each. The score 87
// comes from the first of them, so the five later calls must have left it untouched.
void tst_Career::oneRowPerPerson()
{
    QCOMPARE(m_c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TANAGME WHERE IANAID = :A"),
                              {{QStringLiteral("A"), m_ana}})
                 .toInt(),
             1);
    // The earlier items stay when a later one is written.
    QCOMPARE(
        m_c->SelectValue(QStringLiteral("SELECT SANAGMEVOTOORMA FROM TANAGME WHERE IANAID = :A"),
                         {{QStringLiteral("A"), m_ana}})
            .toString(),
        QStringLiteral("87"));
}

// Item 99 must raise an error rather than be ignored silently.
void tst_Career::unknownItem()
{
    bool refused = false;
    try {
        m_c->ExecSQL(
            QStringLiteral(
                "EXECUTE PROCEDURE Pzrd_Giudizi(:A, null, 4, 99, 0, 1, null, null, null, null, 1)"),
            {{QStringLiteral("A"), m_ana}});
    } catch (const EBrError &) {
        refused = true;
    }
    QVERIFY(refused);
}

QTEST_GUILESS_MAIN(tst_Career)
#include "tst_career.moc"
