/*
 * A two-page wizard that gives the candidates of the checked commissions a date and time for their
 * oral exam. FormShow loads the commissions; entering the second page copies the checked ids into
 * m_checked, and the later steps work from that copy. On OK the settings are checked and the user
 * confirms, then CommissionSequence orders the candidates of each commission through the shared
 * query m_cand, and FillTimetable pairs that order with the times computed from Schedule and
 * writes them. FormCreate must run before a sequence is read, since it builds m_cand.
 */
#include "EmsFOrarConfig.h"

#include "BrApplication.h"
#include "BrDateEdit.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrQueryCollection.h"
#include "BrSQLConnection.h"
#include "BrSqlParams.h"
#include "BrStringList.h"
#include "BrTransaction.h"
#include "BrWait.h"
#include "EmsROrarCand.h"
#include "EmsUUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char *const kUpdateSql =
    "UPDATE TCan_Candidati SET dCanDataEsami = :dCanDataEsami WHERE iCanId = :iCanId";
// Read by both FindInvalidParam and Schedule, so a text that passes the check converts to the same
// time afterwards.
const char *const kTimeFormat = "HH:mm";

// The wait cursor of a long job, restored in every case.
struct TWaitCursor
{
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore; tying the
    // pair to a scope also covers an exception thrown by a query.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

QString TfmEmsOrarConfig::CommissionsSelect()
{
    return ExpandSqlMacros(QStringLiteral(
        "SELECT TCmm.ICMMID, TCmm.SCMMNUMERO || ' ' || TCmm.SCMMDENOM AS sCmmNumDesc "
        "FROM TCMM_COMMISSIONI TCmm WHERE TCmm.DSTART = ::CURR_DSTART "
        "AND TCmm.DEND = ::CURR_DEND AND TCmm.IDWGID = ::CURR_DWG ORDER BY TCmm.SCMMNUMERO"));
}

// Grouping folds the class-plans of one class into one row, and MIN places it by its earliest
// entry. With rows 12 for class 5, 15 for class 3 and 20 for class 5, the result is class 5, then
// class 3. A commission without classes gives an empty list, which CommissionSequence refuses.
QList<QPair<int, QString>> TfmEmsOrarConfig::ClassesOf(int cmmId)
{
    CheckGlobalConnection(true);
    // One line per class, in the order of its first class-plan in the commission.
    QSqlQuery q(qqoBrGlobConn()->Database());
    // Has to be set before the statement is executed; the rows are read once from first to last,
    // so Qt need not cache them.
    q.setForwardOnly(true);
    BrExecPrepared(q,
                   QStringLiteral("SELECT VCls.iClsId, VCls.sClsSDesc FROM TCmmClsPst "
                                  "INNER JOIN TClsPst ON TClsPst.iClsPstId = TCmmClsPst.iClsPstId "
                                  "LEFT JOIN VCLS_CLASSI VCls ON VCls.iClsId = TClsPst.iClsId "
                                  "WHERE TCmmClsPst.iCmmId = :iCmmId AND VCls.iClsId IS NOT NULL "
                                  "GROUP BY VCls.iClsId, VCls.sClsSDesc "
                                  "ORDER BY MIN(TCmmClsPst.iCmmClsPstId)"),
                   [cmmId](const QString &, bool &found) -> QVariant {
                       // The statement has a single parameter, so its name is not looked at; a
                       // second one would need a test by name as in FillTimetable.
                       found = true;
                       return cmmId;
                   });
    QList<QPair<int, QString>> classes;
    while (q.next())
        classes.append({q.value(0).toInt(), q.value(1).toString()});
    return classes;
}

TfmEmsOrarConfig::TfmEmsOrarConfig(QWidget *parent) : TfmBrWizard(parent)
{
    setObjectName(QStringLiteral("fmEmsOrarConfig"));
    SetCaption(QStringLiteral("Riempimento automatico"));

    // First page: the commissions.
    tsSelectCmm = AddPage(QStringLiteral("Commissioni"));
    tsSelectCmm->setObjectName(QStringLiteral("tsSelectCmm"));
    auto *l1 = new QVBoxLayout(tsSelectCmm);
    l1->setContentsMargins(0, 6, 0, 0);
    paSelectCmm = new QWidget(tsSelectCmm);
    paSelectCmm->setObjectName(QStringLiteral("paSelectCmm"));
    auto *p1 = new QHBoxLayout(paSelectCmm);
    p1->setContentsMargins(0, 0, 0, 0);
    auto *caption =
        new QLabel(QStringLiteral("Selezionare le commissioni da riempire"), paSelectCmm);
    xoaSelect = new QToolBar(paSelectCmm);
    xoaSelect->setObjectName(QStringLiteral("xoaSelect"));
    xoaSelect->setIconSize(QSize(16, 16));
    auto button = [this](const char *name, const QString &hint) {
        return BrAddToolButton(xoaSelect, name, hint);
    };
    obSelectAll = button("obSelectAll", QStringLiteral("Seleziona tutte le commissioni"));
    obDeSelectAll = button("obDeSelectAll", QStringLiteral("Deseleziona tutte le commissioni"));
    obSelectInvert = button("obSelectInvert", QStringLiteral("Inverte la selezione"));
    p1->addWidget(caption);
    p1->addStretch();
    p1->addWidget(xoaSelect);
    l1->addWidget(paSelectCmm);
    clSelectCmm = new QListWidget(tsSelectCmm);
    clSelectCmm->setObjectName(QStringLiteral("clSelectCmm"));
    clSelectCmm->setAlternatingRowColors(true);
    l1->addWidget(clSelectCmm, 1);

    // Second page: how the days are filled.
    tsConfigOrario = AddPage(QStringLiteral("Parametri dei colloqui"));
    tsConfigOrario->setObjectName(QStringLiteral("tsConfigOrario"));
    auto *g = new QGridLayout(tsConfigOrario);
    g->setContentsMargins(0, 10, 0, 0);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(8);
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, tsConfigOrario);
        l->setBuddy(buddy);
        return l;
    };
    rxseQtaCand = new QSpinBox(tsConfigOrario);
    rxseQtaCand->setObjectName(QStringLiteral("rxseQtaCand"));
    // The spin boxes clamp to their ranges, so Schedule gets 1 to 10 candidates a day and, unless
    // the gap is disabled, 30 to 90 minutes; FindInvalidParam has no need to test them.
    rxseQtaCand->setRange(1, 10);
    rxseQtaCand->setFixedWidth(70);
    rxseGap = new QSpinBox(tsConfigOrario);
    rxseGap->setObjectName(QStringLiteral("rxseGap"));
    rxseGap->setRange(30, 90);
    rxseGap->setFixedWidth(70);
    cbDisableGap = new QCheckBox(QStringLiteral("Disa&bilita"), tsConfigOrario);
    cbDisableGap->setObjectName(QStringLiteral("cbDisableGap"));
    rxdtDateStart = new TBrDateEdit(tsConfigOrario);
    rxdtDateStart->setObjectName(QStringLiteral("rxdtDateStart"));
    mdTimeStart = new QLineEdit(tsConfigOrario);
    mdTimeStart->setObjectName(QStringLiteral("mdTimeStart"));
    // The mask admits digits only, but it lets through values such as 25:00 and unfilled places;
    // FindInvalidParam catches those.
    mdTimeStart->setInputMask(QStringLiteral("00:00; "));
    mdTimeStart->setMaxLength(5);
    mdTimeStart->setFixedWidth(70);
    g->addWidget(label(QStringLiteral("n° &candidati al giorno"), rxseQtaCand), 0, 0);
    g->addWidget(rxseQtaCand, 0, 1);
    g->addWidget(label(QStringLiteral("&Minuti a disposizione per candidato"), rxseGap), 1, 0);
    g->addWidget(rxseGap, 1, 1);
    g->addWidget(cbDisableGap, 1, 2);
    g->addWidget(label(QStringLiteral("&Data di inizio dei colloqui"), rxdtDateStart), 2, 0);
    g->addWidget(rxdtDateStart, 2, 1, 1, 2, Qt::AlignLeft);
    g->addWidget(label(QStringLiteral("&Ora di inizio dei colloqui"), mdTimeStart), 3, 0);
    g->addWidget(mdTimeStart, 3, 1);

    auto *days = new QGroupBox(QStringLiteral("Salta i seguenti giorni"), tsConfigOrario);
    days->setObjectName(QStringLiteral("gbSkipDays"));
    auto *dl = new QGridLayout(days);
    auto day = [days](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, days);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    ckMon = day("ckMon", QStringLiteral("&Lunedì"));
    ckTue = day("ckTue", QStringLiteral("M&artedì"));
    ckWed = day("ckWed", QStringLiteral("M&ercoledì"));
    ckThu = day("ckThu", QStringLiteral("&Giovedì"));
    ckFri = day("ckFri", QStringLiteral("&Venerdì"));
    ckSat = day("ckSat", QStringLiteral("&Sabato"));
    ckSun = day("ckSun", QStringLiteral("Dome&nica"));
    const QList<QCheckBox *> week = {ckMon, ckTue, ckWed, ckThu, ckFri, ckSat, ckSun};
    for (int i = 0; i < week.size(); ++i)
        dl->addWidget(week.at(i), i / 4, i % 4);
    g->addWidget(days, 4, 0, 1, 4);

    cbFirstCandLetter = new QComboBox(tsConfigOrario);
    cbFirstCandLetter->setObjectName(QStringLiteral("cbFirstCandLetter"));
    cbFirstCandLetter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbFirstClass = new QComboBox(tsConfigOrario);
    cbFirstClass->setObjectName(QStringLiteral("cbFirstClass"));
    cbFirstClass->setMinimumWidth(160);
    g->addWidget(label(QStringLiteral("Lettera estratta"), cbFirstCandLetter), 5, 0);
    g->addWidget(cbFirstCandLetter, 5, 1);
    g->addWidget(label(QStringLiteral("Classe estratta"), cbFirstClass), 6, 0);
    g->addWidget(cbFirstClass, 6, 1, 1, 2, Qt::AlignLeft);
    g->setColumnStretch(3, 1);
    g->setRowStretch(7, 1);

    connect(obSelectAll, &QToolButton::clicked, this,
            [this] { BrGuard([this] { obSelectAllClick(); }); });
    connect(obDeSelectAll, &QToolButton::clicked, this,
            [this] { BrGuard([this] { obDeSelectAllClick(); }); });
    connect(obSelectInvert, &QToolButton::clicked, this,
            [this] { BrGuard([this] { obSelectInvertClick(); }); });
    connect(clSelectCmm, &QListWidget::itemChanged, this,
            [this] { BrGuard([this] { clSelectCmmClickCheck(); }); });
    connect(cbDisableGap, &QCheckBox::toggled, this,
            [this] { BrGuard([this] { cbDisableGapClick(); }); });
    resize(580, 470);
}

TfmEmsOrarConfig::~TfmEmsOrarConfig() = default;

void TfmEmsOrarConfig::FormCreate()
{
    // Without visible tabs the second page cannot be clicked directly, past the test in
    // CheckButtons that a commission is checked.
    pcMain->tabBar()->setVisible(false);
    TfmBrWizard::FormCreate();
    ilImages.Clear();
    LoadDefaultImages(ilImages,
                      QStringList{QStringLiteral("SELECTALL"), QStringLiteral("DESELECTALL"),
                                  QStringLiteral("INVERTISELECT")},
                      0);
    obSelectAll->setIcon(ilImages.Items(0));
    obDeSelectAll->setIcon(ilImages.Items(1));
    obSelectInvert->setIcon(ilImages.Items(2));
    CheckGlobalConnection(true);
    // The candidates of one class of one commission: the timetable's statement with the class.
    m_cand = new TBrQueryCollection(this);
    m_cand->Name = QStringLiteral("cdsCand");
    m_cand->SetConnection(qqoBrGlobConn());
    m_cand->AutoBuildSQL = false;
    m_cand->PacketRecords = -1;
    QString sql = TfrEmsOrarCand::CandidatesSelect();
    // The shared statement carries a marker where a class filter can go. Without it the text would
    // stay unfiltered and have no iClsId parameter, so the marker in CandidatesSelect, its length
    // of 10 characters and the parameter name used in CommissionSequence have to stay in step.
    const qsizetype at = sql.indexOf(QLatin1String("/*CLASSE*/"));
    if (at >= 0)
        sql.replace(at, 10, QStringLiteral("AND (VCls.iClsId = :iClsId)"));
    m_cand->SetCommandText(sql);
    // Comes after the replacement, so that the parameter list includes iClsId, which
    // CommissionSequence sets for each class.
    RefreshParamsFromCommandText(m_cand);
}

void TfmEmsOrarConfig::FormShow()
{
    TfmBrWizard::FormShow();
    TBrStringList list;
    LoadIdDescList(list, CommissionsSelect());
    {
        // Filling the list changes flags and check states, and each change would run CheckButtons;
        // the signals are held back and CheckButtons is called once at the end.
        const QSignalBlocker block(clSelectCmm);
        clSelectCmm->clear();
        for (int i = 0; i < list.Count(); ++i) {
            auto *item = new QListWidgetItem(list.Strings(i), clSelectCmm);
            // The commission id travels in the user role; PageChanged and FillTimetable read it
            // back from there.
            item->setData(Qt::UserRole, list.Objects(i));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    SetDefaultValues();
    CheckButtons();
}

void TfmEmsOrarConfig::SetDefaultValues()
{
    rxseQtaCand->setValue(5);
    rxseGap->setValue(45);
    cbDisableGap->setChecked(false);
    // toggled is emitted only when the state changes, so the gap field is enabled here explicitly
    // rather than through cbDisableGapClick.
    rxseGap->setEnabled(true);
    rxdtDateStart->SetDate(QDate::currentDate());
    mdTimeStart->setText(QStringLiteral("08:30"));
    for (QCheckBox *c : {ckMon, ckTue, ckWed, ckThu, ckFri, ckSat})
        c->setChecked(false);
    ckSun->setChecked(true);
    // Cleared first, so a second showing of the form does not repeat the alphabet.
    cbFirstCandLetter->clear();
    for (char c = 'A'; c <= 'Z'; ++c)
        cbFirstCandLetter->addItem(QString(QLatin1Char(c)));
    cbFirstCandLetter->setCurrentIndex(0);
}

int TfmEmsOrarConfig::CheckedCount() const
{
    return BrCheckedCount(clSelectCmm);
}

// Only narrows what the wizard base decided: Next stays off where the base turned it off, and is
// turned off as well while no commission is checked.
void TfmEmsOrarConfig::CheckButtons()
{
    TfmBrWizard::CheckButtons();
    if (buNext && clSelectCmm)
        buNext->setEnabled(buNext->isEnabled() && CheckedCount() > 0);
}

void TfmEmsOrarConfig::setAllChecks(int mode)
{
    BrSetAllChecks(clSelectCmm, mode);
    CheckButtons();
}

void TfmEmsOrarConfig::obSelectAllClick()
{
    setAllChecks(1);
}
void TfmEmsOrarConfig::obDeSelectAllClick()
{
    setAllChecks(0);
}
void TfmEmsOrarConfig::obSelectInvertClick()
{
    setAllChecks(2);
}
void TfmEmsOrarConfig::clSelectCmmClickCheck()
{
    CheckButtons();
}

void TfmEmsOrarConfig::cbDisableGapClick()
{
    rxseGap->setEnabled(!cbDisableGap->isChecked());
}

// Rebuilds the list of commissions that buOkClick works from, so going back, changing the checks
// and coming forward again is taken into account. A drawn class is offered for a single commission
// only: with several, the class box stays empty and disabled and each commission starts with its
// own first class.
void TfmEmsOrarConfig::PageChanged(int index)
{
    TfmBrWizard::PageChanged(index);
    if (pcMain->widget(index) != tsConfigOrario)
        return;
    m_checked.clear();
    for (int i = 0; i < clSelectCmm->count(); ++i) {
        const QListWidgetItem *item = clSelectCmm->item(i);
        if (item->checkState() == Qt::Checked)
            m_checked << item->data(Qt::UserRole).toInt();
    }
    cbFirstClass->clear();
    cbFirstClass->setEnabled(m_checked.size() == 1);
    if (m_checked.size() == 1) {
        FillClassCombo(m_checked.first());
        if (cbFirstClass->count() > 0)
            cbFirstClass->setCurrentIndex(0);
    }
}

void TfmEmsOrarConfig::FillClassCombo(int cmmId)
{
    cbFirstClass->clear();
    for (const auto &c : ClassesOf(cmmId))
        cbFirstClass->addItem(c.second, c.first);
}

QWidget *TfmEmsOrarConfig::FindInvalidParam() const
{
    if (!rxdtDateStart->Date().isValid())
        return rxdtDateStart;
    if (!QTime::fromString(mdTimeStart->text(), QLatin1String(kTimeFormat)).isValid())
        return mdTimeStart;
    return nullptr;
}

// Uses Qt's weekday numbers, 1 for Monday to 7 for Sunday, by position in the array; reordering
// the boxes would shift the days. With the default settings only Sunday is checked, so the result
// holds 7 alone.
EmsOrario::TWeekdays TfmEmsOrarConfig::GetSkippedDays() const
{
    EmsOrario::TWeekdays days;
    const QCheckBox *week[] = {ckMon, ckTue, ckWed, ckThu, ckFri, ckSat, ckSun};
    for (int d = 0; d < 7; ++d) {
        if (week[d]->isChecked())
            days.insert(d + 1);
    }
    return days;
}

// Expects a date and time that FindInvalidParam has accepted. A disabled gap becomes 0 minutes,
// whatever value the spin box still shows.
EmsOrario::TSchedule TfmEmsOrarConfig::Schedule() const
{
    EmsOrario::TSchedule s;
    s.StartDate = rxdtDateStart->Date();
    s.StartTime = QTime::fromString(mdTimeStart->text(), QLatin1String(kTimeFormat));
    s.GapMinutes = cbDisableGap->isChecked() ? 0 : rxseGap->value();
    s.PerDay = rxseQtaCand->value();
    s.Skipped = GetSkippedDays();
    return s;
}

// Walks the classes as a ring from the drawn one and lets ClassSequence order the candidates
// inside each. With 3 classes and first = 2 the visiting order is 2, 0, 1. The drawn letter
// applies to the first class visited. m_cand is reused for every class, so it is closed before its
// two parameters are set anew.
QList<int> TfmEmsOrarConfig::CommissionSequence(int cmmId,
                                                const QList<QPair<int, QString>> &classes,
                                                int first)
{
    const int n = int(classes.size());
    // Throwing here also keeps a zero divisor out of the modulo below; buOkClick has written
    // nothing yet at this point.
    if (n == 0)
        throw EBrWarning(QStringLiteral("Nessuna classe assegnata alla commissione"));
    const QString letters = cbFirstCandLetter->currentText();
    QChar letter = letters.isEmpty() ? QLatin1Char('A') : letters.at(0);
    // Closes the shared query on return and on an exception, so the rows of the last class do not
    // stay loaded.
    const auto close = qScopeGuard([this] { m_cand->Close(); });
    QList<int> sequence;
    for (int i = 0; i < n; ++i) {
        // qMax turns the -1 of a box without a selection into the first class.
        const int clsId = classes.at((qMax(0, first) + i) % n).first;
        m_cand->Close();
        m_cand->ParamByName(QStringLiteral("iCmmId"))->SetAsInteger(cmmId);
        m_cand->ParamByName(QStringLiteral("iClsId"))->SetAsInteger(clsId);
        m_cand->Open();
        m_cand->FetchAll();
        const int id = m_cand->FieldByName(QStringLiteral("iCanId"))->Index();
        const int pos = m_cand->FieldByName(QStringLiteral("sCstSDesc"))->Index();
        const int name = m_cand->FieldByName(QStringLiteral("sAnaCognNome"))->Index();
        QList<EmsOrario::TCandRow> rows;
        for (int r = 0; r < m_cand->RecordCount(); ++r)
            rows.append({BrVariant::ToInt(m_cand->RowValue(r, id)),
                         BrVariant::ToString(m_cand->RowValue(r, pos)),
                         BrVariant::ToString(m_cand->RowValue(r, name))});
        sequence += EmsOrario::ClassSequence(rows, letter);
        // The later classes start at the letter A.
        letter = QLatin1Char('A');
    }
    return sequence;
}

// Gives candidate k the time k, so ExamTimes has to return at least as many times as there are
// candidates. The transaction covers one call: commissions written by earlier calls stay committed
// if a later one throws. An empty sequence commits without an update.
void TfmEmsOrarConfig::FillTimetable(int cmmId, const QList<int> &sequence)
{
    // The position comes from m_checked, counted from 1 for display, and the name from the list
    // row with the same id. Without a wait window the writing goes on silently.
    if (fmBrWait) {
        const int at = int(m_checked.indexOf(cmmId));
        QString name;
        for (int r = 0; r < clSelectCmm->count(); ++r) {
            if (clSelectCmm->item(r)->data(Qt::UserRole).toInt() == cmmId)
                name = clSelectCmm->item(r)->text();
        }
        fmBrWait->SetOperazione(
            QStringLiteral("Commissione %1 di %2: %3").arg(at + 1).arg(m_checked.size()).arg(name));
    }
    const QList<QDateTime> times = EmsOrario::ExamTimes(Schedule(), int(sequence.size()));
    TBrSQLConnection *conn = qqoBrGlobConn();
    TBrTransaction tr(conn);
    if (!tr.StartTransaction())
        throw EBrError(QStringLiteral("Impossibile avviare la transazione: gli orari non sono "
                                      "stati scritti."));
    const QString sql = ExpandSqlMacros(QLatin1String(kUpdateSql));
    const TBrParsedSql parsed = BrParseSql(sql);
    // One prepared statement serves the whole sequence; only the two bound values change from row
    // to row.
    QSqlQuery *q = conn->PreparedInTransaction(parsed.Positional);
    // With 45 candidates the bar moves by 20, 20 and 5: a step on every twentieth row and the
    // remainder on the last one, which together make up this commission's share of the total.
    for (int k = 0; k < sequence.size(); ++k) {
        const QDateTime at = times.at(k);
        const int canId = sequence.at(k);
        BrBindExec(*q, parsed, sql, [&](const QString &name, bool &found) -> QVariant {
            found = true;
            if (name.compare(QLatin1String("dCanDataEsami"), Qt::CaseInsensitive) == 0)
                return at;
            if (name.compare(QLatin1String("iCanId"), Qt::CaseInsensitive) == 0)
                return canId;
            found = false;
            return {};
        });
        // The window is painted every few rows: painting costs more than a row.
        if (fmBrWait && ((k + 1) % 20 == 0 || k + 1 == sequence.size()))
            fmBrWait->StepProgressBar((k + 1) % 20 == 0 ? 20 : int((k + 1) % 20));
    }
    tr.Commit();
}

// The order is checks, question, all the reading, then all the writing. Bad settings, a week with
// every day skipped and any answer other than Yes therefore end before a date is touched.
void TfmEmsOrarConfig::buOkClick()
{
    if (QWidget *w = FindInvalidParam()) {
        w->setFocus();
        throw EBrError(QStringLiteral("Uno o più parametri non sono stati inseriti correttamente. "
                                      "Correggere."),
                       0);
    }
    if (EmsOrario::AllDaysSkipped(GetSkippedDays())) {
        ckMon->setFocus();
        throw EBrError(QStringLiteral("Non è possibile saltare tutti i giorni della settimana: "
                                      "lasciare almeno un giorno per i colloqui."),
                       0);
    }
    if (BrMessageDlg(QStringLiteral("La conferma dell'operazione comporta la cancellazione di "
                                    "tutte le date precedentemente inserite. Confermi?"),
                     mtConfirmation, mbYesNo, 0, mbHelp) != mrYes) {
        SetModalResult(mrNone);
        return;
    }
    // Every sequence is read before the first write: a commission that cannot be timed
    // leaves every date as it was.
    QList<QList<int>> sequences;
    // Counts the candidates of all commissions together, as one progress bar runs across the
    // successive FillTimetable calls.
    int total = 0;
    {
        TWaitCursor wait;
        for (int cmmId : std::as_const(m_checked)) {
            QList<QPair<int, QString>> classes;
            int first = 0;
            // With one commission the class box already holds its classes in order, so they are
            // taken from there together with the drawn class. Otherwise first stays 0 and the
            // classes are read for each commission.
            if (m_checked.size() == 1) {
                for (int i = 0; i < cbFirstClass->count(); ++i)
                    classes.append({cbFirstClass->itemData(i).toInt(), cbFirstClass->itemText(i)});
                first = qMax(0, cbFirstClass->currentIndex());
            } else {
                classes = ClassesOf(cmmId);
            }
            sequences << CommissionSequence(cmmId, classes, first);
            total += int(sequences.last().size());
        }
    }
    auto *progress = new TfmBrWait(this);
    // Runs on an exception from FillTimetable too, so the progress window does not stay open.
    const auto freeProgress = qScopeGuard([progress] { progress->Free(); });
    progress->SetTitolo(QStringLiteral("Riempimento automatico"));
    progress->InitProgressBar(0, total);
    progress->Show();
    // sequences was filled in the order of m_checked, so the same index joins a commission to its
    // candidates.
    for (int i = 0; i < m_checked.size(); ++i)
        FillTimetable(m_checked.at(i), sequences.at(i));
}
