// The legal wordings of the certificates: the dialog, the answers remembered for a report title,
// the report function, and a run without anyone to ask.
#include "BrApplication.h"
#include "BrDBGrid.h"
#include "BrDialogs.h"
#include "BrMemDataSet.h"
#include "BrMultiSelect.h"
#include "BrReport.h"
#include "BrReportTree.h"
#include "EmsMRpt.h"
#include "EmsTestGui.h"
#include "EmsTestSupport.h"
#include "EmsURptUtil.h"
#include "TdrCElencoReport.h"
#include "TdruFrFunction.h"
#include "tdrFLegge183.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QSettings>
#include <QtTest>

#include <functional>

namespace {
// The three wordings as the tests expect them, character for character, including the typographic
// apostrophe in kW2. The dialog kinds "1", "2" and "3" map to kW1, kW2 and kW3 in that order.
const QString kW1 =
    QStringLiteral("Il presente certificato non può essere prodotto agli organi della "
                   "pubblica amministrazione o ai privati gestori di pubblici servizi.");
const QString kW2 =
    QStringLiteral("La firma è omessa ai sensi dell’art. 3, D.to Lgs. 12/02/1993 n. 39.");
const QString kW3 =
    QStringLiteral("Documento informatico firmato digitalmente ai sensi del D.Lgs. n. "
                   "82/2005 e norme correlate.");
} // namespace

// Drives the wording dialog through a modal hook instead of a user. A test installs its answer,
// asks for a text or prepares a report, then checks both the wording and how often the dialog
// opened. Answers kept for a title outlive a test, so the tests that keep them use different
// titles; a new test needs a title of its own or must drop the kept answers first.
class tst_TdrLegge183 : public QObject
{
    Q_OBJECT
    TBrScriptedDialogs *dialogs = nullptr;
    // Counts the wording dialogs opened since init(). This is how the tests tell a remembered
    // answer from a fresh one, since both can give the same text.
    int asked = 0;
    QStringList captions;

    // Answers the wording dialog: ticks the kinds, "Non chiedere più" when dontAsk, then "Sì" or
    // "No".
    void answer(const QString &kinds, bool dontAsk, bool yes)
    {
        // Captures the arguments by value because the hook runs after answer() has returned, and
        // it stays in place until another call replaces it.
        BrSetModalHook([=, this](QDialog *d) {
            auto *f = qobject_cast<TfmTdrLegge183 *>(d);
            // A dialog of another kind is cancelled and not counted.
            if (!f)
                return int(mrCancel);
            ++asked;
            captions << f->windowTitle();
            // Each box is set both ways, not just ticked, so the result doesn't depend on the
            // state the dialog opens with. "31" ticks the first and third and clears the second.
            f->chkcertnprod->setChecked(kinds.contains(QLatin1Char('1')));
            f->chkFirmaomessa->setChecked(kinds.contains(QLatin1Char('2')));
            f->chkfirmdig->setChecked(kinds.contains(QLatin1Char('3')));
            f->ckNonChiedere->setChecked(dontAsk);
            (yes ? f->buOk : f->buCancel)->click();
            // A click that the form refuses leaves it visible, and mrNone reports that no answer
            // was given.
            return f->isVisible() ? int(mrNone) : f->ModalResult();
        });
    }

    static QString text(const QString &title)
    {
        return EmsElencoReportL183()->GetWordingText(title);
    }

private slots:
    void initTestCase()
    {
        dialogs = TBrScriptedDialogs::Install();
        RegisterEmsReportLibraries();
    }

    void init()
    {
        // Only the counters and recorded dialogs start afresh here; the answers remembered for
        // titles do not.
        asked = 0;
        captions.clear();
        EmsTest::ClearDialogs(dialogs);
    }

    void cleanupTestCase()
    {
        // The hook captures this object, so it is removed before the object goes away.
        BrSetModalHook(nullptr);
        UnRegisterEmsReportLibraries();
    }

    void wordingsJoinedInOrder_data()
    {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1") << "1" << kW1;
        QTest::newRow("2") << "2" << kW2;
        // The digits are given as 3, 1 but the text comes out as 1, 3: the order is that of the
        // kinds, not of the string.
        QTest::newRow("3 and 1") << "31" << kW1 + QStringLiteral("\r\n") + kW3;
        QTest::newRow("all") << "123"
                             << kW1 + QStringLiteral("\r\n") + kW2 + QStringLiteral("\r\n") + kW3;
        // No kinds gives an empty text, without a stray line break.
        QTest::newRow("none") << "" << QString();
    }

    void wordingsJoinedInOrder()
    {
        QFETCH(QString, kinds);
        QFETCH(QString, expected);
        QCOMPARE(TElencoReportL183::WordingsOf(kinds), expected);
    }

    void askedAgainWithoutNonChiedere()
    {
        answer(QStringLiteral("1"), false, true);
        QCOMPARE(text(QStringLiteral("Diploma")), kW1);
        QCOMPARE(text(QStringLiteral("Diploma")), kW1);
        QCOMPARE(asked, 2);
        QCOMPARE(captions.value(0), QStringLiteral("Diploma"));
    }

    void rememberedWithNonChiedere()
    {
        answer(QStringLiteral("31"), true, true);
        QCOMPARE(text(QStringLiteral("Certificato del candidato")),
                 kW1 + QStringLiteral("\r\n") + kW3);
        // The new answer differs on purpose: if the dialog opened again, the text would be kW2
        // instead of kW1 and kW3.
        answer(QStringLiteral("2"), false, true); // not asked: the remembered answer holds
        QCOMPARE(text(QStringLiteral("Certificato del candidato")),
                 kW1 + QStringLiteral("\r\n") + kW3);
        QCOMPARE(asked, 1);
        // Titles are matched exactly, with case.
        QCOMPARE(text(QStringLiteral("certificato del candidato")), kW2);
        QCOMPARE(asked, 2);
    }

    void noIsRememberedToo()
    {
        // Kind 1 is ticked but "No" is pressed, so the tick must not reach the text.
        answer(QStringLiteral("1"), true, false);
        QCOMPARE(text(QStringLiteral("Elenco")), QString());
        // Would yield kW1 if the question were put again; the empty text shows the refusal was
        // kept.
        answer(QStringLiteral("1"), false, true);
        QCOMPARE(text(QStringLiteral("Elenco")), QString());
        QCOMPARE(asked, 1);
    }

    void longTitleIsRemembered()
    {
        // 12 + 300 = 312 characters, past the 255 mark at which a shortened key would make
        // different titles collide.
        const QString title = QStringLiteral("Certificato ") + QString(300, QLatin1Char('x'));
        answer(QStringLiteral("2"), true, true);
        QCOMPARE(text(title), kW2);
        QCOMPARE(text(title), kW2);
        // Another title with the same first 255 characters is another report.
        QCOMPARE(text(title.left(280)), kW2);
        // One question for the full title, whose second call is remembered, and one for its first
        // 280 characters.
        QCOMPARE(asked, 2);
    }

    void siNeedsAWording()
    {
        bool stayedOpen = false;
        // Presses "Sì" twice in one dialog: first with no wording ticked, which must leave it
        // open, then with the second one ticked, which must close it.
        BrSetModalHook([&](QDialog *d) {
            auto *f = qobject_cast<TfmTdrLegge183 *>(d);
            f->buOk->click();
            stayedOpen = f->isVisible() && f->ModalResult() == mrNone;
            EmsTest::Picture(f, QStringLiteral("legge183"));
            f->chkFirmaomessa->setChecked(true);
            f->buOk->click();
            return f->isVisible() ? int(mrNone) : f->ModalResult();
        });
        // Each variable starts with a value other than the expected one, so the checks below pass
        // only if AskWordings writes all three.
        bool print = false, dontAsk = true;
        QString kinds = QStringLiteral("x");
        TfmTdrLegge183::AskWordings(QString(), print, dontAsk, kinds);
        QVERIFY(stayedOpen);
        // Exactly one message: the first click complains, the second doesn't.
        QCOMPARE(dialogs->Messages.size(), 1);
        QCOMPARE(
            dialogs->Messages.value(0).Text,
            QStringLiteral("Per continuare selezionare una dicitura da inserire nella stampa."));
        QCOMPARE(dialogs->Messages.value(0).Kind, mtError);
        QVERIFY(print);
        QVERIFY(!dontAsk);
        QCOMPARE(kinds, QStringLiteral("2"));
    }

    void dialogTexts()
    {
        TfmTdrLegge183 f;
        QCOMPARE(f.windowTitle(), QStringLiteral("Certificato"));
        QCOMPARE(f.gbDiciture->title(),
                 QStringLiteral("Vuoi inserire una delle seguenti diciture ? "));
        QVERIFY(f.gbDiciture->font().bold());
        QVERIFY(f.chkcertnprod->text().contains(QLatin1String("23/11/2011")));
        QCOMPARE(f.buOk->text(), QStringLiteral("Sì"));
        QCOMPARE(f.buCancel->text(), QStringLiteral("No"));
        QCOMPARE(f.ckNonChiedere->text(),
                 QStringLiteral("Non chiedere più per questo tipo di stampa"));
        TfrTdrFunctionLibrary lib;
        QCOMPARE(lib.List, QStringList{QStringLiteral("DicituraL183_2011_Art15")});
        QCOMPARE(lib.Descriptions.value(0).Category, QStringLiteral("VmCertificati"));
        QVERIFY(lib.Descriptions.value(0).Description.contains(QLatin1String("12-11-2011")));
    }

    void nobodyToAskTakesTheSetting()
    {
        // No scripted answers on a screenless run: the configured kinds, no dialog, nothing kept.
        BrSetModalHook(nullptr);
        QVERIFY(TElencoReportL183::Unattended());
        QSettings().setValue(QStringLiteral("Legge183/Diciture"), QStringLiteral("2"));
        QCOMPARE(text(QStringLiteral("Notte")), kW2);
        // With the setting gone the same title gives an empty text, which also shows that the
        // earlier kW2 was not remembered.
        QSettings().remove(QStringLiteral("Legge183/Diciture"));
        QCOMPARE(text(QStringLiteral("Notte")), QString());
        answer(QStringLiteral("1"), false, true);
        // Installing a hook is enough to count as attended; no dialog has to open.
        QVERIFY(!TElencoReportL183::Unattended());
    }

    void theReportFunctionUsesTheReportTitle()
    {
        answer(QStringLiteral("3"), true, true);
        TfrReport r;
        // The function is called without arguments, so the title in the caption can only come from
        // the report itself.
        r.LoadFromXml(QStringLiteral(
            "<report title=\"Attestato\"><title height=\"20\"><text left=\"0\" top=\"0\" "
            "width=\"170\" height=\"12\" stretch=\"true\">[DicituraL183_2011_Art15()]</text>"
            "</title></report>"));
        QVERIFY(r.PrepareReport());
        QVERIFY2(r.PreparedPages().value(0).Text().contains(kW3),
                 qPrintable(r.PreparedPages().value(0).Text()));
        QCOMPARE(captions, QStringList{QStringLiteral("Attestato")});
    }

    void askedOnceARunOfManyPages()
    {
        // Three pages, each with the wording in its footer: one question a run, not one a page;
        // without "Non chiedere più" the next run asks again.
        answer(QStringLiteral("2"), false, true);
        // Declared before the report that reads it, so it is destroyed after it.
        TBrMemDataSet rows;
        rows.AddFieldDef(QStringLiteral("iNum"), ftInteger);
        rows.CreateDataSet();
        for (int i = 1; i <= 3; ++i)
            rows.AppendRecord({i});
        TfrReport r;
        r.AddDataSet(QStringLiteral("cdsRighe"), &rows);
        r.LoadFromXml(QStringLiteral(
            "<report title=\"Pagelle\"><pageFooter height=\"20\"><text left=\"0\" top=\"0\" "
            "width=\"170\" height=\"12\" stretch=\"true\">[DicituraL183_2011_Art15()]</text>"
            "</pageFooter><master dataset=\"cdsRighe\" height=\"8\" newPage=\"true\">"
            "<text left=\"0\" top=\"0\" width=\"50\" height=\"6\">[cdsRighe.iNum]</text>"
            "</master></report>"));
        QVERIFY(r.PrepareReport());
        QCOMPARE(r.PageCount(), 3);
        for (const TfrPreparedPage &p : r.PreparedPages())
            QVERIFY2(p.Text().contains(kW2), qPrintable(p.Text()));
        QCOMPARE(asked, 1);
        // Preparing the same report object again is a new run, so the count rises from 1 to 2.
        QVERIFY(r.PrepareReport());
        QCOMPARE(asked, 2);
        // Outside a report each evaluation asks.
        QCOMPARE(text(QStringLiteral("Pagelle")), kW2);
        QCOMPARE(asked, 3);
    }

    void theCertificateCarriesTheWording()
    {
        auto c = EmsTest::ConnectDemo();
        // A program run that starts with no answer kept.
        delete ElencoReportL183;
        // Cleared after the delete so that nothing uses the freed object.
        ElencoReportL183 = nullptr;
        TdmEmsRpt m;
        TBrReportRunner runner(QStringLiteral("EMS"));
        m.BindReportRunner(&runner);
        // Two dialogs appear in this run: the multiple selection, where the first two rows are
        // ticked, and then the wording dialog.
        BrSetModalHook([this](QDialog *d) {
            if (auto *f = qobject_cast<TfmBrMultiSelect *>(d)) {
                f->grSelect->Model()->SetChecked(0, true);
                f->grSelect->Model()->SetChecked(1, true);
                return int(mrOk);
            }
            auto *w = qobject_cast<TfmTdrLegge183 *>(d);
            ++asked;
            w->chkcertnprod->setChecked(true);
            // Needed for the count of 1 below: it makes the second candidate reuse the first one's
            // answer.
            w->ckNonChiedere->setChecked(true);
            w->buOk->click();
            return w->ModalResult();
        });
        auto r = runner.CreateReport(9050);
        QVERIFY(r->PrepareReport());
        QCOMPARE(asked, 1); // asked for the first candidate, remembered for the second
        // Counts the pages carrying the wording: each test adds 1 when true and 0 when false, so
        // two candidates give 2.
        int pages = 0;
        for (const TfrPreparedPage &p : r->PreparedPages())
            pages += p.Text().contains(kW1);
        QCOMPARE(pages, 2);
    }
};

QTEST_MAIN(tst_TdrLegge183)
#include "tst_TdrLegge183.moc"
