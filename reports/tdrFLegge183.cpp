/*
 * Asks which legal wordings to print and returns the choice as a flag and a string of digits.
 * AskWordings creates the dialog, runs it modally and reads the checkboxes afterwards. While it is
 * open, buOkClick accepts "Sì" only when a wording is ticked.
 */
#include "tdrFLegge183.h"

#include "BrDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QVBoxLayout>

TfmTdrLegge183::TfmTdrLegge183(QWidget *parent) : TfmBrOkCancDlg(parent)
{
    setObjectName(QStringLiteral("fmTdrLegge183"));
    SetCaption(QStringLiteral("Certificato"));
    gbDiciture =
        new QGroupBox(QStringLiteral("Vuoi inserire una delle seguenti diciture ? "), paClient);
    gbDiciture->setObjectName(QStringLiteral("gbDiciture"));
    // The bold font is meant for the group title only. Child widgets inherit it, so each checkbox
    // is set back to plain below.
    QFont bold = gbDiciture->font();
    bold.setBold(true);
    gbDiciture->setFont(bold);
    auto *box = new QVBoxLayout(gbDiciture);
    auto check = [&](const char *name, const QString &caption) {
        auto *c = new QCheckBox(caption, gbDiciture);
        c->setObjectName(QLatin1String(name));
        QFont plain = c->font();
        plain.setBold(false);
        c->setFont(plain);
        box->addWidget(c);
        return c;
    };
    chkcertnprod =
        check("chkcertnprod",
              QStringLiteral("'Il presente certificato non può essere prodotto ...' di cui "
                             "all'art. 15 legge 183 23/11/2011"));
    chkFirmaomessa = check("chkFirmaomessa", QStringLiteral("La firma è omessa ai sensi dell’art. "
                                                            "3, D.to Lgs. 12/02/1993 n. 39"));
    chkfirmdig = check("chkfirmdig", QStringLiteral("Documento informatico firmato digitalmente ai "
                                                    "sensi del D.Lgs. n. 82/2005 e ..."));
    ClientLayout()->addWidget(gbDiciture);
    ClientLayout()->addStretch();

    ckNonChiedere =
        new QCheckBox(QStringLiteral("Non chiedere più per questo tipo di stampa"), paButtons);
    ckNonChiedere->setObjectName(QStringLiteral("ckNonChiedere"));
    // Position 0 puts the checkbox before the buttons already in the bar.
    ButtonLayout()->insertWidget(0, ckNonChiedere);
    buOk->setText(QStringLiteral("Sì"));
    // AskWordings compares the result with mrYes, so the button and buOkClick must both use that
    // value.
    buOk->ModalResult = mrYes;
    buCancel->setText(QStringLiteral("No"));
    resize(561, 195 + 40);
}

void TfmTdrLegge183::buOkClick()
{
    if (chkcertnprod->isChecked() || chkFirmaomessa->isChecked() || chkfirmdig->isChecked()) {
        SetModalResult(mrYes);
        return;
    }
    BrMessageDlg(
        QStringLiteral("Per continuare selezionare una dicitura da inserire nella stampa."),
        mtError, mbOK, 0);
    // With mrNone there is no accepted answer: the user can tick a wording or choose "No".
    SetModalResult(mrNone);
}

void TfmTdrLegge183::AskWordings(const QString &caption, bool &print, bool &dontAsk, QString &kinds)
{
    auto *dlg = new TfmTdrLegge183(QApplication::activeWindow());
    // The checkboxes are read after Execute returns, so the dialog must outlive it; the delete at
    // the end disposes of it.
    dlg->SetAutoDestroy(false);
    if (!caption.isEmpty())
        dlg->SetCaption(caption);
    print = dlg->Execute() == mrYes;
    dontAsk = dlg->ckNonChiedere->isChecked();
    // The digits are appended in a fixed order whatever the order of the clicks: ticking the third
    // box and then the first gives "13". With no box ticked the result is empty.
    kinds.clear();
    if (dlg->chkcertnprod->isChecked())
        kinds += QLatin1Char('1');
    if (dlg->chkFirmaomessa->isChecked())
        kinds += QLatin1Char('2');
    if (dlg->chkfirmdig->isChecked())
        kinds += QLatin1Char('3');
    delete dlg;
}
