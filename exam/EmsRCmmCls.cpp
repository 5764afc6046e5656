/*
 * Edits the class-plans given to one commission, in a grid sorted by a stored order number, with a
 * detail page and an action that rebuilds the order. One query feeds grid and detail controls
 * through xdsMain; its first parameter starts as null and needs the commission id. The class
 * lookup's validation goes through ClassPlanAssigned, which opens a separate query, before a
 * class-plan is accepted. After a post and after a reordering the rows are read again, because the
 * descriptive texts and the sort order come from the select.
 */
#include "EmsRCmmCls.h"

#include "BrApplication.h"
#include "BrDBControls.h"
#include "BrDialogs.h"
#include "BrLookupEdit.h"
#include "BrSQLConnection.h"
#include "BrSearch.h"
#include "EmsUUtil.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

namespace {

// The plan is inner joined and so required, while TIND_INDIRIZZO and VCLS_CLASSI are left joined:
// a class-plan without a class still shows, with null class texts. Rows with the same order number
// fall back on the order of their classes.
const char *const kSelect =
    "SELECT J.ICMMCLSPSTID, J.ICLSPSTID, CLS.SCLSDESC, PST.SPSTLDESC, J.ICMMCLSPSTORDINE, "
    "CLS.SSEZLDESC, IND.SINDCODMIN, IND.SINDLDESC, J.LCMMCLSPSTPNI, J.ICMMCLSPSTINT, "
    "J.ICMMCLSPSTEXT, J.ICMMCLSPSTBR, J.ICMMCLSPSTME, J.SCMMCLSPSTLINGUE "
    "FROM TCmmClsPst J "
    "INNER JOIN TClsPst CLSPST ON J.ICLSPSTID = CLSPST.ICLSPSTID "
    "INNER JOIN TPST_PIANISTUDIO PST ON CLSPST.IPSTID = PST.IPSTID "
    "LEFT JOIN TIND_INDIRIZZO IND ON IND.IINDID = PST.IINDID "
    "LEFT JOIN VCLS_CLASSI CLS ON CLSPST.ICLSID = CLS.ICLSID "
    "WHERE J.ICMMID = :ICMMID "
    "ORDER BY J.ICMMCLSPSTORDINE, CLS.ICLSORDINE";

// The start of the school year is stored with the row from the macro, and the kAssigned statements
// find the row again by that same DSTART.
const char *const kInsert =
    "INSERT INTO TCmmClsPst (ICMMCLSPSTID, ICLSPSTID, ICMMID, DSTART, DEND, ICMMCLSPSTORDINE, "
    "LCMMCLSPSTPNI, ICMMCLSPSTINT, ICMMCLSPSTEXT, ICMMCLSPSTBR, ICMMCLSPSTME, SCMMCLSPSTLINGUE) "
    "VALUES (:BRGENID, :ICLSPSTID, :ICMMID, ::CURR_DSTART, ::CURR_DEND, :ICMMCLSPSTORDINE, "
    ":LCMMCLSPSTPNI, :ICMMCLSPSTINT, :ICMMCLSPSTEXT, :ICMMCLSPSTBR, :ICMMCLSPSTME, "
    ":SCMMCLSPSTLINGUE)";

// Commission, school year and order number are left alone by an edit; the order number has its own
// statement, kOrder.
const char *const kUpdate =
    "UPDATE TCmmClsPst SET ICLSPSTID = :ICLSPSTID, LCMMCLSPSTPNI = :LCMMCLSPSTPNI, "
    "ICMMCLSPSTINT = :ICMMCLSPSTINT, ICMMCLSPSTEXT = :ICMMCLSPSTEXT, "
    "ICMMCLSPSTBR = :ICMMCLSPSTBR, ICMMCLSPSTME = :ICMMCLSPSTME, "
    "SCMMCLSPSTLINGUE = :SCMMCLSPSTLINGUE WHERE ICMMCLSPSTID = :BRCURRID";

// A class-plan given to the wrong commission can be taken away again.
const char *const kDelete = "DELETE FROM TCmmClsPst WHERE ICMMCLSPSTID = :BRCURRID";

// The two parameters bear the names handed to SetOrderField and SetKeyField in the constructor.
const char *const kOrder = "UPDATE TCMMCLSPST T   SET T.iCmmClsPstOrdine = :iCmmClsPstOrdine "
                           "WHERE T.iCmmClsPstId = :iCmmClsPstId";

// Class-plans of the current seat with candidates in the current school year.
const char *const kClassList =
    "SELECT CLSPST.ICLSPSTID, CLS.SCLSDESC, CLS.SCLSDESC || ' (' || PST.SPSTLDESC || ')' "
    "AS sClsClassePst, PST.SPSTLDESC, CLS.SCLSSDESC, CLS.ICLSID, IND.SINDCODMIN "
    "FROM TClsPst CLSPST "
    "INNER JOIN TPST_PIANISTUDIO PST ON CLSPST.IPSTID = PST.IPSTID "
    "LEFT JOIN TIND_INDIRIZZO IND ON IND.IINDID = PST.IINDID "
    "LEFT JOIN VCLS_CLASSI CLS ON CLSPST.ICLSID = CLS.ICLSID "
    "WHERE CLSPST.ICLSPSTID IN (SELECT CP.ICLSPSTID FROM TClsPst CP "
    "INNER JOIN TSit_Situazioni SIT ON SIT.ICLSPSTID = CP.ICLSPSTID "
    "INNER JOIN TCan_Candidati CAN ON CAN.ISITID = SIT.ISITID "
    "WHERE CAN.DSTART = ::CURR_DSTART AND CAN.DEND = ::CURR_DEND) "
    "AND CLS.iDwgId = ::CURR_DWG AND ##WHERE## "
    "ORDER BY CLS.ICLSORDINE";

// Another row of the same class-plan in the current school year (a new row; an existing row).
const char *const kAssignedNew =
    "SELECT T.iCmmClsPstId FROM TCmmClsPst T WHERE T.iClsPstId = :iClsPstId   "
    "AND T.dStart = ::CURR_DSTART";
// The order of the parameters matters: ClassPlanAssigned sets them by position, class-plan first
// and the excluded row second.
const char *const kAssignedOther =
    "SELECT T.iCmmClsPstId FROM TCmmClsPst T WHERE T.iClsPstId = :iClsPstId   "
    "AND T.iCmmClsPstId <> :iCurrId   AND T.dStart = ::CURR_DSTART";

const char *const kOrderQuestion =
    "Confermi l' ordinamento classi/piano di studio per la commissione selezionata ?";

// The field text has two uses: a column name for the grid, and a position written in digits for
// the class search.
struct TColumnDef
{
    const char *field;
    const char *caption;
    int width;
};

const TColumnDef kColumns[] = {
    {"ICMMCLSPSTORDINE", "Numero", 60},
    {"SSEZLDESC", "Sezione", 91},
    {"SINDCODMIN", "Indirizzo", 0},
    {"SPSTLDESC", "Piano di studio", 226},
};

// Search columns of the class lookup (position in the list statement, caption, width).
const TColumnDef kClassSearch[] = {
    {"1", "Classe", 0}, {"3", "Piano di studi", 0}, {"6", "Indirizzo", 70}};

} // namespace

TfrEmsCmmCls::TfrEmsCmmCls(QWidget *parent)
    : TfrBrOrdGrid(parent), xqcCmmCls(new TBrQueryCollection(this))
{
    setObjectName(QStringLiteral("frEmsCmmCls"));
    xqcCmmCls->Name = QStringLiteral("xqcCmmCls");
    xqcCmmCls->SetConnection(qqoBrGlobConn());
    xqcCmmCls->SetCommandText(ExpandSqlMacros(QLatin1String(kSelect)));
    xqcCmmCls->SQLInsert.Add(ExpandSqlMacros(QLatin1String(kInsert)));
    xqcCmmCls->SQLUpdate.Add(ExpandSqlMacros(QLatin1String(kUpdate)));
    xqcCmmCls->SQLDelete.Add(ExpandSqlMacros(QLatin1String(kDelete)));
    // The select joins several tables but only TCmmClsPst is written, so the three write
    // statements are supplied by hand.
    xqcCmmCls->AutoBuildSQL = false;
    xqcCmmCls->KeyFieldName = QStringLiteral("ICMMCLSPSTID");
    xqcCmmCls->Confirmations = cfDelete;
    // The parameters are taken from the command text, so the select has to be set first and
    // Items(0) used only after this.
    RefreshParamsFromCommandText(xqcCmmCls);
    // With a null commission id the condition on ICMMID is true for no row, so the grid is empty
    // until an id is set.
    SetParamNull(xqcCmmCls->Params().Items(0), ftInteger);
    xdsMain->SetDataSet(xqcCmmCls);
    // The class, section and plan texts of a written row come from the database.
    connect(xqcCmmCls, &TBrDataSet::AfterPost, this,
            [this] { BrGuard([this] { xqcCmmCls->Refresh(); }); });

    // The image has to be loaded before acOrder looks it up by name further down.
    LoadDefaultImages(ImageList, QStringList{QStringLiteral("ALUGENNREGISTRO")}, 1);
    // RebuildOrder takes no arguments, so the statement, the row key and the number column it
    // works with are set here. All three have to name the same table's columns.
    SetQueryOrder(ExpandSqlMacros(QLatin1String(kOrder)));
    SetKeyField(QStringLiteral("iCmmClsPstId"));
    SetOrderField(QStringLiteral("iCmmClsPstOrdine"));

    for (const TColumnDef &c : kColumns)
        grFrame->Columns().Add(QLatin1String(c.field), QLatin1String(c.caption), c.width);
    grFrame->ColumnsChanged();

    xelClasse = new TBrDBLookupEdit(tsDetail);
    xelClasse->SetConnection(qqoBrGlobConn());
    xelClasse->SetListSQL(ExpandSqlMacros(QLatin1String(kClassList)));
    xelClasse->KeyField = QStringLiteral("CLSPST.iClsPstId");
    xelClasse->ListField = QStringLiteral("CLS.sClsClassePst");
    // The list text joins class and plan, as in "5A (Scientifico)", while the search goes by the
    // class description alone.
    xelClasse->ListSearchField = QStringLiteral("CLS.SCLSDESC");
    xelClasse->OnShowSearchForm = [this](QObject *s, TfmBrSearch *f) {
        xelClasseShowSearchForm(s, f);
    };
    xelClasse->OnValidate = [this](QObject *s, bool &v, QString &m) { xelClasseValidate(s, v, m); };
    xdlLCMMCLSPSTPNI = new TBrDBCheckBox(QStringLiteral("PNI"), tsDetail);
    xdeICMMCLSPSTINT = new TBrDBIntEdit(tsDetail);
    xdeICMMCLSPSTEXT = new TBrDBIntEdit(tsDetail);
    xdeICMMCLSPSTBR = new TBrDBIntEdit(tsDetail);
    xdeICMMCLSPSTME = new TBrDBIntEdit(tsDetail);
    xdeSCMMCLSPSTLINGUE = new TBrDBEdit(tsDetail);
    xdeSSEZLDESC = new TBrDBEdit(tsDetail);
    xdeSINDCODMIN = new TBrDBEdit(tsDetail);
    xdeSINDLDESC = new TBrDBEdit(tsDetail);
    xdeSPSTLDESC = new TBrDBEdit(tsDetail);

    // Detail controls: the control, its name and field, its caption, its place (row, column,
    // columns spanned) and whether it only shows.
    const struct
    {
        TBrDBControl *control;
        const char *name;
        const char *field;
        const char *caption;
        int row, column, span;
        bool readOnly;
    } details[] = {
        {xelClasse, "xelClasse", "J.ICLSPSTID", "Classe", 0, 0, 7, false},
        {xdeSSEZLDESC, "xdeSSEZLDESC", "SSEZLDESC", "Nome sezione", 1, 0, 3, true},
        {xdeSINDCODMIN, "xdeSINDCODMIN", "SINDCODMIN", "Indirizzo codice", 1, 4, 3, true},
        {xdeSINDLDESC, "xdeSINDLDESC", "SINDLDESC", "Indirizzo descrizione", 2, 0, 7, true},
        {xdeSPSTLDESC, "xdeSPSTLDESC", "SPSTLDESC", "Piano di studio", 3, 0, 7, true},
        {xdlLCMMCLSPSTPNI, "xdlLCMMCLSPSTPNI", "LCMMCLSPSTPNI", "", 4, 0, 1, false},
        {xdeICMMCLSPSTINT, "xdeICMMCLSPSTINT", "ICMMCLSPSTINT", "Candidati   INT", 5, 0, 1, false},
        {xdeICMMCLSPSTEXT, "xdeICMMCLSPSTEXT", "ICMMCLSPSTEXT", "EST", 5, 2, 1, false},
        {xdeICMMCLSPSTBR, "xdeICMMCLSPSTBR", "ICMMCLSPSTBR", "BR", 5, 4, 1, false},
        {xdeICMMCLSPSTME, "xdeICMMCLSPSTME", "ICMMCLSPSTME", "ME", 5, 6, 1, false},
        {xdeSCMMCLSPSTLINGUE, "xdeSCMMCLSPSTLINGUE", "SCMMCLSPSTLINGUE", "Lingue", 6, 0, 7, false},
    };
    // Captions use the even columns 0, 2, 4 and 6, controls the odd ones beside them. Row and
    // column in the table above are those of the caption.
    auto *grid = new QGridLayout(tsDetail);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    QWidget *previous = nullptr;
    for (const auto &d : details) {
        // Lookup, check box and edits are of different classes, so the loop works through
        // TBrDBControl and asks it for the widget that goes into the layout.
        QWidget *w = d.control->Widget();
        w->setObjectName(QLatin1String(d.name));
        d.control->SetDataSource(xdsMain);
        d.control->SetDataField(QLatin1String(d.field));
        d.control->SetReadOnly(d.readOnly);
        // The check box shows its own text "PNI", so its caption in the table is empty and it gets
        // no label.
        if (*d.caption) {
            auto *label = new QLabel(QLatin1String(d.caption), tsDetail);
            label->setBuddy(w);
            grid->addWidget(label, d.row, d.column, Qt::AlignRight | Qt::AlignVCenter);
        }
        // The control starts one column to the right of its caption: "BR" at column 4 has its edit
        // in column 5, and a span of 7 from column 0 covers columns 1 to 7.
        grid->addWidget(w, d.row, d.column + 1, 1, d.span);
        // The tab order links only the controls that can be edited, so xelClasse is followed
        // directly by the PNI check box and not by the four read-only texts between them.
        if (!d.readOnly) {
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
    // Only the control columns 1, 3, 5 and 7 share the spare width; the caption columns stay as
    // wide as their text needs.
    for (int c = 1; c <= 7; c += 2)
        grid->setColumnStretch(c, 1);
    // Row 7 lies below the last used row and is empty; it takes the spare height and keeps the
    // fields at the top.
    grid->setRowStretch(7, 1);
    InitLastFocusedVar();

    acOrder = alFrame->Add(QStringLiteral("acOrder"), QStringLiteral("Ordinamento"));
    acOrder->setToolTip(
        QStringLiteral("Ordinamento classi/piano di studio della commissione selezionata"));
    acOrder->setIcon(ImageList.Items(ImageList.IndexOf(QStringLiteral("ALUGENNREGISTRO"))));
    // The action needs rows to number and is offered only while browsing, since it ends by reading
    // the rows again.
    acOrder->DefaultEnabled = [this] { return Browsing() && !DataSet()->IsEmpty(); };
    acOrder->DefaultExecute = [this] { acOrderExecute(); };
    tbFrame->addSeparator();
    tbFrame->addAction(acOrder);
    // The toolbar has a widget for the action only once the action is added. The cast gives null
    // if that widget is no tool button, and the style is then left alone.
    if (auto *b = qobject_cast<QToolButton *>(tbFrame->widgetForAction(acOrder)))
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    SetFrameCaption(QStringLiteral("Classi associate alla commissione"));
    RefreshFrameCaption();
    UpdateActions();
}

void TfrEmsCmmCls::xelClasseShowSearchForm(QObject *, TfmBrSearch *form)
{
    for (const TColumnDef &c : kClassSearch) {
        // The digits become a position in the select list of kClassList, counted from 0: "1" is
        // SCLSDESC, "3" is SPSTLDESC and "6" is SINDCODMIN. Inserting a column there means
        // changing these numbers.
        if (TBrSearchField *f = form->GetFields(QByteArray(c.field).toInt())) {
            f->Caption = QLatin1String(c.caption);
            // A width of 0 keeps the width the form already has; of the three columns only
            // "Indirizzo" sets one, 70.
            if (c.width > 0)
                f->Width = c.width;
            f->Visible = true;
            f->Indexed = true;
        }
    }
}

// Refuses an empty choice first, then a class-plan that another row of the school year holds. The
// commission of that other row is not looked at, so a second row in the same commission is refused
// as well.
void TfrEmsCmmCls::xelClasseValidate(QObject *, bool &valid, QString &message)
{
    const int key = xelClasse->KeyValue();
    if (key == -1) {
        valid = false;
        message = QStringLiteral("Campo obbligatorio");
        return;
    }
    // The row being edited does not count against itself.
    const int rowId = xqcCmmCls->State() == dsInsert
                          ? -1
                          : xqcCmmCls->FieldByName(QStringLiteral("ICMMCLSPSTID"))->AsInteger();
    // If row 12 holds class-plan 5, editing row 12 passes 12 and finds no other row, so 5 stays
    // valid. A new row passes -1, finds row 12 and is refused.
    valid = !ClassPlanAssigned(key, rowId);
    if (!valid)
        message = QStringLiteral("Classe gia' assegnata a una commissione");
}

bool TfrEmsCmmCls::ClassPlanAssigned(int clsPstId, int rowId) const
{
    TBrQueryCollection q;
    q.Name = QStringLiteral("qquClassPlanAssigned");
    q.SetConnection(qqoBrGlobConn());
    // The row id picks the statement and also decides whether a second parameter exists. Below 1
    // it is kAssignedNew with one parameter, above 0 it is kAssignedOther with two. This test and
    // the one before Items(1) have to stay exact opposites, or a parameter is left unset or asked
    // for where there is none.
    q.SetCommandText(ExpandSqlMacros(QLatin1String(rowId < 1 ? kAssignedNew : kAssignedOther)));
    q.Params().Items(0)->SetAsInteger(clsPstId);
    if (rowId > 0)
        q.Params().Items(1)->SetAsInteger(rowId);
    q.Open();
    // One row is enough for the answer; which commission holds the class-plan is not read.
    return !q.IsEmpty();
}

void TfrEmsCmmCls::acOrderExecute()
{
    // An answer other than Yes leaves the stored order as it is.
    if (BrMessageDlg(QLatin1String(kOrderQuestion), mtConfirmation, mbYesNo, 0, mbHelp) != mrYes)
        return;
    RebuildOrder();
    // The grid still holds the rows as they were read before; the refresh brings the new numbers
    // and the sort order of the select.
    xqcCmmCls->Refresh();
}
