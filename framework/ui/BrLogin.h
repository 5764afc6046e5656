#pragma once

#include "BrForms.h"

struct TBrLoginData;
class QLabel;
class QLineEdit;

// The login window: database, user and password, with the previous attempt's refusal. The
// password is handed back once and cleared from the window.
class TfmBrLogin : public TfmBrOkCancDlg
{
    Q_OBJECT
public:
    explicit TfmBrLogin(QWidget *parent = nullptr);
    void SetData(const TBrLoginData &data);
    // The answers (the password moves into data and leaves the window).
    void GetData(TBrLoginData &data);

    QLabel *lbError;
    QLineEdit *edDatabase;
    QLineEdit *edUser;
    QLineEdit *edPassword;

protected:
    void buOkClick() override;
};
