// The function catalogue of the main program as one table: every page and every item with its
// order, caption, target, image, flags and help context. Every form item's class is registered,
// or it is in the one list of windows not built yet, which the README's list matches.
#include "BrAttivazioni.h"
#include "BrClassRegistry.h"
#include "EmsCoreRegistry.h"
#include "EmsExamRegistry.h"
#include "EmsMAtt.h"
#include "EmsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {
// The windows of the catalogue that are not built yet: class name and caption. A window that
// gets built leaves this list (and the README's list) and is registered instead.
const QList<QPair<QString, QString>> kNotBuilt = {
    {"TfmEmsConchigliaImport", "Importazione punteggi da conchiglia"},
    {"TfmBrManageWords", "Traduzioni"},
};

// Two letters in a fixed order, visible first and enabled second, with a dash for what is off: a
// visible but disabled item gives "V-", a hidden but enabled one "-E".
QString flags(bool visible, bool enabled)
{
    return QString(visible ? QStringLiteral("V") : QStringLiteral("-")) +
           (enabled ? QStringLiteral("E") : QStringLiteral("-"));
}

// One line per item: page, order, name, caption, kind and target, image, flags, help context.
QString describe(TBrAttItem *i)
{
    // An item that is none of the three kinds below ends as "component", as xacParam does. For a
    // shell item only the last part of the directory is kept, so the text does not depend on where
    // the program is installed: a directory ending in fenova gives "shell
    // fenova/EMSExportCmm.fnp".
    QString target;
    if (auto *f = qobject_cast<TBrAttForm *>(i))
        target = QStringLiteral("form %1%2%3")
                     .arg(f->ClasseForm, f->ModalForm ? QStringLiteral(" modal") : QString(),
                          f->MultipleInstance ? QStringLiteral(" multi") : QString());
    else if (auto *s = qobject_cast<TBrAttShell *>(i))
        target = QStringLiteral("shell %1/%2").arg(QDir(s->Directory).dirName(), s->FileName);
    else if (auto *r = qobject_cast<TBrAttReport *>(i))
        target = QStringLiteral("report %1").arg(r->CodAppl);
    else
        target = QStringLiteral("component");
    // Each arg() call fills the lowest markers still left, so the calls must keep the order of the
    // columns: page and order take %1 and %2, the three strings together %3 to %5, then image,
    // flags and help context. An item without a page gets an empty first column.
    return QStringLiteral("%1|%2|%3|%4|%5|img %6|%7|help %8")
        .arg(i->ParentPage ? i->ParentPage->Name : QString())
        .arg(i->Order)
        .arg(i->Name, i->Caption, target)
        .arg(i->ImageIndex)
        .arg(flags(i->Visible, i->Enabled))
        .arg(i->HelpContext);
}
} // namespace

// Each test builds its own TdmEmsAtt and only reads it, so the tests do not depend on each other.
// What they share is the class registry, filled once before them. The first two compare the
// catalogue with literal tables, the last two compare its form classes with the registry, with
// kNotBuilt and with the README.
class tst_EmsCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. Without these registrations the last two tests would count the
    // form classes registered here as windows not built.
    void initTestCase()
    {
        RegisterEmsCoreForms();
        RegisterEmsExamForms();
    }

    void pages()
    {
        TdmEmsAtt att;
        QStringList got;
        for (TBrApgPage *p : att.Pages())
            got << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(p->Name, p->Caption)
                       .arg(p->Order)
                       .arg(flags(p->Visible, p->Enabled),
                            p->Sorted ? QStringLiteral("sorted") : QString());
        // Columns: name, caption, order, flags, and "sorted" or nothing, so the row of an unsorted
        // page ends with a bar. The order of the rows counts too, as the lists are compared
        // position by position.
        const QStringList expected = {
            "xpgCand|Candidati|10|VE|sorted",
            "xpgCommni|Commissioni|30|VE|sorted",
            "xpgStampe|Stampe|40|VE|",
            "xpgDatiAlunn|Dati alunni|50|VE|sorted",
            "xpgDatiComm|Dati commissioni|60|VE|sorted",
            "xpgDatiConc|Dati Conchiglia|70|-E|sorted",
            "xpgTabelle|Tabelle|80|VE|sorted",
            "xpgEES|EES|85|-E|",
            "xpgTools|Strumenti/Utilità|90|VE|sorted",
        };
        // QCOMPARE reports only the first difference of two lists. The whole list is printed
        // first, unquoted and one row a line, so that it can be held against the table.
        if (got != expected)
            qInfo().noquote() << got.join(QLatin1Char('\n'));
        QCOMPARE(got, expected);
    }

    void items()
    {
        TdmEmsAtt att;
        QStringList got;
        for (TBrAttItem *i : att.Items())
            got << describe(i);
        // Long rows are split into adjacent literals, which the compiler joins: "...|img " and
        // "1|VE|help 9110" are one row. A comma lost between two rows would join them in the same
        // way. The flags are those of the item alone: xafImpConchiglia is VE although its page
        // xpgDatiConc is -E.
        const QStringList expected = {
            "xpgCand|10|xafCand|Candidati|form TfmEmsCand|img 0|VE|help 9000",
            "xpgCand|20|xafSingDati|Sostituzione di un dato|form TfmEmsDataReplace modal|img "
            "1|VE|help 9110",
            "xpgCand|30|xafOrario|Diario colloqui|form TfmEmsOrario|img 2|VE|help 9080",
            "xpgCand|40|xafNrDipl|Assegnazione numero diploma|form TfmEmsAssNrDiploma|img "
            "19|VE|help 0",
            "xpgCommni|10|xafCommni|Commissioni: Configurazione|form TfmEmsCommissioni multi|img "
            "3|VE|help 9010",
            "xpgCommni|20|xafCommni2|Commissioni: Candidati|form TfmEmsCommissioni multi|img "
            "0|VE|help 0",
            "xpgCommni|30|xafCommni3|Commissioni: Commissari|form TfmEmsCommissioni multi|img "
            "4|VE|help 0",
            "xpgStampe|0|xrpStampe|Stampe|report EMS|img -1|VE|help 0",
            "xpgDatiAlunn|10|xafSelez|Selezione candidati|form TfmEmsWizSelCand modal|img "
            "9|VE|help 9100",
            "xpgDatiAlunn|20|xafImportCreFrm|Integrazione dati candidati|form TfmEmsImportCreFrm "
            "modal|img 17|VE|help 0",
            "xpgDatiAlunn|30|xafExpDiscenda|Esportazione risultati in Carriera|form "
            "TfmEmsExpDiscenda modal|img 14|VE|help 0",
            "xpgDatiComm|10|xacExportComm|Esportazione commissione|shell "
            "fenova/EMSExportCmm.fnp|img 10|--|help 0",
            "xpgDatiComm|20|xafImportComm|Importazione da Orma commissioni|form "
            "TfmEmsImpFromOrmaCmm modal|img 11|-E|help 9060",
            "xpgDatiComm|30|xasCrdx|Esporta Crediti per Commissione Web|shell BIN/crdx|img "
            "10|V-|help 0",
            "xpgDatiComm|40|xafImpFromSIDI|Importazione da SIDI Commissioni web|form "
            "TfmEmsImpPuntFromSidi modal|img 11|VE|help 0",
            "xpgDatiComm|50|xasValx|Esporta Valutazioni per SIDI|shell BIN/valx|img 10|V-|help 0",
            "xpgDatiConc|10|axcExpConchiglia|Esportazione a conchiglia|shell "
            "fenova/emsConchiglia.fnp|img 16|V-|help 0",
            "xpgDatiConc|20|xafImpConchiglia|Importazione punteggi da conchiglia|form "
            "TfmEmsConchigliaImport modal|img 16|VE|help 0",
            "xpgTabelle|10|xafTipoComm|Tipo commissario|form TfmEmsTcoIne|img 4|VE|help 9120",
            "xpgTabelle|20|xafTipoVoti|Tipo voti|form TfmEmsSimpleTabEdit|img 5|-E|help 0",
            "xpgTabelle|30|xafPresentaz|Presentazione candidato|form TfmEmsSimpleTabEdit|img "
            "6|VE|help 9090",
            "xpgTabelle|40|xafPosCand|Posizione candidato|form TfmEmsSimpleTabCst|img 7|-E|help 0",
            "xpgTabelle|50|axfCurricoli|Curricoli|form TfmEmsCurricoli|img 8|VE|help 9020",
            "xpgEES|0|axcExpEES|Esporta dati per EES|shell fenova/EmsExport_EES.fnp|img 18|V-|help "
            "0",
            "xpgTools|10|xacParam|Parametri|component|img 12|VE|help 0",
            "xpgTools|30|axcExpStampaDigitale|Stampa digitale|shell "
            "fenova/EmsStampaDigitale.fnp|img 15|V-|help 0",
            "xpgTools|60|xafTraduzioni|Traduzioni|form TfmBrManageWords|img 20|VE|help 0",
        };
        if (got != expected)
            qInfo().noquote() << got.join(QLatin1Char('\n'));
        QCOMPARE(got, expected);
    }

    // A form item opens a registered class, or it is one of the windows not built yet.
    void everyFormIsRegisteredOrNotBuiltYet()
    {
        TdmEmsAtt att;
        // Filled in catalogue order, so kNotBuilt has to keep that order: the item on xpgDatiConc
        // comes before the one on xpgTools. A missing class used by two items would appear twice.
        QList<QPair<QString, QString>> missing;
        for (TBrAttItem *i : att.Items()) {
            auto *f = qobject_cast<TBrAttForm *>(i);
            // The catalogue holds the class only as text, so a misspelt name shows up here just
            // like a window that was never registered. Shell, report and component items give a
            // null f and are passed over.
            if (f && !TBrClassRegistry::Contains(f->ClasseForm))
                missing.append({f->ClasseForm, f->Caption});
        }
        // Fails in both directions: when a form class is neither registered nor listed, and when a
        // listed class has been registered but its entry was left in kNotBuilt.
        QCOMPARE(missing, kNotBuilt);
    }

    // The README lists, one a line, the shown items whose window is not built yet.
    void readmeListsTheWindowsNotBuilt()
    {
        // Read from the source tree, so the test needs the sources at hand when it runs.
        const QString readme = QString::fromUtf8(
            EmsTest::ReadFile(EmsTest::SourceDir() + QStringLiteral("/README.md")));
        const int at =
            readme.indexOf(QStringLiteral("these catalogue items say that their window"));
        // The sentence is the anchor of the list. If it is reworded in the README, indexOf gives
        // -1 and the test stops here.
        QVERIFY(at > 0);
        QStringList listed;
        // mid(1) drops the rest of the anchor's own line, so the search starts on the line after
        // it.
        const QStringList lines = readme.mid(at).split(QLatin1Char('\n')).mid(1);
        for (const QString &l : lines) {
            // An entry is two spaces, a dash, a space and the caption: "  - Traduzioni" gives
            // "Traduzioni". Other lines before the first entry are skipped, but after it the first
            // line of another form ends the list, so an entry must not wrap onto a second line.
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("^  - (.+)$")).match(l);
            if (m.hasMatch())
                listed << m.captured(1).trimmed();
            else if (!listed.isEmpty())
                break; // the end of the list
        }
        TdmEmsAtt att;
        // Taken from the shown pages and their shown items, not from kNotBuilt, so an unbuilt
        // window that the user cannot reach does not belong in the README.
        QStringList shown;
        for (TBrApgPage *p : att.ShownPages()) {
            for (TBrAttItem *i : att.ShownItems(p)) {
                auto *f = qobject_cast<TBrAttForm *>(i);
                if (f && !TBrClassRegistry::Contains(f->ClasseForm))
                    shown << f->Caption;
            }
        }
        // Captions must agree in text and in order, so the README follows the order of the
        // catalogue.
        QCOMPARE(listed, shown);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(tst_EmsCatalogue)
#include "tst_EmsCatalogue.moc"
