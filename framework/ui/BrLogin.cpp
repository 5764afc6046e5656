#include "BrLogin.h"

#include "BrDialogs.h"
#include "BrIcons.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TfmBrLogin::TfmBrLogin(QWidget *parent) : TfmBrOkCancDlg(parent)
{
    setObjectName(QStringLiteral("fmBrLogin"));
    setWindowTitle(QStringLiteral("Accesso al database"));
    auto *title = new QLabel(QStringLiteral("Inserire utente e password"), paClient);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    ClientLayout()->addWidget(title);
    lbError = new QLabel(paClient);
    lbError->setWordWrap(true);
    lbError->setStyleSheet(QStringLiteral("color: #a00000"));
    lbError->setVisible(false);
    ClientLayout()->addWidget(lbError);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    edDatabase = new QLineEdit(paClient);
    edUser = new QLineEdit(paClient);
    edPassword = new QLineEdit(paClient);
    edPassword->setEchoMode(QLineEdit::Password);
    edDatabase->setMinimumWidth(300);
    form->addRow(QStringLiteral("&Database"), edDatabase);
    form->addRow(QStringLiteral("&Utente"), edUser);
    form->addRow(QStringLiteral("&Password"), edPassword);
    ClientLayout()->addLayout(form);
    setTabOrder(edDatabase, edUser);
    setTabOrder(edUser, edPassword);
    setTabOrder(edPassword, buOk);
    buOk->setText(QStringLiteral("&Accedi"));
}

void TfmBrLogin::SetData(const TBrLoginData &data)
{
    if (!data.Caption.isEmpty())
        setWindowTitle(data.Caption);
    edDatabase->setText(data.DatabaseName);
    edUser->setText(data.UserName.isEmpty() ? QStringLiteral("SYSDBA") : data.UserName);
    edPassword->clear();
    lbError->setText(data.ErrorText);
    lbError->setVisible(!data.ErrorText.isEmpty());
    if (edUser->text().isEmpty())
        edUser->setFocus();
    else
        edPassword->setFocus();
}

void TfmBrLogin::GetData(TBrLoginData &data)
{
    data.DatabaseName = edDatabase->text().trimmed();
    data.UserName = edUser->text().trimmed();
    data.Password = edPassword->text();
    edPassword->clear();
}

void TfmBrLogin::buOkClick()
{
    if (edUser->text().trimmed().isEmpty()) {
        BrMessageDlg(QStringLiteral("Indicare il nome dell'utente."), mtWarning, mbOK, 0);
        SetModalResult(mrNone);
        edUser->setFocus();
    }
}
