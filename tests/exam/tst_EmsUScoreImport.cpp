// The score replacement the imports share, on the demo school.
#include "BrExceptions.h"
#include "EmsUScoreImport.h"
#include "ExamTestHelpers.h"
#include "ImportTestHelpers.h"

#include <QTest>

using namespace ImportTest;

// Exercises the replacement of a candidate's scores against a live connection to the demo school.
// A test picks a candidate, builds its write with the shared helper and passes it to Run, which
// calls the optional Before hook inside its own transaction and then either stores everything or
// leaves the candidate as it was. The tests check the returned result, the counters and the stored
// data, often by comparing snapshots taken before and after. The connection is replaced before
// each test.
class tst_EmsUScoreImport : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    const TEmsStatement update{EmsCandidateUpdateSql({QStringLiteral("lCanLode")})};

    TEmsCandidateWrite write(int canId, const QList<TEmsScore> &scores)
    {
        TEmsCandidateWrite w;
        w.CanId = canId;
        // Only the address is stored, so the statement must outlive every Run; as a member of the
        // test object it does. Its :iCanId has no entry in UpdateParams, the id being given in
        // CanId.
        w.Update = &update;
        w.UpdateParams = {{QStringLiteral("LCANLODE"), 1}}; // matched without regard to case
        w.Scores = scores;
        return w;
    }

private slots:
    void init()
    {
        // Destroys the old connection before the new one is opened; assignment alone would have
        // both open for a moment.
        c.reset();
        c = EmsTest::ConnectDemo();
    }

    void updateStatement()
    {
        QCOMPARE(EmsCandidateUpdateSql({QStringLiteral("iPrvId"), QStringLiteral("lCanLode")}),
                 QStringLiteral("UPDATE TCan_Candidati SET iPrvId = :iPrvId, lCanLode = :lCanLode "
                                "WHERE iCanId = :iCanId"));
        QCOMPARE(EmsNotImportedText(3), QStringLiteral("Non importati/o 3 Candidati/o."));
    }

    void options_data()
    {
        QTest::addColumn<bool>("skipZero");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("stored");
        // Each stored item reads kind=score/flag. Kind 5 has score 0 and drops out when zeros are
        // skipped; without WriteDelibera the flag 1 given for kind 1 is stored as 0.
        QTest::newRow("zero skipped, flag written") << true << true << "1=14/1;7=80/0";
        QTest::newRow("zero kept, no flag") << false << false << "1=14/0;5=0/0;7=80/0";
    }
    void options()
    {
        QFETCH(bool, skipZero);
        QFETCH(bool, flag);
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        TEmsScoreImportOptions o;
        o.TransactionId = 4242;
        o.SkipZeroScores = skipZero;
        o.WriteDelibera = flag;
        TEmsScoreReplace r(c.get(), o);
        TEmsCandidateWrite w = write(cand.CanId, {{1, 14, 1}, {5, 0, 1}, {7, 80, 0}});
        // No transaction uses -1 here, so the comparison with 4242 also fails if the hook is never
        // called.
        int seenTx = -1;
        w.Before = [&](TEmsParams &) {
            seenTx = c->TransactionID();
            return true;
        };
        QCOMPARE(r.Run(w), TEmsReplaceResult::Imported);
        QCOMPARE(seenTx, 4242);
        QStringList got;
        const auto s = Scores(c.get(), cand.CanId);
        for (auto it = s.constBegin(); it != s.constEnd(); ++it)
            got << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
        QTEST(got.join(QLatin1Char(';')), "stored");
        QCOMPARE(Column(c.get(), cand.CanId, QStringLiteral("lCanLode")).toInt(), 1);
        QCOMPARE(r.Imported(), 1);
        QCOMPARE(r.NotImported(), 0);
        QVERIFY(!c->InTransaction());
    }

    void refusedUnknownOrWithoutTransactionIsRolledBackAndCounted()
    {
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        const QString before = Snapshot(c.get(), cand.CanId);
        TEmsScoreReplace r(c.get(), {});
        // The hook's own writes go back with the candidate.
        TEmsCandidateWrite refused = write(cand.CanId, {{1, 10, 0}});
        refused.Before = [&](TEmsParams &) {
            c->ExecSQL(
                QStringLiteral("UPDATE TCan_Candidati SET SCANTITTES = 'x' WHERE iCanId = :c"),
                {{QStringLiteral("c"), cand.CanId}});
            return false;
        };
        QCOMPARE(r.Run(refused), TEmsReplaceResult::Refused);
        QCOMPARE(r.Run(write(999999, {{1, 10, 0}})), TEmsReplaceResult::NoCandidate);
        // Run needs to open its own transaction, so one already open on the connection makes it
        // return NoTransaction. The test must then end the outer one itself.
        QVERIFY(c->StartTransaction());
        QCOMPARE(r.Run(write(cand.CanId, {{1, 10, 0}})), TEmsReplaceResult::NoTransaction);
        c->Rollback();
        r.Skip();
        // Refused, NoCandidate, NoTransaction and the explicit Skip count one each.
        QCOMPARE(r.NotImported(), 4);
        QCOMPARE(r.Imported(), 0);
        QCOMPARE(Snapshot(c.get(), cand.CanId), before);
    }

    void anErrorRollsBackAndNamesTheCandidate()
    {
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        const QString before = Snapshot(c.get(), cand.CanId);
        TEmsScoreReplace r(c.get(), {});
        // The valid kind 1 comes before the failing 99, so the snapshot also shows that a partly
        // written list is undone.
        TEmsCandidateWrite w = write(cand.CanId, {{1, 10, 0}, {99, 10, 0}}); // 99: no such kind
        w.Description = QStringLiteral("Rossi Mario");
        try {
            r.Run(w);
            QFAIL("an unknown score kind was written");
        } catch (const EBrError &e) {
            QVERIFY2(e.Message().startsWith(QStringLiteral("Importazione interrotta al candidato "
                                                           "Rossi Mario: i suoi dati non sono "
                                                           "stati modificati")),
                     qPrintable(e.Message()));
        }
        // The transaction is already closed when the exception reaches the caller, which has
        // nothing to roll back.
        QVERIFY(!c->InTransaction());
        QCOMPARE(Snapshot(c.get(), cand.CanId), before);
    }

    void statementsOutsideATransaction()
    {
        const TEmsStatement count(
            QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati WHERE iCanId = :id"));
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        QCOMPARE(count.Select(c.get(), {{QStringLiteral("ID"), cand.CanId}}).toInt(), 1);
        // Relies on the demo school having no candidate with id 1; the count is then 0, still
        // returned as a row.
        QVERIFY(count.SelectRow(c.get(), {{QStringLiteral("id"), 1}}).value(0).toInt() == 0);
        try {
            // A parameter left without a value raises an error that names it, instead of running
            // the query with null.
            count.Select(c.get(), {});
            QFAIL("a parameter without value ran");
        } catch (const EBrError &e) {
            QVERIFY(e.Message().contains(QStringLiteral("id")));
        }
    }
};

QTEST_GUILESS_MAIN(tst_EmsUScoreImport)
#include "tst_EmsUScoreImport.moc"
