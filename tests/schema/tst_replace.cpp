// The data-replacement definition "EMSREPLACE": every datum's values statement runs, and every
// update statement changes the chosen candidate's row, also with "IS NULL" for an empty old value.
#include "EmsTestSupport.h"

#include "BrSQLConnection.h"

#include <QDate>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// One replaceable datum as read from the XML attributes. Type is empty for plain text, and a
// missing attribute also reads as an empty string.
struct Field
{
    QString Caption, Type, Name, ValuesQuery, UpdateScript;
};

// Collects Field elements at any depth, in document order; updates() picks them by that position.
QList<Field> readFields(const QString &xml)
{
    QList<Field> out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Field")) {
            const auto a = r.attributes();
            out << Field{a.value(QLatin1String("Caption")).toString(),
                         a.value(QLatin1String("Type")).toString(),
                         a.value(QLatin1String("Name")).toString(),
                         a.value(QLatin1String("ValuesQuery")).toString(),
                         a.value(QLatin1String("UpdateScript")).toString()};
        }
    }
    // The reader also stops at a syntax error, so without this check a broken definition would
    // pass as a shorter list. qFatal ends the whole test program.
    if (r.hasError())
        qFatal("EMSREPLACE is not well formed: %s", qPrintable(r.errorString()));
    return out;
}

} // namespace

// Reads the stored definition anew in each test and runs its statements against real rows.
// definition() checks the shape of the fields and their value lists, and updates() executes one
// update script per data row. The updates change a candidate, hence a new connection and database
// from init each time.
class tst_Replace : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void definition();
    void updates_data();
    void updates();

private:
    QList<Field> fields()
    {
        return readFields(
            m_c
                ->SelectValue(QStringLiteral(
                    "SELECT A.bYXarXmlFile FROM TYXar_XmlArchivio A INNER JOIN TYXls_XmlLista L ON "
                    "L.iYXlsId = A.iYXlsId WHERE A.sYXarCodice = 'EMSREPLACE' AND L.sYXlsCodice = "
                    "'EMS'"))
                .toString());
    }
    std::unique_ptr<TBrSQLConnection> m_c;
};

void tst_Replace::init()
{
    m_c = EmsTest::Connect(EmsTest::FreshDatabase(true), false);
}

void tst_Replace::cleanup()
{
    m_c.reset();
}

void tst_Replace::definition()
{
    const QList<Field> list = fields();
    QStringList types;
    for (const Field &f : list) {
        QVERIFY(!f.Caption.isEmpty());
        // The scripts must contain these two placeholders literally: one limits the update to the
        // chosen row, the other is the text that updates() swaps for IS NULL.
        QVERIFY(f.UpdateScript.contains(QLatin1String(":SELECTEDID")));
        QVERIFY(f.UpdateScript.contains(QLatin1String("= :OLDVALUE")));
        types << f.Type;
        if (f.Type == QLatin1String("enum")) {
            QString sql = f.ValuesQuery;
            // This marker is not a bound parameter but text to be replaced before the statement is
            // run.
            sql.replace(QLatin1String("::CURR_DWG"), QLatin1String("1"));
            QVariantHash p;
            if (f.Name == QLatin1String("iClsPstId"))
                p.insert(QStringLiteral("iAnsId"), 57);
            // Wrapping the query in a derived table with two named columns also makes it fail when
            // it does not return exactly an id and a text.
            QVERIFY2(m_c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM (") + sql +
                                          QStringLiteral(") T (ID, TXT)"),
                                      p)
                             .toInt() > 0,
                     qPrintable(f.Caption));
        }
    }
    QVERIFY(types.contains(QStringLiteral("enum")));
    QVERIFY(types.contains(QStringLiteral("date")));
    QVERIFY(types.contains(QStringLiteral("boolean")));
    QVERIFY(types.contains(QString()));
    // The general loop would accept a class list that ignores the year, so this asks for at least
    // one that uses :iAnsId.
    bool classPlan = false;
    for (const Field &f : list)
        classPlan |= f.Type == QLatin1String("enum") && f.Name == QLatin1String("iClsPstId") &&
                     f.ValuesQuery.contains(QLatin1String(":iAnsId"));
    QVERIFY(classPlan);
}

void tst_Replace::updates_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("nullOld");
    // The definition cannot be read here: Qt Test calls the data function before init, while m_c
    // is still empty. Hence fixed positions 0 to 4.
    for (int i = 0; i < 5; ++i) {
        QTest::addRow("field %d, any value", i) << i << false;
        QTest::addRow("field %d, empty old value", i) << i << true;
    }
}

void tst_Replace::updates()
{
    QFETCH(int, index);
    QFETCH(bool, nullOld);
    const QList<Field> list = fields();
    QVERIFY(index < list.size());
    const Field f = list.at(index);
    const int can =
        m_c
            ->SelectValue(QStringLiteral(
                "SELECT FIRST 1 C.iCanId FROM TCan_Candidati C WHERE C.dStart = '2026-09-01' "
                "ORDER BY C.iCanId"))
            .toInt();
    // The value has to suit the column. For the class the candidate's present one is used, which
    // certainly exists; an update to the same value still counts as a changed row.
    QVariant newValue;
    if (f.Type == QLatin1String("enum"))
        newValue =
            f.Name == QLatin1String("iClsPstId")
                ? m_c->SelectValue(
                      QStringLiteral(
                          "SELECT S.iClsPstId FROM TSit_Situazioni S INNER JOIN TCan_Candidati C "
                          "ON C.iSitId = S.iSitId WHERE C.iCanId = :C"),
                      {{QStringLiteral("C"), can}})
                : QVariant(4);
    else if (f.Type == QLatin1String("date"))
        newValue = QDate(2027, 7, 2);
    else if (f.Type == QLatin1String("boolean"))
        newValue = QStringLiteral("1");
    else
        newValue = QStringLiteral("Tipologia A - nuova traccia");
    QString sql = f.UpdateScript;
    QVariantHash p{{QStringLiteral("NEWVALUE"), newValue}, {QStringLiteral("SELECTEDID"), can}};
    // In SQL a comparison with = NULL is never true, so an empty old value needs other text. The
    // 11 characters replaced are exactly "= :OLDVALUE", and only its first occurrence changes.
    if (nullOld) {
        // What the wizard does with an empty old value; ANY is 1 so the row is changed anyway.
        sql.replace(sql.indexOf(QLatin1String("= :OLDVALUE")), 11, QStringLiteral("IS NULL"));
        p.insert(QStringLiteral("ANY"), 1);
    } else {
        // The row need not hold this old value, because ANY is 1 in this branch too.
        p.insert(QStringLiteral("OLDVALUE"),
                 f.Type == QLatin1String("boolean") ? QVariant(QStringLiteral("0")) : newValue);
        p.insert(QStringLiteral("ANY"), 1);
    }
    QCOMPARE(m_c->ExecSQL(sql, p), 1);
    // With ANY 0 and an old value that does not match, nothing changes.
    if (!nullOld && f.Type != QLatin1String("enum")) {
        // Inserting an existing key overwrites it, so the new value and the candidate stay bound
        // as before. The update above has already stored the new value: a flag is now 1 and a date
        // 2027-07-02, and neither matches the old values given here.
        p.insert(QStringLiteral("ANY"), 0);
        p.insert(QStringLiteral("OLDVALUE"), f.Type == QLatin1String("date")
                                                 ? QVariant(QDate(1990, 1, 1))
                                                 : QVariant(QStringLiteral("0")));
        // Plain text gets a word that differs from the text just written.
        if (f.Type.isEmpty())
            p.insert(QStringLiteral("OLDVALUE"), QStringLiteral("nessuna"));
        QCOMPARE(m_c->ExecSQL(sql, p), 0);
    }
}

QTEST_GUILESS_MAIN(tst_Replace)
#include "tst_replace.moc"
