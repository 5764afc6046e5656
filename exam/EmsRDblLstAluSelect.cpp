#include "EmsRDblLstAluSelect.h"

#include "BrParamManager.h"
#include "BrSQLConnection.h"
#include "BrStringList.h"
#include "EmsFCand.h"
#include "EmsUSql.h"
#include "EmsUUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QTreeWidget>

#include <algorithm>

namespace {

const char *const kYearsSql =
    "SELECT VAns.iAnsId, VAns.sAnsAnnoDesc cAnnoScol FROM VAns_AnniScolast VAns "
    "ORDER BY VAns.iAnsValore";

// Sort column 1 compares the name followed by the "Matricola".
QString sortKey(const QTreeWidgetItem *item, int column)
{
    if (column == 1)
        return item->text(1) + QLatin1Char('\x01') + item->text(0);
    return item->text(column);
}

} // namespace

TfrEmsDblLstAluSelect::TfrEmsDblLstAluSelect(QWidget *parent) : TfrBrDoubleListView(parent)
{
    setObjectName(QStringLiteral("frzrdDblLstAluSelect"));
    CheckGlobalConnection(true);
    SetSourceTitle(QStringLiteral("Alunni disponibili"));
    SetTargetTitle(QStringLiteral("Alunni selezionati"));
    SetColumns(
        {QStringLiteral("Matricola"), QStringLiteral("Cognome Nome"), QStringLiteral("Classe")},
        {82, 170});
    paAnnoScol = new QWidget(this);
    paAnnoScol->setObjectName(QStringLiteral("paAnnoScol"));
    auto *pl = new QHBoxLayout(paAnnoScol);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(new QLabel(QStringLiteral("Anno scolastico:"), paAnnoScol));
    cbAnniScolastici = new QComboBox(paAnnoScol);
    cbAnniScolastici->setObjectName(QStringLiteral("cbAnniScolastici"));
    pl->addWidget(cbAnniScolastici);
    pl->addStretch();
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(paAnnoScol, 2, 0, 1, 3);

    TBrStringList years;
    LoadEnumValues(qqoBrGlobConn(), years, ExpandSqlMacros(QLatin1String(kYearsSql)));
    for (int i = 0; i < years.Count(); ++i)
        cbAnniScolastici->addItem(years.Strings(i), years.Objects(i));
    const int current = EmsCurrentAnsId();
    cbAnniScolastici->setCurrentIndex(current ? cbAnniScolastici->findData(current) : -1);
    paAnnoScol->hide();
    cbAnniScolastici->hide();

    FCandidatesSql = TfmEmsCand::CandidatesSelect();
    SortColumn = 1;
    for (QTreeWidget *lv : {lvLeft, lvRight}) {
        lv->header()->setSectionsClickable(true);
        lv->header()->setSortIndicatorShown(false);
        connect(lv->header(), &QHeaderView::sectionClicked, this,
                [this, lv](int column) { lvColumnClick(lv, column); });
    }
    connect(cbAnniScolastici, &QComboBox::activated, this, [this] { cbAnniScolasticiChange(); });
    cbAnniScolasticiChange();
}

TfrEmsDblLstAluSelect::~TfrEmsDblLstAluSelect() = default;

void TfrEmsDblLstAluSelect::cbAnniScolasticiChange()
{
    lvLeft->clear();
    lvRight->clear();
    LoadCandidateList();
    SortList(lvLeft);
    SortList(lvRight);
    emit ListsChanged();
}

int TfrEmsDblLstAluSelect::GetSelectedSchoolYearId() const
{
    const QVariant v = cbAnniScolastici->currentData();
    return cbAnniScolastici->currentIndex() >= 0 && v.isValid() ? v.toInt() : 0;
}

void TfrEmsDblLstAluSelect::LoadCandidateList()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    QSqlQuery q = EmsOpenQuery(FCandidatesSql);
    const QSqlRecord rec = q.record();
    const int code = rec.indexOf(QStringLiteral("SANACAGCODE"));
    const int name = rec.indexOf(QStringLiteral("SANANOMECOGN"));
    const int cls = rec.indexOf(QStringLiteral("SCLSDESC"));
    const int id = rec.indexOf(QStringLiteral("ICANID"));
    QList<QTreeWidgetItem *> items;
    while (q.next()) {
        auto *item = new QTreeWidgetItem(
            {q.value(code).toString(), q.value(name).toString(), q.value(cls).toString()});
        item->setData(0, Qt::UserRole, q.value(id).toInt());
        items << item;
    }
    lvLeft->addTopLevelItems(items);
}

void TfrEmsDblLstAluSelect::lvColumnClick(QTreeWidget *list, int column)
{
    SortColumn = column;
    SortList(list);
}

void TfrEmsDblLstAluSelect::SortList(QTreeWidget *list)
{
    QList<QTreeWidgetItem *> items;
    while (list->topLevelItemCount() > 0)
        items << list->takeTopLevelItem(0);
    const int column = SortColumn;
    std::stable_sort(items.begin(), items.end(), [column](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        return sortKey(a, column).compare(sortKey(b, column), Qt::CaseInsensitive) < 0;
    });
    list->addTopLevelItems(items);
}

QList<int> TfrEmsDblLstAluSelect::SelectedIds() const
{
    QList<int> ids;
    for (const QVariant &v : ItemsData(true))
        ids << v.toInt();
    return ids;
}
