// Every table, view, procedure and column that the programs' statements name exists, in the
// bare schema and in the demo school; the code values the statements rely on are there.
#include "EmsTestSupport.h"

#include "BrSQLConnection.h"

#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

namespace {

// One entry of objects.txt. Name and Columns are what gets checked; Area and Line only go into the
// test row's name, to lead from a failure back to the list.
struct ObjectLine
{
    QString Area;
    QString Name;
    QStringList Columns;
    int Line = 0;
};

// Reads the list line by line. A line such as "[core]" sets the area for the entries after it, and
// "TABX: A B" becomes an entry named TABX with the columns A and B.
QList<ObjectLine> readObjects()
{
    QList<ObjectLine> out;
    QFile f(EmsTest::SourceDir() + QStringLiteral("/tests/schema/objects.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("objects.txt not found");
    QString area;
    int n = 0;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // Counted before blank and comment lines are skipped, so Line is the real line number in
        // the file.
        ++n;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Takes off both brackets: "[core]" has 6 characters, so mid(1, 4) gives "core".
            area = line.mid(1, line.size() - 2);
            continue;
        }
        const int colon = line.indexOf(QLatin1Char(':'));
        ObjectLine o;
        o.Area = area;
        o.Name = line.left(colon).trimmed();
        // Repeated blanks give no empty column names. With nothing after the colon the list stays
        // empty, and only the object's existence is checked.
        o.Columns = line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        o.Line = n;
        out << o;
    }
    return out;
}

// Runs a catalogue query whose one parameter is an object name and returns its first column.
// Firebird stores unquoted names in upper case, so the name is raised before binding, and results
// are trimmed and raised for comparing. An empty list means that nothing was found; a query that
// fails ends the program, so an error is not taken for a missing object.
QStringList names(TBrSQLConnection *c, const QString &sql, const QString &name)
{
    QSqlQuery q(c->Database());
    q.prepare(sql);
    q.addBindValue(name.toUpper());
    if (!q.exec())
        qFatal("catalogue query failed");
    QStringList out;
    while (q.next())
        out << q.value(0).toString().trimmed().toUpper();
    return out;
}

} // namespace

// The tests only read, so they share two connections opened once in initTestCase and don't depend
// on each other's order.
class tst_Schema : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void objects_data();
    void objects();
    void codeValues_data();
    void codeValues();
    void caseInsensitiveNames();
    void versions();

private:
    // The bare schema; m_demo is the same schema with the demo school's data in it.
    std::unique_ptr<TBrSQLConnection> m_schema;
    std::unique_ptr<TBrSQLConnection> m_demo;
};

void tst_Schema::initTestCase()
{
    m_schema = EmsTest::Connect(EmsTest::FreshDatabase(false), false);
    m_demo = EmsTest::Connect(EmsTest::FreshDatabase(true), false);
}

void tst_Schema::cleanupTestCase()
{
    m_schema.reset();
    m_demo.reset();
}

void tst_Schema::objects_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("columns");
    const QList<ObjectLine> objects = readObjects();
    // A list cut short would let objects() pass after checking next to nothing.
    QVERIFY(objects.size() > 100);
    // Every entry is checked twice, once in each database. The line number at the end of the row
    // name keeps rows apart when one object is listed more than once.
    for (bool demo : {false, true}) {
        for (const ObjectLine &o : objects) {
            const QString row =
                QStringLiteral("%1/%2/%3:%4")
                    .arg(demo ? QStringLiteral("demo") : QStringLiteral("schema"), o.Area, o.Name)
                    .arg(o.Line);
            QTest::newRow(qPrintable(row)) << demo << o.Name << o.Columns;
        }
    }
}

void tst_Schema::objects()
{
    QFETCH(bool, demo);
    QFETCH(QString, name);
    QFETCH(QStringList, columns);
    TBrSQLConnection *c = demo ? m_demo.get() : m_schema.get();

    // Tables and views both have their columns in RDB$RELATION_FIELDS, so one query serves for the
    // two.
    QStringList have = names(c,
                             QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS "
                                            "WHERE RDB$RELATION_NAME = ?"),
                             name);
    // Nothing found means that the name may be a procedure. Its input and output parameters are
    // both in this catalogue table, so a listed column may be either.
    if (have.isEmpty())
        have = names(c,
                     QStringLiteral("SELECT RDB$PARAMETER_NAME FROM RDB$PROCEDURE_PARAMETERS "
                                    "WHERE RDB$PROCEDURE_NAME = ?"),
                     name);
    if (have.isEmpty()) {
        // A procedure without parameters still has to exist.
        const QStringList procs =
            names(c,
                  QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM "
                                 "RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?"),
                  name);
        QVERIFY2(!procs.isEmpty(), qPrintable(name + QStringLiteral(" is missing")));
    }
    // Both sides are in upper case by now. All the missing columns are gathered first, so one
    // failure names them all. For a procedure without parameters the set is empty, and any column
    // listed for it is reported as missing.
    const QSet<QString> set(have.cbegin(), have.cend());
    QStringList missing;
    for (const QString &col : columns)
        if (!set.contains(col.toUpper()))
            missing << col;
    QVERIFY2(missing.isEmpty(),
             qPrintable(name + QStringLiteral(" lacks ") + missing.join(QStringLiteral(", "))));
}

void tst_Schema::codeValues_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("expected");
    // Each row is a name, a query that yields one number, and that number. A count over a list of
    // ids fails when one of them is absent: with ten score types listed, a missing one gives 9.
    // The count of types with no end date has no id list, so an additional current type makes it
    // fail too.
    const QList<std::pair<const char *, std::pair<const char *, int>>> rows = {
        {"score types",
         {"SELECT COUNT(*) FROM TTVT_TIPOVOTO WHERE ITVTID IN (1,2,3,5,6,7,8,9,11,12)", 10}},
        {"three written tests below 49",
         {"SELECT SUM(ITVTMAX) FROM TTVT_TIPOVOTO WHERE ITVTID IN (1,2,3,5)", 80}},
        {"bonus", {"SELECT ITVTMAX FROM TTVT_TIPOVOTO WHERE ITVTID = 6", 5}},
        {"two written tests",
         {"SELECT SUM(ITVTMAX) FROM TTVT_TIPOVOTO WHERE ITVTID IN (8,9,11)", 60}},
        {"interview only", {"SELECT ITVTMAX FROM TTVT_TIPOVOTO WHERE ITVTID = 12", 40}},
        {"total", {"SELECT ITVTMAX FROM TTVT_TIPOVOTO WHERE ITVTID = 7", 100}},
        {"score types are current", {"SELECT COUNT(*) FROM TTVT_TIPOVOTO WHERE DEND IS NULL", 10}},
        {"positions",
         {"SELECT COUNT(*) FROM TCST_CANDSTATUS WHERE (ICSTID = 1 AND ICSTTYPE = 1) OR (ICSTID = 2 "
          "AND ICSTTYPE = 2)",
          2}},
        {"presentations", {"SELECT COUNT(*) FROM TPRS_PRESENTAZ WHERE IPRSID IN (1,4,5)", 3}},
        {"score profile 1", {"SELECT COUNT(*) FROM TPRV_PROFILOVOTI WHERE IPRVID = 1", 1}},
        {"sexes", {"SELECT COUNT(*) FROM TSex_Sesso WHERE ISEXID IN (1,2)", 2}},
        {"home state", {"SELECT COUNT(*) FROM TSta_Stati WHERE ISTAID = 1 AND SSTACEE = 'CEE'", 1}},
        {"survey states",
         {"SELECT COUNT(*) FROM TSta_Stati WHERE ISTAID IN (2,123,24,177,53,174,60,171)", 8}},
        {"years of course",
         {"SELECT COUNT(*) FROM TAcs_AnniCorso WHERE IACSANNOCORSO IN (3,4,5)", 3}},
        {"president heading", {"SELECT COUNT(*) FROM TINE_INTEST WHERE SINESIGLA = 'P'", 1}},
        {"fixed subjects", {"SELECT COUNT(*) FROM TMAT_MATERIE WHERE IMATID IN (1,2)", 2}},
        {"passed position", {"SELECT COUNT(*) FROM TPOSFIN WHERE IPOSFINID = 3", 1}},
        {"admitted", {"SELECT COUNT(*) FROM TPOSFIN WHERE IPOSFINID = 1 AND ISTAFINID = 1", 1}},
        {"not admitted", {"SELECT COUNT(*) FROM TPOSFIN WHERE IPOSFINID = 2 AND ISTAFINID = 2", 1}},
        {"handicap codes",
         {"SELECT COUNT(*) FROM Thdc_handicap WHERE IHDCID BETWEEN 91 AND 95", 5}},
        {"replacement definition",
         {"SELECT COUNT(*) FROM TYXar_XmlArchivio A INNER JOIN TYXls_XmlLista L ON L.iYXlsId = "
          "A.iYXlsId WHERE L.sYXlsCodice = 'EMS' AND A.sYXarCodice = 'EMSREPLACE'",
          1}},
    };
    for (const auto &r : rows)
        QTest::newRow(r.first) << QString::fromLatin1(r.second.first) << r.second.second;
}

void tst_Schema::codeValues()
{
    QFETCH(QString, sql);
    QFETCH(int, expected);
    // Asked of the bare schema and not of the demo school, so these codes have to come with the
    // schema itself.
    QCOMPARE(m_schema->SelectValue(sql).toInt(), expected);
}

void tst_Schema::caseInsensitiveNames()
{
    TBrSQLConnection *c = m_demo.get();
    const int upper = c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TCAN_CANDIDATI")).toInt();
    const int mixed = c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati")).toInt();
    // Makes sure that the comparison below is between real counts and not between two zeros.
    QVERIFY(upper > 0);
    QCOMPARE(mixed, upper);
}

void tst_Schema::versions()
{
    TBrSQLConnection *c = m_schema.get();
    // The text must match exactly. tst_ServerConnection logs in with the same two version strings,
    // so a change of version has to be made there as well.
    QCOMPARE(c->SelectValue(QStringLiteral("SELECT sYVerDBVersion FROM TYVER_VERSIONE "
                                           "WHERE sYVerCodice = 'EMS'"))
                 .toString(),
             QStringLiteral("6.95.9"));
    QCOMPARE(c->SelectValue(QStringLiteral("SELECT sYVerDBVersion FROM TYVER_VERSIONE "
                                           "WHERE sYVerCodice = 'KA'"))
                 .toString(),
             QStringLiteral("5.76.0"));
}

QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_schema.moc"
