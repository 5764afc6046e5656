// What the log gets when an error is shown: the message and the statement, never a password
// or a value the database quotes.
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrLogging.h"

#include <QTest>

namespace {
// Filled by capture as "category text", in the order logged; init empties it before each test
// function and each data row.
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

// Keeps the lines of the "ems." categories for the tests and hands the rest to the handler that
// was there before, so other messages are still reported. The category pointer can be null and is
// checked before it is read.
void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (context.category && QByteArray(context.category).startsWith("ems."))
        g_lines << QLatin1String(context.category) + QLatin1Char(' ') + text;
    else if (g_previous)
        g_previous(type, context, text);
}
} // namespace

class tst_BrLogging : public QObject
{
    Q_OBJECT
    TBrScriptedDialogs *dlg = nullptr;

private slots:
    void initTestCase()
    {
        dlg = TBrScriptedDialogs::Install();
        g_previous = qInstallMessageHandler(capture);
    }

    void cleanupTestCase() { qInstallMessageHandler(g_previous); }

    void init()
    {
        g_lines.clear();
        dlg->Messages.clear();
    }

    void shownErrorsAreLogged_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("logged");
        // Only the quoted value is masked: the table and column names, quoted as well, stay
        // readable.
        QTest::newRow("database error")
            << "validation error for column \"T\".\"N\", value \"-1\""
            << "UPDATE T SET N = :N WHERE ID = :BRCURRID"
            << QStringList{"ems.fw.data statement of the error: UPDATE T SET N = :N WHERE ID = "
                           ":BRCURRID",
                           "ems.fw.ui error shown: validation error for column \"T\".\"N\", "
                           "value \"***\""};
        // The doubled quote belongs to the literal, so the mask has to run on to the last quote;
        // stopping at the second one would leave x in the log.
        QTest::newRow("password in the statement")
            << "unsuccessful metadata update"
            << "CREATE USER U PASSWORD 'segreta''x'"
            << QStringList{"ems.fw.data statement of the error: CREATE USER U PASSWORD '***'",
                           "ems.fw.ui error shown: unsuccessful metadata update"};
        QTest::newRow("no statement") << "Errore"
                                      << "" << QStringList{"ems.fw.ui error shown: Errore"};
    }

    void shownErrorsAreLogged()
    {
        QFETCH(QString, message);
        QFETCH(QString, statement);
        QFETCH(QStringList, logged);
        BrShowException(EBrDatabaseError(message, statement));
        QCOMPARE(dlg->Texts(), QStringList{message}); // the user sees the message unchanged
        // Comparing whole lists checks the order too: the statement first, then the message.
        QCOMPARE(g_lines, logged);
    }

    // A warning is shown but leaves no line; an abort does neither, so the only text is the
    // warning's.
    void warningsAndAbortsAreNotLogged()
    {
        BrShowException(EBrWarning(QStringLiteral("Attenzione")));
        BrShowException(EBrAbort());
        QVERIFY(g_lines.isEmpty());
        QCOMPARE(dlg->Texts(), QStringList{QStringLiteral("Attenzione")});
    }
};

QTEST_GUILESS_MAIN(tst_BrLogging)
#include "tst_BrLogging.moc"
