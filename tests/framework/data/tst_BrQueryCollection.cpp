// Datasets on the database: parameters, packets, posting, refresh, notifications.
#include "BrExceptions.h"
#include "BrQueryCollection.h"
#include "BrSQLConnection.h"
#include "BrSqlScript.h"
#include "BrTransaction.h"
#include "EmsTestSupport.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

// The tests share one connection and two tables. TQC_TEST is rewritten by fill at the start of the
// tests that depend on its rows; TQC_LOG keeps its rows from test to test unless a test empties
// it.
class tst_BrQueryCollection : public QObject
{
    Q_OBJECT

    std::unique_ptr<TBrSQLConnection> c;

    // The condition is pasted into the SQL as it stands, so literals in it need their own quotes.
    // The default, 1=1, counts the whole table.
    int count(const QString &where = QStringLiteral("1=1"))
    {
        return c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TQC_TEST WHERE ") + where)
            .toInt();
    }

    // Leaves exactly the rows 1 to n, with number ten times the key: fill(3) ends with 3, 'Riga
    // 3', 30. The date and the blobs stay null. fill(0) just empties the table. A QVERIFY that
    // fails here returns from fill, not from the test that called it.
    void fill(int n)
    {
        c->ExecSQL(QStringLiteral("DELETE FROM TQC_TEST"));
        TBrTransaction tr(c.get());
        QVERIFY(tr.StartTransaction());
        // Made and prepared after StartTransaction on purpose: a statement prepared earlier would
        // run outside the transaction, as queryPreparedBeforeTheTransactionEscapesItsRollback
        // shows.
        QSqlQuery q(c->Database());
        QVERIFY(q.prepare(
            QStringLiteral("INSERT INTO TQC_TEST (IQCID, SQCDESC, IQCNUM) VALUES (?, ?, ?)")));
        for (int i = 1; i <= n; ++i) {
            q.bindValue(0, i);
            q.bindValue(1, QStringLiteral("Riga %1").arg(i));
            q.bindValue(2, i * 10);
            QVERIFY(q.exec());
        }
        tr.Commit();
    }

    // Hands back a dataset that is not open yet, so the caller can still set parameters, packet
    // size and statements. The caller owns it; the connection stays with the fixture and must
    // outlive it.
    std::unique_ptr<TBrQueryCollection> query(const QString &sql)
    {
        auto q = std::make_unique<TBrQueryCollection>();
        q->Name = QStringLiteral("xqcTest");
        q->SetConnection(c.get());
        q->SetCommandText(sql);
        return q;
    }

private slots:
    void initTestCase()
    {
        c = EmsTest::Connect(EmsTest::FreshDatabase());
        // The CHECK is what the refused posts rely on: -1 breaks it at execution, while null and
        // zero pass.
        c->ExecSQL(QStringLiteral(
            "CREATE TABLE TQC_TEST (IQCID INTEGER NOT NULL PRIMARY KEY, SQCDESC VARCHAR(60), "
            "IQCNUM INTEGER, DQCDATA DATE, BQCNOTE BLOB SUB_TYPE TEXT, BQCFOTO BLOB SUB_TYPE 0, "
            "CONSTRAINT CK_TQC_NUM CHECK (IQCNUM IS NULL OR IQCNUM >= 0))"));
        c->ExecSQL(QStringLiteral("CREATE TABLE TQC_LOG (ILOGID INTEGER NOT NULL PRIMARY KEY, "
                                  "IQCID INTEGER, SLOGTEXT VARCHAR(60))"));
    }

    // The select, the parameter and the fields are each spelled in a different case from the one
    // used to look them up. For an unknown name FindField returns null, while FieldByName throws.
    void fieldAndParameterNamesIgnoreCase()
    {
        fill(3);
        auto q = query(QStringLiteral("SELECT iQcId, sQcDesc FROM TQC_TEST WHERE iqcid = :IdRiga"));
        q->ParamByName(QStringLiteral("IDRIGA"))->SetAsInteger(2);
        q->Open();
        QCOMPARE(q->RecordCount(), 1);
        QCOMPARE(q->FieldByName(QStringLiteral("sqcdesc"))->AsString(), QStringLiteral("Riga 2"));
        QCOMPARE(q->FieldByName(QStringLiteral("SQCDESC"))->AsString(), QStringLiteral("Riga 2"));
        QCOMPARE(q->FieldByName(QStringLiteral("SQCDESC"))->Size, 60); // characters, not bytes
        QVERIFY(q->FindField(QStringLiteral("nothere")) == nullptr);
        QVERIFY_THROWS_EXCEPTION(EBrError, q->FieldByName(QStringLiteral("nothere")));
    }

    // :N and :n are one parameter, so a single assignment has to reach both places. With 4 the
    // conditions become IQCID >= 4 and IQCNUM >= 40, which leaves rows 4 and 5.
    void repeatedParameterBoundEverywhere()
    {
        fill(5);
        auto q = query(QStringLiteral(
            "SELECT IQCID FROM TQC_TEST WHERE IQCID >= :N AND IQCNUM >= :n * 10 ORDER BY IQCID"));
        QCOMPARE(q->Params().Count(), 1);
        q->ParamByName(QStringLiteral("N"))->SetAsInteger(4);
        q->Open();
        QCOMPARE(q->RecordCount(), 2);
        QCOMPARE(q->Fields(0)->AsInteger(), 4);
    }

    // A colon inside a string, a block comment or a line comment starts no parameter. The line
    // comment ends at the \n, so :YES after it counts again. The statement is only parsed here,
    // never opened.
    void quotedColonsAndCommentsAreNotParameters()
    {
        auto q =
            query(QStringLiteral("SELECT ':NOPE' AS S /* :NEITHER */ FROM RDB$DATABASE -- :NO\n"
                                 "WHERE 1 = :YES"));
        QCOMPARE(q->Params().Names(), QStringList{QStringLiteral("YES")});
    }

    // An unassigned parameter is not taken as null: Open throws, the message names the parameter,
    // and the dataset stays closed.
    void unassignedParameterIsReported()
    {
        auto q = query(QStringLiteral("SELECT IQCID FROM TQC_TEST WHERE IQCID = :ID"));
        try {
            q->Open();
            QFAIL("open without a parameter value");
        } catch (const EBrError &e) {
            QVERIFY(e.Message().contains(QStringLiteral("ID")));
        }
        QVERIFY(!q->Active());
    }

    void typedNullParameter()
    {
        fill(2);
        c->ExecSQL(QStringLiteral("UPDATE TQC_TEST SET DQCDATA = NULL WHERE IQCID = 1"));
        c->ExecSQL(QStringLiteral("UPDATE TQC_TEST SET DQCDATA = '2020-09-01' WHERE IQCID = 2"));
        // With a null :D the comparison is unknown for every row, so only the second half can
        // match, and it finds row 1. With a date the CAST is not null, so only the first half can
        // match, and it finds row 2.
        auto q = query(QStringLiteral("SELECT IQCID FROM TQC_TEST WHERE (DQCDATA = :D) OR "
                                      "(DQCDATA IS NULL AND CAST(:D AS DATE) IS NULL)"));
        // A null value carries no type of its own, so the caller states it along with the null.
        q->ParamByName(QStringLiteral("D"))->SetNull(ftDate);
        q->Open();
        QCOMPARE(q->RecordCount(), 1);
        QCOMPARE(q->Fields(0)->AsInteger(), 1);
        q->Close();
        q->ParamByName(QStringLiteral("D"))->SetAsDate(QDate(2020, 9, 1));
        q->Open();
        QCOMPARE(q->Fields(0)->AsInteger(), 2);
    }

    // Sixty rows in packets of 25 arrive as 25, 25 and 10. Moving to the last loaded row fetches
    // nothing; only the step past it brings the next packet.
    void packetsAreFetchedAsNeeded()
    {
        fill(60);
        auto q = query(QStringLiteral("SELECT IQCID FROM TQC_TEST ORDER BY IQCID"));
        q->PacketRecords = 25;
        QSignalSpy appended(q.get(), &TBrDataSet::RowsAppended);
        q->Open();
        QCOMPARE(q->RecordCount(), 25);
        QVERIFY(!q->AllFetched());
        q->SetRecNo(25);
        QCOMPARE(q->RecordCount(), 25);
        q->Next();
        QCOMPARE(q->RecordCount(), 50);
        QCOMPARE(q->Fields(0)->AsInteger(), 26);
        // The spy was set before Open, so a count of one shows that the first packet is not
        // announced by RowsAppended, only the one added later.
        QCOMPARE(appended.count(), 1);
        int seen = 0;
        // Starts again from the first row, so rows already loaded are counted once and the last,
        // short packet is fetched on the way.
        for (q->First(); !q->Eof(); q->Next())
            ++seen;
        QCOMPARE(seen, 60);
        QVERIFY(q->AllFetched());
    }

    // Open loads 25 rows and the commit comes while 35 are still unread. The loop afterwards must
    // still deliver them all, so a caller may open a dataset inside a short transaction and scroll
    // it later.
    void packetsOpenedInATransactionOutliveItsCommit()
    {
        fill(60);
        auto q = query(QStringLiteral("SELECT IQCID FROM TQC_TEST ORDER BY IQCID"));
        q->PacketRecords = 25;
        {
            TBrTransaction tr(c.get());
            QVERIFY(tr.StartTransaction());
            q->Open();
            tr.Commit();
        }
        QList<int> ids;
        for (q->First(); !q->Eof(); q->Next())
            ids << q->Fields(0)->AsInteger();
        QCOMPARE(ids.size(), 60);
        QCOMPARE(ids.last(), 60);
    }

    // An empty result is still a successful open: AfterOpen fires, and DataChanged too, so
    // attached controls can clear themselves. Eof and Bof are both true, and RecNo is 0 because
    // records count from 1.
    void afterOpenOnEmptyResult()
    {
        fill(0);
        auto q = query(QStringLiteral("SELECT IQCID FROM TQC_TEST"));
        QSignalSpy opened(q.get(), &TBrDataSet::AfterOpen);
        QSignalSpy closed(q.get(), &TBrDataSet::AfterClose);
        QSignalSpy data(q.get(), &TBrDataSet::DataChanged);
        q->Open();
        QCOMPARE(opened.count(), 1);
        QCOMPARE(closed.count(), 0);
        QVERIFY(data.count() >= 1);
        QVERIFY(q->IsEmpty());
        QVERIFY(q->Eof() && q->Bof());
        QCOMPARE(q->RecNo(), 0);
    }

    // One Post runs both statements of SQLUpdate in order. Parameters take the field of the same
    // name whatever its case, :BRCURRID the key of the current row and :BRGENID a new key; a value
    // added by the handler beats the field's.
    void postRunsStatementsInOneTransactionWithHandlerValuesWinning()
    {
        fill(2);
        auto q =
            query(QStringLiteral("SELECT IQCID, SQCDESC, IQCNUM FROM TQC_TEST ORDER BY IQCID"));
        q->SQLUpdate.Add(QStringLiteral("UPDATE TQC_TEST SET SQCDESC = :SQCDESC, IQCNUM = :IQCNUM "
                                        "WHERE IQCID = :BRCURRID"));
        q->SQLUpdate.Add(QStringLiteral("INSERT INTO TQC_LOG (ILOGID, IQCID, SLOGTEXT) VALUES "
                                        "(:BRGENID, :BRCURRID, :sqcdesc)"));
        QList<int> kinds;
        connect(q.get(), &TBrQueryCollection::BrBeforeExec, this,
                [&](TBrQueryProp &prop, bool &run) {
                    kinds << prop.Kind;
                    // Index is the statement's place in its list, from 0. The override is
                    // therefore given to the UPDATE alone, and 777 must reach the table in place
                    // of the 5 typed below.
                    if (prop.Index == 0)
                        prop.FieldValue->Add(QStringLiteral("IQCNUM"), 777, 0);
                    run = true;
                });
        q->Open();
        q->Edit();
        q->FieldByName(QStringLiteral("SQCDESC"))->SetAsString(QStringLiteral("Cambiata"));
        q->FieldByName(QStringLiteral("IQCNUM"))->SetAsInteger(5);
        q->Post();
        // The second statement is an INSERT but is still reported as skUpdate: the kind tells
        // which list it comes from, not its SQL verb.
        QCOMPARE(kinds, (QList<int>{skUpdate, skUpdate}));
        QCOMPARE(count(QStringLiteral("IQCID = 1 AND SQCDESC = 'Cambiata' AND IQCNUM = 777")), 1);
        QCOMPARE(c->SelectValue(QStringLiteral("SELECT SLOGTEXT FROM TQC_LOG WHERE IQCID = 1"))
                     .toString(),
                 QStringLiteral("Cambiata"));
        // Allocated keys start at 1000000, far above the small ones fill writes, so the two cannot
        // collide.
        QVERIFY(c->SelectValue(QStringLiteral("SELECT MIN(ILOGID) FROM TQC_LOG")).toInt() >=
                1000000);
        QVERIFY(!c->InTransaction());
    }

    // The log INSERT comes first and succeeds; the UPDATE after it breaks the check. The log row
    // must vanish with it, the transaction must be closed and the dataset still editing. Posting
    // again with 3 runs both statements from the start, hence exactly one log row.
    void failingStatementRollsBackTheWholePost()
    {
        fill(1);
        // fill does not touch this table, and the counts below are exact, so rows from the earlier
        // test have to go.
        c->ExecSQL(QStringLiteral("DELETE FROM TQC_LOG"));
        auto q = query(QStringLiteral("SELECT IQCID, SQCDESC, IQCNUM FROM TQC_TEST"));
        q->SQLUpdate.Add(
            QStringLiteral("INSERT INTO TQC_LOG (ILOGID, IQCID) VALUES (:BRGENID, :BRCURRID)"));
        q->SQLUpdate.Add(
            QStringLiteral("UPDATE TQC_TEST SET IQCNUM = :IQCNUM WHERE IQCID = :BRCURRID"));
        q->Open();
        q->Edit();
        q->FieldByName(QStringLiteral("IQCNUM"))->SetAsInteger(-1); // refused by the check
        QVERIFY_THROWS_EXCEPTION(EBrDatabaseError, q->Post());
        QCOMPARE(q->State(), dsEdit); // the user can still mend the value
        QCOMPARE(c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TQC_LOG")).toInt(), 0);
        QCOMPARE(count(QStringLiteral("IQCNUM = 10")), 1);
        QVERIFY(!c->InTransaction());
        q->FieldByName(QStringLiteral("IQCNUM"))->SetAsInteger(3);
        q->Post();
        QCOMPARE(c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TQC_LOG")).toInt(), 1);
    }

    // Both fields were edited and neither was stored, so Cancel has to bring back the two old
    // values, not just the refused one.
    void cancelAfterRefusedPostShowsTheStoredRow()
    {
        fill(1);
        auto q = query(QStringLiteral("SELECT IQCID, SQCDESC, IQCNUM FROM TQC_TEST"));
        q->SQLUpdate.Add(QStringLiteral("UPDATE TQC_TEST SET SQCDESC = :SQCDESC, IQCNUM = :IQCNUM "
                                        "WHERE IQCID = :BRCURRID"));
        q->Open();
        q->Edit();
        q->FieldByName(QStringLiteral("SQCDESC"))->SetAsString(QStringLiteral("Mai scritta"));
        q->FieldByName(QStringLiteral("IQCNUM"))->SetAsInteger(-1); // refused by the check
        QVERIFY_THROWS_EXCEPTION(EBrDatabaseError, q->Post());
        q->Cancel();
        QCOMPARE(q->State(), dsBrowse);
        QCOMPARE(q->FieldByName(QStringLiteral("SQCDESC"))->AsString(), QStringLiteral("Riga 1"));
        QCOMPARE(q->FieldByName(QStringLiteral("IQCNUM"))->AsInteger(), 10);
        // Reads the row store directly, by row and column from 0, to show that the refused values
        // were not left there behind the field objects.
        QCOMPARE(q->RowValue(0, 1).toString(), QStringLiteral("Riga 1"));
        QCOMPARE(count(QStringLiteral("SQCDESC = 'Riga 1' AND IQCNUM = 10")), 1);
    }

    // The key field is never assigned. Post draws a key for :BRGENID and puts it into the field as
    // well, so the new row can be found by it straight away.
    void insertGetsKeyFromAllocator()
    {
        fill(0);
        auto q = query(QStringLiteral("SELECT IQCID, SQCDESC FROM TQC_TEST"));
        q->SQLInsert.Add(
            QStringLiteral("INSERT INTO TQC_TEST (IQCID, SQCDESC) VALUES (:BRGENID, :SQCDESC)"));
        q->Open();
        q->Append();
        q->FieldByName(QStringLiteral("SQCDESC"))->SetAsString(QStringLiteral("Nuova"));
        q->Post();
        const int id = q->FieldByName(QStringLiteral("IQCID"))->AsInteger();
        QVERIFY(id >= 1000000);
        QCOMPARE(count(QStringLiteral("IQCID = %1 AND SQCDESC = 'Nuova'").arg(id)), 1);
    }

    // Having update statements does not permit the other kinds. Delete is refused at once and the
    // row stays; Insert is accepted and only its Post throws, so Cancel is needed to drop the new
    // row from the dataset.
    void kindWithoutStatementIsRefused()
    {
        fill(1);
        auto q = query(QStringLiteral("SELECT IQCID, SQCDESC FROM TQC_TEST"));
        q->SQLUpdate.Add(
            QStringLiteral("UPDATE TQC_TEST SET SQCDESC = :SQCDESC WHERE IQCID = :BRCURRID"));
        q->Open();
        try {
            q->Delete();
            QFAIL("delete without a statement");
        } catch (const EBrError &e) {
            QVERIFY(e.Message().contains(QStringLiteral("Cancellazione non consentita")));
        }
        QCOMPARE(q->RecordCount(), 1);
        QCOMPARE(count(), 1);
        q->Insert();
        QVERIFY_THROWS_EXCEPTION(EBrError, q->Post());
        q->Cancel();
        QCOMPARE(q->RecordCount(), 1);
        QCOMPARE(count(), 1);
    }

    // With run set to false the statement is passed over and Post still ends without an error. The
    // stored text therefore stays as fill wrote it.
    void skippedStatementDoesNotRun()
    {
        fill(1);
        auto q = query(QStringLiteral("SELECT IQCID, SQCDESC FROM TQC_TEST"));
        q->SQLUpdate.Add(
            QStringLiteral("UPDATE TQC_TEST SET SQCDESC = :SQCDESC WHERE IQCID = :BRCURRID"));
        connect(q.get(), &TBrQueryCollection::BrBeforeExec, this,
                [](TBrQueryProp &, bool &run) { run = false; });
        q->Open();
        q->Edit();
        q->Fields(1)->SetAsString(QStringLiteral("Mai scritta"));
        q->Post();
        QCOMPARE(count(QStringLiteral("SQCDESC = 'Riga 1'")), 1);
    }

    void autoBuildSql()
    {
        fill(2);
        // The four columns cover the cases: the key goes to the WHERE and is not set, a plain
        // column is written, an aliased one is written under its real name from the parameter
        // named after the alias, and the expression DOPPIO is left out.
        auto q = query(QStringLiteral("SELECT T.IQCID, T.SQCDESC, T.IQCNUM AS NUMERO, "
                                      "T.IQCNUM * 2 AS DOPPIO FROM TQC_TEST T ORDER BY IQCID"));
        q->AutoBuildSQL = true;
        QCOMPARE(q->BuildStatement(skDelete),
                 QStringLiteral("DELETE FROM TQC_TEST WHERE IQCID = :BRCURRID"));
        QCOMPARE(q->BuildStatement(skUpdate),
                 QStringLiteral("UPDATE TQC_TEST SET SQCDESC = :SQCDESC, IQCNUM = :NUMERO WHERE "
                                "IQCID = :BRCURRID"));
        q->Open();
        q->Edit();
        q->FieldByName(QStringLiteral("NUMERO"))->SetAsInteger(42);
        q->Post();
        QCOMPARE(count(QStringLiteral("IQCID = 1 AND IQCNUM = 42")), 1);
        // NUMERO is left unset here; the key comes from the allocator, as with a hand-written
        // INSERT.
        q->Append();
        q->FieldByName(QStringLiteral("SQCDESC"))->SetAsString(QStringLiteral("Auto"));
        q->Post();
        QCOMPARE(count(QStringLiteral("SQCDESC = 'Auto' AND IQCID >= 1000000")), 1);
        q->First();
        q->Delete();
        QCOMPARE(count(QStringLiteral("IQCID = 1")), 0);
        // Two rows at first, one appended and one deleted. The dataset drops the deleted row
        // without being reopened.
        QCOMPARE(q->RecordCount(), 2);

        // A join writes the first table's columns only.
        auto join = query(QStringLiteral("SELECT A.IQCID, A.SQCDESC, B.SLOGTEXT FROM TQC_TEST A "
                                         "INNER JOIN TQC_LOG B ON B.IQCID = A.IQCID"));
        // SLOGTEXT belongs to the joined table and is left out. AutoBuildSQL was not set on this
        // dataset: BuildStatement can be called without it.
        QCOMPARE(join->BuildStatement(skUpdate),
                 QStringLiteral("UPDATE TQC_TEST SET SQCDESC = :SQCDESC WHERE IQCID = :BRCURRID"));
        QCOMPARE(
            join->BuildStatement(skInsert),
            QStringLiteral("INSERT INTO TQC_TEST (IQCID, SQCDESC) VALUES (:BRGENID, :SQCDESC)"));
        // Tables listed with a comma give no statement at all, unlike an explicit join.
        auto comma = query(QStringLiteral("SELECT A.IQCID FROM TQC_TEST A, TQC_LOG B"));
        QVERIFY(comma->BuildStatement(skUpdate).isEmpty());
    }

    // The key is shown as ID but the statements must name the real column, IQCID, and must not
    // write it as ordinary data. The value for :BRCURRID has to come from the field ID: on the
    // last row that is 2.
    void autoBuildSqlKeyWithAlias()
    {
        fill(2);
        auto q =
            query(QStringLiteral("SELECT T.IQCID AS ID, T.SQCDESC FROM TQC_TEST T ORDER BY 1"));
        q->AutoBuildSQL = true;
        QCOMPARE(q->BuildStatement(skDelete),
                 QStringLiteral("DELETE FROM TQC_TEST WHERE IQCID = :BRCURRID"));
        QCOMPARE(q->BuildStatement(skUpdate),
                 QStringLiteral("UPDATE TQC_TEST SET SQCDESC = :SQCDESC WHERE IQCID = :BRCURRID"));
        QCOMPARE(
            q->BuildStatement(skInsert),
            QStringLiteral("INSERT INTO TQC_TEST (IQCID, SQCDESC) VALUES (:BRGENID, :SQCDESC)"));
        q->Open();
        q->Last();
        q->Edit();
        q->FieldByName(QStringLiteral("SQCDESC"))->SetAsString(QStringLiteral("Per alias"));
        q->Post();
        QCOMPARE(count(QStringLiteral("IQCID = 2 AND SQCDESC = 'Per alias'")), 1);
    }

    // Each select has the same three writable columns, with IQCNUM after the awkward part. A comma
    // in a comment must not split the list, and an apostrophe in a comment or a double-quoted name
    // must not open a string, which would swallow the columns that follow.
    void autoBuildSqlWritesEveryColumnPastCommentsAndQuotedNames_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("comma in a block comment")
            << "SELECT IQCID, SQCDESC /* , IQCNUM */, IQCNUM FROM TQC_TEST";
        QTest::newRow("quote in a block comment")
            << "SELECT IQCID, SQCDESC /* l'ultima */, IQCNUM FROM TQC_TEST";
        QTest::newRow("quote and comma in a line comment")
            << "SELECT IQCID, SQCDESC -- l'ultima, IQCNUM\n, IQCNUM FROM TQC_TEST";
        QTest::newRow("quote in a double-quoted name")
            << "SELECT IQCID, SQCDESC, IQCNUM * 2 AS \"l'altro\", IQCNUM FROM TQC_TEST";
    }

    void autoBuildSqlWritesEveryColumnPastCommentsAndQuotedNames()
    {
        QFETCH(QString, sql);
        fill(1);
        auto q = query(sql);
        q->AutoBuildSQL = true;
        // One expected statement serves all the data rows, since comments and the calculated
        // column add nothing to it. The post that follows proves that the database accepts it and
        // that IQCNUM is really written.
        QCOMPARE(q->BuildStatement(skUpdate),
                 QStringLiteral("UPDATE TQC_TEST SET SQCDESC = :SQCDESC, IQCNUM = :IQCNUM WHERE "
                                "IQCID = :BRCURRID"));
        q->Open();
        q->Edit();
        q->FieldByName(QStringLiteral("SQCDESC"))->SetAsString(QStringLiteral("Scritta"));
        q->FieldByName(QStringLiteral("IQCNUM"))->SetAsInteger(7);
        q->Post();
        QCOMPARE(count(QStringLiteral("IQCID = 1 AND SQCDESC = 'Scritta' AND IQCNUM = 7")), 1);
    }

    void keptRowsComeBack()
    {
        fill(3);
        {
            // Holds the rows matching the condition, here keys up to 2, and puts them back when it
            // goes out of scope. It must stay in a named variable: a discarded result would be
            // destroyed at once, before the changes below.
            const auto restore =
                EmsTest::KeepRows(c.get(), QStringLiteral("TQC_TEST"), QStringLiteral("IQCID"),
                                  QStringLiteral("IQCID <= :N"), {{QStringLiteral("N"), 2}});
            c->ExecSQL(QStringLiteral(
                "UPDATE TQC_TEST SET SQCDESC = 'Cambiata', IQCNUM = NULL WHERE IQCID = 1"));
            c->ExecSQL(QStringLiteral("DELETE FROM TQC_TEST WHERE IQCID = 2"));
            // Key 0 meets the condition but was not there at the start, so restoring has to remove
            // it, besides mending row 1 and bringing back row 2.
            c->ExecSQL(QStringLiteral("INSERT INTO TQC_TEST (IQCID, SQCDESC) VALUES (0, 'Nuova')"));
            c->ExecSQL(QStringLiteral("UPDATE TQC_TEST SET SQCDESC = 'Fuori' WHERE IQCID = 3"));
        }
        QCOMPARE(count(QStringLiteral("IQCID = 1 AND SQCDESC = 'Riga 1' AND IQCNUM = 10")), 1);
        QCOMPARE(count(QStringLiteral("IQCID = 2 AND SQCDESC = 'Riga 2' AND IQCNUM = 20")), 1);
        QCOMPARE(count(QStringLiteral("IQCID = 0")), 0);
        QCOMPARE(count(QStringLiteral("IQCID = 3 AND SQCDESC = 'Fuori'")), 1); // not kept
    }

    // Refresh follows the row by its key, not by its position, even when the new data sorts it
    // elsewhere.
    void refreshKeepsTheCurrentRow()
    {
        fill(30);
        auto q = query(QStringLiteral("SELECT IQCID, SQCDESC FROM TQC_TEST ORDER BY SQCDESC"));
        q->PacketRecords = 10;
        q->Open();
        // The order is by text: Riga 1, Riga 10 to 19, Riga 2, Riga 20 and so on. Riga 27 is
        // therefore the 20th row, and Locate has to fetch past the first packet of ten to reach
        // it.
        QVERIFY(q->Locate(QStringLiteral("IQCID"), 27));
        c->ExecSQL(QStringLiteral("UPDATE TQC_TEST SET SQCDESC = 'A prima' WHERE IQCID = 27"));
        QSignalSpy data(q.get(), &TBrDataSet::DataChanged);
        q->Refresh();
        QCOMPARE(q->FieldByName(QStringLiteral("IQCID"))->AsInteger(), 27);
        QCOMPARE(q->FieldByName(QStringLiteral("SQCDESC"))->AsString(), QStringLiteral("A prima"));
        // 'A prima' sorts before every 'Riga', so the row has moved from 20th to first and the
        // cursor has gone with it.
        QCOMPARE(q->RecNo(), 1);
        QVERIFY(!data.isEmpty());
        // A null field pointer stands for the whole record, as opposed to a change in one field.
        QVERIFY(data.last().at(0).value<TBrField *>() == nullptr);
        c->ExecSQL(QStringLiteral("DELETE FROM TQC_TEST WHERE IQCID = 27"));
        q->Refresh(); // the row is gone: the same position
        QCOMPARE(q->RecNo(), 1);
    }

    // Reopen: a browsing dataset reads its rows again with the parameters now set, as another
    // connection left them, and stays browsing: one new set of rows for its controls, no change
    // of state. A failure leaves it closed; a closed dataset is simply opened.
    void reopenReadsAgainAndStaysBrowsing()
    {
        fill(3);
        auto q = query(QStringLiteral("SELECT IQCID, SQCDESC FROM TQC_TEST WHERE IQCID >= :ID "
                                      "ORDER BY IQCID"));
        q->ParamByName(QStringLiteral("ID"))->SetAsInteger(1);
        q->Reopen(); // closed: opened
        QCOMPARE(q->State(), dsBrowse);
        QCOMPARE(q->RecordCount(), 3);
        q->Next();
        QCOMPARE(q->RecNo(), 2);

        // A second connection to the same database makes the change, so the dataset can show it
        // only by really reading again.
        auto other = EmsTest::Connect(c->Database().databaseName(), false);
        other->ExecSQL(QStringLiteral("UPDATE TQC_TEST SET SQCDESC = 'Altra' WHERE IQCID = 2"));
        // The spies are set after the first Reopen, so they count from the second one on.
        QSignalSpy state(q.get(), &TBrDataSet::StateChanged);
        QSignalSpy data(q.get(), &TBrDataSet::DataChanged);
        QSignalSpy rows(q.get(), &TBrDataSet::RowsReset);
        QSignalSpy opened(q.get(), &TBrDataSet::AfterOpen);
        QSignalSpy closed(q.get(), &TBrDataSet::AfterClose);
        // Raising the parameter from 1 to 2 leaves rows 2 and 3. The cursor stood on record 2 and
        // ends on record 1: Reopen starts from the top, where Refresh would look for the same row.
        q->ParamByName(QStringLiteral("ID"))->SetAsInteger(2);
        q->Reopen();
        QCOMPARE(q->State(), dsBrowse);
        QCOMPARE(q->RecNo(), 1);
        QCOMPARE(q->RecordCount(), 2);
        QCOMPARE(q->FieldByName(QStringLiteral("SQCDESC"))->AsString(), QStringLiteral("Altra"));
        QCOMPARE(state.count(), 0);
        QCOMPARE(rows.count(), 1);
        // AfterOpen fires for the new rows but AfterClose does not, so handlers must not expect
        // the two in pairs across a Reopen.
        QCOMPARE(opened.count(), 1);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(data.count(), 1);
        QVERIFY(data.first().at(0).value<TBrField *>() == nullptr);

        other->ExecSQL(QStringLiteral("UPDATE TQC_TEST SET SQCDESC = 'Terza' WHERE IQCID = 2"));
        q->Reopen();
        QCOMPARE(q->FieldByName(QStringLiteral("SQCDESC"))->AsString(), QStringLiteral("Terza"));

        // The column does not exist, so the database refuses the new text. The parameter is
        // assigned again because the text was replaced.
        q->SetCommandText(QStringLiteral("SELECT NOPE FROM TQC_TEST WHERE IQCID >= :ID"));
        q->ParamByName(QStringLiteral("ID"))->SetAsInteger(1);
        QVERIFY_THROWS_EXCEPTION(EBrDatabaseError, q->Reopen());
        QVERIFY(!q->Active());
        QVERIFY(q->IsEmpty());
        // The total since the spy was set: the two good reopens were silent, and only the failure
        // changed the state, from browsing to closed.
        QCOMPARE(state.count(), 1);
    }

    // The handler answers through the bool it gets by reference; false leaves the cursor on its
    // row. It reads allow at each call, so the same connection first refuses and then permits.
    void beforeScrollCanRefuse()
    {
        fill(3);
        auto q = query(QStringLiteral("SELECT IQCID FROM TQC_TEST ORDER BY IQCID"));
        q->Open();
        bool allow = false;
        connect(q.get(), &TBrDataSet::BeforeScroll, this, [&](bool &a) { a = allow; });
        q->Next();
        QCOMPARE(q->RecNo(), 1);
        allow = true;
        q->Next();
        QCOMPARE(q->RecNo(), 2);
    }

    void textAndBinaryBlobs()
    {
        fill(1);
        const QString text = QStringLiteral("Perché è così: àèìòù «citazione» €");
        // The length is given because the data begins with a zero byte; without it the array would
        // end there and be empty. Three escaped bytes and the five letters make 8.
        const QByteArray bytes("\x00\xFF\x10photo", 8);
        QSqlQuery u(c->Database());
        QVERIFY(u.prepare(
            QStringLiteral("UPDATE TQC_TEST SET BQCNOTE = ?, BQCFOTO = ? WHERE IQCID = 1")));
        u.bindValue(0, text);
        u.bindValue(1, bytes);
        QVERIFY(u.exec());
        QCOMPARE(u.numRowsAffected(), 1);
        auto q = query(QStringLiteral("SELECT IQCID, BQCNOTE, BQCFOTO FROM TQC_TEST"));
        q->Open();
        // The blob's subtype decides the field type: text gives ftMemo, read as a string, and
        // binary gives ftBlob, read as bytes.
        QCOMPARE(q->Fields(1)->DataType, ftMemo);
        QCOMPARE(q->Fields(2)->DataType, ftBlob);
        QCOMPARE(q->Fields(1)->AsString(), text);
        QCOMPARE(q->Fields(2)->AsBytes(), bytes);
        // The driver itself hands text blobs back as UTF-8 bytes.
        QSqlQuery raw(c->Database());
        QVERIFY(raw.exec(QStringLiteral("SELECT BQCNOTE FROM TQC_TEST")) && raw.next());
        QCOMPARE(QString::fromUtf8(raw.value(0).toByteArray()), text);
    }

    // ExecSQL returns how many rows were changed: keys 2, 3 and 4 in the first call. Matching no
    // row gives 0 and is not an error.
    void numRowsAffectedOfUpdate()
    {
        fill(4);
        QCOMPARE(c->ExecSQL(QStringLiteral("UPDATE TQC_TEST SET IQCNUM = 0 WHERE IQCID > 1")), 3);
        QCOMPARE(c->ExecSQL(QStringLiteral("UPDATE TQC_TEST SET IQCNUM = 0 WHERE IQCID > 99")), 0);
    }

    // Pins down how the driver behaves, which the rest of the code has to respect: a query belongs
    // to the transaction in force when it was prepared, not when it is executed. Statements meant
    // to be undone together must be prepared after StartTransaction.
    void queryPreparedBeforeTheTransactionEscapesItsRollback()
    {
        fill(2);
        QSqlQuery early(c->Database());
        QVERIFY(
            early.prepare(QStringLiteral("UPDATE TQC_TEST SET SQCDESC = 'fuori' WHERE IQCID = 2")));
        TBrTransaction tr(c.get());
        QVERIFY(tr.StartTransaction());
        QSqlQuery inside(c->Database());
        // Works on row 1 while the early statement changes row 2: two transactions writing the
        // same row would conflict.
        QVERIFY(inside.exec(QStringLiteral("UPDATE TQC_TEST SET IQCNUM = 999 WHERE IQCID = 1")));
        QVERIFY(early.exec());
        tr.Rollback();
        // The statement prepared early committed on its own; the one inside was undone.
        QCOMPARE(count(QStringLiteral("SQCDESC = 'fuori'")), 1);
        QCOMPARE(count(QStringLiteral("IQCNUM = 999")), 0);
    }

    void errorWhileFetchingIsAnError()
    {
        // Created before the procedure, which refers to it by name.
        c->ExecSQL(QStringLiteral("CREATE EXCEPTION E_QC_TEST 'errore nel calcolo'"));
        // With N = 0 the procedure raises its error before giving any row; with N = 1 it gives one
        // row and fails on the next fetch. SET TERM makes ^ the terminator, so the semicolons
        // inside the body do not cut the script there.
        TBrSqlScript::Run(
            c.get(),
            QStringLiteral(
                "SET TERM ^ ;\n"
                "CREATE PROCEDURE PQC_FAIL (N INTEGER) RETURNS (R INTEGER) AS\n"
                "BEGIN\n  R = 1;\n  IF (N > 0) THEN SUSPEND;\n  EXCEPTION E_QC_TEST;\nEND^\n"
                "SET TERM ; ^\n"));
        // The failure comes while the first row is being read and must be thrown, not returned as
        // an empty value.
        QVERIFY_THROWS_EXCEPTION(EBrDatabaseError,
                                 c->SelectValue(QStringLiteral("SELECT R FROM PQC_FAIL(0)")));
        auto q = query(QStringLiteral("SELECT R FROM PQC_FAIL(1)"));
        try {
            // One good row comes before the error, so it may surface in Open or only in FetchAll;
            // the try covers both. Taking it for the end of the data would show a cut result as a
            // complete one.
            q->Open();
            q->FetchAll();
            QFAIL("the procedure's error was swallowed");
        } catch (const EBrDatabaseError &e) {
            QVERIFY(e.Message().contains(QStringLiteral("errore nel calcolo")));
        }
    }

    // Inside an open transaction Post joins it and does not commit on its own. After three posts
    // the outer transaction is still active, and undoing it removes all three rows.
    void postInsideAnOuterTransactionIsUndoneWithIt()
    {
        fill(1);
        auto q = query(QStringLiteral("SELECT IQCID, SQCDESC FROM TQC_TEST"));
        q->AutoBuildSQL = true;
        q->Open();
        {
            TBrTransaction tr(c.get());
            QVERIFY(tr.StartTransaction());
            for (int i = 0; i < 3; ++i) {
                q->Append();
                q->Fields(1)->SetAsString(QStringLiteral("In blocco"));
                q->Post();
            }
            QVERIFY(c->InTransaction());
        } // destroyed without commit: rolled back
        QCOMPARE(count(QStringLiteral("SQCDESC = 'In blocco'")), 0);
    }

    // A detail reopened row after row with its statement prepared once: every open reads its own
    // parameters, a new text or a release prepares again, and a transaction in between does
    // not leave a statement bound to it.
    void keptStatementReusedAcrossOpens()
    {
        // Five rows, but the loop asks for six keys: the last open finds nothing, and in the
        // second round the kept statement must still work after that empty result.
        fill(5);
        auto q = query(QStringLiteral("SELECT SQCDESC FROM TQC_TEST WHERE IQCID = :ID"));
        q->KeepPrepared = true;
        for (int round = 0; round < 2; ++round) {
            for (int id = 1; id <= 6; ++id) {
                q->ParamByName(QStringLiteral("ID"))->SetAsInteger(id);
                q->Open();
                if (id <= 5)
                    QCOMPARE(q->Fields(0)->AsString(), QStringLiteral("Riga %1").arg(id));
                else
                    QVERIFY(q->IsEmpty());
                q->Close();
            }
        }
        // The new text selects another column with the same parameter. If the old statement were
        // still in use, the field would hold 'Riga 2' and not 20.
        q->SetCommandText(QStringLiteral("SELECT IQCNUM FROM TQC_TEST WHERE IQCID = :ID"));
        q->ParamByName(QStringLiteral("ID"))->SetAsInteger(2);
        q->Open();
        QCOMPARE(q->Fields(0)->AsInteger(), 20);
        q->Close();

        c->ExecSQL(QStringLiteral("UPDATE TQC_TEST SET IQCNUM = 21 WHERE IQCID = 2"));
        // The release drops the statement but not the parameter: 2 is not assigned again, and the
        // open must prepare anew and read the 21 just written.
        q->ReleasePrepared();
        q->Open();
        QCOMPARE(q->Fields(0)->AsInteger(), 21);
        q->Close();

        {
            TBrTransaction tr(c.get());
            QVERIFY(tr.StartTransaction());
            q->Open();
            QCOMPARE(q->Fields(0)->AsInteger(), 21);
            q->Close();
            tr.Commit();
        }
        // The statement was last used inside a transaction that is now over. Row 3 must still be
        // read, and read again by the second open, which keeps the same parameter.
        q->ParamByName(QStringLiteral("ID"))->SetAsInteger(3);
        q->Open();
        QCOMPARE(q->Fields(0)->AsInteger(), 30);
        q->Close();
        q->Open();
        QCOMPARE(q->Fields(0)->AsInteger(), 30);
        q->Close();
    }
};

// No widgets are used, so a QCoreApplication is enough; Qt needs one to load the SQL driver
// plugins.
QTEST_GUILESS_MAIN(tst_BrQueryCollection)
#include "tst_BrQueryCollection.moc"
