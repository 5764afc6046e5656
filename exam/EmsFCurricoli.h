#pragma once

#include "BrForms.h"
#include "BrIcons.h"

class QSplitter;
class QToolButton;
class TBrField;
class TfrEmsCurMaterie;
class TfrEmsCurricoli;
struct TBrQueryProp;

// "Curricoli": the curricula of the school year chosen in the tool bar with the subjects of the
// curriculum under the cursor; copies curricula into another year through the cloning wizard.
class TfmEmsCurricoli : public TfmBruFAnnoScol
{
    Q_OBJECT
public:
    explicit TfmEmsCurricoli(QWidget *parent = nullptr);

    QAction *obSeparato1;
    QToolButton *obAnniCurClone;
    QSplitter *Splitter1;
    TfrEmsCurricoli *frEmsCurricoliCurricoli;
    TfrEmsCurMaterie *frEmsCurMaterieCurricoli;
    TBrImageList ilImages;

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void cbAnniScolasticiChange() override;
    void frEmsCurricoliCurricolixdsMainDataChange(TBrField *field);
    void frEmsCurricoliCurricolixqcCurricoliBrBeforeExec(TBrQueryProp &prop, bool &run);
    void frEmsCurMaterieCurricolixqcCurMatBrBeforeExec(TBrQueryProp &prop, bool &run);
    void frEmsCurMaterieCurricolixqcCurMatAfterRefresh();
    void obAnniCurCloneClick();

private:
    // The curricula read again for "Totale ore", the subject under the cursor kept.
    void refreshTotals();
    bool m_refreshing = false;
};
