#include "BrLogging.h"

#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcBrSys, "ems.fw.sys")
Q_LOGGING_CATEGORY(lcBrData, "ems.fw.data")
Q_LOGGING_CATEGORY(lcBrFormats, "ems.fw.formats")
Q_LOGGING_CATEGORY(lcBrNet, "ems.fw.net")
Q_LOGGING_CATEGORY(lcBrUi, "ems.fw.ui")
Q_LOGGING_CATEGORY(lcBrCatalogue, "ems.fw.catalogue")
Q_LOGGING_CATEGORY(lcBrReport, "ems.fw.report")

QString BrLogSafeText(const QString &text)
{
    static const QRegularExpression password(QStringLiteral("(PASSWORD\\s*)'(?:[^']|'')*'?"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression value(QStringLiteral("(value\\s*)\"[^\"]*\"?"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(password, QStringLiteral("\\1'***'"));
    out.replace(value, QStringLiteral("\\1\"***\""));
    return out;
}
