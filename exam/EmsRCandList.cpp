/*
 * Builds the candidate page: the controls are created in code, bound to the single data source
 * xdsMain over xqcCand, and arranged on four inner tabs under a read-only heading. The exam rule
 * is read once at construction, and layoutExamPage then decides which exam fields are placed and
 * shown. Typed values pass through the OnValidate handlers, while choosing a subject in xelMat
 * fills in the foreign language code. Two tab handlers steer the rest: one holds the user on the
 * current inner page while a record is being edited, the other reacts to the detail page coming to
 * the front, and both refresh the scores when nothing is being edited.
 */
#include "EmsRCandList.h"

#include "BrApplication.h"
#include "BrDBControls.h"
#include "BrDialogs.h"
#include "BrLookupEdit.h"
#include "BrPageChange.h"
#include "EmsRCurMaterie.h"
#include "EmsRPunteggi.h"
#include "EmsUUtil.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A month from 6 to 9, or nothing.
bool strictInt(const QString &text, int *value)
{
    // Accepts the text only if the whole of it, once trimmed, is a decimal integer: " 7 " gives 7,
    // while "7a", "1.5" and an empty text fail. No range is checked here, so callers must test it
    // themselves. On failure *value is left as the caller set it.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

} // namespace

// The order matters here: controls are created first, then laid out, then put under deferred
// refresh, and the validators and tab handlers are connected last. Handlers connected earlier
// would run while the tabs are still being filled. m_rule is fixed in the initializer list because
// layoutExamPage needs it, and a later change of school year does not alter an existing frame.
TfrEmsCandList::TfrEmsCandList(QWidget *parent)
    : TfrBrDBRWGrid(parent), xqcCand(new TBrQueryCollection(this)), m_rule(EmsCurrentExamRule())
{
    setObjectName(QStringLiteral("frEmsCandList"));
    xqcCand->Name = QStringLiteral("xqcCand");
    xqcCand->PacketRecords = 25;
    xqcCand->Confirmations = cfTrash | cfDisable | cfDelete;
    xqcCand->AllowCommandText = true;
    xqcCand->AutoBuildSQL = true;
    // The data controls created below all bind to xdsMain, so they follow the current record of
    // xqcCand. The two child frames have data sources of their own.
    xdsMain->SetDataSet(xqcCand);

    // Creates a text field bound to xdsMain but to no column. Apart from the fields of the two
    // groups gbLiceo and gbTecnico, which set theirs here, the column must be assigned from
    // outside by whoever hosts the frame.
    auto edit = [this](const char *name, QWidget *parent, bool readOnly = false) {
        auto *e = new TBrDBEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(xdsMain);
        e->SetReadOnly(readOnly);
        return e;
    };
    auto memo = [this](const char *name, QWidget *parent, bool readOnly = false) {
        auto *m = new TBrDBMemo(parent);
        m->setObjectName(QLatin1String(name));
        m->SetDataSource(xdsMain);
        m->SetReadOnly(readOnly);
        return m;
    };
    auto check = [this](const char *name, const QString &caption, QWidget *parent) {
        auto *c = new TBrDBCheckBox(caption, parent);
        c->setObjectName(QLatin1String(name));
        c->SetDataSource(xdsMain);
        return c;
    };
    auto lookup = [this](const char *name, QWidget *parent) {
        auto *l = new TBrDBLookupEdit(parent);
        l->setObjectName(QLatin1String(name));
        l->SetDataSource(xdsMain);
        l->DefaultValue = 0;
        return l;
    };
    // Inside the constructor this lambda hides the member function label(), so calls here must
    // pass the parent as a third argument. The member version, used by layoutExamPage, takes two
    // arguments and fixes the parent to tsDatiEsame.
    auto label = [](const QString &text, QWidget *buddy, QWidget *parent) {
        auto *l = new QLabel(text, parent);
        l->setBuddy(buddy);
        return l;
    };

    auto *detail = new QVBoxLayout(tsDetail);
    detail->setContentsMargins(6, 6, 6, 6);
    detail->setSpacing(6);

    // Header: the person's data, never edited here.
    paDatiAnag = new QGroupBox(QStringLiteral("Dati anagrafici"), tsDetail);
    paDatiAnag->setObjectName(QStringLiteral("paDatiAnag"));
    auto *hg = new QGridLayout(paDatiAnag);
    hg->setHorizontalSpacing(8);
    hg->setVerticalSpacing(4);
    xedMatricola = edit("xedMatricola", paDatiAnag, true);
    xedNomeCogn = edit("xedNomeCogn", paDatiAnag, true);
    // Set up by hand because the edit helper makes only TBrDBEdit objects; name, source and
    // read-only state must therefore be repeated for each date field.
    xdaDNascita = new TBrDBDateEdit(paDatiAnag);
    xdaDNascita->setObjectName(QStringLiteral("xdaDNascita"));
    xdaDNascita->SetDataSource(xdsMain);
    xdaDNascita->SetReadOnly(true);
    xedCodFiscale = edit("xedCodFiscale", paDatiAnag, true);
    xedNrRegistro = edit("xedNrRegistro", paDatiAnag, true);
    xedClassi = edit("xedClassi", paDatiAnag, true);
    xedPst = edit("xedPst", paDatiAnag, true);
    xedDipl = edit("xedDipl", paDatiAnag, true);
    xedCommne = edit("xedCommne", paDatiAnag, true);
    xedMatricola->setMaximumWidth(110);
    xedNrRegistro->setMaximumWidth(110);
    xedMatricola->setMinimumWidth(60);
    xedNrRegistro->setMinimumWidth(60);
    xedCodFiscale->setMinimumWidth(140);
    xedNomeCogn->setMinimumWidth(140);
    xedClassi->setMinimumWidth(140);
    // Three label and field pairs a row, so that the heading fits a 1024-pixel screen.
    hg->addWidget(label(QStringLiteral("Matricola"), xedMatricola, paDatiAnag), 0, 0);
    hg->addWidget(xedMatricola, 0, 1);
    hg->addWidget(label(QStringLiteral("Cognome e nome"), xedNomeCogn, paDatiAnag), 0, 2);
    hg->addWidget(xedNomeCogn, 0, 3);
    hg->addWidget(label(QStringLiteral("nato il"), xdaDNascita, paDatiAnag), 0, 4);
    hg->addWidget(xdaDNascita, 0, 5);
    hg->addWidget(label(QStringLiteral("Nr. Registro"), xedNrRegistro, paDatiAnag), 1, 0);
    hg->addWidget(xedNrRegistro, 1, 1);
    hg->addWidget(label(QStringLiteral("Classe"), xedClassi, paDatiAnag), 1, 2);
    hg->addWidget(xedClassi, 1, 3);
    hg->addWidget(label(QStringLiteral("Codice fiscale"), xedCodFiscale, paDatiAnag), 1, 4);
    hg->addWidget(xedCodFiscale, 1, 5);
    hg->addWidget(label(QStringLiteral("Piano studio"), xedPst, paDatiAnag), 2, 0);
    hg->addWidget(xedPst, 2, 1, 1, 3);
    hg->addWidget(label(QStringLiteral("Commissione"), xedCommne, paDatiAnag), 2, 4);
    hg->addWidget(xedCommne, 2, 5);
    hg->addWidget(label(QStringLiteral("Diploma"), xedDipl, paDatiAnag), 3, 0);
    hg->addWidget(xedDipl, 3, 1, 1, 5);
    hg->setColumnStretch(3, 2);
    hg->setColumnStretch(5, 1);
    detail->addWidget(paDatiAnag);

    PageControl1 = new QTabWidget(tsDetail);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The stretch factor of 1 gives the inner tabs the spare height, so the heading keeps its
    // natural size when the window grows.
    detail->addWidget(PageControl1, 1);

    // Curricolo.
    tsCurricolo = new QWidget;
    tsCurricolo->setObjectName(QStringLiteral("tsCurricolo"));
    auto *cg = new QGridLayout(tsCurricolo);
    xelCur = lookup("xelCur", tsCurricolo);
    xmeCurCaratt = memo("xmeCurCaratt", tsCurricolo, true);
    xmeEspAltScu = memo("xmeEspAltScu", tsCurricolo);
    xmeEspAltScu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    frEmsCurMaterieCand = new TfrEmsCurMaterie(tsCurricolo);
    frEmsCurMaterieCand->setObjectName(QStringLiteral("frEmsCurMaterieCand"));
    cg->addWidget(label(QStringLiteral("Curricolo"), xelCur, tsCurricolo), 0, 0);
    cg->addWidget(xelCur, 0, 1);
    cg->addWidget(label(QStringLiteral("Ulteriori chiarimenti caratterizzanti il corso di studi"),
                        xmeCurCaratt, tsCurricolo),
                  1, 0, 1, 2);
    cg->addWidget(xmeCurCaratt, 2, 0, 1, 2);
    cg->addWidget(label(QStringLiteral("Esperienze in Alternanza Scuola - Lavoro"), xmeEspAltScu,
                        tsCurricolo),
                  3, 0, 1, 2);
    cg->addWidget(xmeEspAltScu, 4, 0, 1, 2);
    // Column 2 spans all five rows, so the subject grid stands beside the curriculum field and
    // both memos. A row added on the left needs a larger span here.
    cg->addWidget(frEmsCurMaterieCand, 0, 2, 5, 1);
    cg->setColumnStretch(1, 1);
    cg->setColumnStretch(2, 1);
    PageControl1->addTab(tsCurricolo, QStringLiteral("Curricolo"));
    // The curriculum's subjects, read only.
    frEmsCurMaterieCand->SetCaptionBarVisible(false);
    frEmsCurMaterieCand->SetToolBarVisible(false);
    frEmsCurMaterieCand->SetTabsVisible(false);
    // Selected before the handler below is connected, so the handler starts from the grid page.
    frEmsCurMaterieCand->pcMain->setCurrentIndex(0);
    for (TBrAction *a :
         {frEmsCurMaterieCand->xacInsert, frEmsCurMaterieCand->xacDelete,
          frEmsCurMaterieCand->xacEdit, frEmsCurMaterieCand->xacPost,
          frEmsCurMaterieCand->xacCancel, frEmsCurMaterieCand->xacUp, frEmsCurMaterieCand->xacDown})
        a->SetLocked(true);
    // Enter or a double click on a subject opens no detail page: there are no tabs to come back.
    connect(frEmsCurMaterieCand->pcMain, &QTabWidget::currentChanged, this, [this] {
        // Going back to tsGrid emits currentChanged again. On that second call the current page is
        // already tsGrid, the test fails and the recursion stops.
        if (frEmsCurMaterieCand->pcMain->currentWidget() != frEmsCurMaterieCand->tsGrid)
            frEmsCurMaterieCand->pcMain->setCurrentWidget(frEmsCurMaterieCand->tsGrid);
    });

    // Ammissione.
    tsAmmissione = new QWidget;
    tsAmmissione->setObjectName(QStringLiteral("tsAmmissione"));
    auto *ag = new QGridLayout(tsAmmissione);
    xmeCredForm = memo("xmeCredForm", tsAmmissione);
    xmeGiudizAmm = memo("xmeGiudizAmm", tsAmmissione);
    xceVoti = check("xceVoti", QStringLiteral("Voti 5° anno TUTTI >= 8"), tsAmmissione);
    xceVoti4anno = check("xceVoti4anno", QStringLiteral("Voti 4° anno TUTTI >= 8"), tsAmmissione);
    xceVoti3anno = check("xceVoti3anno", QStringLiteral("Voti 3° anno TUTTI >= 8"), tsAmmissione);
    ag->addWidget(label(QStringLiteral("Crediti formativi"), xmeCredForm, tsAmmissione), 0, 0);
    ag->addWidget(xmeCredForm, 1, 0);
    ag->addWidget(label(QStringLiteral("Giudizio ammissione"), xmeGiudizAmm, tsAmmissione), 0, 1);
    ag->addWidget(xmeGiudizAmm, 1, 1);
    auto *votes = new QHBoxLayout;
    votes->addWidget(xceVoti);
    votes->addWidget(xceVoti4anno);
    votes->addWidget(xceVoti3anno);
    votes->addStretch();
    ag->addLayout(votes, 2, 0, 1, 2);
    PageControl1->addTab(tsAmmissione, QStringLiteral("Ammissione"));

    // Dati esame.
    tsDatiEsame = new QWidget;
    tsDatiEsame->setObjectName(QStringLiteral("tsDatiEsame"));
    xelPres = lookup("xelPres", tsDatiEsame);
    xelPos = lookup("xelPos", tsDatiEsame);
    xelMat = lookup("xelMat", tsDatiEsame);
    xelDoc = lookup("xelDoc", tsDatiEsame);
    xelSha = lookup("xelSha", tsDatiEsame);
    xedTraccia = edit("xedTraccia", tsDatiEsame);
    // Upper case matters most for fields whose validators compare exact capital letters, as
    // xedPresenza and BrDBEdit1 do further down; dropping it there would make a typed "p" or "ii"
    // be refused.
    xedTraccia->SetUpperCase(true);
    xedNrDoc = edit("xedNrDoc", tsDatiEsame);
    xedNrDip = edit("xedNrDip", tsDatiEsame);
    xmeNote = memo("xmeNote", tsDatiEsame);
    xmeArgColl = memo("xmeArgColl", tsDatiEsame);
    xceDatiPers =
        check("xceDatiPers",
              QStringLiteral(
                  "Acconsente al trattamento dei dati personali in conformita' alla legge 196"),
              tsDatiEsame);
    xceProvaDiff = check("xceProvaDiff", QStringLiteral("Prova differenziata"), tsDatiEsame);
    xceAttestato = check("xceAttestato", QStringLiteral("Attestato ex art.13 DPR 23 luglio 1998"),
                         tsDatiEsame);
    xedPresenza = edit("xedPresenza", tsDatiEsame);
    xedPresenza->SetUpperCase(true);
    xedPresenza->setMaximumWidth(40);
    xedTraccia3 = edit("xedTraccia3", tsDatiEsame);
    xedTraccia3->SetUpperCase(true);
    xedCittadinanza = edit("xedCittadinanza", tsDatiEsame, true);
    xedCittadinanza->SetUpperCase(true);
    xedCittadinanza->setMaximumWidth(40);
    xedTitTes = edit("xedTitTes", tsDatiEsame);
    xedTitTes->SetUpperCase(true);
    xelprova2tipo = edit("xelprova2tipo", tsDatiEsame);
    xelprova2tipo->setMaximumWidth(90);
    xel2lingstra = edit("xel2lingstra", tsDatiEsame);
    xel2lingstra->setMaximumWidth(90);
    // The two question numbers use TBrDBIntEdit, which the edit helper cannot create, so they are
    // bound by hand. Their range of 1 to 4 comes from the validators, not from the control's setup
    // here.
    xed2p1q = new TBrDBIntEdit(tsDatiEsame);
    xed2p1q->setObjectName(QStringLiteral("xed2p1q"));
    xed2p1q->SetDataSource(xdsMain);
    xed2p1q->setMaximumWidth(50);
    xed2p2q = new TBrDBIntEdit(tsDatiEsame);
    xed2p2q->setObjectName(QStringLiteral("xed2p2q"));
    xed2p2q->SetDataSource(xdsMain);
    xed2p2q->setMaximumWidth(50);
    xdeMeseEsame = edit("xdeMeseEsame", tsDatiEsame);
    xdeMeseEsame->setMaximumWidth(50);
    xdtDelcmm = new TBrDBDateEdit(tsDatiEsame);
    xdtDelcmm->setObjectName(QStringLiteral("xdtDelcmm"));
    xdtDelcmm->SetDataSource(xdsMain);

    gbLiceo = new QGroupBox(QStringLiteral("Indirizzo : Liceo Scientifico"), tsDatiEsame);
    gbLiceo->setObjectName(QStringLiteral("gbLiceo"));
    auto *lg = new QGridLayout(gbLiceo);
    BrDBEdit1 = edit("BrDBEdit1", gbLiceo);
    BrDBEdit1->SetUpperCase(true);
    BrDBEdit1->SetDataField(QStringLiteral("sCanTpLic"));
    BrDBEdit1->setMaximumWidth(50);
    lg->addWidget(label(QStringLiteral("Tipo prova(I,II,T)"), BrDBEdit1, gbLiceo), 0, 0);
    lg->addWidget(BrDBEdit1, 0, 1, 1, 4, Qt::AlignLeft);
    lg->addWidget(new QLabel(QStringLiteral("Quesiti II prova scritta : "), gbLiceo), 1, 0);
    // The number i serves as caption, object name and column name: i = 5 gives BrDBCheckBox5 on
    // column lCanQ5Lic. Its cell is row 1 + 4 / 4 = 2, column 1 + 4 % 4 = 1, so 1 to 4 fill the
    // first row and 5 to 8 the second. Column 0 stays free for the caption.
    for (int i = 1; i <= 8; ++i) {
        // The pointer from qPrintable lives only until the end of this statement. That is enough,
        // because check() copies the text into the object name before it returns; do not store the
        // pointer in a variable.
        TBrDBCheckBox *cb =
            check(qPrintable(QStringLiteral("BrDBCheckBox%1").arg(i)), QString::number(i), gbLiceo);
        cb->SetDataField(QStringLiteral("lCanQ%1Lic").arg(i));
        cbQuesitiLiceo << cb;
        // Two rows of four, so that both groups fit side by side on a small screen.
        lg->addWidget(cb, 1 + (i - 1) / 4, 1 + (i - 1) % 4);
    }
    gbTecnico = new QGroupBox(QStringLiteral("Indirizzo : Tecnico"), tsDatiEsame);
    gbTecnico->setObjectName(QStringLiteral("gbTecnico"));
    auto *tg = new QGridLayout(gbTecnico);
    tg->addWidget(new QLabel(QStringLiteral("Quesiti II prova scritta : "), gbTecnico), 0, 0);
    for (int i = 1; i <= 4; ++i) {
        // Object names continue after the eight boxes of the other group, while the column names
        // start again at 1: i = 1 gives BrDBCheckBox9 on lCanQ1Tec, and i = 4 gives BrDBCheckBox12
        // on lCanQ4Tec.
        TBrDBCheckBox *cb = check(qPrintable(QStringLiteral("BrDBCheckBox%1").arg(i + 8)),
                                  QString::number(i), gbTecnico);
        cb->SetDataField(QStringLiteral("lCanQ%1Tec").arg(i));
        cbQuesitiTecnico << cb;
        tg->addWidget(cb, 0, i);
    }
    // This group has one row of boxes but stands beside a taller one. The empty stretching row
    // takes the extra height and keeps the boxes at the top.
    tg->setRowStretch(1, 1);

    // These labels are kept in members because layoutExamPage hides some of them or changes their
    // text according to the exam rule. They and every control of the page must exist before that
    // call.
    lbTraccia = label(QStringLiteral("Traccia 1° scritto"), xedTraccia, tsDatiEsame);
    lbMat = label(QStringLiteral("Materia 2° scritto"), xelMat, tsDatiEsame);
    lbProva2Tipo = label(QStringLiteral("Tipo prova Matematica"), xelprova2tipo, tsDatiEsame);
    lbTraccia3 = label(QStringLiteral("Tipologia 3^ prova"), xedTraccia3, tsDatiEsame);
    lb2lingstra = label(QStringLiteral("Codice lingua straniera :"), xel2lingstra, tsDatiEsame);
    lbQuesiti = new QLabel(
        QStringLiteral("2° prova scritta indirizzi di maturià tecnici o professionali : "),
        tsDatiEsame);
    lb1Quesito = label(QStringLiteral("1° quesito scelto"), xed2p1q, tsDatiEsame);
    lb2Quesito = label(QStringLiteral("2° quesito scelto"), xed2p2q, tsDatiEsame);
    layoutExamPage();
    // The exam page can be taller than the window, so it sits in a scroll area. The tab's own page
    // is therefore the scroll area and not tsDatiEsame: comparing PageControl1->widget(index) with
    // tsDatiEsame would not match, and code that wants to select this tab must look for the scroll
    // area.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(tsDatiEsame);
    PageControl1->addTab(scroll, QStringLiteral("&Dati esame"));

    // Risultati.
    tsResults = new QWidget;
    tsResults->setObjectName(QStringLiteral("tsResults"));
    auto *rl = new QVBoxLayout(tsResults);
    rl->setContentsMargins(0, 0, 0, 0);
    frEmsPunteggiCand = new TfrEmsPunteggi(tsResults);
    frEmsPunteggiCand->setObjectName(QStringLiteral("frEmsPunteggiCand"));
    frEmsPunteggiCand->setToolTip(QStringLiteral("Riepilogo Punteggi"));
    rl->addWidget(frEmsPunteggiCand);
    PageControl1->addTab(tsResults, QStringLiteral("Risultati"));
    // Chosen before the handler on PageControl1 is connected, so no refresh of the scores starts
    // during construction. m_innerPage must be set to the same page straight after, since the
    // handler compares every later change with it.
    PageControl1->setCurrentWidget(tsResults);
    m_innerPage = PageControl1->currentIndex();

    // Every data control starts disabled; the data source enables those it can show.
    for (int i = 0; i < GetBrDBControlCount(xdsMain); ++i)
        GetBrDBControls(xdsMain, i)->StateNotify();
    // While the list is in front, moving through it does not lay out the detail page: the
    // candidate's data, the subjects' details nor the scores (their total is written by the
    // scores frame itself).
    BrRefreshWhenShown(xdsMain, tsDetail);
    BrRefreshWhenShown(frEmsCurMaterieCand->xdsMain, tsDetail);
    BrRefreshWhenShown(frEmsPunteggiCand->xdsMain, tsDetail);
    // The total is taken out of the deferral set up for the scores frame just above, so it stays
    // up to date even while the detail page is hidden.
    frEmsPunteggiCand->xdeiTotale->SetRefreshWhenShown(false);

    // The validators report through two reference arguments: valid tells whether the text is
    // accepted, and message is filled in only on refusal.
    xedPresenza->OnValidate = [this](QObject *s, bool &v, QString &m) {
        xedPresenzaValidate(s, v, m);
    };
    xelprova2tipo->OnValidate = [this](QObject *s, bool &v, QString &m) {
        xelprova2tipoValidate(s, v, m);
    };
    xdeMeseEsame->OnValidate = [this](QObject *s, bool &v, QString &m) {
        xdeMeseEsameValidate(s, v, m);
    };
    xed2p1q->OnValidate = [this](QObject *s, bool &v, QString &m) { xed2p1qValidate(s, v, m); };
    xed2p2q->OnValidate = [this](QObject *s, bool &v, QString &m) { xed2p2qValidate(s, v, m); };
    BrDBEdit1->OnValidate = [this](QObject *s, bool &v, QString &m) { BrDBEdit1Validate(s, v, m); };
    // Choosing a subject has a side effect on another control: the handler writes xel2lingstra.
    xelMat->OnChangeFKValue = [this](QObject *s) { xelMatChangeFKValue(s); };

    // The inner pages change only while browsing, or by the program (the framework showing the
    // page of a refused control, also while the window posts the scores with the candidate).
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // The tab has already changed when this signal arrives, so refusing a change means going
        // back. Suppose page 3 is being edited and the user clicks page 0: the call with index 0
        // sets page 3 again, which calls this handler a second time with index 3. That inner call
        // is marked as made by the program, matches m_innerPage and returns, so the scores are not
        // refreshed.
        const bool byProgram = BrPageChangeByProgram();
        if (byProgram && index == m_innerPage)
            return; // back where it was: a refused change undone
        // A change made by the program goes through even during editing and becomes the new
        // m_innerPage. The user's own change is refused until the data are saved or the editing is
        // cancelled.
        if (Editing() && index != m_innerPage && !byProgram) {
            {
                // The marker lives in its own block so that it is gone before the message box
                // opens. The box runs its own event loop, and page changes during it should not
                // count as made by the program.
                TBrProgramPageChange back;
                PageControl1->setCurrentIndex(m_innerPage);
            }
            BrMessageDlg(QStringLiteral("Salvare i dati prima di cambiare pagina."), mtWarning,
                         mbOK, 0);
            return;
        }
        // Reached only for an accepted change. From now on this is the page that a refused change
        // returns to.
        m_innerPage = index;
        if (PageControl1->widget(index) == tsResults)
            BrGuard([this] { tsResultsShow(); });
    });
    // This watches the outer tabs, grid against detail, whereas the handler above watches the
    // inner ones. Both are needed, because coming back to the detail page with the results tab
    // already in front changes no inner page.
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int index) {
        if (pcMain->widget(index) == tsDetail)
            BrGuard([this] { tsDetailShow(); });
    });
}

// Places the controls of the exam page row by row, with r as the running row, and then hides what
// the rule does not use. Some cells are given to two widgets on purpose; this works because the
// rule leaves at most one of them visible. Any change to the visibility at the end must be checked
// against those shared cells.
void TfrEmsCandList::layoutExamPage()
{
    auto *g = new QGridLayout(tsDatiEsame);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(5);
    // There are three cases: ThreeWritten, InterviewOnly, and any other rule, which is recognised
    // by both flags being false. The foreign language code is placed exactly once in each of them:
    // row 2 on the right, row 1 on the left, or row 3 on the left.
    const bool below49 = m_rule == TEmsExamRule::ThreeWritten;
    const bool interviewOnly = m_rule == TEmsExamRule::InterviewOnly;
    int r = 0;
    g->addWidget(label(QStringLiteral("Presentazione"), xelPres), r, 0);
    g->addWidget(xelPres, r, 1);
    g->addWidget(label(QStringLiteral("Posizione"), xelPos), r, 2);
    g->addWidget(xelPos, r, 3);
    ++r;
    // These two share their cells with lbTraccia and xedTraccia, which are hidden under this rule.
    if (interviewOnly) {
        // The language code takes the place of the first test's topic.
        lb2lingstra->setText(QStringLiteral("Cod. lingua straniera"));
        g->addWidget(lb2lingstra, r, 0);
        g->addWidget(xel2lingstra, r, 1);
    }
    g->addWidget(lbTraccia, r, 0);
    g->addWidget(xedTraccia, r, 1, 1, 3);
    ++r;
    g->addWidget(lbMat, r, 0);
    g->addWidget(xelMat, r, 1);
    if (below49) {
        g->addWidget(lb2lingstra, r, 2);
        g->addWidget(xel2lingstra, r, 3, Qt::AlignLeft);
    }
    ++r;
    g->addWidget(lbProva2Tipo, r, 0);
    g->addWidget(xelprova2tipo, r, 1, Qt::AlignLeft);
    g->addWidget(lbTraccia3, r, 2);
    g->addWidget(xedTraccia3, r, 3);
    // Under the remaining rules the code takes the cells of lbProva2Tipo and xelprova2tipo, which
    // are hidden below because they are shown only when below49 is true.
    if (!below49 && !interviewOnly) {
        g->addWidget(lb2lingstra, r, 0);
        g->addWidget(xel2lingstra, r, 1, Qt::AlignLeft);
    }
    ++r;
    g->addWidget(lbQuesiti, r, 0, 1, 2);
    // Both question fields share one nested layout, so they stay close together instead of
    // following the widths of the grid's columns.
    auto *q = new QHBoxLayout;
    q->addWidget(lb1Quesito);
    q->addWidget(xed2p1q);
    q->addSpacing(12);
    q->addWidget(lb2Quesito);
    q->addWidget(xed2p2q);
    q->addStretch();
    g->addLayout(q, r, 2, 1, 2);
    ++r;
    g->addWidget(label(QStringLiteral("Documento"), xelDoc), r, 0);
    g->addWidget(xelDoc, r, 1);
    g->addWidget(label(QStringLiteral("Nr. Documento"), xedNrDoc), r, 2);
    g->addWidget(xedNrDoc, r, 3);
    ++r;
    g->addWidget(label(QStringLiteral("Situazione handicap"), xelSha), r, 0);
    g->addWidget(xelSha, r, 1);
    g->addWidget(label(QStringLiteral("Nr Diploma"), xedNrDip), r, 2);
    g->addWidget(xedNrDip, r, 3);
    ++r;
    g->addWidget(label(QStringLiteral("Codice presenza (P/G/I)"), xedPresenza), r, 0);
    g->addWidget(xedPresenza, r, 1, Qt::AlignLeft);
    g->addWidget(label(QStringLiteral("Cittadinanza (I/E/N)"), xedCittadinanza), r, 2);
    g->addWidget(xedCittadinanza, r, 3, Qt::AlignLeft);
    ++r;
    g->addWidget(label(QStringLiteral("Mese sessione d' esame"), xdeMeseEsame), r, 0);
    g->addWidget(xdeMeseEsame, r, 1, Qt::AlignLeft);
    g->addWidget(label(QStringLiteral("Delibera commissione"), xdtDelcmm), r, 2);
    g->addWidget(xdtDelcmm, r, 3, Qt::AlignLeft);
    ++r;
    g->addWidget(label(QStringLiteral("Titolo Tesina"), xedTitTes), r, 0);
    g->addWidget(xedTitTes, r, 1, 1, 3);
    ++r;
    auto *flags = new QHBoxLayout;
    flags->addWidget(xceProvaDiff);
    flags->addWidget(xceAttestato);
    flags->addStretch();
    g->addLayout(flags, r, 0, 1, 4);
    ++r;
    // The consent has a row of its own: its text is long.
    g->addWidget(xceDatiPers, r, 0, 1, 4);
    ++r;
    auto *groups = new QHBoxLayout;
    groups->addWidget(gbLiceo);
    groups->addWidget(gbTecnico);
    groups->addStretch();
    g->addLayout(groups, r, 0, 1, 4);
    ++r;
    g->addWidget(label(QStringLiteral("Ulteriori specificazioni valutative"), xmeNote), r, 0, 1, 2);
    g->addWidget(label(QStringLiteral("Argomenti del colloquio"), xmeArgColl), r, 2, 1, 2);
    ++r;
    g->addWidget(xmeNote, r, 0, 1, 2);
    g->addWidget(xmeArgColl, r, 2, 1, 2);
    xmeNote->setMinimumHeight(70);
    xmeArgColl->setMinimumHeight(70);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    // Here r is still the row of the two memos, row 14 counting from 0, so they take the spare
    // height. A row added after them must not move r before this line.
    g->setRowStretch(r, 1);

    // What the exam rule of the year shows.
    for (QWidget *w : std::initializer_list<QWidget *>{lbMat, xelMat, lbProva2Tipo, xelprova2tipo,
                                                       lbTraccia3, xedTraccia3, lbQuesiti,
                                                       lb1Quesito, lb2Quesito, xed2p1q, xed2p2q})
        w->setVisible(below49);
    // The two groups appear only under the rules that are neither ThreeWritten nor InterviewOnly.
    // The first test's topic is shown under every rule except InterviewOnly, and the language code
    // is never hidden.
    gbLiceo->setVisible(!below49 && !interviewOnly);
    gbTecnico->setVisible(!below49 && !interviewOnly);
    lbTraccia->setVisible(!interviewOnly);
    xedTraccia->setVisible(!interviewOnly);
}

// Works on the exam page only, since the parent is fixed. The buddy link lets a label with a
// keyboard shortcut pass the focus to its field.
QLabel *TfrEmsCandList::label(const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text, tsDatiEsame);
    l->setBuddy(buddy);
    return l;
}

void TfrEmsCandList::xedPresenzaValidate(QObject *, bool &valid, QString &message)
{
    // The text is compared exactly, without trimming: "P" passes, while " P" and an empty text are
    // refused. The field is therefore compulsory whenever this check runs.
    const QString t = xedPresenza->Text();
    valid = t == QLatin1String("G") || t == QLatin1String("P") || t == QLatin1String("I");
    if (!valid)
        message = QStringLiteral("Codice presenza");
}

void TfrEmsCandList::xelprova2tipoValidate(QObject *, bool &valid, QString &message)
{
    // The two fields exclude each other: at least one must be blank, and spaces count as blank.
    // Both may be empty.
    valid = xelprova2tipo->Text().trimmed().isEmpty() || xel2lingstra->Text().trimmed().isEmpty();
    if (!valid)
        message =
            QStringLiteral("Incongruenza : nella 2a prova sono valorizzati sia \r\nil tipo prova "
                           "matematica che il codice lingua straniera");
}

void TfrEmsCandList::xdeMeseEsameValidate(QObject *, bool &valid, QString &message)
{
    valid = true;
    const QString t = xdeMeseEsame->Text().trimmed();
    // An empty month is allowed, so the check returns before any parsing.
    if (t.isEmpty())
        return;
    int month = -1;
    // Text that is not a number and the number -1 get the first message; other numbers outside 6
    // to 9 get the range message. So "giu" and "-1" are not valid, "5" and "10" are out of range,
    // and "6" and "9" pass.
    if (!strictInt(t, &month) || month == -1) {
        valid = false;
        message = QStringLiteral("Mese sessione d'esame non valido");
    } else if (month < 6 || month > 9) {
        valid = false;
        message = QStringLiteral("Mese sessione d'esame non comprenso tra 6 e 9");
    }
}

void TfrEmsCandList::xed2p1qValidate(QObject *, bool &valid, QString &message)
{
    const QString t = xed2p1q->Text().trimmed();
    int v = 0;
    // Blank is accepted as no choice made. Otherwise the text must be an integer from 1 to 4, so
    // "4" passes while "0", "5" and "2b" are refused. The range test relies on strictInt having
    // succeeded first.
    valid = t.isEmpty() || (strictInt(t, &v) && v >= 1 && v <= 4);
    if (!valid)
        message = QStringLiteral("2° prova scritta, 1° quesito scelto non compreso tra 1 e 4");
}

void TfrEmsCandList::xed2p2qValidate(QObject *, bool &valid, QString &message)
{
    const QString t = xed2p2q->Text().trimmed();
    int v = 0;
    // Only this field is examined; whether both fields name the same question is not compared
    // here.
    valid = t.isEmpty() || (strictInt(t, &v) && v >= 1 && v <= 4);
    if (!valid)
        message = QStringLiteral("2° prova scritta, 2° quesito scelto non compreso tra 1 e 4");
}

void TfrEmsCandList::BrDBEdit1Validate(QObject *, bool &valid, QString &message)
{
    const QString raw = BrDBEdit1->Text();
    const QString t = raw.trimmed();
    // Trimming serves only to recognise a blank field. The codes are compared with the untrimmed
    // text, so "II" passes, "II " is refused and a text of spaces alone is accepted.
    valid = t.isEmpty() || raw == QLatin1String("I") || raw == QLatin1String("II") ||
            raw == QLatin1String("T");
    if (!valid)
        message = QStringLiteral("Tipo prova di Liceo Scientifico: valore non ammesso");
}

void TfrEmsCandList::xelMatChangeFKValue(QObject *)
{
    // A key of -1 stands for no subject chosen. It gives an empty code without asking
    // GetSubjectForeignLanguage, so clearing the subject also clears the language.
    const int matId = xelMat->KeyValue();
    TBrField *f = xel2lingstra->Field();
    const QString code = matId == -1 ? QString() : GetSubjectForeignLanguage(matId);
    // The control shows the code at once, even when the record is not being edited. The field
    // below is written only in edit or insert state and only if the control is bound to a column;
    // an empty code is stored as a null value rather than an empty string.
    xel2lingstra->setText(code);
    // The code reaches the record as if typed (the lookup put the record into editing).
    if (f && (xqcCand->State() == dsEdit || xqcCand->State() == dsInsert))
        f->SetValue(code.isEmpty() ? QVariant() : QVariant(code));
}

void TfrEmsCandList::xdsMainBeforeStateChange()
{
    // The inherited handling runs first. The controls are then told to re-evaluate their state,
    // but only while xqcCand reports browse state; during an edit or insert this pass is skipped.
    TfrBrDBRWGrid::xdsMainBeforeStateChange();
    if (xqcCand->State() != dsBrowse)
        return;
    for (int i = 0; i < GetBrDBControlCount(xdsMain); ++i)
        if (TBrDBControl *c = GetBrDBControls(xdsMain, i))
            c->StateNotify();
}

void TfrEmsCandList::tsDetailShow()
{
    // The scores are read again only if their dataset is open and neither it nor the candidate's
    // record is being edited, so a refresh does not cut into unsaved work. In the other cases the
    // call does nothing. Both tab handlers reach this point through BrGuard.
    TBrDataSet *scores = frEmsPunteggiCand->xqcPunteggi;
    if (scores->Active() && scores->State() == dsBrowse && xqcCand->State() == dsBrowse)
        scores->Refresh();
}

void TfrEmsCandList::tsResultsShow()
{
    // Showing the results tab needs the same refresh under the same conditions, so both paths
    // share one rule.
    tsDetailShow();
}
