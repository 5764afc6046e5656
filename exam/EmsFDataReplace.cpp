#include "EmsFDataReplace.h"

#include "BrApplication.h"
#include "BrDBControls.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrSQLConnection.h"
#include "BrSqlParams.h"
#include "BrStringList.h"
#include "BrTransaction.h"
#include "BrWait.h"
#include "EmsRDblLstAluSelect.h"
#include "EmsUControls.h"
#include "EmsUSql.h"
#include "EmsUUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

const QString kEmpty = QStringLiteral("<Vuoto>");
const QString kOldValueTest = QStringLiteral("= :OLDVALUE");

} // namespace

TfmEmsDataReplace::TfmEmsDataReplace(QWidget *parent) : TfmBrWizard(parent)
{
    setObjectName(QStringLiteral("fmEmsDataReplace"));
    SetCaption(QStringLiteral("Sostituzione di un dato"));
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    HelpContext = 9110;

    tsFieldList = AddPage(QStringLiteral("Dato da sostituire"));
    tsFieldList->setObjectName(QStringLiteral("tsFieldList"));
    auto *l1 = new QVBoxLayout(tsFieldList);
    l1->setContentsMargins(0, 0, 0, 0);
    lbFieldList = new QListWidget(tsFieldList);
    lbFieldList->setObjectName(QStringLiteral("lbFieldList"));
    l1->addWidget(lbFieldList);

    tsAlunni = AddPage(QStringLiteral("Alunni"));
    tsAlunni->setObjectName(QStringLiteral("tsAlunni"));
    auto *l2 = new QVBoxLayout(tsAlunni);
    l2->setContentsMargins(0, 0, 0, 0);
    frzrdDblLstAluSelect = new TfrEmsDblLstAluSelect(tsAlunni);
    l2->addWidget(frzrdDblLstAluSelect);

    tsValues = AddPage(QStringLiteral("Valori"));
    tsValues->setObjectName(QStringLiteral("tsValues"));
    FValuesLayout = new QGridLayout(tsValues);
    FValuesLayout->setColumnStretch(2, 1);
    ckAnyValue = new QCheckBox(QStringLiteral("Qualunque valore"), tsValues);
    ckAnyValue->setObjectName(QStringLiteral("ckAnyValue"));
    FValuesLayout->addWidget(ckAnyValue, 2, 1, 1, 2);

    connect(lbFieldList, &QListWidget::itemSelectionChanged, this,
            [this] { BrGuard([this] { lbFieldListClick(); }); });
    connect(ckAnyValue, &QCheckBox::toggled, this,
            [this] { BrGuard([this] { ckAnyValueClick(); }); });
    resize(780, 500);
}

void TfmEmsDataReplace::FormCreate()
{
    TfmBrWizard::FormCreate();
    // OK runs a replacement and leaves the wizard open for the next one.
    buOk->ModalResult = mrNone;
    TBrStringList list;
    LoadXmlFromDb(list, QStringLiteral("EMSREPLACE"));
    QString error;
    int line = 0;
    if (!FXml.setContent(list.Text(), &error, &line))
        throw EBrError(QStringLiteral("La definizione EMSREPLACE non è un documento XML valido "
                                      "(riga %1: %2).")
                           .arg(line)
                           .arg(error),
                       0);
    FFields = FXml.documentElement();
    if (FFields.tagName() != QLatin1String("Fields"))
        throw EBrError(QStringLiteral("La definizione EMSREPLACE non contiene l'elenco dei dati "
                                      "(elemento Fields)."),
                       0);
    FillFieldList();
}

void TfmEmsDataReplace::FormClose()
{
    TfmBrWizard::FormClose();
    FField.clear();
    FFields.clear();
    FFieldLines.clear();
    FXml.clear();
}

void TfmEmsDataReplace::FillFieldList()
{
    lbFieldList->clear();
    FFieldLines.clear();
    for (QDomNode n = FFields.firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement e = n.toElement();
        // A datum without a caption cannot be offered.
        if (e.isNull() || e.tagName() != QLatin1String("Field") ||
            !e.hasAttribute(QStringLiteral("Caption")))
            continue;
        lbFieldList->addItem(e.attribute(QStringLiteral("Caption")));
        FFieldLines << e;
    }
    CheckButtons();
}

void TfmEmsDataReplace::CheckButtons()
{
    TfmBrWizard::CheckButtons();
    if (buNext && lbFieldList && buNext->isEnabled())
        buNext->setEnabled(lbFieldList->currentRow() >= 0 &&
                           !lbFieldList->selectedItems().isEmpty());
}

void TfmEmsDataReplace::lbFieldListClick()
{
    CheckButtons();
}

void TfmEmsDataReplace::PageChanged(int index)
{
    TfmBrWizard::PageChanged(index);
    if (!lbFieldList || !tsValues)
        return; // pages still being added
    const int row = lbFieldList->currentRow();
    if (row >= 0 && row < FFieldLines.size() && !lbFieldList->selectedItems().isEmpty())
        FField = FFieldLines.at(row);
    if (pcMain->widget(index) == tsValues)
        BuildValuePage();
}

void TfmEmsDataReplace::ckAnyValueClick()
{
    if (FOldValue)
        FOldValue->setEnabled(!ckAnyValue->isChecked());
}

QString TfmEmsDataReplace::fieldType() const
{
    return FField.attribute(QStringLiteral("Type"));
}

void TfmEmsDataReplace::BuildValuePage()
{
    ckAnyValue->setChecked(false);
    for (const QPointer<QWidget> &w : std::as_const(FBuilt))
        delete w.data();
    FBuilt.clear();
    auto add = [this](QWidget *w, int row, int column, int span = 1) {
        FValuesLayout->addWidget(w, row, column, 1, span);
        FBuilt << w;
        return w;
    };
    add(new QLabel(QStringLiteral("Dato scelto:"), tsValues), 0, 0);
    auto *caption = new QLabel(FField.attribute(QStringLiteral("Caption")), tsValues);
    caption->setObjectName(QStringLiteral("lbCaption"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    add(caption, 0, 1, 2);
    add(new QLabel(QStringLiteral("Sostituire "), tsValues), 1, 0);
    add(new QLabel(QStringLiteral("Rimpiazzare con"), tsValues), 3, 0);
    FValuesLayout->setRowStretch(4, 1);

    const QString type = fieldType();
    QWidget *oldValue = nullptr;
    QWidget *newValue = nullptr;
    if (type == QLatin1String("enum")) {
        TBrStringList values;
        TBrParams params;
        const bool withYear =
            FField.attribute(QStringLiteral("Name")) == QLatin1String("iClsPstId");
        if (withYear)
            params.CreateParam(QStringLiteral("iAnsId"), ftInteger)
                ->SetAsInteger(frzrdDblLstAluSelect->GetSelectedSchoolYearId());
        LoadIdDescList(values, ExpandSqlMacros(FField.attribute(QStringLiteral("ValuesQuery"))),
                       withYear ? &params : nullptr);
        auto *oldList = new QComboBox(tsValues);
        auto *newList = new QComboBox(tsValues);
        oldList->addItem(kEmpty, 0);
        for (int i = 0; i < values.Count(); ++i) {
            oldList->addItem(values.Strings(i), values.Objects(i));
            newList->addItem(values.Strings(i), values.Objects(i));
        }
        newList->addItem(kEmpty, 0);
        oldList->setCurrentIndex(0);
        newList->setCurrentIndex(0);
        oldValue = oldList;
        newValue = newList;
    } else if (type == QLatin1String("date")) {
        oldValue = new TEmsDateEdit(tsValues);
        newValue = new TEmsDateEdit(tsValues);
    } else if (type == QLatin1String("boolean")) {
        const QString text = FField.attribute(QStringLiteral("Caption"));
        oldValue = new QCheckBox(text, tsValues);
        newValue = new QCheckBox(text, tsValues);
    } else {
        oldValue = new QLineEdit(tsValues);
        newValue = new QLineEdit(tsValues);
    }
    const bool stretch = type != QLatin1String("date") && type != QLatin1String("boolean");
    oldValue->setObjectName(QStringLiteral("OldValue"));
    newValue->setObjectName(QStringLiteral("NewValue"));
    add(oldValue, 1, 1, stretch ? 2 : 1);
    add(newValue, 3, 1, stretch ? 2 : 1);
    FOldValue = oldValue;
    FNewValue = newValue;
    setTabOrder(oldValue, ckAnyValue);
    setTabOrder(ckAnyValue, newValue);
    ckAnyValueClick();
}

QVariant TfmEmsDataReplace::GetControlValue(QWidget *control) const
{
    if (auto *list = qobject_cast<QComboBox *>(control)) {
        const int id = list->currentIndex() >= 0 ? list->currentData().toInt() : 0;
        return id == 0 ? EmsNullInteger() : QVariant(id);
    }
    if (auto *date = qobject_cast<TBrDBDateEdit *>(control))
        return date->Text().isEmpty() ? EmsNullDate() : QVariant(date->Date());
    if (auto *check = qobject_cast<QCheckBox *>(control))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text().isNull() ? QString(QLatin1String("")) : edit->text();
    return EmsNullText();
}

QMetaType TfmEmsDataReplace::GetParamDataType() const
{
    const QString type = fieldType();
    if (type == QLatin1String("enum"))
        return QMetaType::fromType<int>();
    if (type == QLatin1String("date"))
        return QMetaType::fromType<QDate>();
    return QMetaType::fromType<QString>();
}

void TfmEmsDataReplace::buOkClick()
{
    SetModalResult(mrNone);
    if (FField.isNull() || !FOldValue || !FNewValue)
        return;
    // A date typed only in part is refused before anything runs.
    for (QWidget *w : {FOldValue.data(), FNewValue.data()}) {
        auto *date = qobject_cast<TBrDBDateEdit *>(w);
        QString message;
        if (date && !date->Validate(&message)) {
            BrMessageDlg(message, mtWarning, mbOK, 0);
            date->setFocus();
            return;
        }
    }
    if (BrMessageDlg(QStringLiteral("Confermi la sostituzione del dato ?"), mtConfirmation, mbYesNo,
                     0, mbHelp) != mrYes)
        return;
    ReplaceData();
    SetPageIndex(0);
    CheckButtons();
}

void TfmEmsDataReplace::ReplaceData()
{
    FReplaced = 0;
    FSkipped = 0;
    CheckGlobalConnection(true);
    TBrSQLConnection *c = qqoBrGlobConn();
    auto *wait = new TfmBrWait;
    auto freeWait = qScopeGuard([wait] { wait->Free(); });
    TBrTransaction tr(c);

    QString sql = FField.attribute(QStringLiteral("UpdateScript"));
    QVariantHash params;
    const QVariant oldValue = GetControlValue(FOldValue);
    if (oldValue.isNull()) {
        const int at = sql.indexOf(kOldValueTest);
        if (at >= 0)
            sql.replace(at, kOldValueTest.size(), QStringLiteral("IS NULL"));
    } else {
        params.insert(QStringLiteral("OLDVALUE"), oldValue);
    }
    params.insert(QStringLiteral("NEWVALUE"), GetControlValue(FNewValue));
    params.insert(QStringLiteral("ANY"), ckAnyValue->isChecked() ? 1 : 0);
    // Every value the wizard gives must have its parameter in the statement.
    const QStringList names = BrParseSql(sql).Names;
    for (const QString &name : {QStringLiteral("OLDVALUE"), QStringLiteral("NEWVALUE"),
                                QStringLiteral("ANY"), QStringLiteral("SELECTEDID")}) {
        if ((params.contains(name) || name == QLatin1String("SELECTEDID")) &&
            !names.contains(name, Qt::CaseInsensitive))
            throw EBrError(QStringLiteral("Parametro %1 non trovato").arg(name), 0);
    }

    const QList<int> chosen = frzrdDblLstAluSelect->SelectedIds();
    wait->SetTitolo(QStringLiteral("Sostituzione del dato %1")
                        .arg(FField.attribute(QStringLiteral("Caption"))));
    if (!chosen.isEmpty())
        wait->InitProgressBar(0, chosen.size());
    wait->Show();
    for (int id : chosen) {
        if (!tr.StartTransaction()) {
            ++FSkipped;
            continue;
        }
        params.insert(QStringLiteral("SELECTEDID"), id);
        try {
            FReplaced += c->ExecSQL(sql, params);
            tr.Commit();
        } catch (...) {
            tr.Rollback();
            throw;
        }
        wait->StepProgressBar(1);
    }
    wait->hide();
    const QString caption = FField.attribute(QStringLiteral("Caption"));
    QString text =
        QStringLiteral("Rimpiazzato il dato %1 a %2 alunno/i").arg(caption).arg(FReplaced);
    if (FSkipped > 0)
        text += QStringLiteral(
                    "\r\nAttenzione: %1 alunno/i non elaborato/i perché non è stato possibile "
                    "avviare la transazione (probabilmente un altro utente sta bloccando "
                    "il database).")
                    .arg(FSkipped);
    BrMessageDlg(text, FSkipped > 0 ? mtWarning : mtInformation, mbOK, 0, mbHelp);
}
