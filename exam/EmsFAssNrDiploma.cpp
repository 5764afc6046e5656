/*
 * Hands out consecutive diploma numbers to the candidates ticked in a list. FormCreate warns the
 * user and reads the highest number in use, FormShow then fills the list, and the rows carry the
 * candidate id in a hidden column that the assignment reads back. buAbilitaClick checks the typed
 * start number against a freshly read maximum, runs one prepared UPDATE per ticked row and
 * afterwards reloads both the maximum and the list. The ticks live only in the tree, so a reload
 * clears them.
 */
#include "EmsFAssNrDiploma.h"

#include "BrActions.h"
#include "BrApplication.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrIcons.h"
#include "BrSQLConnection.h"
#include "BrSqlParams.h"
#include "EmsUExamRule.h"
#include "EmsUUtil.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

namespace {
// NRDIPL and ICANID are the names the binder in buAbilitaClick answers to; a parameter renamed
// here must be renamed there. The number is bound as text, since the column also holds
// hand-written forms.
const char *const kAssignSql = "UPDATE TCan_Candidati SET scannrdiploma = :NRDIPL "
                               "WHERE icanid = :ICANID";
} // namespace

// The pattern admits at most 18 digits, so the cast cannot overflow a BIGINT, whose largest value
// has 19. A number padded with blanks counts, because it is trimmed both for the test and for the
// cast. The seat is not a condition, which keeps one numbering for the school year: with '120' in
// one seat and '135' in another the result is 135.
qint64 TfmEmsAssNrDiploma::ReadLastNumber()
{
    CheckGlobalConnection(true);
    // Only numbers made of digits count ("25007/bis" is a number written by hand).
    const QVariant v = qqoBrGlobConn()->SelectValue(ExpandSqlMacros(QStringLiteral(
        "SELECT COALESCE(MAX(CAST(TRIM(CAN.sCanNrDiploma) AS BIGINT)), 0) AS nrdipmax "
        "FROM TCan_Candidati CAN WHERE CAN.DSTART = ::CURR_DSTART AND CAN.DEND = ::CURR_DEND "
        "AND TRIM(CAN.sCanNrDiploma) SIMILAR TO '[0-9]{1,18}'")));
    return BrVariant::ToLargeInt(v);
}

// A candidate without a class drops out although the class is outer-joined, because the test on
// iDwgId fails on the null it leaves. The score condition likewise drops a candidate whose total
// is null. COALESCE turns a missing number into '', so a null, an empty text and blanks are
// treated alike.
QString TfmEmsAssNrDiploma::CandidatesSelect(bool seeAll)
{
    QString sql = ExpandSqlMacros(
        QStringLiteral("SELECT ANA.sanacognome || ' ' || ANA.sananome AS candidato, "
                       "VCLS.sclsdesc AS classe, CAN.icanid "
                       "FROM TCan_Candidati CAN "
                       "INNER JOIN TSit_Situazioni SIT ON SIT.ISITID = CAN.ISITID "
                       "INNER JOIN TAna_Anagrafiche ANA ON ANA.IANAID = SIT.IANAID "
                       "INNER JOIN TANACAG ON TANACAG.iAnaId = SIT.IANAID AND TANACAG.iCagId = 1 "
                       "INNER JOIN TClsPst CLSPST ON CLSPST.ICLSPSTID = SIT.ICLSPSTID "
                       "INNER JOIN TPST_PIANISTUDIO PST ON PST.IPSTID = CLSPST.IPSTID "
                       "LEFT JOIN VCLS_CLASSI VCLS ON VCLS.ICLSID = CLSPST.ICLSID "
                       "WHERE VCls.iDwgId = ::CURR_DWG AND CAN.DSTART = ::CURR_DSTART "
                       "AND CAN.DEND = ::CURR_DEND AND %1 >= 60 "
                       "AND COALESCE(TRIM(LEADING FROM CAN.SCANNRDIPLOMA), '') &%condizione "
                       "ORDER BY VCLS.sclsdesc, ana.sanacognomenomeidx")
            .arg(EmsFinalScoreSql(QStringLiteral("CAN.iCanId"))));
    // The marker is replaced once the macros and the score expression are in place; arg() has
    // filled %1 and left it alone. Its 12 characters are removed whole, so the comparison follows
    // directly after the COALESCE.
    const qsizetype at = sql.indexOf(QLatin1String("&%condizione"));
    if (at >= 0)
        sql.replace(at, 12, seeAll ? QStringLiteral("<>'zzzz'") : QStringLiteral("=''"));
    return sql;
}

// At most ten characters are let in, so toLongLong cannot overflow before the range test:
// "2147483647" is accepted, "2147483648" gives -1. Comparing with '0' and '9' keeps out signs,
// spaces and the digits of other scripts. "00025" gives 25, so leading zeros are lost.
qint64 TfmEmsAssNrDiploma::ParseStartNumber(const QString &text)
{
    if (text.isEmpty() || text.size() > 10)
        return -1;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    const qint64 n = text.toLongLong();
    return n > std::numeric_limits<qint32>::max() ? -1 : n;
}

TfmEmsAssNrDiploma::TfmEmsAssNrDiploma(QWidget *parent) : TfmBrDialog(parent)
{
    setObjectName(QStringLiteral("fmEmsAssNrDiploma"));
    SetCaption(QStringLiteral("Assegnazione numero diploma"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    auto *top = new QGridLayout;
    top->setHorizontalSpacing(8);
    Label3 = new QLabel(paClient);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(paClient);
    Label4->setObjectName(QStringLiteral("Label4"));
    QFont bf = Label4->font();
    bf.setBold(true);
    Label4->setFont(bf);
    QPalette rp = Label4->palette();
    rp.setColor(QPalette::WindowText, Qt::red);
    Label4->setPalette(rp);
    Label2 = new QLabel(QStringLiteral("Numero diploma di partenza :"), paClient);
    Label2->setObjectName(QStringLiteral("Label2"));
    edNrdipl = new QLineEdit(paClient);
    edNrdipl->setObjectName(QStringLiteral("edNrdipl"));
    edNrdipl->setFixedWidth(120);
    Label2->setBuddy(edNrdipl);
    top->addWidget(Label3, 0, 0);
    top->addWidget(Label4, 0, 1);
    top->addWidget(Label2, 1, 0, Qt::AlignRight);
    top->addWidget(edNrdipl, 1, 1);
    top->setColumnStretch(2, 1);
    ClientLayout()->addLayout(top);

    chkSeeAll = new QCheckBox(
        QStringLiteral("Visualizza anche i candidati aventi un numero diploma"), paClient);
    chkSeeAll->setObjectName(QStringLiteral("chkSeeAll"));
    ClientLayout()->addWidget(chkSeeAll);

    auto *bar = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Selezionare i candidati cui assegnare il numero diploma :"),
                        paClient);
    Label1->setObjectName(QStringLiteral("Label1"));
    BrToolBar1 = new QToolBar(paClient);
    BrToolBar1->setObjectName(QStringLiteral("BrToolBar1"));
    BrToolBar1->setIconSize(QSize(16, 16));
    BrToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button named by the last argument exists only after addAction has made it, so its object
    // name is set last. The image list is loaded with the one requested image, hence index 0.
    auto action = [this](const char *name, const QString &caption, const QString &hint,
                         const QString &image, const char *button) {
        auto *a = new TBrAction(QLatin1String(name), caption, this);
        a->setToolTip(hint);
        TBrImageList images;
        LoadDefaultImages(images, QStringList{image}, 0);
        a->setIcon(images.Items(0));
        BrToolBar1->addAction(a);
        if (QWidget *w = BrToolBar1->widgetForAction(a))
            w->setObjectName(QLatin1String(button));
        return a;
    };
    xacSelectall =
        action("xacSelectall", QStringLiteral("Tutti"), QStringLiteral("Seleziona tutti"),
               QStringLiteral("SELECTALL"), "obSelectAll");
    xacNessuno =
        action("xacNessuno", QStringLiteral("Nessuno"), QStringLiteral("Non selezionare nessuno"),
               QStringLiteral("DESELECTALL"), "obNessuno");
    xacInverti =
        action("xacInverti", QStringLiteral("Inverti selezione"),
               QStringLiteral("Inverti slelezione"), QStringLiteral("INVERTISELECT"), "obInverti");
    xacSelectall->DefaultExecute = [this] { xacSelectallExecute(); };
    xacNessuno->DefaultExecute = [this] { xacNessunoExecute(); };
    xacInverti->DefaultExecute = [this] { xacInvertiExecute(); };
    bar->addWidget(Label1);
    bar->addStretch();
    bar->addWidget(BrToolBar1);
    ClientLayout()->addLayout(bar);

    lvAna = new QTreeWidget(paClient);
    lvAna->setObjectName(QStringLiteral("lvAna"));
    lvAna->setRootIsDecorated(false);
    lvAna->setAlternatingRowColors(true);
    lvAna->setUniformRowHeights(true);
    lvAna->setHeaderLabels(
        {QStringLiteral("Candidato"), QStringLiteral("Classe"), QStringLiteral("IdCan")});
    lvAna->setColumnWidth(0, 400);
    lvAna->setColumnWidth(1, 300);
    lvAna->setColumnHidden(2, true);
    lvAna->header()->setStretchLastSection(false);
    ClientLayout()->addWidget(lvAna, 1);

    ProgressBar = new QProgressBar(paClient);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setMinimum(0);
    // Minimum and maximum both 0 put a QProgressBar in its busy state; LoadCandidates gives it the
    // number of rows as its range.
    ProgressBar->setMaximum(0);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(true);
    ClientLayout()->addWidget(ProgressBar);

    buAbilita = AddButton(QStringLiteral("Applica"), mrNone);
    buAbilita->setObjectName(QStringLiteral("buAbilita"));
    buOk = AddButton(QStringLiteral("OK"), mrOk);
    buOk->setObjectName(QStringLiteral("buOk"));
    buOk->setDefault(true);
    buAbilita->OnClick = [this] { buAbilitaClick(); };
    buOk->OnClick = [this] { buOkClick(); };
    connect(chkSeeAll, &QCheckBox::clicked, this,
            [this] { BrGuard([this] { chkSeeAllClick(); }); });
    resize(780, 560);
}

void TfmEmsAssNrDiploma::FormCreate()
{
    TfmBrDialog::FormCreate();
    ProgressBar->setMinimum(0);
    m_yearText = SchoolYearText(GetSchoolYearValue(0));
    BrMessageDlg(QStringLiteral("ATTENZIONE! E' possibile eseguire questa procedura solo dopo aver "
                                "concluso gli esami dell'anno scolastico %1 verranno visualizzati "
                                "solo i candidati diplomati.")
                     .arg(m_yearText),
                 mtWarning, mbOK, 0, mbHelp);
    Label3->setText(
        QStringLiteral("Ultimo numero diploma in uso per l'anno scolastico %1 :").arg(m_yearText));
    readLastNumber();
}

void TfmEmsAssNrDiploma::FormShow()
{
    TfmBrDialog::FormShow();
    LoadCandidates();
}

void TfmEmsAssNrDiploma::readLastNumber()
{
    m_lastNumber = ReadLastNumber();
    Label4->setText(QString::number(m_lastNumber));
}

// Runs on show, on a click of chkSeeAll and after an assignment. The rows arrive unticked and in
// the order of the statement, by class and then by name, which is also the order in which numbers
// are given out.
void TfmEmsAssNrDiploma::LoadCandidates()
{
    lvAna->clear();
    CheckGlobalConnection(true);
    QSqlQuery q(qqoBrGlobConn()->Database());
    q.setForwardOnly(true);
    // The macros are already expanded and no named parameter is left, so the binder answers that
    // it knows none.
    BrExecPrepared(q, CandidatesSelect(chkSeeAll->isChecked()),
                   [](const QString &, bool &found) -> QVariant {
                       found = false;
                       return {};
                   });
    QList<QTreeWidgetItem *> items;
    while (q.next()) {
        auto *item = new QTreeWidgetItem(
            {q.value(0).toString(), q.value(1).toString(), QString::number(q.value(2).toInt())});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        items << item;
    }
    lvAna->addTopLevelItems(items);
    // One step per row, ticked or not, matching the loop in buAbilitaClick.
    ProgressBar->setMaximum(int(items.size()));
    ProgressBar->setValue(0);
}

void TfmEmsAssNrDiploma::buAbilitaClick()
{
    qint64 number = ParseStartNumber(edNrdipl->text());
    if (number < 0) {
        BrMessageDlg(
            QStringLiteral("Impossibile procedere: il campo \"Numero diploma di partenza\" "
                           "è vuoto o contiene almeno un carattere diverso dai numeri!"),
            mtError, mbOK, 0, mbHelp);
        return;
    }
    if (chkSeeAll->isChecked() &&
        BrMessageDlg(QStringLiteral("ATTENZIONE! Verranno sovrascritti anche eventuali numeri di "
                                    "diploma già assegnati ai candidati. Vuoi continuare?"),
                     mtWarning, mbYesNo, 0, mbHelp) != mrYes)
        return;
    // The numbers may have changed since the dialog opened (another run, another user).
    readLastNumber();
    // Equality is refused as well, because the maximum itself is taken: with 135 in use, 135 is
    // refused and 136 accepted. When no number is in use the maximum is 0, so a typed 0 is refused
    // here too.
    if (m_lastNumber >= number) {
        BrMessageDlg(
            QStringLiteral("Impossibile procedere: per i candidati dell'anno scolastico ") +
                m_yearText + QStringLiteral(" l'ultimo numero diploma in uso è ") +
                QString::number(m_lastNumber) +
                QStringLiteral(", il numero diploma di partenza deve essere maggiore."),
            mtError, mbOK, 0, mbHelp);
        return;
    }
    CheckGlobalConnection(true);
    const QString sql = ExpandSqlMacros(QLatin1String(kAssignSql));
    // The statement is parsed and prepared once, then executed for each ticked row with new
    // values. A failed prepare throws before the guard below exists, so the list and its ticks
    // stay as they are.
    const TBrParsedSql parsed = BrParseSql(sql);
    QSqlQuery q(qqoBrGlobConn()->Database());
    q.setForwardOnly(true);
    if (!q.prepare(parsed.Positional))
        throw EBrDatabaseError(q.lastError().text(), sql);
    // What was written is read again in every case: the last number and the list.
    const auto reread = qScopeGuard([this] {
        // The guard runs when the method is left, whether normally or by an exception halfway
        // through the rows, so the screen follows what the database holds. On the normal path that
        // is after the closing message. An exception leaving a scope guard would end the program,
        // hence the BrGuard inside.
        BrGuard([this] {
            readLastNumber();
            LoadCandidates();
        });
    });
    ProgressBar->setValue(0);
    for (int i = 0; i < lvAna->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvAna->topLevelItem(i);
        // Unticked rows use up no number: from 501, with the first and third of three rows ticked,
        // the first gets 501 and the third 502.
        if (item->checkState(0) == Qt::Checked) {
            const QString text = QString::number(number);
            const int canId = item->text(2).toInt();
            BrBindExec(q, parsed, sql, [&](const QString &name, bool &found) -> QVariant {
                found = true;
                if (name.compare(QLatin1String("NRDIPL"), Qt::CaseInsensitive) == 0)
                    return text;
                if (name.compare(QLatin1String("ICANID"), Qt::CaseInsensitive) == 0)
                    return canId;
                found = false;
                return {};
            });
            ++number;
        }
        ProgressBar->setValue(ProgressBar->value() + 1);
    }
    BrMessageDlg(QStringLiteral("Operazione conclusa"), mtInformation, mbOK, 0, mbHelp);
}

void TfmEmsAssNrDiploma::buOkClick()
{
    // The button's modal result closes the dialog.
}

void TfmEmsAssNrDiploma::chkSeeAllClick()
{
    LoadCandidates();
}

void TfmEmsAssNrDiploma::setAllChecks(int mode)
{
    for (int i = 0; i < lvAna->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lvAna->topLevelItem(i);
        // Mode 2 negates the current state; for 0 and 1 the state is not looked at. With rows 1
        // and 3 of three ticked, inverting leaves only row 2 ticked.
        const bool on = mode == 1 || (mode == 2 && item->checkState(0) != Qt::Checked);
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
}

void TfmEmsAssNrDiploma::xacSelectallExecute()
{
    setAllChecks(1);
}
void TfmEmsAssNrDiploma::xacNessunoExecute()
{
    setAllChecks(0);
}
void TfmEmsAssNrDiploma::xacInvertiExecute()
{
    setAllChecks(2);
}
