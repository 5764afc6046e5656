#include "BrParamDialog.h"

#include "BrApplication.h"
#include "BrDialogs.h"
#include "BrParamManager.h"
#include "BrStringList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

TfmBrParamDialog::TfmBrParamDialog(TBrParamManager &manager, QWidget *parent)
    : TfmBrOkCancDlg(parent), m_manager(manager)
{
    setObjectName(QStringLiteral("fmBrParamDialog"));
    setWindowTitle(QStringLiteral("Parametri"));
    auto *title = new QLabel(QStringLiteral("Parametri di lavoro"), paClient);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    ClientLayout()->addWidget(title);
    m_form = new QFormLayout;
    m_form->setLabelAlignment(Qt::AlignRight);
    m_form->setHorizontalSpacing(10);
    m_form->setVerticalSpacing(8);
    ClientLayout()->addLayout(m_form);
    ClientLayout()->addStretch();
    setMinimumWidth(460);
    load();
}

int TfmBrParamDialog::DefaultSchoolYear(const QDate &today)
{
    return today.month() >= 9 ? today.year() : today.year() - 1;
}

QWidget *TfmBrParamDialog::Editor(const QString &key) const
{
    for (const auto &[item, editor] : m_editors) {
        if (item->Key.compare(key, Qt::CaseInsensitive) == 0)
            return editor;
    }
    return nullptr;
}

void TfmBrParamDialog::load()
{
    for (int i = 0; i < m_manager.Count(); ++i) {
        TBrParamItem *p = m_manager.Items(i);
        QWidget *editor = nullptr;
        switch (p->Type) {
        case bptInteger: {
            auto *e = new QLineEdit(paClient);
            e->setValidator(new QIntValidator(e));
            e->setMaximumWidth(120);
            editor = e;
            break;
        }
        case bptBoolean:
            editor = new QCheckBox(paClient);
            break;
        case bptDate: {
            auto *e = new QDateEdit(paClient);
            e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            e->setCalendarPopup(true);
            editor = e;
            break;
        }
        case bptSchoolYear:
        case bptSeat:
        case bptList: {
            auto *cb = new QComboBox(paClient);
            cb->setMinimumWidth(200);
            editor = cb;
            break;
        }
        default:
            editor = new QLineEdit(paClient);
            break;
        }
        editor->setObjectName(QStringLiteral("ed%1").arg(p->Key));
        m_form->addRow(p->Caption.isEmpty() ? p->Key : p->Caption, editor);
        m_editors.append({p, editor});

        // The items of the combos.
        if (auto *cb = qobject_cast<QComboBox *>(editor)) {
            bool def = true;
            emit m_manager.FillListParam(editor, p, def);
            if (def) {
                TBrStringList items;
                if (p->Type == bptSchoolYear)
                    items = m_manager.SchoolYears();
                else if (p->Type == bptSeat)
                    items = m_manager.Seats();
                for (int k = 0; k < items.Count(); ++k)
                    cb->addItem(items.Strings(k), items.Objects(k));
            }
        }
        // The value shown.
        bool def = true;
        emit m_manager.ReadParam(editor, p, def);
        if (!def)
            continue;
        const QString v = p->HasValue ? p->Value : QString();
        if (auto *cb = qobject_cast<QComboBox *>(editor)) {
            QString want = v;
            if (want.isEmpty() && p->Type == bptSchoolYear)
                want = QString::number(DefaultSchoolYear());
            int at = -1;
            for (int k = 0; k < cb->count() && at < 0; ++k) {
                const QVariant d = cb->itemData(k);
                if ((d.isValid() && d.toString() == want) || cb->itemText(k) == want)
                    at = k;
            }
            cb->setCurrentIndex(at);
        } else if (auto *ck = qobject_cast<QCheckBox *>(editor)) {
            ck->setChecked(v == QLatin1String("1") ||
                           v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        } else if (auto *de = qobject_cast<QDateEdit *>(editor)) {
            const QDate d = QDate::fromString(v, Qt::ISODate);
            de->setDate(d.isValid() ? d : QDate::currentDate());
        } else if (auto *le = qobject_cast<QLineEdit *>(editor)) {
            le->setText(v);
        }
    }
}

void TfmBrParamDialog::Save()
{
    for (const auto &[p, editor] : m_editors) {
        bool def = true;
        emit m_manager.WriteParam(editor, p, def);
        if (!def)
            continue;
        QString v;
        if (auto *cb = qobject_cast<QComboBox *>(editor)) {
            // Nothing chosen (the stored value is not in the list): the stored value stays.
            if (cb->currentIndex() < 0)
                continue;
            const QVariant d = cb->currentData();
            v = d.isValid() ? d.toString() : cb->currentText();
        } else if (auto *ck = qobject_cast<QCheckBox *>(editor)) {
            v = ck->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        } else if (auto *de = qobject_cast<QDateEdit *>(editor)) {
            v = de->date().toString(Qt::ISODate);
        } else if (auto *le = qobject_cast<QLineEdit *>(editor)) {
            v = le->text().trimmed();
        }
        m_manager.SetStoredValue(p->Key, v);
    }
}

void TfmBrParamDialog::buOkClick()
{
    if (!BrGuard([this] { Save(); }))
        SetModalResult(mrNone);
}

void BrInstallParamDialog()
{
    TBrParamManager::SetDialogRunner([](TBrParamManager &manager) {
        auto *dlg = new TfmBrParamDialog(manager, QApplication::activeWindow());
        return dlg->Execute() == mrOk;
    });
}
