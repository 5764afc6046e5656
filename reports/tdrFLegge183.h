#pragma once

#include "BrForms.h"

#include <QString>

class QCheckBox;
class QGroupBox;

// The dialog that asks which legal wordings a certificate carries: the sentence of article 15 of
// law 183/2011 (kind "1"), the omitted signature (kind "2"), the digital signature (kind "3").
// "Sì" needs at least one wording; "No" prints none.
class TfmTdrLegge183 : public TfmBrOkCancDlg
{
    Q_OBJECT
public:
    explicit TfmTdrLegge183(QWidget *parent = nullptr);

    QGroupBox *gbDiciture;
    QCheckBox *chkcertnprod;
    QCheckBox *chkFirmaomessa;
    QCheckBox *chkfirmdig;
    QCheckBox *ckNonChiedere;

    // Shows the dialog modally with the caption (when not empty): print is true when it closed
    // with "Sì", dontAsk is the state of "Non chiedere più...", kinds the digits of the chosen
    // wordings in the order 1, 2, 3 (read whatever button closed it).
    static void AskWordings(const QString &caption, bool &print, bool &dontAsk, QString &kinds);

protected:
    void buOkClick() override;
};
