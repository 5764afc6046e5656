#include "EmsMParams.h"

#include "BrGlobalVar.h"
#include "BrSQLConnection.h"
#include "EmsUUtil.h"

#include <QComboBox>

TdmEmsParams *dmEmsParams = nullptr;

namespace {
bool is(const TBrParamItem *p, const QString &key)
{
    return p && p->Key.compare(key, Qt::CaseInsensitive) == 0;
}
bool is(const TBrParamItem *p, const char *key)
{
    return is(p, QLatin1String(key));
}
} // namespace

TdmEmsParams::TdmEmsParams(QObject *parent)
    : QObject(parent), xpmBruParams(new TBrParamManager(this))
{
    setObjectName(QStringLiteral("dmEmsParams"));
    xpmBruParams->setObjectName(QStringLiteral("xpmBruParams"));
    xpmBruParams->ApplicationCodes = {QStringLiteral("EMS=1.0"), QStringLiteral("BR=1.0")};
    const QString ems = QStringLiteral("EMS");
    xpmBruParams->AddParam(QStringLiteral("EMSP_ClassiTerminali"),
                           QStringLiteral("Classi terminali"), bptString, ems);
    xpmBruParams->AddParam(QStringLiteral("EMSP_DefaultVotiProfile"),
                           QStringLiteral("Profilo voti predefinito"), bptList, ems);
    xpmBruParams->AddParam(QStringLiteral("EMSP_DefaultTerremoto"),
                           QStringLiteral("Colloquio con punteggio massimo 75"), bptBoolean, ems);
    xpmBruParams->AddParam(QStringLiteral("EMSP_ReportToday"),
                           QStringLiteral("Stampa con la data odierna"), bptBoolean, ems);
    xpmBruParams->AddParam(QStringLiteral("EMSP_ReportDate"), QStringLiteral("Data delle stampe"),
                           bptDate, ems);
    xpmBruParams->AddParam(QStringLiteral("EMSP_ReportDateFormat"),
                           QStringLiteral("Formato data delle stampe"), bptString, ems);
    connect(xpmBruParams, &TBrParamManager::ReadParam, this, &TdmEmsParams::xpmBruParamsReadParam);
    connect(xpmBruParams, &TBrParamManager::WriteParam, this,
            &TdmEmsParams::xpmBruParamsWriteParam);
    connect(xpmBruParams, &TBrParamManager::FillListParam, this,
            &TdmEmsParams::xpmBruParamsFillListParam);
}

int TdmEmsParams::DefaultSchoolYear() const
{
    const QDate d = Today();
    return d.month() >= 9 ? d.year() : d.year() - 1;
}

void TdmEmsParams::xpmBruParamsFillListParam(QObject *editor, TBrParamItem *param,
                                             bool &defaultProcessing)
{
    if (!is(param, "EMSP_DefaultVotiProfile"))
        return;
    auto *combo = qobject_cast<QComboBox *>(editor);
    TBrStringList list;
    LoadEnumValues(
        xpmBruParams->Connection(), list,
        ExpandSqlMacros(QStringLiteral("SELECT IPRVID, SPRVLDESC FROM TPRV_PROFILOVOTI")));
    if (combo) {
        combo->clear();
        for (int i = 0; i < list.Count(); ++i)
            combo->addItem(list.Strings(i), list.Objects(i));
    }
    defaultProcessing = false;
}

void TdmEmsParams::xpmBruParamsReadParam(QObject *editor, TBrParamItem *param,
                                         bool &defaultProcessing)
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (is(param, "EMSP_ClassiTerminali")) {
        xgvmGlobalVar().SetValues(QStringLiteral("EMSP_ClassiTerminali"), param->Value);
        defaultProcessing = false;
    } else if (is(param, "EMSP_DefaultVotiProfile")) {
        bool ok = false;
        int id = param->Value.trimmed().toInt(&ok);
        if (param->Value.trimmed().isEmpty() || !ok)
            id = 1;
        if (combo) {
            combo->setCurrentIndex(combo->findData(id));
            combo->setFixedWidth(230);
        }
        defaultProcessing = false;
    } else if (is(param, EmsKey::AnsId) && param->Value.trimmed().isEmpty()) {
        const int y = DefaultSchoolYear();
        if (combo)
            combo->setCurrentIndex(combo->findText(QStringLiteral("%1/%2").arg(y).arg(y + 1)));
        defaultProcessing = false;
    }
}

void TdmEmsParams::xpmBruParamsWriteParam(QObject *editor, TBrParamItem *param,
                                          bool &defaultProcessing)
{
    if (is(param, "EMSP_ClassiTerminali")) {
        // The parameter takes the global value's text (empty when it is null) and is stored.
        const QVariant v = xgvmGlobalVar().GetValues(QStringLiteral("EMSP_ClassiTerminali"));
        xpmBruParams->SetStoredValue(param->Key,
                                     BrVariant::IsNull(v) ? QString() : BrVariant::ToString(v));
        defaultProcessing = false;
    } else if (is(param, "EMSP_DefaultVotiProfile")) {
        auto *combo = qobject_cast<QComboBox *>(editor);
        const QString value = !combo || combo->currentIndex() < 0
                                  ? QStringLiteral("0")
                                  : QString::number(combo->currentData().toInt());
        // The handler does the framework's work: the value is stored here.
        xpmBruParams->SetStoredValue(param->Key, value);
        defaultProcessing = false;
    }
}
