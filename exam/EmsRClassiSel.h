#pragma once

#include "BrFrames.h"

#include <functional>

// "Selezione classi terminali": two lists of classes (caption the class description, data the
// class id) with one auto-sized column "Classe". Filling the lists is the owner's, through
// OnFillList.
class TfrEmsClsSel : public TfrBrDoubleListView
{
    Q_OBJECT
public:
    explicit TfrEmsClsSel(QWidget *parent = nullptr);

    std::function<void(QObject *sender)> OnFillList;
    void FillList() { DoFillList(); }
    // Adds a class to the left list.
    void AddClass(const QString &caption, int clsId);
    // The class ids of the right list, in its order.
    QList<int> ChosenClassIds() const;

protected:
    virtual void DoFillList();
};
