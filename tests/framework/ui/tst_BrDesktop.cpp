// What makes the programs look finished on an Italian desktop: Qt's own Italian texts in the
// standard dialogs, icons from the desktop theme, engine errors with an Italian sentence first,
// "Affianca" keeping every window in view.
#include "BrDBGrid.h"
#include "BrDataSet.h"
#include "BrExceptions.h"
#include "BrGuiServices.h"
#include "BrIcons.h"
#include "BrMDIMain.h"
#include "BrMemDataSet.h"
#include "BrSqlErrors.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlError>
#include <QTest>

// Checks the desktop helpers with data tables and real widgets. initTestCase installs the Italian
// translations once, and the button texts and default locale read later depend on it. The button,
// icon and error slots run once per table row, while the grid and tile slots show a real window,
// let pending events settle the layout and then compare sizes in pixels.
class tst_BrDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(BrInstallItalianTranslations()); }

    void standardButtonsSpeakItalian_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("ok") << int(QDialogButtonBox::Ok) << QStringLiteral("OK");
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("Annulla");
        QTest::newRow("yes") << int(QDialogButtonBox::Yes) << QStringLiteral("Sì");
        QTest::newRow("no") << int(QDialogButtonBox::No) << QStringLiteral("No");
        QTest::newRow("close") << int(QDialogButtonBox::Close) << QStringLiteral("Chiudi");
    }

    void standardButtonsSpeakItalian()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        // The box is built from a single flag, so button() has one candidate to find. The value
        // travels as int because the data column is declared as int.
        QDialogButtonBox box{QDialogButtonBox::StandardButtons(button)};
        QPushButton *b = box.button(QDialogButtonBox::StandardButton(button));
        QVERIFY(b);
        // The mnemonic mark is dropped first, so a text such as "&Annulla" compares equal to
        // "Annulla".
        QCOMPARE(b->text().remove(QLatin1Char('&')), text);
        // A default-constructed QLocale is the application's default locale, so whatever is
        // formatted through it must be Italian too.
        QCOMPARE(QLocale().language(), QLocale::Italian);
    }

    void frameActionsUseThemeIcons_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *n :
             {"first", "prior", "next", "last", "insert", "delete", "edit", "post", "cancel",
              "refresh", "up", "down", "search", "calendar", "help", "info", "PARAMETRI", "window"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }

    void frameActionsUseThemeIcons()
    {
        QFETCH(QString, name);
        // The pixmap alone would prove little: unknownNameKeepsItsTile gets one even for a name
        // without a theme icon. The theme name shows that the lookup knows this action.
        QVERIFY2(!BrThemeIconName(name).isEmpty(), qPrintable(name));
        QVERIFY(!BrIcon(name).pixmap(16, 16).isNull());
    }

    void unknownNameKeepsItsTile()
    {
        QVERIFY(BrThemeIconName(QStringLiteral("NONESISTE")).isEmpty());
        QVERIFY(!BrIcon(QStringLiteral("NONESISTE")).pixmap(16, 16).isNull());
    }

    void engineErrorsGetAnItalianSentence_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("missing file")
            << QStringLiteral(
                   "I/O error during \"open\" operation for file \"/x/y.fdb\" Error while "
                   "trying to open file No such file or directory Unable to open database")
            << QStringLiteral("Il file del database non esiste o non è raggiungibile.");
        QTest::newRow("locked file")
            << QStringLiteral("I/O error during \"lock\" operation for file \"/x/y.fdb\" Database "
                              "is probably already opened by another engine instance")
            << QStringLiteral(
                   "Il file del database è bloccato: è già in uso da un altro programma.");
        QTest::newRow("wrong password")
            << QStringLiteral("Your user name and password are not defined. Ask your database "
                              "administrator to set up a Firebird login. Unable to open database")
            << QStringLiteral("Nome utente o password non validi");
        QTest::newRow("server down")
            << QStringLiteral("Unable to complete network request to host \"localhost\". Failed "
                              "to establish a connection.")
            << QStringLiteral("Il server del database non è raggiungibile: controllare il nome del "
                              "server, la porta e la rete.");
        QTest::newRow("shut down")
            << QStringLiteral("database /x/y.fdb shutdown Unable to open database")
            << QStringLiteral("Il database è chiuso (shutdown): riprovare quando sarà di nuovo "
                              "disponibile.");
        QTest::newRow("row in use")
            << QStringLiteral("lock conflict on no wait transaction deadlock")
            << QStringLiteral("Un altro utente ha modificato gli stessi dati nel frattempo");
        // The sentence depends on two parts of the engine text: SELECT becomes "lettura" and the
        // table name is carried over.
        QTest::newRow("no rights")
            << QStringLiteral("no permission for SELECT access to TABLE TCAN_CANDIDATI")
            << QStringLiteral(
                   "L'utente non ha il permesso di lettura sulla tabella TCAN_CANDIDATI");
        // No sentence is expected for this message, so the check wants the engine text back
        // unchanged.
        QTest::newRow("other") << QStringLiteral("Dynamic SQL Error Token unknown") << QString();
    }

    void engineErrorsGetAnItalianSentence()
    {
        QFETCH(QString, engine);
        QFETCH(QString, sentence);
        // The engine text goes in as the database text, with ConnectionError for every row, even
        // for the lock conflict and the missing permission. The sentence must therefore be found
        // from the wording, not from the error type.
        const QString text =
            BrSqlErrorText(QSqlError(QString(), engine, QSqlError::ConnectionError));
        if (sentence.isEmpty()) {
            QCOMPARE(text, engine);
            return;
        }
        // The sentence first, the engine's own text kept below it.
        QVERIFY2(text.startsWith(sentence), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\n\n") + engine));
    }

    // Codes, descriptions and numbers: one long description first, then short ones; returns
    // the long one.
    static QString fillCodes(TBrMemDataSet &rows, int shortRows)
    {
        rows.AddFieldDef(QStringLiteral("sCod"), ftString);
        rows.AddFieldDef(QStringLiteral("sDesc"), ftString);
        rows.AddFieldDef(QStringLiteral("iNum"), ftInteger);
        rows.CreateDataSet();
        const QString longText =
            QStringLiteral("Commissione MILI02001 - Licei classico e scientifico");
        rows.AppendRecord({QStringLiteral("A"), longText, 1});
        // iNum goes on from the 1 of the long record: with shortRows = 1 the only short row is B0
        // with number 2.
        for (int i = 0; i < shortRows; ++i)
            rows.AppendRecord({QStringLiteral("B%1").arg(i), QStringLiteral("breve"), i + 2});
        // Back to the first record, so the long description is among the rows in view even after
        // 3,000 appends.
        rows.First();
        return longText;
    }

    void spareGridWidthGoesToCutTexts_data()
    {
        QTest::addColumn<int>("shortRows");
        QTest::newRow("two rows") << 1;
        // A long selection list: measured on the rows that fit, not the 3,000.
        QTest::newRow("long list") << 3000;
    }

    void spareGridWidthGoesToCutTexts()
    {
        QFETCH(int, shortRows);
        TBrMemDataSet rows;
        const QString longText = fillCodes(rows, shortRows);
        TBrDataSource source;
        source.SetDataSet(&rows);
        TBrDBGrid grid;
        grid.resize(900, 300);
        grid.SetDataSource(&source);
        grid.show();
        // Layout work queued by show() has to run before a column width is read.
        QApplication::processEvents();
        const int need = grid.fontMetrics().horizontalAdvance(longText);
        // The description is shown whole; the short code keeps its width; the last column fills.
        QVERIFY2(grid.columnWidth(1) >= need, qPrintable(QString::number(grid.columnWidth(1))));
        // 120 is also the width column 1 falls back to below, so here it means that the code
        // column took none of the spare room.
        QCOMPARE(grid.columnWidth(0), 120);
        int total = 0;
        for (int c = 0; c < 3; ++c)
            total += grid.columnWidth(c);
        // A total one pixel short of the viewport is still accepted.
        QVERIFY(total >= grid.viewport()->width() - 1);
        // Narrower than its columns, the grid gives nothing away and scrolls.
        grid.resize(300, 300);
        QApplication::processEvents();
        // At 300 pixels there is no width to spare, so the description drops back to 120 although
        // its text no longer fits.
        QCOMPARE(grid.columnWidth(1), 120);
    }

    void tileKeepsEveryWindowInView()
    {
        TfmBrMDIMain main;
        main.resize(1024, 768);
        main.show();
        QList<QMdiSubWindow *> subs;
        for (int i = 0; i < 5; ++i) {
            // Created without a parent: addSubWindow wraps it in a QMdiSubWindow that takes
            // ownership, so it goes away with main.
            auto *w = new QWidget;
            // Windows that need more than a fifth of the area each.
            w->setMinimumSize(560, 380);
            subs << main.mdiArea->addSubWindow(w);
            subs.last()->show();
        }
        // The area must have its final size before TileWindows() divides it; the second run of
        // events lets the new geometries settle.
        QApplication::processEvents();
        main.TileWindows();
        QApplication::processEvents();
        // Sub-windows are placed in the coordinates of the viewport, so its rectangle is the one
        // to compare with.
        const QRect area = main.mdiArea->viewport()->rect();
        // Five windows of at least 560 x 380 need 1,064,000 pixels, more than the 786,432 of the
        // whole 1024 x 768 window. They have to overlap, so only containment is checked.
        for (QMdiSubWindow *s : subs)
            QVERIFY2(area.contains(s->geometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                    .arg(s->x())
                                    .arg(s->y())
                                    .arg(s->width())
                                    .arg(s->height())
                                    .arg(area.width())
                                    .arg(area.height())));
    }
};

QTEST_MAIN(tst_BrDesktop)
#include "tst_BrDesktop.moc"
