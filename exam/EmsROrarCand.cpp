#include "EmsROrarCand.h"

#include "BrApplication.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrIcons.h"
#include "BrSQLConnection.h"
#include "BrSqlParams.h"
#include "EmsUOrario.h"
#include "EmsUUtil.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSqlError>
#include <QStyledItemDelegate>
#include <QToolBar>

namespace {
const char *const kUpdateSql =
    "UPDATE TCan_Candidati SET dCanDataEsami = :dCanDataEsami WHERE iCanId = :iCanId";

// The exam date in the fixed display format, whatever the machine's locale.
class TDateDelegate : public QStyledItemDelegate
{
public:
    TDateDelegate(TBrDBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        TBrDataSet *ds = m_grid->DataSet();
        const TBrField *f = m_grid->Model()->FieldOf(index.column());
        if (!ds || !f)
            return;
        const QVariant v = ds->RowValue(index.row(), f->Index());
        option->text = TfrEmsOrarCand::DateText(v);
    }

private:
    TBrDBGrid *m_grid;
};
} // namespace

QString TfrEmsOrarCand::DateText(const QVariant &value)
{
    return BrVariant::IsNull(value)
               ? QString()
               : BrVariant::ToDateTime(value).toString(EmsOrario::DisplayFormat);
}

QString TfrEmsOrarCand::CandidatesSelect()
{
    return ExpandSqlMacros(QStringLiteral(
        "SELECT TCan.iCanId, TCan.iCanNrReg, TCst.sCstSDesc, TAnaCag.sAnaCagCode, "
        "TAna.sAnaCognome || ' ' || TAna.sAnaNome AS sAnaCognNome, VCls.sClsSDesc, "
        "TPst.sPstLDesc, TCan.dCanDataEsami "
        "FROM TCmmClsPst "
        "INNER JOIN TClsPst ON TClsPst.iClsPstId = TCmmClsPst.iClsPstId "
        "INNER JOIN TSit_Situazioni TSit ON TSit.iClsPstId = TClsPst.iClsPstId "
        "INNER JOIN TCan_Candidati TCan ON TCan.iSitId = TSit.iSitId "
        "INNER JOIN TCST_CANDSTATUS TCst ON TCst.iCstId = TCan.iCstId "
        "INNER JOIN TAna_Anagrafiche TAna ON TAna.iAnaId = TSit.iAnaId "
        "INNER JOIN TANACAG TAnaCag ON TAnaCag.iAnaId = TSit.iAnaId AND TAnaCag.iCagId = 1 "
        "INNER JOIN TPST_PIANISTUDIO TPst ON TPst.iPstId = TClsPst.iPstId "
        "INNER JOIN VCLS_CLASSI VCls ON VCls.iClsId = TClsPst.iClsId "
        "WHERE TCmmClsPst.iCmmId = :iCmmId /*CLASSE*/ "
        "ORDER BY TCan.iCanNrReg, TCmmClsPst.iCmmClsPstOrdine, VCls.iClsOrdine, TCst.iCstId, "
        "TAna.sAnaCognomeNomeIdx"));
}

TfrEmsOrarCand::TfrEmsOrarCand(QWidget *parent)
    : TfrBrDBRWGrid(parent), xqcCand(new TBrQueryCollection(this))
{
    setObjectName(QStringLiteral("frEmsOrarCand"));
    xqcCand->Name = QStringLiteral("xqcCand");
    xqcCand->SetConnection(qqoBrGlobConn());
    xqcCand->AllowCommandText = true;
    xqcCand->PacketRecords = 25;
    xqcCand->AutoBuildSQL = false;
    xqcCand->KeyFieldName = QStringLiteral("iCanId");
    xqcCand->SetCommandText(CandidatesSelect());
    RefreshParamsFromCommandText(xqcCand);
    SetParamNull(xqcCand->ParamByName(QStringLiteral("iCmmId")), ftInteger);
    xdsMain->SetDataSet(xqcCand);
    // While the editor is open the selected candidate stays the selected one.
    connect(xqcCand, &TBrDataSet::BeforeScroll, this, [this](bool &allow) {
        if (EditorVisible())
            allow = false;
    });
    // A list read again (another commission, a refresh) closes the editor: its typing belonged
    // to a candidate of the old list.
    for (auto signal :
         {&TBrDataSet::BeforeClose, &TBrDataSet::AfterOpen, &TBrDataSet::AfterRefresh})
        connect(xqcCand, signal, this, [this] {
            if (!m_closing)
                closeEditor();
        });

    struct TColumn
    {
        const char *field;
        const char *title;
        int width;
    };
    const TColumn columns[] = {{"iCanNrReg", "Nr.", 23},
                               {"sCstSDesc", "Pos", 34},
                               {"sAnaCagCode", "Matricola", 80},
                               {"sAnaCognNome", "Cognome e Nome", 231},
                               {"sClsSDesc", "Classe", 50},
                               {"sPstLDesc", "Piano di studio", 103},
                               {"dCanDataEsami", "Data/Ora esame (gg/mm hh:mm)", 189}};
    for (const TColumn &c : columns)
        grFrame->Columns()
            .Add(QLatin1String(c.field), QString::fromUtf8(c.title), c.width)
            ->TitleBold = true;
    grFrame->ColumnsChanged();
    grFrame->setItemDelegateForColumn(DateColumn, new TDateDelegate(grFrame));

    SetTabsVisible(false);
    ShowGrid();
    SetFrameCaption(QStringLiteral("Candidati"));
    for (TBrAction *a : {xacInsert, xacDelete, xacTrash, xacDisable})
        LockAndHide(a);

    // The hint beside the tool bar.
    Panel1 = new QWidget(tbFrame);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *pl = new QHBoxLayout(Panel1);
    pl->setContentsMargins(12, 0, 6, 0);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(BrIcon(QStringLiteral("info")).pixmap(16, 16));
    Label1 = new QLabel(
        QStringLiteral("Il tasto F3 copia data e ora selezionate nel candidato successivo"),
        Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bf = Label1->font();
    bf.setBold(true);
    Label1->setFont(bf);
    QPalette lp = Label1->palette();
    lp.setColor(QPalette::WindowText, Qt::blue);
    Label1->setPalette(lp);
    pl->addWidget(Image1);
    pl->addWidget(Label1);
    pl->addStretch();
    tbFrame->addWidget(Panel1);

    // The editor laid over the selected date cell.
    m_editor = new QLineEdit(grFrame->viewport());
    m_editor->setObjectName(QStringLiteral("edDataEsame"));
    m_editor->setFrame(false);
    m_editor->setFocusPolicy(Qt::ClickFocus);
    m_editor->setInputMask(EmsOrario::BuildEditMask(EmsOrario::EditFormat));
    m_editor->hide();
    m_editor->installEventFilter(this);
    grFrame->installEventFilter(this);
    auto follow = [this] {
        if (EditorVisible())
            placeEditor();
    };
    connect(grFrame->verticalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(grFrame->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(grFrame->horizontalHeader(), &QHeaderView::sectionResized, this, follow);

    // Navigation, edit and refresh while browsing; post and cancel while the editor is open.
    for (TBrAction *a : {xacFirst, xacPrior, xacNext, xacLast, xacRefresh}) {
        a->OnUpdate = [this](TBrAction *self) {
            self->setEnabled(self->DefaultEnabled() && !EditorVisible());
        };
    }
    xacEdit->OnUpdate = [this](TBrAction *self) {
        self->setEnabled(!EditorVisible() && xqcCand->Active() && !xqcCand->IsEmpty());
    };
    xacPost->OnUpdate = [this](TBrAction *self) { self->setEnabled(EditorVisible()); };
    xacCancel->OnUpdate = xacPost->OnUpdate;
    xacEdit->OnExecute = [this](TBrAction *) { xacEditExecute(); };
    xacPost->OnExecute = [this](TBrAction *) { xacPostExecute(); };
    xacCancel->OnExecute = [this](TBrAction *) { xacCancelExecute(); };

    RefreshFrameCaption();
    UpdateActions();
}

TfrEmsOrarCand::~TfrEmsOrarCand()
{
    // The editor goes with the grid; its filter must not run on a frame being destroyed.
    m_editor->removeEventFilter(this);
    grFrame->removeEventFilter(this);
}

bool TfrEmsOrarCand::EditorVisible() const
{
    return !m_editor->isHidden();
}

int TfrEmsOrarCand::ExamYear()
{
    if (m_examYear == 0)
        m_examYear = GetSchoolYearValue(0) + 1;
    return m_examYear;
}

std::optional<QDateTime> TfrEmsOrarCand::EditTextToDateTime(const QString &editText)
{
    QDateTime value;
    QString built;
    // An empty day needs no year.
    if (editText.startsWith(QLatin1String("00")))
        return std::nullopt;
    switch (EmsOrario::ConvertEditText(editText, ExamYear(), &value, &built)) {
    case EmsOrario::TEditResult::Empty:
        return std::nullopt;
    case EmsOrario::TEditResult::Valid:
        return value;
    case EmsOrario::TEditResult::Invalid:
        break;
    }
    BrMessageDlg(QStringLiteral("La data inserita non è corretta (%1)").arg(built), mtWarning, mbOK,
                 0, mbHelp);
    throw EBrAbort();
}

void TfrEmsOrarCand::placeEditor()
{
    const int row = xqcCand->CurrentRow();
    const QModelIndex index = grFrame->Model()->index(row, DateColumn);
    const QRect r = grFrame->visualRect(index);
    if (r.isValid())
        m_editor->setGeometry(r);
}

void TfrEmsOrarCand::xacEditExecute()
{
    if (!xqcCand->Active() || xqcCand->IsEmpty()) {
        m_editor->clear();
        return;
    }
    // The typing belongs to this candidate, whatever happens to the list meanwhile.
    m_editCanId = xqcCand->FieldByName(QStringLiteral("iCanId"))->AsInteger();
    grFrame->scrollTo(grFrame->Model()->index(xqcCand->CurrentRow(), DateColumn));
    placeEditor();
    const bool typed =
        !m_editor->text().remove(QLatin1Char('/')).remove(QLatin1Char(':')).trimmed().isEmpty();
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus(Qt::OtherFocusReason);
    m_editor->setCursorPosition(typed ? 1 : 0);
    UpdateActions();
}

void TfrEmsOrarCand::closeEditor()
{
    if (!EditorVisible() && m_editCanId == 0)
        return;
    m_closing = true;
    const auto reset = qScopeGuard([this] { m_closing = false; });
    const bool hadFocus = m_editor->hasFocus();
    m_editor->clear();
    m_editor->hide();
    m_editCanId = 0;
    if (hadFocus)
        grFrame->setFocus(Qt::OtherFocusReason);
    UpdateActions();
}

void TfrEmsOrarCand::writeDate(int canId, const QVariant &value)
{
    // One prepared statement serves every posting and copy. It is prepared at the first write,
    // right before it runs: the driver prepares inside a transaction of its own that only the
    // execution ends, and a transaction left open from the frame's creation would write on an
    // old snapshot (an update conflict once another job changed the same rows).
    if (!m_prepared) {
        CheckGlobalConnection(true);
        m_update = QSqlQuery(qqoBrGlobConn()->Database());
        const TBrParsedSql parsed = BrParseSql(ExpandSqlMacros(QLatin1String(kUpdateSql)));
        if (!m_update.prepare(parsed.Positional))
            throw EBrDatabaseError(m_update.lastError().text(), QLatin1String(kUpdateSql));
        m_prepared = true;
    }
    m_update.bindValue(0, BrVariant::IsNull(value) ? QVariant() : value);
    m_update.bindValue(1, canId);
    if (!m_update.exec()) {
        const QString error = m_update.lastError().text();
        // A failed run leaves the driver's transaction open: the statement goes with it.
        m_update = QSqlQuery();
        m_prepared = false;
        throw EBrDatabaseError(error, QLatin1String(kUpdateSql));
    }
}

void TfrEmsOrarCand::xacPostExecute()
{
    if (!EditorVisible())
        return;
    const int canId = m_editCanId;
    const QString text = m_editor->displayText();
    m_closing = true;
    // Whatever happens below: the editor closes and the list shows what is stored.
    const auto done = qScopeGuard([this] {
        m_closing = false;
        closeEditor();
        BrGuard([this] {
            if (xqcCand->Active())
                xqcCand->Refresh();
        });
        grFrame->setFocus(Qt::OtherFocusReason);
    });
    const std::optional<QDateTime> value = EditTextToDateTime(text);
    if (canId > 0)
        writeDate(canId, value ? QVariant(*value) : QVariant());
}

void TfrEmsOrarCand::xacCancelExecute()
{
    closeEditor();
    grFrame->setFocus(Qt::OtherFocusReason);
}

void TfrEmsOrarCand::CopyToNext()
{
    if (EditorVisible() || !xqcCand->Active() || xqcCand->IsEmpty())
        return;
    const QVariant value = xqcCand->FieldByName(QStringLiteral("dCanDataEsami"))->Value();
    const int from = xqcCand->CurrentRow();
    xqcCand->Next();
    if (xqcCand->CurrentRow() == from)
        return; // the last candidate: nothing to copy into
    writeDate(xqcCand->FieldByName(QStringLiteral("iCanId"))->AsInteger(), value);
    xqcCand->Refresh();
}

void TfrEmsOrarCand::grFrameKeyDown(QKeyEvent *event, bool &handled)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_F3 && mods == Qt::NoModifier) {
        handled = true;
        BrGuard([this] { CopyToNext(); });
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9 && mods == Qt::NoModifier && !EditorVisible()) {
        // The digit is the first one typed (the main keyboard and the numeric pad alike).
        handled = true;
        m_editor->setText(QString(QChar('0' + (key - Qt::Key_0))));
        xacEdit->Execute();
    }
}

void TfrEmsOrarCand::EditorKeyDown(QKeyEvent *event, bool &handled)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        handled = true;
        xacPost->Execute();
    } else if (event->key() == Qt::Key_Escape) {
        handled = true;
        xacCancel->Execute();
    }
}

bool TfrEmsOrarCand::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            bool handled = false;
            EditorKeyDown(static_cast<QKeyEvent *>(event), handled);
            if (handled)
                return true;
        } else if (event->type() == QEvent::FocusOut && !m_closing && EditorVisible()) {
            // Typing left behind is dropped, never written later into another row.
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
                closeEditor();
        }
    } else if (watched == grFrame && event->type() == QEvent::KeyPress) {
        bool handled = false;
        grFrameKeyDown(static_cast<QKeyEvent *>(event), handled);
        if (handled)
            return true;
    }
    return TfrBrDBRWGrid::eventFilter(watched, event);
}
