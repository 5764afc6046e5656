// The database builder never replaces a file that a program still has open: the program would
// go on writing into a deleted file.
#include "EmsTestSupport.h"

#include "BrExceptions.h"
#include "BrSQLConnection.h"
#include "EmsSchema.h"

#include <QFile>
#include <QProcess>
#include <QTest>

// Keeps a connection open on a fresh database and tries to rebuild the same path, first through
// EmsSchema::CreateDatabase, then through the emsdb program. Each test begins by inserting a
// marker row over the open connection. Whether that row is still there later tells if the file was
// kept or built anew.
class tst_ReplaceInUse : public QObject
{
    Q_OBJECT

private slots:
    void fileInUseIsNotReplaced();
    void builderProgramRefusesTooWhenInUse();
};

void tst_ReplaceInUse::fileInUseIsNotReplaced()
{
    const QString path = EmsTest::FreshDatabase(false);
    auto c = EmsTest::Connect(path, false);
    c->ExecSQL(QStringLiteral("INSERT INTO TYPRM_PARAMETRI VALUES (77, 'EMS', 'MARK', 'prima')"));
    // The one open connection counts as 1; after c->Close() the same call must give 0.
    QCOMPARE(EmsSchema::OtherAttachments(path), 1);
    QVERIFY_THROWS_EXCEPTION(EBrError,
                             EmsSchema::CreateDatabase(path, EmsSchema::SchemaOnly, false));
    // The open program goes on with its own file.
    QCOMPARE(
        c->SelectValue(QStringLiteral("SELECT sYPrmValore FROM TYPRM_PARAMETRI WHERE iYPrmId = 77"))
            .toString(),
        QStringLiteral("prima"));
    c->Close();
    QCOMPARE(EmsSchema::OtherAttachments(path), 0);
    // The same call as the refused one, now with nobody attached. Row 77 must be gone afterwards,
    // which shows that a new file took the place of the old one.
    EmsSchema::CreateDatabase(path, EmsSchema::SchemaOnly, false);
    c->Open(QStringLiteral("SYSDBA"), QString());
    QCOMPARE(
        c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TYPRM_PARAMETRI WHERE iYPrmId = 77"))
            .toInt(),
        0);
    c->Close();
}

void tst_ReplaceInUse::builderProgramRefusesTooWhenInUse()
{
    const QString emsdb = EmsTest::BinaryDir() + QStringLiteral("/core/schema/emsdb");
    if (!QFile::exists(emsdb))
        QSKIP("emsdb not built");
    const QString path = EmsTest::FreshDatabase(false);
    auto c = EmsTest::Connect(path, false);
    c->ExecSQL(QStringLiteral("INSERT INTO TYPRM_PARAMETRI VALUES (78, 'EMS', 'MARK', 'prima')"));
    QProcess p;
    p.start(emsdb, {QStringLiteral("create"), path, QStringLiteral("--fast")});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("in uso")),
             qPrintable(QString::fromUtf8(p.readAllStandardError())));
    c->Close();
    // A new connection opens whatever file now lies at the path, so finding row 78 proves that the
    // program left the original in place.
    auto again = EmsTest::Connect(path, false);
    QCOMPARE(
        again
            ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TYPRM_PARAMETRI WHERE iYPrmId = 78"))
            .toInt(),
        1);
}

QTEST_GUILESS_MAIN(tst_ReplaceInUse)
#include "tst_replace_in_use.moc"
