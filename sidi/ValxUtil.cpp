/*
 * Gathers what a SIDI export needs around its data: service settings, the seat lookup, class
 * filters, text cleaning, file names and the writing of lines. No state is kept between calls.
 * ClassFilter's text is what ApplyClassFilter accepts, and field text goes through FlowText before
 * a record is built, because SidiWriteLines adds the line ends itself. Unusable values and failed
 * writes are raised as EBrError.
 */
#include "ValxUtil.h"

#include "BrExceptions.h"
#include "BrSQLConnection.h"
#include "BrWin1252.h"
#include "SidiBuild.h"
#include "ValxFChiediSede.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace {
// QSettings cannot be copied or moved, so the temporary is returned directly, relying on C++17
// elision; returning a named local would not compile.
QSettings settings()
{
    return QSettings(QStringLiteral("ems"), QStringLiteral("sidi"));
}
} // namespace

QString TValxUtilBase::ProductionUrl()
{
    return settings()
        .value(QStringLiteral("Sidi/ProductionUrl"),
               QStringLiteral("https://sidi-ws.pubblica.istruzione.it/SSANWSTRS/"
                              "EstraiCodicePrenotazioneWSTrsSoapHttpPort"))
        .toString();
}

QString TValxUtilBase::TestUrl()
{
    return settings()
        .value(QStringLiteral("Sidi/TestUrl"),
               QStringLiteral("https://sidi-ws-test.pubblica.istruzione.it/SSANWSTRS/"
                              "EstraiCodicePrenotazioneWSTrsSoapHttpPort"))
        .toString();
}

QString TValxUtilBase::ServiceNameSpace()
{
    return settings()
        .value(QStringLiteral("Sidi/NameSpace"),
               QStringLiteral("http://sidi.pubblica.istruzione.it/EstraiCodicePrenotazioneWSTrs/"))
        .toString();
}

int TValxUtilBase::ServiceTimeoutMs()
{
    // The setting is in seconds: 60 gives 60000. Text that is not a number reads as 0.
    return settings().value(QStringLiteral("Sidi/TimeoutSeconds"), 60).toInt() * 1000;
}

bool TValxUtilBase::IsTestEnvironment()
{
    QSettings s = settings();
    if (s.value(QStringLiteral("Sidi/UseTestService"), false).toBool())
        return true;
    const QString dir = s.value(QStringLiteral("Sidi/DeveloperFolder")).toString();
    return !dir.isEmpty() && QFileInfo(dir).isDir();
}

int TValxUtil::GetSeatId(TBrSQLConnection *connection, const QString &mecc)
{
    const QVariantHash p{{QStringLiteral("COD_MECC"), mecc}};
    const int nr = connection
                       ->SelectValue(QStringLiteral("SELECT COUNT(*) AS nr FROM TSEDINF_SEDEINFO "
                                                    "WHERE SSEDINFCODMECC = :COD_MECC"),
                                     p)
                       .toInt();
    if (nr == 1)
        return connection
            ->SelectValue(QStringLiteral("SELECT ISEDID FROM TSEDINF_SEDEINFO "
                                         "WHERE SSEDINFCODMECC = :COD_MECC"),
                          p)
            .toInt();
    // Reached when no row has the code as well as when several do. SeatId has to be read before
    // the dialog is deleted.
    auto *dlg = new TfmValxChiediSede(connection, mecc);
    const int result = dlg->Execute();
    const int id = dlg->SeatId;
    delete dlg;
    return result == 1 ? id : -1;
}

QString TValxUtil::FormatSchoolCode(int seatId)
{
    // 1000012 gives 12 and then "0012"; 7 gives 1007. Ids from 1000 to 1000000 inclusive belong to
    // neither range and raise.
    int value;
    if (seatId > 1000000)
        value = seatId - 1000000;
    else if (seatId < 1000)
        value = seatId + 1000;
    else
        throw EBrError(QStringLiteral("ID Scuola non valido"));
    return QStringLiteral("%1").arg(value, 4, 10, QLatin1Char('0'));
}

QString TValxUtil::DefaultYearText(const QDate &today)
{
    const int y = today.year();
    return today.month() < 9 ? QStringLiteral("%1/%2").arg(y - 1).arg(y)
                             : QStringLiteral("%1/%2").arg(y).arg(y + 1);
}

QString TValxUtil::Stamp(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyyMMddhhmm"));
}

QString TValxUtil::FlowText(const QString &text)
{
    QString s = text;
    // The pair goes first, so that a Windows line end becomes one blank and not two.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('|'), QLatin1Char(' '));
    return s;
}

QString TValxUtil::FlowFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    const QString dir = base + QStringLiteral("/ems/Flussi");
    QDir().mkpath(dir);
    // Pupils' personal data: the folder is the user's own.
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

QString TValxUtil::ClassFilter(const QList<int> &ids)
{
    // An empty list gives an empty text, which ApplyClassFilter refuses, so no statement runs with
    // an empty IN ().
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QStringLiteral(", "));
}

QString TValxUtil::ApplyClassFilter(const QString &sql, const QString &filter)
{
    // The filter is spliced into the SQL as text, so its form is checked first. "12, -3" passes;
    // "12,13" fails for want of the blank, so keep this in step with ClassFilter's separator.
    static const QRegularExpression valid(QStringLiteral("^-?\\d+(, -?\\d+)*$"));
    if (!valid.match(filter).hasMatch())
        throw EBrError(QStringLiteral("Elenco delle classi non valido."));
    QString s = sql;
    s.replace(QStringLiteral("%##FLT_CLS##%"), filter, Qt::CaseInsensitive);
    return s;
}

TSidiFlowNames SidiFlowNames(const TSidiBuild &build, const QString &mecc,
                             const QString &bookingCode, const QString &schoolCode, int startYear,
                             const QString &stamp)
{
    // Marker and flow share this body, and the zip repeats the stamp, so one stamp must serve the
    // whole run. For the credits build and 2023 the body ends in "2023CRDXINFO20120404" plus the
    // stamp.
    const QString body = mecc + bookingCode + schoolCode + QString::number(startYear) + build.Tag +
                         QStringLiteral("INFO") + build.VersionDate + stamp;
    return {QStringLiteral("##") + body + QStringLiteral(".DAT"),
            body + build.FlowName + QStringLiteral(".TXT"),
            build.ZipPrefix + mecc + QLatin1Char('_') + stamp + QStringLiteral(".zip")};
}

void SidiWriteLines(const QString &path, const QStringList &lines)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw EBrError(QStringLiteral("Impossibile scrivere il file %1: %2")
                           .arg(QDir::toNativeSeparators(path), f.errorString()));
    for (const QString &line : lines) {
        f.write(BrWin1252::Encode(line));
        f.write("\r\n");
    }
    // QSaveFile writes to a temporary file and replaces the target here. An earlier failed write
    // makes commit fail too, so this one test covers the loop, and the old file survives a
    // failure.
    if (!f.commit())
        throw EBrError(QStringLiteral("Impossibile scrivere il file %1: %2")
                           .arg(QDir::toNativeSeparators(path), f.errorString()));
}
