// The SIDI clients' shell on the demo school: years and seats, the main-seat question, the class
// choice, the rejected-data window, the booking-code step of a run; pictures of the windows.
#include "BrApplication.h"
#include "BrDialogs.h"
#include "CrdxBuild.h"
#include "EmsTestGui.h"
#include "FDatiNonImportati.h"
#include "SidiProgress.h"
#include "SidiTestHelpers.h"
#include "ValxBuild.h"
#include "ValxFChiediSede.h"
#include "ValxFSelClassi.h"
#include "ValxMPrenota.h"
#include "ValxUtil.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

using SidiTest::Program;

namespace {
// Texts of the ticked classes in list order, read afresh at each call, so a list taken before an
// action can be compared with one taken after it.
QStringList ticked(TfmValxSelClassi *dlg)
{
    QStringList out;
    for (int i = 0; i < dlg->clCls->count(); ++i)
        if (dlg->clCls->item(i)->checkState() == Qt::Checked)
            out << dlg->clCls->item(i)->text();
    return out;
}
} // namespace

class tst_ValxFMain : public QObject
{
    Q_OBJECT
private:
    // Made once in initTestCase() and opened by every program the tests start, so whatever one
    // test stores there is visible to the later ones.
    QString m_db;
    // Stands in for the message and file dialogs: it records the texts shown and hands out the
    // queued answers. The tests use it but do not delete it.
    TBrScriptedDialogs *m_dialogs = nullptr;

private slots:
    void initTestCase()
    {
        // Redirects the standard paths to Qt's test locations, so that the user's own settings
        // stay out of the run. It has to come before any code that asks for such a path.
        QStandardPaths::setTestModeEnabled(true);
        m_db = EmsTest::FreshDatabase(true);
        m_dialogs = TBrScriptedDialogs::Install();
    }
    // Runs before each test, so LastText() cannot return a message of an earlier test and no
    // queued file answer is left over.
    void init() { EmsTest::ClearDialogs(m_dialogs); }
    // The hooks capture local variables of their test by reference, so they must be gone once it
    // ends. Qt Test calls cleanup() after a failed test too, where a reset at the end of the test
    // body would be skipped.
    void cleanup() { BrSetModalHook({}); }

    void windowShowsYearsSeatsAndVersion()
    {
        // The given date decides the year that is preselected: 15 June 2025 falls in 2024/2025.
        Program p = SidiTest::Start(ValxBuild(), QDate(2025, 6, 15), m_db);
        TfmValxMain *fm = p.Main.get();
        QCOMPARE(fm->windowTitle(), QStringLiteral(" Comunicazioni SIDI - Valutazioni (VALX)"));
        QCOMPARE(fm->cbAns->currentText(), QStringLiteral("2024/2025"));
        // Row 0 must be 2015/2016, which fixes the start of the list and not just the presence of
        // that year.
        QVERIFY(fm->cbAns->findText(QStringLiteral("2015/2016")) == 0);
        QVERIFY(SidiTest::SeatRow(fm, QStringLiteral("MIIS01200T")) >= 0);
        QVERIFY(fm->lbListSedi->item(0)->text().contains(QStringLiteral(" - ")));
        QCOMPARE(fm->lbVersion->text(), QStringLiteral("Versione: 3.0.0"));
        QCOMPARE(fm->laExp->text(), QStringLiteral("............."));
        QVERIFY(!fm->buNote->isVisible());
        QVERIFY(!fm->chkForzcodPren->isChecked());
        fm->lbListSedi->setCurrentRow(0);
        EmsTest::Picture(fm, QStringLiteral("sidi_valx_main"));

        // A year missing from the list: no year is selected, its seats are listed all the same.
        fm->cbAns->setEditText(QStringLiteral("2040/2041"));
        // The seat list follows the text typed in the year box: 2040/2041 leaves it empty, and
        // typing the listed year again fills it.
        QCOMPARE(fm->lbListSedi->count(), 0);
        fm->cbAns->setEditText(QStringLiteral("2024/2025"));
        QVERIFY(fm->lbListSedi->count() > 0);

        // 31 August still belongs to the year that began the autumn before, hence 2023/2024.
        Program c = SidiTest::Start(CrdxBuild(), QDate(2024, 8, 31), m_db);
        QCOMPARE(c.Main->windowTitle(),
                 QStringLiteral(" Comunicazioni SIDI - Crediti scolastici (CRDX)"));
        QCOMPARE(c.Main->cbAns->currentText(), QStringLiteral("2023/2024"));
        QCOMPARE(c.Main->lbVersion->text(), QStringLiteral("Versione: 4.0.0"));
    }

    void exportNeedsASeatAndAListedYear()
    {
        Program p = SidiTest::Start(ValxBuild(), QDate(2025, 6, 15), m_db);
        TfmValxMain *fm = p.Main.get();
        int asked = 0;
        // Replaces the login window. It counts the calls and returns false, as if the user had
        // cancelled, so the test needs no connection to the service.
        fm->dmPrenota->AskLogin = [&](TBrSoapClient &) {
            ++asked;
            return false;
        };
        fm->lbListSedi->clearSelection();
        // Without a current seat the button must only give the message; the login counter, checked
        // further down, is still 0 then.
        fm->buOk->click();
        QCOMPARE(m_dialogs->LastText(),
                 QStringLiteral("Non è stata selezionata una sede: nessuna operazione da "
                                "eseguire."));
        // A typed year that the list does not hold is refused before any code is fetched.
        const int row = SidiTest::SeatRow(fm, QStringLiteral("MIIS01200T"));
        fm->lbListSedi->setCurrentRow(row);
        // The trailing blank makes the text differ from the entry in the list, although it looks
        // the same on screen. ExportSeat() is called with the row directly, so the refusal comes
        // from the year and not from a missing seat.
        fm->cbAns->setEditText(QStringLiteral("2024/2025 "));
        QVERIFY(!fm->ExportSeat(row));
        QVERIFY(m_dialogs->LastText().startsWith(QStringLiteral("Anno scolastico non valido")));
        QCOMPARE(asked, 0);
        // A listed year without a stored code: the login is asked; cancelled, the run stops.
        fm->cbAns->setCurrentIndex(fm->cbAns->findText(QStringLiteral("2024/2025")));
        // The row is looked up again after the change of year, because the seat list depends on
        // the year and an old row number may point to another seat.
        fm->lbListSedi->setCurrentRow(SidiTest::SeatRow(fm, QStringLiteral("MIIS01200T")));
        QVERIFY(!fm->ExportSeat(SidiTest::SeatRow(fm, QStringLiteral("MIIS01200T"))));
        QCOMPARE(asked, 1);
        QCOMPARE(m_dialogs->LastText(),
                 QStringLiteral("IMPOSSIBILE ACQUISIRE IL CODICE PRENOTAZIONE DA SIDI. PER LA "
                                "SEDE AVENTE\r\nCODICE MECCANOGRAFICO MIIS01200T."));
        // A cancelled login must leave the window saying that the export did not finish, besides
        // the message and the false result.
        QCOMPARE(fm->laExp->text(), QStringLiteral("ESPORTAZIONE NON CONCLUSA"));
    }

    void mainSeatQuestion()
    {
        Program p = SidiTest::Start(ValxBuild(), QDate(2025, 6, 15), m_db);
        // One row: no question.
        QCOMPARE(TValxUtil::GetSeatId(p.Db(), QStringLiteral("MIIS01200T")), 1);
        // Two seats share the code: OK without a choice warns and keeps the dialog.
        int shown = 0;
        // The hook receives the modal dialog in place of a user and works its buttons. A dialog of
        // another type is answered with 2 and not counted.
        BrSetModalHook([&](QDialog *d) {
            auto *dlg = qobject_cast<TfmValxChiediSede *>(d);
            if (!dlg)
                return 2;
            ++shown;
            // On failure the Qt Test macros execute a plain return, which does not compile in a
            // lambda that returns an int. The checks therefore sit in inner lambdas without a
            // result; a failed check leaves only the inner one, and the clicks that close the
            // dialog still follow.
            [&] {
                QCOMPARE(dlg->windowTitle(), QStringLiteral("Richiesta sede principale"));
                QCOMPARE(dlg->lvDettSediMultiple->topLevelItemCount(), 2);
                QVERIFY(dlg->lvDettSediMultiple->isColumnHidden(6));
                QCOMPARE(dlg->lvDettSediMultiple->headerItem()->text(0),
                         QStringLiteral("Denominazione"));
            }();
            dlg->buOk->click();
            [&] {
                QVERIFY(dlg->isVisible());
                QCOMPARE(m_dialogs->LastText(),
                         QStringLiteral("La selezione di una sede è obbligatoria per "
                                        "procedere!"));
            }();
            EmsTest::Picture(dlg, QStringLiteral("sidi_chiedi_sede"));
            // Choosing the second row proves that the id of the selected seat is returned, 3 here,
            // and not simply the first match.
            dlg->lvDettSediMultiple->setCurrentItem(dlg->lvDettSediMultiple->topLevelItem(1));
            dlg->buOk->click();
            return 1;
        });
        QCOMPARE(TValxUtil::GetSeatId(p.Db(), QStringLiteral("MITD01251C")), 3);
        // OK was clicked twice but the dialog was opened once: the refused click kept the same
        // dialog instead of asking again.
        QCOMPARE(shown, 1);
        // An unknown code: an empty list; "Annulla" gives -1.
        BrSetModalHook([&](QDialog *d) {
            auto *dlg = qobject_cast<TfmValxChiediSede *>(d);
            if (!dlg)
                return 2;
            [&] { QCOMPARE(dlg->lvDettSediMultiple->topLevelItemCount(), 0); }();
            dlg->buCancel->click();
            return 3;
        });
        QCOMPARE(TValxUtil::GetSeatId(p.Db(), QStringLiteral("XXXX00000X")), -1);
    }

    void classDialog()
    {
        Program p = SidiTest::Start(ValxBuild(), QDate(2025, 6, 15), m_db);
        auto *dlg = new TfmValxSelClassi(ValxBuild(), p.Db(), p.Main.get());
        // The dialog is still read after OK has closed it, for its visibility, its filter, its
        // seat and its year, so closing must not destroy it.
        dlg->SetAutoDestroy(false);
        // Seat and year are set before show(), since the classes are expected in the list as soon
        // as the pending events have run.
        dlg->Mecc = QStringLiteral("MIIS01200T");
        dlg->YearText = QStringLiteral("2024/2025");
        dlg->show();
        QApplication::processEvents();
        QCOMPARE(dlg->windowTitle(),
                 QStringLiteral("Seleziona le classi con i candidati da esportare"));
        const int listed = dlg->clCls->count();
        QVERIFY(listed > 0);
        const QStringList last = ticked(dlg);
        // Some classes must be ticked from the start; the checks of the filter and of the
        // inversion below would prove little on an empty choice.
        QVERIFY(!last.isEmpty());
        EmsTest::Picture(dlg, QStringLiteral("sidi_valx_sel_classi"));
        QList<int> ids;
        // Each item keeps its class id under Qt::UserRole. The ids are collected in list order,
        // because the filter is compared as text and another order would give a different string.
        for (int i = 0; i < dlg->clCls->count(); ++i)
            if (dlg->clCls->item(i)->checkState() == Qt::Checked)
                ids << dlg->clCls->item(i)->data(Qt::UserRole).toInt();
        QCOMPARE(dlg->CurrentFilter(), TValxUtil::ClassFilter(ids));
        // Several ids are separated by a comma and a blank; only a single one may come without a
        // separator. The count after OK below relies on this form.
        QVERIFY(dlg->CurrentFilter().contains(QStringLiteral(", ")) || ids.size() == 1);
        // "Inverti selezione" ticks exactly the others.
        dlg->acInverti->trigger();
        // The size alone could match with the wrong classes ticked. Together with the loop, which
        // finds none of the former ones, it proves the exact complement.
        QCOMPARE(ticked(dlg).size(), listed - last.size());
        for (const QString &t : last)
            QVERIFY(!ticked(dlg).contains(t));
        dlg->acNessuno->trigger();
        QVERIFY(ticked(dlg).isEmpty());
        // OK with nothing ticked: the error, the dialog stays and nothing is ticked.
        dlg->buOk->click();
        QCOMPARE(m_dialogs->LastText(),
                 QStringLiteral("Nessuna classe selezionata. Impossibile procedere"));
        QVERIFY(dlg->isVisible());
        dlg->acSelectAll->trigger();
        QCOMPARE(ticked(dlg).size(), listed);
        dlg->buOk->click();
        QVERIFY(!dlg->isVisible());
        // Splitting at the separator counts the ids: three classes would give two separators and
        // three parts. With all classes ticked, the number must equal the length of the list.
        QCOMPARE(dlg->ClassFilter().split(QStringLiteral(", ")).size(), listed);

        // The credits program lists the classes without candidates too.
        auto *cr = new TfmValxSelClassi(CrdxBuild(), p.Db(), p.Main.get());
        // Same seat and same year as the first dialog, so that the two list lengths can be
        // compared.
        cr->Mecc = dlg->Mecc;
        cr->YearText = dlg->YearText;
        cr->show();
        QApplication::processEvents();
        QCOMPARE(cr->windowTitle(), QStringLiteral("Seleziona classi"));
        QVERIFY(cr->clCls->count() > listed);
        // Classes of other years are listed but must start without a tick. Nothing is required of
        // those that begin with 5.
        for (int i = 0; i < cr->clCls->count(); ++i)
            if (!cr->clCls->item(i)->text().startsWith(QLatin1Char('5')))
                QCOMPARE(cr->clCls->item(i)->checkState(), Qt::Unchecked);
    }

    void rejectedDataLog()
    {
        // The name given here is the file name used when the log is saved to the chosen folder.
        TfmDatiNonImportati win(QStringLiteral("ValxExport.Log"));
        win.DatiNonCorretti = true;
        const QStringList lines{QStringLiteral("5A - Rossi Maria: Codice alunno SIDI non trovato"),
                                QStringLiteral("5A - Rossi Maria: Codice commissione non trovato"),
                                QStringLiteral("5B - Bianchi Luca: Tipologia candidato non "
                                               "trovata")};
        win.SetLines(lines);
        win.show();
        QApplication::processEvents();
        QCOMPARE(win.windowTitle(), QStringLiteral("Dati non correti"));
        QVERIFY(win.buSalvaLog->isVisible());
        QVERIFY(win.meLog->isReadOnly());
        QCOMPARE(win.size(), QSize(1011, 511));
        EmsTest::Picture(&win, QStringLiteral("sidi_dati_non_importati"));
        const QString dir = EmsTest::TempDir() + QStringLiteral("/log");
        QDir().mkpath(dir);
        // Cancelled folder choice: nothing happens.
        QVERIFY(!win.SaveLog());
        m_dialogs->FileAnswers << dir;
        win.buSalvaLog->click();
        // The file holds one line per message with a line feed after the last one too, in the
        // local 8-bit encoding.
        QCOMPARE(EmsTest::ReadFile(dir + QStringLiteral("/ValxExport.Log")),
                 (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLocal8Bit());
        QCOMPARE(m_dialogs->LastText(),
                 QStringLiteral("ValxExport.log salvato in ") + QDir::toNativeSeparators(dir));
        QVERIFY(win.isVisible());
    }

    // The wait window depends on elapsed time: a step taken at once leaves it hidden, a step after
    // 320 ms brings it up. The wait has to stay longer than the delay used by TSidiProgress, or
    // the second half fails.
    void progressOnlyForLongWork()
    {
        TSidiProgress quick(nullptr, QStringLiteral("Creazione flusso valutazioni"),
                            QStringLiteral("Candidato"), 3);
        quick.Step();
        QVERIFY(!quick.Shown());
        TSidiProgress slow(nullptr, QStringLiteral("Creazione flusso valutazioni"),
                           QStringLiteral("Candidato"), 3);
        QTest::qWait(320);
        slow.Step();
        QVERIFY(slow.Shown());
        // fmBrWait is the global pointer to the wait window, so it must be set while the progress
        // is shown. The text after the first step reads 1 of 3, and the position reaches 3 after
        // the third.
        QVERIFY(fmBrWait);
        QCOMPARE(fmBrWait->Operazione(), QStringLiteral("Candidato 1 di 3"));
        slow.Step();
        slow.Step();
        QCOMPARE(fmBrWait->Position(), 3);
        slow.Close();
        // After Close() either sign is accepted: the progress no longer counts as shown, or the
        // global window is gone.
        QVERIFY(!slow.Shown() || !fmBrWait);
    }

    // The window is only shown and photographed; no button is pressed, so no login is attempted.
    void loginPicture()
    {
        TfmValxLogin dlg;
        dlg.show();
        QApplication::processEvents();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Login a SIDI"));
        EmsTest::Picture(&dlg, QStringLiteral("sidi_login"));
    }
};

// These tests create real widgets and therefore need a full QApplication, unlike the tests of the
// records.
QTEST_MAIN(tst_ValxFMain)
#include "tst_ValxFMain.moc"
