// Lookup edit and search form: the filter from the form's own columns with the typed text bound
// as a value, keys picked by typing or through the search form, -1 as no key, the events.
#include "BrApplication.h"
#include "BrDBControls.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrFrames.h"
#include "BrLookupEdit.h"
#include "BrQueryCollection.h"
#include "BrSQLConnection.h"
#include "BrSearch.h"
#include "EmsTestGui.h"
#include "EmsTestSupport.h"

#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Drives a lookup edit bound to a record in a grid-and-detail frame, and the search form behind
// it, against a fresh database. Typed text becomes a filter in place of ##WHERE##, the key of the
// chosen row goes into the edit and its dataset, and the frame's post action writes it to the
// table; the tests check these stages separately. Dialogs do not wait for a user: a modal hook
// receives them, works their widgets and returns the result. The tables are filled once and keep
// what earlier tests posted.
const char *kList = "SELECT M.IUIMATID, M.SUIMATDESC, M.SUICOD, M.ILOCKED FROM TUI_MAT M "
                    "WHERE ##WHERE## ORDER BY M.SUIMATDESC";
}

// Qt Test runs the private slots in declaration order, here on shared tables.
// searchFormChoosesARow needs candidate 1 still on subject 6, so it must stay ahead of
// validationRefusesThePost, which leaves 4 there. The empty search expects six subjects, so it
// must stay ahead of editFormByClassName, which inserts a seventh.
class tst_BrLookupEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TBrSQLConnection> c;
    TBrScriptedDialogs *dlg = nullptr;

    // The unique_ptr holds the frame; qc and el are plain pointers to objects built under it, to
    // be used only while the frame lives.
    struct Fixture
    {
        std::unique_ptr<TfrBrDBRWGrid> frame;
        TBrQueryCollection *qc = nullptr;
        TBrDBLookupEdit *el = nullptr;
    };

    // Wires dataset, data source and edit together before Open, so the edit already follows the
    // current record when the rows arrive. After Open the current row is candidate 1, the lowest
    // IUICANID.
    void make(Fixture &f)
    {
        f.frame = std::make_unique<TfrBrDBRWGrid>();
        f.qc = new TBrQueryCollection(f.frame.get());
        f.qc->SetConnection(c.get());
        f.qc->SetCommandText(
            QStringLiteral("SELECT IUICANID, SUINOME, IUIMATID FROM TUI_CAND ORDER BY IUICANID"));
        // Only a SELECT is supplied, yet the tests post changes through this dataset, so the
        // update statement has to be built from it.
        f.qc->AutoBuildSQL = true;
        f.frame->xdsMain->SetDataSet(f.qc);
        f.el = new TBrDBLookupEdit(f.frame->tsDetail);
        f.el->SetDataSource(f.frame->xdsMain);
        f.el->SetDataField(QStringLiteral("IUIMATID"));
        f.el->KeyField = QStringLiteral("M.IUIMATID");
        f.el->ListField = QStringLiteral("M.SUIMATDESC");
        f.el->SetListSQL(QString::fromLatin1(kList));
        f.frame->AddDetailRow(QStringLiteral("Materia"), f.el);
        f.frame->show();
        f.qc->Open();
        f.frame->ShowDetail();
    }

    // Reads the table through the connection rather than the dataset, so a test sees what was
    // really posted and not a pending edit. A null column stays a null QVariant, which toInt()
    // would turn into 0.
    QVariant matOf(int canId)
    {
        return c->SelectValue(
            QStringLiteral("SELECT IUIMATID FROM TUI_CAND WHERE IUICANID = %1").arg(canId));
    }

private slots:
    void initTestCase()
    {
        c = EmsTest::Connect(EmsTest::FreshDatabase());
        c->ExecSQL(QStringLiteral("CREATE TABLE TUI_MAT (IUIMATID INTEGER NOT NULL PRIMARY KEY, "
                                  "SUIMATDESC VARCHAR(60), SUICOD VARCHAR(10), ILOCKED SMALLINT)"));
        c->ExecSQL(QStringLiteral("CREATE TABLE TUI_CAND (IUICANID INTEGER NOT NULL PRIMARY KEY, "
                                  "SUINOME VARCHAR(60), IUIMATID INTEGER)"));
        const QStringList mats = {QStringLiteral("Matematica"),
                                  QStringLiteral("Lingua inglese"),
                                  QStringLiteral("Storia dell'arte"),
                                  QStringLiteral("Sconto 100% garantito"),
                                  QStringLiteral("Sconto 1000 garantito"),
                                  QStringLiteral("Fisica")};
        // Keys start at 1 while the list starts at 0: "Matematica" is 1 with code C1, "Sconto 100%
        // garantito" is 4, "Sconto 1000 garantito" is 5 and "Fisica" is 6. The tests below rely on
        // these numbers.
        for (int i = 0; i < mats.size(); ++i)
            c->ExecSQL(QStringLiteral("INSERT INTO TUI_MAT VALUES (:ID, :D, :C, 0)"),
                       {{QStringLiteral("ID"), i + 1},
                        {QStringLiteral("D"), mats.at(i)},
                        {QStringLiteral("C"), QStringLiteral("C%1").arg(i + 1)}});
        c->ExecSQL(QStringLiteral("INSERT INTO TUI_CAND VALUES (1, 'ROSSI MARIO', 6)"));
        // The null subject gives the tests a record whose edit must start at -1.
        c->ExecSQL(QStringLiteral("INSERT INTO TUI_CAND VALUES (2, 'BIANCHI ANNA', NULL)"));
    }

    // Runs before each test function and each data row. Hooks installed by the tests capture
    // locals by reference, so one left over from an earlier test must not be called again.
    void init()
    {
        dlg = TBrScriptedDialogs::Install();
        BrSetModalHook(nullptr);
    }

    void selectColumns_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("expressions");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("qualified")
            << "SELECT ine.IINEID, ine.SINEDESC FROM TINE_INTEST ine WHERE ##WHERE##"
            << QStringList{"ine.IINEID", "ine.SINEDESC"} << QStringList{"IINEID", "SINEDESC"};
        // Covers a name given with AS, a name given without it, and commas inside COALESCE that
        // must not split the column.
        QTest::newRow("alias") << "SELECT A.X || ' ' || A.Y AS sNome, COALESCE(A.Z, 0) zz, "
                                  "CASE WHEN A.K = 1 THEN 'a' ELSE 'b' END FROM T A"
                               << QStringList{"A.X || ' ' || A.Y", "COALESCE(A.Z, 0)",
                                              "CASE WHEN A.K = 1 THEN 'a' ELSE 'b' END"}
                               << QStringList{"sNome", "zz",
                                              "CASE WHEN A.K = 1 THEN 'a' ELSE 'b' END"};
        // FIRST 10 and DISTINCT belong to no column, and the FROM inside the brackets must not end
        // the column list.
        QTest::newRow("first distinct")
            << "select first 10 distinct t.a, (select max(b) from u) mb from t"
            << QStringList{"t.a", "(select max(b) from u)"} << QStringList{"a", "mb"};
    }

    void selectColumns()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, expressions);
        QFETCH(QStringList, names);
        const QList<TBrSelectColumn> cols = BrSelectColumns(sql);
        // A failed QCOMPARE leaves the function, so the loop cannot index past the end of either
        // list.
        QCOMPARE(cols.size(), expressions.size());
        for (int i = 0; i < cols.size(); ++i) {
            QCOMPARE(cols.at(i).Expression, expressions.at(i));
            // Names are compared for the first two columns; the CASE expression, which has no
            // alias, is checked through its expression.
            if (i < 2)
                QCOMPARE(cols.at(i).Name, names.at(i));
        }
    }

    void typedTextIsABoundValue_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("quote") << "dell'a" << QStringList{"Storia dell'arte"};
        // As a LIKE wildcard the percent sign would also let "Sconto 1000 garantito" through;
        // matched literally, it leaves one row.
        QTest::newRow("percent") << "100%" << QStringList{"Sconto 100% garantito"};
        QTest::newRow("case") << "MATE" << QStringList{"Matematica"};
        QTest::newRow("spaces around") << "  mate " << QStringList{"Matematica"};
        // Text that reads like SQL is looked up as plain characters, and no description contains
        // them.
        QTest::newRow("injection") << "' OR 1=1 --" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{"Fisica",
                                                    "Lingua inglese",
                                                    "Matematica",
                                                    "Sconto 100% garantito",
                                                    "Sconto 1000 garantito",
                                                    "Storia dell'arte"};
    }

    // Uses the search form on its own, without a lookup edit, so the columns to show and to search
    // must be set by hand. Field numbers follow the SELECT list from 0: 1 is SUIMATDESC, 2 is
    // SUICOD.
    void typedTextIsABoundValue()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        TfmBrSearch form;
        form.SetConnection(c.get());
        form.SetSQL(QString::fromLatin1(kList));
        form.GetFields(1)->Visible = true;
        form.GetFields(1)->Indexed = true;
        // Marking the code as Indexed as well is what puts the second CONTAINING, joined by OR,
        // into the expected filter.
        form.GetFields(2)->Indexed = true;
        QTest::keyClicks(form.edSearch, typed);
        // Return starts the search. For the empty row keyClicks sends nothing, so this key alone
        // must bring the full list.
        QTest::keyClick(form.edSearch, Qt::Key_Return);
        // A message shown during the search fails the test here, with its text in the output.
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        QStringList rows;
        for (form.DataSet()->First(); !form.DataSet()->Eof(); form.DataSet()->Next())
            rows << form.DataSet()->FieldByName(QStringLiteral("SUIMATDESC"))->AsString();
        QCOMPARE(rows, found);
        const QString sql = form.LastStatement();
        // With no text the placeholder still needs a valid condition, so it becomes 1=1 and the
        // statement keeps its ORDER BY.
        if (typed.isEmpty()) {
            QVERIFY(sql.contains(QStringLiteral("WHERE 1=1 ORDER")));
        } else {
            // The text must be absent from the statement and present in the parameter, both times
            // without its outer spaces: "  mate " is bound as "mate".
            QVERIFY(!sql.contains(typed.trimmed()));
            QVERIFY(sql.contains(
                QStringLiteral("(M.SUIMATDESC CONTAINING CAST(:BRSEARCHTEXT AS VARCHAR(250))) OR "
                               "(M.SUICOD CONTAINING CAST(:BRSEARCHTEXT AS VARCHAR(250)))")));
            QCOMPARE(form.DataSet()->ParamByName(QStringLiteral("BRSEARCHTEXT"))->AsString(),
                     typed.trimmed());
        }
    }

    // Follows one key from the keyboard to the table and back to null. "lingua" matches a single
    // subject, so Return takes it without opening the search form.
    void typingPicksTheOnlyRow()
    {
        Fixture f;
        make(f);
        f.qc->Locate(QStringLiteral("IUICANID"), 2);
        QCOMPARE(f.el->KeyValue(), -1);
        int changes = 0;
        QObject *sender = nullptr;
        f.el->OnChangeFKValue = [&](QObject *s) {
            ++changes;
            sender = s;
        };
        QTest::keyClicks(f.el->edText, QStringLiteral("lingua"));
        QTest::keyClick(f.el->edText, Qt::Key_Return);
        QCOMPARE(f.el->KeyValue(), 2);
        QCOMPARE(f.el->edText->text(), QStringLiteral("Lingua inglese"));
        QCOMPARE(changes, 1);
        // The event reports the lookup edit itself, not the line edit inside it that received the
        // keys.
        QCOMPARE(sender, f.el);
        QCOMPARE(f.qc->State(), dsEdit);
        // The rest of the chosen row stays readable through the lookup dataset, here the code
        // belonging to key 2.
        QCOMPARE(f.el->LookupDataSet()->FieldByName(QStringLiteral("SUICOD"))->AsString(),
                 QStringLiteral("C2"));
        QVERIFY(f.frame->xacPost->Execute());
        QCOMPARE(matOf(2).toInt(), 2);

        // Emptied: no key (-1), null in the table.
        f.el->edText->selectAll();
        QTest::keyClick(f.el->edText, Qt::Key_Delete);
        QTest::keyClick(f.el->edText, Qt::Key_Return);
        QCOMPARE(f.el->KeyValue(), -1);
        // Clearing counts as a change of key too, so the counter goes from 1 to 2.
        QCOMPARE(changes, 2);
        QVERIFY(f.frame->xacPost->Execute());
        QVERIFY(matOf(2).isNull());
    }

    void searchFormChoosesARow()
    {
        Fixture f;
        make(f);
        QCOMPARE(f.el->edText->text(), QStringLiteral("Fisica")); // candidate 1 holds subject 6
        TfmBrSearch *shown = nullptr;
        // The handler sets captions, widths and visibility before the form is shown. It marks no
        // field as Indexed, yet the search for "sconto" below must still narrow the rows.
        f.el->OnShowSearchForm = [&](QObject *, TfmBrSearch *form) {
            form->GetFields(1)->Caption = QStringLiteral("Materia");
            form->GetFields(1)->Width = 300;
            form->GetFields(2)->Visible = true;
            form->GetFields(2)->Caption = QStringLiteral("Codice");
        };
        // Called in place of the dialog's modal loop; the returned number is taken as its result.
        // The pointer kept in shown is only tested for null afterwards, since the form need not
        // outlive the call.
        BrSetModalHook([&](QDialog *d) {
            shown = qobject_cast<TfmBrSearch *>(d);
            QTest::keyClicks(shown->edSearch, QStringLiteral("sconto"));
            QTest::keyClick(shown->edSearch, Qt::Key_Return);
            EmsTest::Picture(shown, QStringLiteral("search-form"));
            // The lambda must return an int, so QCOMPARE cannot be used in it. A wrong count
            // rejects the dialog, and the key check after F3 then fails.
            if (shown->ResultCount() != 2)
                return int(QDialog::Rejected);
            // Rows are ordered by description: row 0 is "Sconto 100% garantito" (4) and row 1 is
            // "Sconto 1000 garantito" (5), hence the expected key 5.
            shown->grSearch->selectRow(1);
            QTest::keyClick(shown->grSearch, Qt::Key_Return);
            return shown->result();
        });
        QTest::keyClick(f.el->edText, Qt::Key_F3);
        QVERIFY(shown);
        QCOMPARE(f.el->KeyValue(), 5);
        QCOMPARE(f.el->edText->text(), QStringLiteral("Sconto 1000 garantito"));
        QVERIFY(f.frame->xacPost->Execute());
        QCOMPARE(matOf(1).toInt(), 5);

        // Cancelled: nothing changes.
        BrSetModalHook([](QDialog *) { return int(QDialog::Rejected); });
        QVERIFY(!f.el->ShowSearchForm());
        QCOMPARE(f.el->KeyValue(), 5);
        // A cancelled search must not put the record into edit state either.
        QCOMPARE(f.qc->State(), dsBrowse);
    }

    void searchColumnsFromTheHandler()
    {
        Fixture f;
        make(f);
        f.el->OnShowSearchForm = [&](QObject *, TfmBrSearch *form) {
            form->GetFields(0)->Visible = false;
            form->GetFields(1)->Visible = true;
            form->GetFields(1)->Indexed = true;
            form->GetFields(1)->Caption = QStringLiteral("Materia");
            form->GetFields(1)->Width = 300;
        };
        // The caller owns the form it gets here, and no modal hook is involved.
        std::unique_ptr<TfmBrSearch> form(f.el->CreateSearchForm());
        form->Search();
        // One column remains: field 0 is hidden by the handler, and fields 2 and 3 do not appear
        // unless made visible.
        QCOMPARE(form->grSearch->model()->columnCount(), 1);
        QCOMPARE(form->grSearch->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Materia"));
        QCOMPARE(form->grSearch->columnWidth(0), 300);
        // The SELECT has four columns, so valid numbers run from 0 to 3.
        QVERIFY_THROWS_EXCEPTION(EBrError, form->GetFields(9));
    }

    // Shows when validation happens: SetKeyValue accepts the refused key 3, and the post is what
    // stops it. The record stays in edit with the message shown, so another key can be set and
    // posted at once.
    void validationRefusesThePost()
    {
        Fixture f;
        make(f);
        // Read from the table instead of written as a number, because an earlier test may have
        // changed candidate 1.
        const int before = matOf(1).toInt();
        f.el->OnValidate = [&](QObject *, bool &valid, QString &message) {
            valid = f.el->KeyValue() != 3;
            message = QStringLiteral("Materia non ammessa");
        };
        QVERIFY(f.el->SetKeyValue(3));
        QVERIFY(!f.frame->xacPost->Execute() || f.qc->State() == dsEdit);
        QCOMPARE(f.qc->State(), dsEdit);
        QCOMPARE(dlg->LastText(), QStringLiteral("Materia non ammessa"));
        QCOMPARE(matOf(1).toInt(), before);
        QVERIFY(f.el->SetKeyValue(4));
        QVERIFY(f.frame->xacPost->Execute());
        QCOMPARE(matOf(1).toInt(), 4);
    }

    void editFormByClassName()
    {
        Fixture f;
        make(f);
        QString configured;
        BrSetFormCreator([](const QString &name, QWidget *parent) -> QWidget * {
            // A null return tells the caller that this creator does not make the named form.
            if (name != QLatin1String("TfmTestTabella"))
                return nullptr;
            auto *d = new QDialog(parent);
            d->setObjectName(name);
            return d;
        });
        f.el->OnShowSearchForm = [&](QObject *, TfmBrSearch *form) {
            form->EditFormClassName = QStringLiteral("TfmTestTabella");
            form->OnConfigureForm = [&](QObject *, QWidget *w) { configured = w->objectName(); };
        };
        int dialogs = 0;
        // Runs twice, nested: first for the search form, then, from inside the click on
        // buEditForm, for the window that the creator made. The cast tells them apart, and dialogs
        // must end at 2.
        BrSetModalHook([&](QDialog *d) {
            ++dialogs;
            if (auto *s = qobject_cast<TfmBrSearch *>(d)) {
                if (!s->buEditForm->isVisible())
                    return int(QDialog::Rejected);
                // Adds the subject as if it had been entered in the table's window. The search has
                // to come after it to find "Chimica".
                c->ExecSQL(QStringLiteral("INSERT INTO TUI_MAT VALUES (7, 'Chimica', 'C7', 0)"));
                s->buEditForm->click();
                s->SetSearchText(QStringLiteral("chimica"));
                s->Search();
                // No row is selected explicitly; accepting with a single result is enough to hand
                // over key 7.
                return s->ResultCount() == 1 ? int(QDialog::Accepted) : int(QDialog::Rejected);
            }
            return int(QDialog::Accepted); // the table's own window
        });
        QVERIFY(f.el->ShowSearchForm());
        QCOMPARE(dialogs, 2);
        QCOMPARE(configured, QStringLiteral("TfmTestTabella"));
        QCOMPARE(f.el->KeyValue(), 7);
        // init() resets the modal hook but not the form creator, so the test removes it here.
        BrSetFormCreator(nullptr);
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include follows because a
// Q_OBJECT class defined in a .cpp file needs its generated code compiled in the same unit.
QTEST_MAIN(tst_BrLookupEdit)
#include "tst_BrLookupEdit.moc"
