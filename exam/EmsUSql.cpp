#include "EmsUSql.h"

#include "BrSQLConnection.h"
#include "BrSqlParams.h"
#include "EmsUUtil.h"

#include <QDate>

QSqlQuery EmsOpenQuery(const QString &sql, const QVariantHash &params)
{
    CheckGlobalConnection(true);
    QSqlQuery q(qqoBrGlobConn()->Database());
    q.setForwardOnly(true);
    BrExecPrepared(q, sql, [&](const QString &name, bool &found) -> QVariant {
        for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                found = true;
                return it.value();
            }
        }
        found = false;
        return {};
    });
    return q;
}

QString EmsTextValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

QVariant EmsNullInteger()
{
    return QVariant(QMetaType::fromType<int>());
}

QVariant EmsNullDate()
{
    return QVariant(QMetaType::fromType<QDate>());
}

QVariant EmsNullText()
{
    return QVariant(QMetaType::fromType<QString>());
}
