/*
 * Edits the commissions of the current school year and seat in a grid with a detail page, and
 * shows the length of the works in days. Year and seat come from macros in the select and the
 * insert, so no parameter has to be set from outside. A change in either date field goes through
 * xddDACOMINIPAGChange to UpdatePaymentDays, which rewrites the label laDurata. A delete passes
 * through xqcCommniBrBeforeExec, which asks a question and throws to stop it.
 */
#include "EmsRCommni.h"

#include "BrDBControls.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrSQLConnection.h"
#include "EmsUUtil.h"

#include <QGridLayout>
#include <QLabel>

namespace {

const char *const kSelect =
    "SELECT ICMMID, SCMMDENOM, SCMMNUMERO, SCMMCODMECC, DCMMINIZIOPAG, DCMMFINEPAG, "
    "sCmmIndirizzo, iCmmNrClasse, sCmmCodIst, sCmmCodSed FROM TCMM_COMMISSIONI "
    "WHERE DSTART = ::CURR_DSTART AND DEND = ::CURR_DEND AND IDWGID = ::CURR_DWG "
    "ORDER BY SCMMNUMERO";

// A new commission belongs to the current school year and seat.
const char *const kInsert =
    "INSERT INTO TCMM_COMMISSIONI (ICMMID, SCMMDENOM, SCMMNUMERO, SCMMCODMECC, DCMMINIZIOPAG, "
    "DCMMFINEPAG, DSTART, DEND, IDWGID, sCmmIndirizzo, iCmmNrClasse, sCmmCodIst, sCmmCodSed) "
    "VALUES (:BRGENID, :SCMMDENOM, :SCMMNUMERO, :SCMMCODMECC, :DCMMINIZIOPAG, :DCMMFINEPAG, "
    "::CURR_DSTART, ::CURR_DEND, ::CURR_DWG, :sCmmIndirizzo, :iCmmNrClasse, :sCmmCodIst, "
    ":sCmmCodSed)";

// Edits and removals by key: the year and seat of a commission never change.
const char *const kUpdate =
    "UPDATE TCMM_COMMISSIONI SET SCMMDENOM = :SCMMDENOM, SCMMNUMERO = :SCMMNUMERO, "
    "SCMMCODMECC = :SCMMCODMECC, DCMMINIZIOPAG = :DCMMINIZIOPAG, DCMMFINEPAG = :DCMMFINEPAG, "
    "sCmmIndirizzo = :sCmmIndirizzo, iCmmNrClasse = :iCmmNrClasse, sCmmCodIst = :sCmmCodIst, "
    "sCmmCodSed = :sCmmCodSed WHERE ICMMID = :BRCURRID";
const char *const kDelete = "DELETE FROM TCMM_COMMISSIONI WHERE ICMMID = :BRCURRID";

const char *const kDeleteQuestion =
    "ATTENZIONE! verranno cancellate anche le classi e i commissari associati alla "
    "commissione.\r\n\r\n Confermi ?";

struct TColumnDef
{
    const char *field;
    const char *caption;
    int width;
};

const TColumnDef kColumns[] = {
    {"SCMMNUMERO", "Numero", 96},   {"SCMMCODMECC", "Codice", 106}, {"iCmmNrClasse", "Classe", 0},
    {"sCmmCodIst", "Istituto", 79}, {"sCmmCodSed", "Sede", 81},     {"SCMMDENOM", "Nome", 258},
};

} // namespace

TfrEmsCommni::TfrEmsCommni(QWidget *parent)
    : TfrBrDBRWGrid(parent), xqcCommni(new TBrQueryCollection(this))
{
    setObjectName(QStringLiteral("frEmsCommni"));
    xqcCommni->Name = QStringLiteral("xqcCommni");
    xqcCommni->SetConnection(qqoBrGlobConn());
    xqcCommni->SetCommandText(CommissionsSelect());
    xqcCommni->AutoBuildSQL = false;
    xqcCommni->KeyFieldName = QStringLiteral("ICMMID");
    xqcCommni->SQLInsert.Add(ExpandSqlMacros(QLatin1String(kInsert)));
    // Update and delete contain no "::" macros and are added as they stand. A macro put into
    // either of them needs ExpandSqlMacros here, as the insert has.
    xqcCommni->SQLUpdate.Add(QLatin1String(kUpdate));
    xqcCommni->SQLDelete.Add(QLatin1String(kDelete));
    xqcCommni->Confirmations = 0; // the removal asks its own question
    xdsMain->SetDataSet(xqcCommni);
    connect(xqcCommni, &TBrQueryCollection::BrBeforeExec, this,
            [this](TBrQueryProp &p, bool &run) { xqcCommniBrBeforeExec(p, run); });

    for (const TColumnDef &c : kColumns)
        grFrame->Columns().Add(QLatin1String(c.field), QLatin1String(c.caption), c.width);
    grFrame->ColumnsChanged();

    xdeSCMMNUMERO = new TBrDBEdit(tsDetail);
    xdeSCMMCODMECC = new TBrDBEdit(tsDetail);
    xdeiCmmNrClasse = new TBrDBIntEdit(tsDetail);
    xdesCmmCodIst = new TBrDBEdit(tsDetail);
    xdesCmmCodSed = new TBrDBEdit(tsDetail);
    xdeSCMMDENOM = new TBrDBEdit(tsDetail);
    xdesCmmIndirizzo = new TBrDBEdit(tsDetail);
    // The two date controls bear other names than their fields: the table below binds them to
    // DCMMINIZIOPAG and DCMMFINEPAG.
    xddDACOMINIPAG = new TBrDBDateEdit(tsDetail);
    xddDACOMFINEPAG = new TBrDBDateEdit(tsDetail);
    laDurata = new QLabel(tsDetail);
    laDurata->setObjectName(QStringLiteral("laDurata"));
    // The label's font can't be changed in place, so a copy is made bold and set back.
    QFont bold = laDurata->font();
    bold.setBold(true);
    laDurata->setFont(bold);
    xdeSCMMNUMERO->SetUpperCase(true);
    xdeSCMMCODMECC->SetUpperCase(true);

    // Detail controls: name, field, caption, place in the grid (row, column, columns spanned).
    const struct
    {
        // Date and number edits also convert to TBrDBEdit, so one pointer type serves the whole
        // table and the controls go into the layout directly.
        TBrDBEdit *control;
        const char *name;
        const char *field;
        const char *caption;
        int row, column, span;
    } details[] = {
        {xdeSCMMNUMERO, "xdeSCMMNUMERO", "SCMMNUMERO", "Numero", 0, 0, 1},
        {xdeSCMMCODMECC, "xdeSCMMCODMECC", "SCMMCODMECC", "Codice", 0, 2, 1},
        {xdeiCmmNrClasse, "xdeiCmmNrClasse", "iCmmNrClasse", "Classe", 0, 4, 1},
        {xdesCmmCodIst, "xdesCmmCodIst", "sCmmCodIst", "Codice istituto", 1, 0, 1},
        {xdesCmmCodSed, "xdesCmmCodSed", "sCmmCodSed", "Sede", 1, 2, 1},
        {xdeSCMMDENOM, "xdeSCMMDENOM", "SCMMDENOM", "Nome", 2, 0, 5},
        {xdesCmmIndirizzo, "xdesCmmIndirizzo", "sCmmIndirizzo", "Indirizzo", 3, 0, 5},
        {xddDACOMINIPAG, "xddDACOMINIPAG", "DCMMINIZIOPAG", "Inizio lavori", 4, 0, 1},
        {xddDACOMFINEPAG, "xddDACOMFINEPAG", "DCMMFINEPAG", "Fine lavori", 4, 2, 1},
    };
    // Captions use columns 0, 2 and 4, controls columns 1, 3 and 5. A span of 5 from column 1
    // fills the rest of the row, as for "Nome" and "Indirizzo".
    auto *grid = new QGridLayout(tsDetail);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    QWidget *previous = nullptr;
    for (const auto &d : details) {
        d.control->setObjectName(QLatin1String(d.name));
        d.control->SetDataSource(xdsMain);
        d.control->SetDataField(QLatin1String(d.field));
        auto *label = new QLabel(QLatin1String(d.caption), tsDetail);
        label->setBuddy(d.control);
        grid->addWidget(label, d.row, d.column, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(d.control, d.row, d.column + 1, 1, d.span);
        // The first control has none before it. From there on the tab order follows the table, so
        // moving an entry in the table also moves the field in the tab order.
        if (previous)
            QWidget::setTabOrder(previous, d.control);
        previous = d.control;
    }
    // The two dates take columns 0 to 3 of row 4; the label fills the remaining two columns beside
    // them and has no caption.
    grid->addWidget(laDurata, 4, 4, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    // Row 5 is empty and takes the spare height, which keeps the fields at the top.
    grid->setRowStretch(5, 1);
    InitLastFocusedVar();

    // The signal textChanged is also sent when code sets a different text, so the label follows a
    // move to another commission as well as typing.
    for (TBrDBDateEdit *d : {xddDACOMINIPAG, xddDACOMFINEPAG})
        connect(d, &QLineEdit::textChanged, this, [this] { xddDACOMINIPAGChange(); });
    // The label is computed only on a date change, so it starts out empty.
    laDurata->clear();
    SetFrameCaption(QStringLiteral("Commissioni"));
    RefreshFrameCaption();
}

QString TfrEmsCommni::CommissionsSelect()
{
    // The macros are expanded on each call, so the text isn't kept between calls.
    return ExpandSqlMacros(QLatin1String(kSelect));
}

QString TfrEmsCommni::PaymentDaysText(const QDate &start, const QDate &end)
{
    // An empty date counts as 0: without a start, or with an end not after it, no length.
    if (!start.isValid() || !end.isValid() || start >= end)
        return QString();
    // Both the first and the last day count: 10 June to 12 June is 2 days apart and gives "Giorni:
    // 3". The shortest length shown is therefore 2, since equal dates have already returned an
    // empty text.
    return QStringLiteral("Giorni: %1").arg(start.daysTo(end) + 1);
}

void TfrEmsCommni::UpdatePaymentDays()
{
    // This also runs while a date is being typed. An invalid date gives an empty text, which
    // clears the length shown before.
    laDurata->setText(PaymentDaysText(xddDACOMINIPAG->Date(), xddDACOMFINEPAG->Date()));
}

// Serves both date fields in spite of its name: the constructor connects xddDACOMFINEPAG to it
// too.
void TfrEmsCommni::xddDACOMINIPAGChange()
{
    UpdatePaymentDays();
}

// Inserts and updates pass without a question. The second argument, the run flag, is not used: a
// refused delete leaves by the EBrAbort exception. Because Confirmations is 0 on this query, this
// question is the one that guards a removal, and dropping the handler would drop it.
void TfrEmsCommni::xqcCommniBrBeforeExec(TBrQueryProp &prop, bool &)
{
    // A commission goes with its class-plans and members: the removal asks first, and a No
    // keeps the row.
    if (prop.Kind == skDelete &&
        BrMessageDlg(QLatin1String(kDeleteQuestion), mtConfirmation, mbYesNo, 0, mbNo) != mrYes)
        throw EBrAbort();
}
