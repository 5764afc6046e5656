// Posting 1,000 rows through the dataset layer against the same INSERT prepared once on a raw
// QSqlQuery, both in one transaction. Prints the times and the ratio (the layer should stay
// within 1.3x).
#include "BrQueryCollection.h"
#include "BrSQLConnection.h"
#include "BrTransaction.h"
#include "EmsTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>

namespace {
const int kRows = 1000;

double raw(TBrSQLConnection &c)
{
    c.ExecSQL(QStringLiteral("DELETE FROM TBN_TEST"));
    QElapsedTimer t;
    t.start();
    TBrTransaction tr(&c);
    tr.StartTransaction();
    QSqlQuery q(c.Database());
    q.prepare(QStringLiteral("INSERT INTO TBN_TEST (IBNID, SBNDESC, IBNNUM) VALUES (?, ?, ?)"));
    for (int i = 0; i < kRows; ++i) {
        q.bindValue(0, i + 1);
        q.bindValue(1, QStringLiteral("Riga %1").arg(i));
        q.bindValue(2, i);
        q.exec();
    }
    tr.Commit();
    return t.nsecsElapsed() / 1e6;
}

double layer(TBrSQLConnection &c)
{
    c.ExecSQL(QStringLiteral("DELETE FROM TBN_TEST"));
    TBrQueryCollection ds;
    ds.SetConnection(&c);
    ds.SetCommandText(QStringLiteral("SELECT IBNID, SBNDESC, IBNNUM FROM TBN_TEST"));
    ds.SQLInsert.Add(QStringLiteral("INSERT INTO TBN_TEST (IBNID, SBNDESC, IBNNUM) VALUES "
                                    "(:IBNID, :SBNDESC, :IBNNUM)"));
    ds.Open();
    QElapsedTimer t;
    t.start();
    TBrTransaction tr(&c);
    tr.StartTransaction();
    for (int i = 0; i < kRows; ++i) {
        ds.Append();
        ds.Fields(0)->SetAsInteger(i + 1);
        ds.Fields(1)->SetAsString(QStringLiteral("Riga %1").arg(i));
        ds.Fields(2)->SetAsInteger(i);
        ds.Post();
    }
    tr.Commit();
    return t.nsecsElapsed() / 1e6;
}

double best(double (*f)(TBrSQLConnection &), TBrSQLConnection &c)
{
    double b = 1e18;
    for (int i = 0; i < 5; ++i)
        b = qMin(b, f(c));
    return b;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto c = EmsTest::Connect(EmsTest::FreshDatabase());
    c->ExecSQL(QStringLiteral("CREATE TABLE TBN_TEST (IBNID INTEGER NOT NULL PRIMARY KEY, "
                              "SBNDESC VARCHAR(60), IBNNUM INTEGER)"));
    raw(*c); // warm-up
    const double r = best(raw, *c);
    const double l = best(layer, *c);
    std::printf("post %d rows: raw QSqlQuery %.1f ms, TBrQueryCollection %.1f ms, ratio %.2fx "
                "(target <= 1.30x)\n",
                kRows, r, l, l / r);
    // The floor: one INSERT prepared once and executed per row, on a database whose only index
    // is the new table's primary key (its statistics computed now); an INSERT ... VALUES has no
    // plan for the optimizer to choose.
    c->RecomputeIndexStatistics();
    const double f = best(raw, *c);
    std::printf("floor (the same INSERT, statistics right): %.1f ms, %.1f us a row; layer / floor "
                "%.2fx\n",
                f, f * 1000.0 / kRows, l / f);
    return 0;
}
