/*
 * Edits the subjects attached to one member as rows of a grid with a single lookup on the detail
 * page. The constructor puts the hand-written select, insert, update and delete statements into
 * one query, whose first parameter starts as null and needs a member id before rows can appear.
 * The lookup's validation runs a count of its own against the table before a subject is accepted.
 * After a post the query is refreshed, since the subject's description and code are joined in by
 * the select.
 */
#include "EmsRCmmAnaMat.h"

#include "BrApplication.h"
#include "BrLookupEdit.h"
#include "BrSQLConnection.h"
#include "BrSearch.h"
#include "EmsUUtil.h"

namespace {

// The inner join drops a row whose subject is not in TMat_Materie. The one parameter here is the
// one reached below as Params().Items(0).
const char *const kSelect =
    "SELECT CMM.ICMMANAMATID, MAT.IMATID, MAT.SMATLDESC, MAT.SMATCODMIN "
    "FROM TCMMANAMAT CMM INNER JOIN TMat_Materie MAT ON CMM.IMATID = MAT.IMATID "
    "WHERE CMM.ICMMANAID = :ICMMANAID";

const char *const kInsert = "INSERT INTO TCMMANAMAT (ICMMANAMATID, ICMMANAID, IMATID) "
                            "VALUES (:BRGENID, :ICMMANAID, :IMATID)";

// A subject typed wrong can be corrected or taken away, by the row's key.
const char *const kUpdate = "UPDATE TCMMANAMAT SET IMATID = :IMATID WHERE ICMMANAMATID = :BRCURRID";
const char *const kDelete = "DELETE FROM TCMMANAMAT WHERE ICMMANAMATID = :BRCURRID";

// Subjects made by the school and the two fixed subjects.
const char *const kSubjectList =
    "SELECT TMAT.IMATID, TMAT.SMATLDESC, TMAT.SMATCODMIN, TMAT.ILOCKED FROM TMat_Materie TMAT "
    "WHERE ((TMAT.IMATID >= 1000000) OR (TMAT.IMATID IN (1, 2))) AND ##WHERE##";

// The same subject in another row of the member.
const char *const kTwice =
    "SELECT COUNT(*) FROM TCMMANAMAT WHERE ICMMANAID = :ICMMANAID AND IMATID = :IMATID "
    "AND ICMMANAMATID <> :ICMMANAMATID";

// Used for two purposes: the grid columns go by field and ignore position, the search columns go
// by position and leave field empty.
struct TColumnDef
{
    int position; // in the list statement (search columns)
    const char *field;
    const char *caption;
    int width;
};

const TColumnDef kColumns[] = {{0, "SMATLDESC", "Materia", 275},
                               {0, "SMATCODMIN", "Codice ministeriale", 97}};
// Positions count the select list of kSubjectList from 0: 1 is SMATLDESC and 2 is SMATCODMIN. A
// column put in front of them there has to shift these numbers too.
const TColumnDef kSearch[] = {{1, "", "Materia", 300}, {2, "", "Codice ministeriale", 130}};

} // namespace

TfrEmsCmmAnaMat::TfrEmsCmmAnaMat(QWidget *parent)
    : TfrBrDBRWGrid(parent), xqcCmmAnaMat(new TBrQueryCollection(this))
{
    setObjectName(QStringLiteral("frEmsCmmAnaMat"));
    xqcCmmAnaMat->Name = QStringLiteral("xqcCmmAnaMat");
    xqcCmmAnaMat->SQLInsert.Add(ExpandSqlMacros(QLatin1String(kInsert)));
    xqcCmmAnaMat->SQLUpdate.Add(ExpandSqlMacros(QLatin1String(kUpdate)));
    xqcCmmAnaMat->SQLDelete.Add(ExpandSqlMacros(QLatin1String(kDelete)));
    xqcCmmAnaMat->AutoBuildSQL = false;
    xqcCmmAnaMat->SetConnection(qqoBrGlobConn());
    xqcCmmAnaMat->SetCommandText(ExpandSqlMacros(QLatin1String(kSelect)));
    xqcCmmAnaMat->KeyFieldName = QStringLiteral("ICMMANAMATID");
    xqcCmmAnaMat->Confirmations = cfDelete;
    // The parameters are taken from the command text, so this has to come after SetCommandText and
    // before Items(0) is used.
    RefreshParamsFromCommandText(xqcCmmAnaMat);
    // A comparison with null is true for no row, so the query stays empty until a member id is
    // set.
    SetParamNull(xqcCmmAnaMat->Params().Items(0), ftInteger);
    xdsMain->SetDataSet(xqcCmmAnaMat);
    // The subject's texts of a written row come from the database.
    connect(xqcCmmAnaMat, &TBrDataSet::AfterPost, this,
            [this] { BrGuard([this] { xqcCmmAnaMat->Refresh(); }); });

    for (const TColumnDef &c : kColumns)
        grFrame->Columns().Add(QLatin1String(c.field), QLatin1String(c.caption), c.width);
    grFrame->ColumnsChanged();

    xelMateria = new TBrDBLookupEdit(tsDetail);
    xelMateria->setObjectName(QStringLiteral("xelMateria"));
    xelMateria->SetDataSource(xdsMain);
    xelMateria->SetDataField(QStringLiteral("iMatId"));
    xelMateria->KeyField = QStringLiteral("iMatId");
    xelMateria->ListField = QStringLiteral("sMatLDesc");
    xelMateria->SetConnection(qqoBrGlobConn());
    xelMateria->SetListSQL(ExpandSqlMacros(QLatin1String(kSubjectList)));
    xelMateria->OnShowSearchForm = [this](QObject *s, TfmBrSearch *f) {
        xelMateriaShowSearchForm(s, f);
    };
    xelMateria->OnValidate = [this](QObject *s, bool &v, QString &m) {
        xelMateriaValidate(s, v, m);
    };
    AddDetailRow(QStringLiteral("Materia"), xelMateria);

    SetFrameCaption(QStringLiteral("Materie di competenza"));
    RefreshFrameCaption();
}

void TfrEmsCmmAnaMat::xelMateriaShowSearchForm(QObject *, TfmBrSearch *form)
{
    for (const TColumnDef &c : kSearch) {
        // A position for which the form gives no field is skipped.
        if (TBrSearchField *f = form->GetFields(c.position)) {
            f->Caption = QLatin1String(c.caption);
            f->Width = c.width;
            f->Visible = true;
            f->Indexed = true;
        }
    }
}

void TfrEmsCmmAnaMat::xelMateriaValidate(QObject *, bool &valid, QString &message)
{
    const int subject = xelMateria->KeyValue();
    // A key of -1 is the lookup without a chosen subject; it is refused here, before the database
    // is asked.
    if (subject == -1) {
        valid = false;
        message = QStringLiteral("Campo obbligatorio");
        return;
    }
    const TBrField *row = xqcCmmAnaMat->FieldByName(QStringLiteral("ICMMANAMATID"));
    // A row without a key yet sends 0 and not null: "<> null" would match no row, the count would
    // be 0, and a duplicate would pass.
    const QVariantHash params{
        {QStringLiteral("ICMMANAID"), xqcCmmAnaMat->Params().Items(0)->Value},
        {QStringLiteral("IMATID"), subject},
        {QStringLiteral("ICMMANAMATID"), row->IsNull() ? 0 : row->AsInteger()}};
    // If row 40 holds subject 2, editing row 40 counts 0 and is accepted, while a new row with
    // subject 2 for the same member counts 1 and is refused.
    valid = qqoBrGlobConn()->SelectValue(QLatin1String(kTwice), params).toInt() == 0;
    if (!valid)
        message = QStringLiteral("Materia gia' assegnata al commissario");
}
