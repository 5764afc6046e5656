#include "EmsRPunteggi.h"

#include "BrApplication.h"
#include "BrDBControls.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrSQLConnection.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

namespace {

const char *const kTotalTooHigh =
    "Impossibile salvare: Punteggio totale superiore al massimo consentito(100). Controllare i "
    "punteggi delle singole prove e il punteggio aggiuntivo.";

// One score of a type: its value (0 without a row), its deliberation flag and the maximum of the
// type that holds it under the rule.
QString scoreColumns(int tvtId, int maxTvtId, const QString &value, const QString &flag,
                     const QString &max)
{
    QString s = QStringLiteral(
                    "COALESCE((SELECT V.iCvtVoto FROM TCvt_Voti V WHERE V.iCanId = CAN.iCanId AND "
                    "V.iTvtId = %1), 0) AS %2, ")
                    .arg(tvtId)
                    .arg(value);
    if (!flag.isEmpty())
        s += QStringLiteral("(SELECT V.lCvtDelibera FROM TCvt_Voti V WHERE V.iCanId = CAN.iCanId "
                            "AND V.iTvtId = %1) AS %2, ")
                 .arg(tvtId)
                 .arg(flag);
    s += QStringLiteral("(SELECT T.iTvtMax FROM TTVT_TIPOVOTO T WHERE T.iTvtId = %1) AS %2, ")
             .arg(maxTvtId)
             .arg(max);
    return s;
}

// The scores in the order of the page, the statement and the writes.
struct TScoreDef
{
    int type;
    const char *value;
    const char *flag; // nullptr: none
    const char *max;
    const char *what;
    const char *caption;
    bool maxAsText;
};
const TScoreDef kScores[] = {
    {1, "voto1scritto", "delibera1scritto", "max1scritto", "1a prova scritta",
     "Prima prova scritta : ", true},
    {2, "voto2scritto", "delibera2scritto", "max2scritto", "2a prova scritta",
     "Seconda prova scritta : ", true},
    {3, "voto3scritto", "delibera3scritto", "max3scritto", "3a prova scritta",
     "Terza prova scritta : ", true},
    {5, "votocoll", "deliberacoll", "maxcoll", "colloquio", "Colloquio : ", false},
    {6, "puntagg", nullptr, "maxpuntagg", "aggiuntivo", "Punteggio aggiuntivo :", true},
};

QLabel *makeLabel(const QString &text, QWidget *parent, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

bool wholeNumber(const QString &text, int *value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

} // namespace

TfrEmsPunteggi::TfrEmsPunteggi(QWidget *parent)
    : TfrBrDBRWGrid(parent), xqcPunteggi(new TBrQueryCollection(this)), m_rule(EmsCurrentExamRule())
{
    setObjectName(QStringLiteral("frEmsPunteggi"));
    xqcPunteggi->Name = QStringLiteral("xqcPunteggi");
    xqcPunteggi->AutoBuildSQL = false;
    xqcPunteggi->PacketRecords = 25;
    xqcPunteggi->AllowCommandText = true;
    xqcPunteggi->Confirmations = cfTrash | cfDisable | cfDelete;
    xqcPunteggi->KeyFieldName = QStringLiteral("ICANID");
    xqcPunteggi->SetConnection(qqoBrGlobConn());

    // Detail page: label, score, "Maggioranza", maximum; the outcome on the right.
    auto *grid = new QGridLayout(tsDetail);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    auto intEdit = [this](const char *name, const char *field) {
        auto *e = new TBrDBIntEdit(tsDetail);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(70);
        e->setMinimumWidth(70);
        e->SetDataSource(xdsMain);
        e->SetDataField(QLatin1String(field));
        return e;
    };
    auto check = [this](const char *name, const QString &caption, const char *field) {
        auto *c = new TBrDBCheckBox(caption, tsDetail);
        c->setObjectName(QLatin1String(name));
        c->SetDataSource(xdsMain);
        c->SetDataField(QLatin1String(field));
        return c;
    };
    const QString majority = QStringLiteral("Maggioranza");
    // An empty label with a component name (the maxima and the credit).
    auto namedLabel = [this](const char *name) {
        QLabel *l = makeLabel(QString(), tsDetail);
        l->setObjectName(QLatin1String(name));
        return l;
    };

    lbCredito = makeLabel(QStringLiteral("Credito totale : "), tsDetail);
    lbCredtot = namedLabel("lbCredtot");
    lbCredtot->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbCredtot->setMinimumWidth(70);
    lbCredtot->setMaximumWidth(70);
    lbCredtot->setFrameShape(QFrame::StyledPanel);
    lbCreMass = namedLabel("lbCreMass");

    // The controls of every score, named after its edit, flag and maximum.
    const struct
    {
        QLabel *&caption;
        TBrDBIntEdit *&edit;
        const char *editName;
        TBrDBCheckBox **flag; // nullptr: the score has no flag
        const char *flagName;
        QLabel *&max;
        const char *maxName;
    } controls[] = {
        {lb1scritto, xdeiPunt1scritto, "xdeiPunt1scritto", &xckdbDelib1s, "xckdbDelib1s", lb1sMax,
         "lb1sMax"},
        {lb2scritto, xdeiPunt2scritto, "xdeiPunt2scritto", &xckdbDelib2s, "xckdbDelib2s", lb2sMax,
         "lb2sMax"},
        {lb3scritto, xdeiPunt3scritto, "xdeiPunt3scritto", &xckdbDelib3s, "xckdbDelib3s", lb3sMax,
         "lb3sMax"},
        {lbColloquio, xdeiPuntColl, "xdeiPuntColl", &xckdbDelibColl, "xckdbDelibColl", lbCollMax,
         "lbCollMax"},
        {lbAggiuntivo, xdeiPuntAgg, "xdeiPuntAgg", nullptr, nullptr, lbAggMax, "lbAggMax"},
    };
    static_assert(std::size(controls) == std::size(kScores));
    for (std::size_t i = 0; i < std::size(kScores); ++i) {
        const TScoreDef &d = kScores[i];
        const auto &c = controls[i];
        TScore sc;
        sc.Type = d.type;
        sc.Value = QLatin1String(d.value);
        sc.Flag = d.flag ? QLatin1String(d.flag) : QString();
        sc.Max = QLatin1String(d.max);
        sc.What = QLatin1String(d.what);
        sc.MaxAsText = d.maxAsText;
        sc.Caption = c.caption = makeLabel(QLatin1String(d.caption), tsDetail);
        sc.Edit = c.edit = intEdit(c.editName, d.value);
        if (c.flag)
            sc.FlagBox = *c.flag = check(c.flagName, majority, d.flag);
        sc.MaxLabel = c.max = namedLabel(c.maxName);
        sc.Applies = EmsScoreMaxType(m_rule, d.type) != 0;
        m_scores << sc;
    }
    lbTotale = makeLabel(QStringLiteral("Totale punti esame : "), tsDetail, true);
    xdeiTotale = intEdit("xdeiTotale", "Totale");
    QFont bold = xdeiTotale->font();
    bold.setBold(true);
    xdeiTotale->setFont(bold);
    chkLode = check("chkLode", QStringLiteral("Lode"), "lCanLode");
    lbTotMax = makeLabel(QStringLiteral("/ 100"), tsDetail, true);
    lbEsito = makeLabel(QString(), tsDetail, true);
    lbEsito->setObjectName(QStringLiteral("lbEsito"));
    Label7 = makeLabel(QStringLiteral("Prova differenziata : è possibile inserire manualmente il "
                                      "punteggio totale"),
                       tsDetail, true);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setWordWrap(true);
    QPalette red = Label7->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label7->setPalette(red);
    Label7->setVisible(false);

    struct RowDef
    {
        QLabel *label;
        QWidget *edit;
        QWidget *flag;
        QLabel *max;
    };
    QList<RowDef> rows = {{lbCredito, lbCredtot, nullptr, lbCreMass}};
    for (const TScore &sc : std::as_const(m_scores))
        rows.append({sc.Caption, sc.Edit, sc.FlagBox, sc.MaxLabel});
    rows.append({lbTotale, xdeiTotale, chkLode, lbTotMax});
    int r = 0;
    for (const RowDef &d : rows) {
        d.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(d.label, r, 0);
        grid->addWidget(d.edit, r, 1);
        grid->addWidget(d.max, r, 2);
        if (d.flag)
            grid->addWidget(d.flag, r, 3);
        ++r;
    }
    auto *line = new QFrame(tsDetail);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 6, 0, 1, 4, Qt::AlignTop);
    grid->addWidget(lbEsito, 0, 4, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(Label7, 2, 4, 3, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->setColumnMinimumWidth(2, 50);
    grid->setColumnMinimumWidth(4, 220);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(r, 1);
    // The total row stands apart from the scores.
    grid->setRowMinimumHeight(6, xdeiTotale->sizeHint().height() + 10);

    // The scores the rule does not have are hidden and bound to no field.
    for (const TScore &sc : std::as_const(m_scores)) {
        if (sc.Applies)
            continue;
        for (QWidget *w :
             std::initializer_list<QWidget *>{sc.Caption, sc.MaxLabel, sc.Edit, sc.FlagBox}) {
            if (w)
                w->setVisible(false);
        }
        sc.Edit->SetDataField(QString());
        if (sc.FlagBox)
            sc.FlagBox->SetDataField(QString());
    }
    lbCreMass->setText(EmsMaxLabel(EmsCreditMax(m_rule)));
    xqcPunteggi->SetCommandText(ScoreSelect(m_rule));
    if (!xqcPunteggi->Params().FindParam(QStringLiteral("ICANID")))
        xqcPunteggi->Params().CreateParam(QStringLiteral("ICANID"), ftInteger);
    xqcPunteggi->ParamByName(QStringLiteral("ICANID"))->SetNull(ftInteger);
    const QStringList writes = WriteStatements(m_rule);
    xqcPunteggi->SQLInsert.Clear();
    xqcPunteggi->SQLUpdate.Clear();
    for (const QString &s : writes) {
        xqcPunteggi->SQLInsert.Add(s);
        xqcPunteggi->SQLUpdate.Add(s);
    }
    xdsMain->SetDataSet(xqcPunteggi);

    for (TBrAction *a :
         {xacFirst, xacPrior, xacNext, xacLast, xacInsert, xacDelete, xacTrash, xacDisable})
        LockAndHide(a);
    xacRefresh->setVisible(false);
    SetTabsVisible(false);
    pcMain->setCurrentWidget(tsDetail);
    SetCaptionBarVisible(true);
    SetFrameCaption(QStringLiteral("Riepilogo Punteggi"));

    connect(xqcPunteggi, &TBrQueryCollection::BrBeforeExec, this,
            [this](TBrQueryProp &prop, bool &run) { xqcPunteggiBrBeforeExec(prop, run); });
    // After the controls, so that the total shown is the one computed here.
    connect(xdsMain, &TBrDataSource::DataChange, this,
            [this](TBrField *f) { BrGuard([&] { xdsMainDataChange(f); }); });
    connect(xdsMain, &TBrDataSource::StateChange, this,
            [this] { BrGuard([this] { xdsMainAfterStateChange(); }); });
    // One row per candidate: with no candidate (ICANID NULL) typing a score inserts nothing.
    connect(xqcPunteggi, &TBrDataSet::BeforeInsert, this, [](bool &allow) { allow = false; });
    connect(xqcPunteggi, &TBrDataSet::BeforePost, this, [this](bool &allow) {
        if (!allow)
            return;
        QString message;
        if (!CheckTotalBeforePost(&message)) {
            allow = false;
            BrMessageDlg(message, mtWarning, mbOK, 0);
        }
    });

    for (int i = 0; i < m_scores.size(); ++i) {
        m_scores.at(i).Edit->OnValidate = [this, i](QObject *, bool &v, QString &m) {
            ScoreValidate(m_scores.at(i), v, m);
        };
    }
    // The total typed for a differentiated test is checked as the additional points are.
    xdeiTotale->OnValidate = [this](QObject *, bool &v, QString &m) {
        ScoreValidate(m_scores.last(), v, m);
    };
    setTotalEditable(false);
    setOutcome();
}

QString TfrEmsPunteggi::ScoreSelect(TEmsExamRule rule)
{
    // Built once a rule: the candidates window asks for it at every move.
    static const QString texts[] = {buildScoreSelect(TEmsExamRule::ThreeWritten),
                                    buildScoreSelect(TEmsExamRule::TwoWritten),
                                    buildScoreSelect(TEmsExamRule::InterviewOnly)};
    return texts[int(rule)];
}

QString TfrEmsPunteggi::buildScoreSelect(TEmsExamRule rule)
{
    // Credits of every situation of the person up to the candidate's one: the main situation
    // of each year, or a credit row marked to be counted. Written so that the plan is the same
    // whatever the index statistics say: situations first, by person (the date kept off the
    // index), then their credits by key.
    const QString credits =
        QStringLiteral("(SELECT SUM(CRE.%1) FROM TSit_Situazioni Ts "
                       "LEFT JOIN TCre_Crediti CRE ON CRE.iSitId = Ts.iSitId "
                       "WHERE Ts.iAnaId = SIT.iAnaId AND Ts.dStart + 0 <= SIT.dStart "
                       "AND (Ts.iSitOrdine = 1 OR CRE.lCreConsideraCurrDis = 1))");
    QString sql = QStringLiteral("SELECT CAN.iCanId, CAN.lCanLode, ");
    sql += QStringLiteral("COALESCE(%1, 0) + COALESCE(%2, 0) AS iTotCredito, ")
               .arg(credits.arg(QStringLiteral("iCreCredito")),
                    credits.arg(QStringLiteral("iCreRecup")));
    for (const TScoreDef &d : kScores) {
        if (const int maxType = EmsScoreMaxType(rule, d.type))
            sql += scoreColumns(d.type, maxType, QLatin1String(d.value),
                                d.flag ? QLatin1String(d.flag) : QString(), QLatin1String(d.max));
    }
    sql += QStringLiteral(
        "COALESCE((SELECT V.iCvtVoto FROM TCvt_Voti V WHERE V.iCanId = CAN.iCanId AND "
        "V.iTvtId = 7), 0) AS Totale, CAN.lCanProvaDiff AS lcanprovadiff "
        "FROM TCan_Candidati CAN "
        "INNER JOIN TSit_Situazioni SIT ON SIT.iSitId = CAN.iSitId "
        "WHERE CAN.iCanId = :ICANID");
    return sql;
}

QString TfrEmsPunteggi::GetScoreSelect(int ansId) const
{
    return ScoreSelect(EmsExamRuleOf(ansId));
}

QStringList TfrEmsPunteggi::WriteStatements(TEmsExamRule rule)
{
    QStringList out;
    for (const TScoreDef &d : kScores) {
        if (EmsScoreMaxType(rule, d.type) == 0)
            continue;
        out << QStringLiteral("EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCanId, %1, COALESCE(:%2, 0), %3, "
                              ":lCanLode)")
                   .arg(d.type)
                   .arg(QLatin1String(d.value),
                        d.flag ? QLatin1Char(':') + QLatin1String(d.flag) : QStringLiteral("0"));
    }
    out << QStringLiteral("EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCanId, 7, COALESCE(:totale, 0), 0, "
                          ":lCanLode)");
    return out;
}

void TfrEmsPunteggi::xqcPunteggiBrBeforeExec(TBrQueryProp &prop, bool &)
{
    if (prop.Kind != skInsert && prop.Kind != skUpdate)
        return;
    prop.FieldValue->Add(QStringLiteral("iCanid"),
                         xqcPunteggi->ParamByName(QStringLiteral("ICANID"))->AsInteger());
}

int TfrEmsPunteggi::fieldInt(const char *name) const
{
    return fieldInt(QLatin1String(name));
}

int TfrEmsPunteggi::fieldInt(const QString &name) const
{
    if (!xqcPunteggi->Active() || xqcPunteggi->IsEmpty())
        return 0;
    const TBrField *f = xqcPunteggi->FindField(name);
    return f ? f->AsInteger() : 0;
}

int TfrEmsPunteggi::TotalShown() const
{
    int v = 0;
    return wholeNumber(xdeiTotale->text(), &v) ? v : 0;
}

void TfrEmsPunteggi::RecalcTotal(TScoreSource source)
{
    if (m_recalculating)
        return;
    m_recalculating = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_recalculating};

    if (!xqcPunteggi->Active() || xqcPunteggi->IsEmpty()) {
        setOutcome();
        return;
    }
    int sum = fieldInt("iTotCredito");
    for (const TScore &sc : std::as_const(m_scores)) {
        if (!sc.Applies)
            continue;
        int v = 0;
        if (source == TScoreSource::Record)
            v = fieldInt(sc.Value);
        else if (!wholeNumber(sc.Edit->text(), &v))
            v = 0;
        sum += v;
    }

    // A differentiated test may carry a total of its own: the stored or typed value, unless it is
    // 0 or the sum this routine put there itself.
    TBrField *total = xqcPunteggi->FindField(QStringLiteral("Totale"));
    const int held = total ? total->AsInteger() : 0;
    const bool diff = fieldInt("lcanprovadiff") == 1;
    const bool typedTotal = diff && held != 0 && held != m_computedTotal;
    // The field follows every key typed: while the user types a differentiated total its text
    // is left as typed (emptied to be typed again, it does not fill with the sum meanwhile).
    const bool typing = diff && xdeiTotale->hasFocus() && !xdeiTotale->isReadOnly();
    if (typedTotal) {
        if (!typing && xdeiTotale->text() != QString::number(held))
            xdeiTotale->setText(QString::number(held));
    } else {
        if (!typing && xdeiTotale->text() != QString::number(sum))
            xdeiTotale->setText(QString::number(sum));
        const TDataSetState st = xqcPunteggi->State();
        if (total && (st == dsEdit || st == dsInsert) && held != sum) {
            m_computedTotal = sum;
            total->SetAsInteger(sum);
        }
    }
    setOutcome();
}

void TfrEmsPunteggi::setOutcome()
{
    if (!xqcPunteggi->Active() || xqcPunteggi->IsEmpty()) {
        lbEsito->clear();
        return;
    }
    const bool passed = TotalShown() >= 60;
    lbEsito->setText(passed ? QStringLiteral("Ha superato l'esame")
                            : QStringLiteral("Non ha superato l'esame"));
    const QColor colour = passed ? QColor(0x1b, 0x6e, 0x20) : QColor(0xa0, 0x10, 0x10);
    if (lbEsito->palette().color(QPalette::WindowText) != colour) {
        QPalette p = lbEsito->palette();
        p.setColor(QPalette::WindowText, colour);
        lbEsito->setPalette(p);
    }
}

void TfrEmsPunteggi::setTotalEditable(bool editable)
{
    if (m_totalEditable == int(editable))
        return;
    m_totalEditable = int(editable);
    xdeiTotale->SetReadOnly(!editable);
    QPalette p = xdeiTotale->palette();
    // Writable in white; read-only in the colour of an inactive caption.
    p.setColor(QPalette::Base, editable ? QColor(Qt::white) : QColor(0xd7, 0xe4, 0xf2));
    xdeiTotale->setPalette(p);
}

void TfrEmsPunteggi::xdsMainDataChange(TBrField *field)
{
    if (!field && xqcPunteggi->State() == dsBrowse)
        m_computedTotal = -1; // another record, or the one just read back
    RecalcTotal(TScoreSource::Record);
    const bool diff = fieldInt("lcanprovadiff") == 1;
    setTotalEditable(diff);
    Label7->setVisible(diff);
    setOutcome();
}

void TfrEmsPunteggi::xdsMainAfterStateChange()
{
    // The base frame follows the state on its own; the total follows the record.
    m_totalEditable = -1;
    setTotalEditable(fieldInt("lcanprovadiff") == 1);
    RecalcTotal(TScoreSource::Record);
}

void TfrEmsPunteggi::checkScore(const QString &text, const QString &maxField, const QString &what,
                                bool maxAsText, int maxOverride, bool &valid,
                                QString &message) const
{
    valid = true;
    const QString t = text.trimmed();
    int value = 0;
    // An empty score is 0, as it is written.
    if (!t.isEmpty() && !wholeNumber(t, &value)) {
        valid = false;
        message = QStringLiteral("Impossibile salvare: Punteggio %1 non valido: inserire un "
                                 "numero intero.")
                      .arg(what);
        return;
    }
    if (value < 0) {
        valid = false;
        message = QStringLiteral("Impossibile salvare: Punteggio %1 inferiore al minimo "
                                 "consentito(0)")
                      .arg(what);
        return;
    }
    const TBrField *mf = xqcPunteggi->Active() ? xqcPunteggi->FindField(maxField) : nullptr;
    const int max = maxOverride >= 0 ? maxOverride : (mf ? mf->AsInteger() : 0);
    if (value > max) {
        valid = false;
        const QString shown = maxOverride >= 0 || !maxAsText ? QString::number(max)
                                                             : (mf ? mf->AsString() : QString());
        message = QStringLiteral("Impossibile salvare: Punteggio %1 maggiore del massimo "
                                 "consentito(%2)")
                      .arg(what, shown);
    }
}

void TfrEmsPunteggi::ScoreValidate(const TScore &score, bool &valid, QString &message)
{
    valid = true;
    if (!score.Applies)
        return;
    const bool additional = score.Type == EmsAdditionalScoreType;
    if (additional)
        RecalcTotal(TScoreSource::Edits);
    const int fixed = score.Type == EmsInterviewScoreType ? EmsInterviewFixedMax() : 0;
    checkScore(score.Edit->text(), score.Max, score.What, score.MaxAsText, fixed != 0 ? fixed : -1,
               valid, message);
    if (additional && valid && TotalShown() > 100) {
        valid = false;
        message = QString::fromUtf8(kTotalTooHigh);
    }
}

bool TfrEmsPunteggi::CheckTotalBeforePost(QString *message)
{
    RecalcTotal(TScoreSource::Record);
    const TBrField *f = xqcPunteggi->FindField(QStringLiteral("Totale"));
    const int total = f ? f->AsInteger() : TotalShown();
    if (total > 100) {
        if (message)
            *message = QString::fromUtf8(kTotalTooHigh);
        return false;
    }
    if (total < 0) {
        if (message)
            *message = QStringLiteral("Impossibile salvare: Punteggio totale inferiore al minimo "
                                      "consentito(0)");
        return false;
    }
    return true;
}
