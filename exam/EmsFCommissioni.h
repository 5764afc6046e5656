#pragma once

#include "BrForms.h"

class QSplitter;
class QTabWidget;
class TBrDataSet;
class TBrField;
class TBrQueryCollection;
class TfrEmsCmmAnaMat;
class TfrEmsCmmCls;
class TfrEmsCmmNReg;
class TfrEmsCommni;
class TfrEmsCommsari;
struct TBrQueryProp;

// "Commissioni": the commissions of the current school year and seat, with the class-plans,
// the members and their subjects, and the register numbers of the commission under the cursor.
// Each catalogue item shows one of the three pages, without tabs.
class TfmEmsCommissioni : public TfmBrChildDB
{
    Q_OBJECT
public:
    explicit TfmEmsCommissioni(QWidget *parent = nullptr);

    TfrEmsCommni *frEmsCommniCommni;
    QSplitter *Splitter1;
    QTabWidget *PageControl1;
    QWidget *tsClassi;
    QWidget *tsCommissari;
    QWidget *tsNrReg;
    TfrEmsCmmCls *frEmsCmmClsCommni;
    QSplitter *Splitter2;
    TfrEmsCommsari *frEmsCommsariCommni;
    TfrEmsCmmAnaMat *frEmsCmmAnaMatCommni;
    TfrEmsCmmNReg *frEmsCmmNRegCommni;

    void FormShow() override;
    void FormClose() override;

    void frEmsCommniCommnixdsMainDataChange(TBrField *field);
    void frEmsCommsariCommnixdsMainDataChange(TBrField *field);
    void frEmsCmmClsCommnixqcCmmClsBrBeforeExec(TBrQueryProp &prop, bool &run);
    void frEmsCommsariCommnixqcCommsariBrBeforeExec(TBrQueryProp &prop, bool &run);
    void frEmsCmmAnaMatCommnixqcCmmAnaMatBrBeforeExec(TBrQueryProp &prop, bool &run);
    void frEmsCommsariCommnixqcCommsariBrAfterInsert(TBrQueryProp &prop);
    void frEmsCmmClsCommnixqcCmmClsBrAfterInsert(TBrQueryProp &prop);

    // Writes what is typed and not yet written in the detail lists of a master (the lists
    // reopened when it moves); false when a post was refused (its message shown).
    bool PostPendingDetails(TBrDataSet *master);

private:
    // Closes a detail list and opens it again on a parent key (null: the empty list).
    static void reopen(TBrQueryCollection *detail, const QVariant &parentKey);
    // The key of the current row of a master list; null when it is empty or closed.
    static QVariant currentKey(TBrDataSet *master, const char *field);
};
