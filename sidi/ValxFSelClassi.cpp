/*
 * Lists the classes of one seat and year with check boxes and turns the ticked ones into an id
 * filter. The caller sets Mecc and YearText, then runs the dialog; showing it loads the classes,
 * and OK stores the filter that ClassFilter returns. The class ids travel in the list items, so
 * the query is closed again right after loading.
 */
#include "ValxFSelClassi.h"

#include "BrDialogs.h"
#include "BrQueryCollection.h"
#include "SidiBuild.h"
#include "ValxUtil.h"

#include <QAction>
#include <QListWidget>
#include <QToolBar>
#include <QVBoxLayout>

// The three toolbar actions share setAll and differ only in the mode they pass. The build is kept
// by reference and read again at each load.
TfmValxSelClassi::TfmValxSelClassi(const TSidiBuild &build, TBrSQLConnection *connection,
                                   QWidget *parent)
    : TfmBrOkCancDlg(parent), m_build(build), m_connection(connection)
{
    setObjectName(QStringLiteral("fm%1SelClassi").arg(build.ClassPrefix));
    SetCaption(build.SelClassiCaption);
    auto *tb = new QToolBar(paClient);
    tb->setToolButtonStyle(Qt::ToolButtonTextOnly);
    acSelectAll = tb->addAction(QStringLiteral("Tutti"));
    acSelectAll->setObjectName(QStringLiteral("acSelectAll"));
    acNessuno = tb->addAction(QStringLiteral("Nessuno"));
    acNessuno->setObjectName(QStringLiteral("acNessuno"));
    acInverti = tb->addAction(QStringLiteral("Inverti selezione"));
    acInverti->setObjectName(QStringLiteral("acInverti"));
    connect(acSelectAll, &QAction::triggered, this, [this] { setAll(1); });
    connect(acNessuno, &QAction::triggered, this, [this] { setAll(0); });
    connect(acInverti, &QAction::triggered, this, [this] { setAll(2); });
    ClientLayout()->addWidget(tb);
    clCls = new QListWidget(paClient);
    clCls->setObjectName(QStringLiteral("clCls"));
    ClientLayout()->addWidget(clCls);
    xqcSelClassi = new TBrQueryCollection(this);
    xqcSelClassi->Name = QStringLiteral("xqcSelClassi");
    resize(460, 420);
}

void TfmValxSelClassi::FormShow()
{
    TfmBrOkCancDlg::FormShow();
    LoadClasses();
}

// Mecc and YearText must be set before this runs, as they are bound to the query. Ticks made
// earlier are lost, because the list is rebuilt.
void TfmValxSelClassi::LoadClasses()
{
    QString sql = QStringLiteral(
        "SELECT cls.ICLSID, cls.SCLSSDESC, cls.SCLSDESC, cls.IACSANNOCORSO FROM VCLS_CLASSI cls "
        "INNER JOIN VSed_Sedi sed ON sed.IDWGSEDID = cls.IDWGSEDID "
        "INNER JOIN VANS_ANNISCOLAST ans ON ans.DANSBRENAINIZIO = cls.DSTART_CLS "
        "WHERE sed.SSEDMECCOD = :SED_MECC AND ans.SANSANNODESC = :SANNODESC ");
    // EXISTS only tests for a candidate, so a class with twenty of them still appears once; a
    // plain join would repeat it.
    if (m_build.ClassesWithCandidatesOnly)
        sql += QStringLiteral("AND EXISTS (SELECT 1 FROM TCan_Candidati can "
                              "JOIN TSit_Situazioni sit ON sit.iSitId = can.iSitId "
                              "JOIN TClsPst cp ON cp.iClsPstId = sit.iClsPstId "
                              "WHERE cp.iClsId = cls.ICLSID) ");
    sql += QStringLiteral("ORDER BY cls.IACSANNOCORSO DESC, cls.SCLSSDESC");
    xqcSelClassi->Close();
    xqcSelClassi->SetConnection(m_connection);
    xqcSelClassi->SetCommandText(sql);
    xqcSelClassi->ParamByName(QStringLiteral("SED_MECC"))->SetAsString(Mecc);
    xqcSelClassi->ParamByName(QStringLiteral("SANNODESC"))->SetAsString(YearText);
    xqcSelClassi->Open();
    clCls->clear();
    for (xqcSelClassi->First(); !xqcSelClassi->Eof(); xqcSelClassi->Next()) {
        auto *item = new QListWidgetItem(
            xqcSelClassi->FieldByName(QStringLiteral("SCLSSDESC"))->AsString() +
                QStringLiteral(" - ") +
                xqcSelClassi->FieldByName(QStringLiteral("SCLSDESC"))->AsString(),
            clCls);
        // The id is kept beside the text because CurrentFilter works from it; the text is for
        // display only.
        item->setData(Qt::UserRole,
                      xqcSelClassi->FieldByName(QStringLiteral("ICLSID"))->AsInteger());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Classes of the fifth year start ticked. The others are listed below them, through the
        // descending order, and must be ticked by hand.
        const bool last =
            xqcSelClassi->FieldByName(QStringLiteral("IACSANNOCORSO"))->AsInteger() == 5;
        item->setCheckState(last ? Qt::Checked : Qt::Unchecked);
    }
    xqcSelClassi->Close();
}

// Flipping looks at each item in turn: ticked, unticked, ticked becomes unticked, ticked,
// unticked. The other modes ignore the present state.
void TfmValxSelClassi::setAll(int mode)
{
    for (int i = 0; i < clCls->count(); ++i) {
        QListWidgetItem *it = clCls->item(i);
        const bool on = mode == 2 ? it->checkState() != Qt::Checked : mode == 1;
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

QString TfmValxSelClassi::CurrentFilter() const
{
    QList<int> ids;
    for (int i = 0; i < clCls->count(); ++i)
        if (clCls->item(i)->checkState() == Qt::Checked)
            ids << clCls->item(i)->data(Qt::UserRole).toInt();
    return TValxUtil::ClassFilter(ids);
}

void TfmValxSelClassi::buOkClick()
{
    // The filter is fixed at this moment; later ticks do not change it. With nothing ticked the OK
    // result is withdrawn, so the caller does not get mrOk with an empty filter.
    m_filter = CurrentFilter();
    if (m_filter.isEmpty()) {
        BrMessageDlg(QStringLiteral("Nessuna classe selezionata. Impossibile procedere"), mtError,
                     mbOK, 0);
        SetModalResult(mrNone);
    }
}
