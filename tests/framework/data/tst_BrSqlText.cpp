// One table of awkward statements read by every routine that scans SQL text: the parameters,
// the script splitter, the statements AutoBuildSQL writes, the ORDER BY a grid replaces and the
// columns of the search form.
#include "BrDBGrid.h"
#include "BrQueryCollection.h"
#include "BrSearch.h"
#include "BrSqlParams.h"
#include "BrSqlScript.h"
#include "BrSqlText.h"

#include <QTest>

// Each row of awkwardStatements_data carries a statement and the answer wanted from each of five
// routines, and awkwardStatements puts that one text through them in turn. A new row therefore has
// to fill every column, even where the answer equals the input. scannerPieces and topLevel test
// the layer below: how text is cut into code, constants, names and comments, and what counts as
// top level. The tests share no state, so they can run alone or in any order.
class tst_BrSqlText : public QObject
{
    Q_OBJECT

private slots:
    void awkwardStatements_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("params");  // distinct parameter names
        QTest::addColumn<QString>("update");  // what AutoBuildSQL writes (key ID)
        QTest::addColumn<QString>("columns"); // the names the search form reads
        QTest::addColumn<QString>("base");    // the statement left before a new ORDER BY

        // One expected UPDATE serves the whole table, because each row selects ID, A and B from T.
        // Extra columns such as S or M are computed or constant, so they must not reach the SET
        // list, and ID appears only in the WHERE clause as the key.
        const QString update = QStringLiteral("UPDATE T SET A = :A, B = :B WHERE ID = :BRCURRID");
        QTest::newRow("plain") << "SELECT ID, A, B FROM T WHERE ID = :P"
                               << "P" << update << "ID,A,B"
                               << "SELECT ID, A, B FROM T WHERE ID = :P";
        QTest::newRow("comma in a block comment") << "SELECT ID, A /* , C */, B FROM T"
                                                  << "" << update << "ID,A,B"
                                                  << "SELECT ID, A /* , C */, B FROM T";
        QTest::newRow("quote and parameter in a block comment")
            << "SELECT ID, A /* l'ultima :X */, B FROM T"
            << "" << update << "ID,A,B"
            << "SELECT ID, A /* l'ultima :X */, B FROM T";
        // The comment ends at the newline, so ", B" after it is code again and B must still be
        // found as a column. The ORDER BY inside the comment must not be cut off.
        QTest::newRow("line comment") << "SELECT ID, A -- l'ultima, :X; ORDER BY C\n, B FROM T"
                                      << "" << update << "ID,A,B"
                                      << "SELECT ID, A -- l'ultima, :X; ORDER BY C\n, B FROM T";
        QTest::newRow("quote in a double-quoted name")
            << "SELECT ID, A, B, A * 2 AS \"l'altro, :X\" FROM T"
            << "" << update << "ID,A,B,l'altro, :X"
            << "SELECT ID, A, B, A * 2 AS \"l'altro, :X\" FROM T";
        // The doubled quote keeps the constant open: read as an end and a new start, it would
        // expose the comma, :X and the semicolon as code.
        QTest::newRow("constant with comma, colon and doubled quote")
            << "SELECT ID, 'l''a, :X; ORDER BY C' AS S, A, B FROM T WHERE B = :Q"
            << "Q" << update << "ID,S,A,B"
            << "SELECT ID, 'l''a, :X; ORDER BY C' AS S, A, B FROM T WHERE B = :Q";
        // Neither ORDER BY belongs to the outer statement, one being inside brackets and the other
        // in a comment, so base is the whole input.
        QTest::newRow("ORDER BY in a subquery and a comment")
            << "SELECT ID, A, B FROM T WHERE A IN (SELECT A FROM U ORDER BY A) /* ORDER BY B */"
            << "" << update << "ID,A,B"
            << "SELECT ID, A, B FROM T WHERE A IN (SELECT A FROM U ORDER BY A) /* ORDER BY B */";
        // The double colon marks a macro, so CURR_DSTART is not a parameter, while :p is reported
        // in the case it was written in. The base also loses the space before ORDER BY.
        QTest::newRow("trailing ORDER BY and macros")
            << "SELECT ID, A, B FROM T WHERE D = ::CURR_DSTART AND A = :p ORDER BY A, B"
            << "p" << update << "ID,A,B"
            << "SELECT ID, A, B FROM T WHERE D = ::CURR_DSTART AND A = :p";
        // :P and :p are one parameter, listed once in its first spelling. The commas inside
        // COALESCE and NULLIF are within brackets and do not start a new column.
        QTest::newRow("nested brackets") << "SELECT ID, A, B, COALESCE(NULLIF(A, 0), (B + 1)) AS M "
                                            "FROM T WHERE ID = :P OR ID = :p"
                                         << "P" << update << "ID,A,B,M"
                                         << "SELECT ID, A, B, COALESCE(NULLIF(A, 0), (B + 1)) AS M "
                                            "FROM T WHERE ID = :P OR ID = :p";
    }

    void awkwardStatements()
    {
        QFETCH(QString, sql);
        QFETCH(QString, params);
        QFETCH(QString, update);
        QFETCH(QString, columns);
        QFETCH(QString, base);

        QCOMPARE(BrParseSql(sql).Names.join(QLatin1Char(',')), params);

        TBrQueryCollection q;
        q.KeyFieldName = QStringLiteral("ID");
        q.SetCommandText(sql);
        QCOMPARE(q.BuildStatement(skUpdate), update);

        QStringList names;
        for (const TBrSelectColumn &c : BrSelectColumns(sql))
            names << c.Name;
        QCOMPARE(names.join(QLatin1Char(',')), columns);

        // The new clause goes on a line of its own, after the base from which an outer ORDER BY
        // has been removed.
        QCOMPARE(BrReplaceOrderBy(sql, QStringLiteral("ORDER BY ID")),
                 base + QStringLiteral("\nORDER BY ID"));

        // The semicolons in the note and in the block comment must not split the script, and the
        // last one must not produce an empty third statement.
        const QString script = sql + QStringLiteral(";\n-- una nota; con ';'\n"
                                                    "/* e un blocco; */ SELECT 1 FROM X;");
        const auto statements = TBrSqlScript::Split(script);
        QCOMPARE(statements.size(), 2);
        QCOMPARE(statements.at(0).Text, sql);
        QCOMPARE(statements.at(0).Line, 1);
        QVERIFY(statements.at(1).Text.endsWith(QLatin1String("SELECT 1 FROM X")));
        QCOMPARE(statements.at(1).Line, int(sql.count(QLatin1Char('\n'))) + 2);
    }

    void scannerPieces_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("code"); // the code, every other piece as one '_'
        QTest::newRow("constant") << "a 'b''c' d"
                                  << "a _ d";
        QTest::newRow("name") << "a \"b\"\"c\" d"
                              << "a _ d";
        // The newline that ends a line comment is not part of it and comes back as code.
        QTest::newRow("line comment") << "a -- b\nc"
                                      << "a _\nc";
        QTest::newRow("block comment") << "a /* b\n'c */ d"
                                       << "a _ d";
        // A constant or comment that is never closed runs to the end of the text as one piece.
        QTest::newRow("unterminated constant") << "a 'b, c"
                                               << "a _";
        QTest::newRow("unterminated comment") << "a /* b, c"
                                              << "a _";
        QTest::newRow("minus and slash") << "a - b / c"
                                         << "a - b / c";
    }

    void scannerPieces()
    {
        QFETCH(QString, sql);
        QFETCH(QString, code);
        QString out;
        TBrSqlScanner s(sql);
        // A constant wrongly cut at its doubled quote would show here as two underscores instead
        // of one.
        while (s.Next())
            out += s.IsCode() ? s.Piece().toString() : QStringLiteral("_");
        QCOMPARE(out, code);
    }

    void topLevel()
    {
        const QString sql =
            QStringLiteral("SELECT (SELECT 1 FROM X) AS \"FROM\" /* FROM */ FROM T");
        // The first three FROMs are in a subquery, a quoted name and a comment, so only the last
        // one counts. From position 1 the one SELECT left is in brackets, hence -1.
        QCOMPARE(BrSqlFindTopLevel(sql, u"FROM"), int(sql.lastIndexOf(QLatin1String("FROM"))));
        QCOMPARE(BrSqlFindTopLevel(sql, u"SELECT", 1), -1);
        // The parts come back trimmed, with their comments kept.
        QCOMPARE(BrSqlSplitTopLevel(u"f(a, b), 'c, d' , e /* , */"),
                 QStringList({QStringLiteral("f(a, b)"), QStringLiteral("'c, d'"),
                              QStringLiteral("e /* , */")}));
        // A block comment becomes one space, so the words around it cannot join; a line comment
        // goes without a replacement and its newline stays.
        QCOMPARE(BrSqlStripComments(u"a /* b */c -- d\ne '--'"), QStringLiteral("a  c \ne '--'"));
    }
};

QTEST_GUILESS_MAIN(tst_BrSqlText)
#include "tst_BrSqlText.moc"
