/*
 * Fills and reads a two-list picker of classes: the owner's callback puts classes in the left list
 * with their id as item data, and the ids are read back from the right list.
 */
#include "EmsRClassiSel.h"

#include <QHeaderView>
#include <QTreeWidget>

TfrEmsClsSel::TfrEmsClsSel(QWidget *parent) : TfrBrDoubleListView(parent)
{
    setObjectName(QStringLiteral("frEmsClsSel"));
    setToolTip(QStringLiteral("Selezione classi terminali"));
    SetColumns({QStringLiteral("Classe")});
    for (QTreeWidget *lv : {lvLeft, lvRight}) {
        lv->setSortingEnabled(false);
        lv->header()->setSectionsClickable(false);
        lv->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

void TfrEmsClsSel::AddClass(const QString &caption, int clsId)
{
    AddItem(false, {caption}, clsId);
}

QList<int> TfrEmsClsSel::ChosenClassIds() const
{
    QList<int> ids;
    for (const QVariant &v : ItemsData(true))
        ids << v.toInt();
    return ids;
}

void TfrEmsClsSel::DoFillList()
{
    // With no callback set, filling does nothing and the lists stay as they are.
    if (OnFillList)
        OnFillList(this);
}
