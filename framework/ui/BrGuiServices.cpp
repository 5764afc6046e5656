#include "BrGuiServices.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {
QMessageBox::StandardButton qtButton(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes: return QMessageBox::Yes;
    case mbNo: return QMessageBox::No;
    case mbOK: return QMessageBox::Ok;
    case mbCancel: return QMessageBox::Cancel;
    case mbAbort: return QMessageBox::Abort;
    case mbRetry: return QMessageBox::Retry;
    case mbIgnore: return QMessageBox::Ignore;
    case mbAll: return QMessageBox::YesToAll;
    case mbNoToAll: return QMessageBox::NoToAll;
    case mbYesToAll: return QMessageBox::YesToAll;
    default: return QMessageBox::NoButton;
    }
}

int resultOf(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Cancel: return mrCancel;
    case QMessageBox::Abort: return mrAbort;
    case QMessageBox::Retry: return mrRetry;
    case QMessageBox::Ignore: return mrIgnore;
    case QMessageBox::YesToAll: return mrYesToAll;
    case QMessageBox::NoToAll: return mrNoToAll;
    default: return mrCancel;
    }
}
} // namespace

int TBrGuiDialogs::MessageDlg(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons, int,
                              TMsgDlgBtn defaultButton)
{
    QMessageBox box(QApplication::activeWindow());
    box.setText(text);
    switch (kind) {
    case mtWarning: box.setIcon(QMessageBox::Warning); box.setWindowTitle(QStringLiteral("Attenzione")); break;
    case mtError: box.setIcon(QMessageBox::Critical); box.setWindowTitle(QStringLiteral("Errore")); break;
    case mtInformation: box.setIcon(QMessageBox::Information); box.setWindowTitle(QStringLiteral("Informazione")); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); box.setWindowTitle(QStringLiteral("Conferma")); break;
    default: box.setWindowTitle(QApplication::applicationDisplayName()); break;
    }
    QMessageBox::StandardButtons std;
    for (int b = mbYes; b <= mbYesToAll; b <<= 1) {
        if (buttons & b)
            std |= qtButton(TMsgDlgBtn(b));
    }
    if (!std)
        std = QMessageBox::Ok;
    box.setStandardButtons(std);
    if (defaultButton != mbHelp && (buttons & defaultButton))
        box.setDefaultButton(qtButton(defaultButton));
    return resultOf(QMessageBox::StandardButton(box.exec()));
}

bool TBrGuiDialogs::Login(TBrLoginData &data)
{
    QDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(QStringLiteral("Accesso al database"));
    auto *form = new QFormLayout(&dlg);
    if (!data.ErrorText.isEmpty()) {
        auto *err = new QLabel(data.ErrorText);
        err->setWordWrap(true);
        err->setStyleSheet(QStringLiteral("color: #a00000"));
        form->addRow(err);
    }
    auto *db = new QLineEdit(data.DatabaseName);
    auto *user = new QLineEdit(data.UserName.isEmpty() ? QStringLiteral("SYSDBA") : data.UserName);
    auto *pw = new QLineEdit;
    pw->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Database"), db);
    form->addRow(QStringLiteral("Utente"), user);
    form->addRow(QStringLiteral("Password"), pw);
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(bb);
    QObject::connect(bb, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    pw->setFocus();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    data.DatabaseName = db->text().trimmed();
    data.UserName = user->text().trimmed();
    data.Password = pw->text();
    pw->clear();
    return true;
}

QString TBrGuiDialogs::OpenFileName(const QString &caption, const QString &dir,
                                    const QString &filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString TBrGuiDialogs::SaveFileName(const QString &caption, const QString &dir,
                                    const QString &filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString TBrGuiDialogs::ExistingDirectory(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, dir);
}

void BrInstallGuiServices()
{
    TBrDialogService::SetInstance(new TBrGuiDialogs);
}
