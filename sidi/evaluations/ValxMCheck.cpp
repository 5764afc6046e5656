/*
 * Fills in missing pupil codes by asking the user for the download of each commission concerned
 * and matching its lines to candidates by tax code. PrepareCheck stores the query and its
 * parameters and has to come first; RepairSidiCodes then loads the candidates and calls
 * RepairCommissionCodes for one commission after another. They share the Candidates list, which is
 * updated in memory as codes are found and emptied at the end of a completed repair.
 */
#include "ValxMCheck.h"

#include "ValxCandidFile.h"

#include "BrCsvDataLoad.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrSQLConnection.h"
#include "BrSys.h"
#include "BrWin1252.h"
#include "BrZip.h"
#include "ValxUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {
// Has to match the limit in ValxReadCandidFile. The read below asks for one byte more, so an
// oversized file is refused there; with a smaller value here it would be cut short and accepted.
constexpr qint64 kMaxCandidFile = 16 * 1024 * 1024;
} // namespace

TdmValxCheck::TdmValxCheck(TBrSQLConnection *connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("dmValxCheck"));
}

void TdmValxCheck::PrepareCheck(const QString &mecc, int startYear, const QString &classFilter)
{
    m_initialDir.clear();
    Candidates.clear();
    m_mecc = mecc;
    m_startYear = startYear;
    // RepairSidiCodes reads these four columns by position, so their order must follow the fields
    // of Candidate. The inner joins leave out candidates whose class has no commission, as there
    // would be no download to ask for.
    m_sql = TValxUtil::ApplyClassFilter(
        QStringLiteral("SELECT ana.sanacodalusidi, cmm.scmmcodmecc, ana.ianaid, ana.sanacodfiscale "
                       "FROM TCan_Candidati can "
                       "INNER JOIN TSit_Situazioni sit ON sit.isitid = can.isitid "
                       "INNER JOIN TClsPst cp ON cp.iclspstid = sit.iclspstid "
                       "INNER JOIN TCls_Classi cls ON cls.iclsid = cp.iclsid "
                       "INNER JOIN TAna_Anagrafiche ana ON ana.ianaid = sit.ianaid "
                       "INNER JOIN TCmmClsPst ccp ON ccp.iclspstid = sit.iclspstid "
                       "INNER JOIN TCMM_COMMISSIONI cmm ON cmm.icmmid = ccp.icmmid "
                       "WHERE can.dstart = ? AND cls.iclsid IN (%##FLT_CLS##%)"),
        classFilter);
}

void TdmValxCheck::RepairSidiCodes()
{
    Asked.clear();
    Written.clear();
    Candidates.clear();
    QSqlQuery q = m_connection->NewQuery();
    q.setForwardOnly(true);
    if (!q.prepare(m_sql))
        throw EBrError(q.lastError().text());
    q.addBindValue(TValxUtil::StartDate(m_startYear));
    if (!q.exec())
        throw EBrError(q.lastError().text());
    while (q.next())
        Candidates.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(),
                           q.value(3).toString()});
    // Lists each commission once, and only if at least one of its candidates lacks a code.
    // Candidates itself keeps the complete ones too.
    QStringList codes;
    for (const Candidate &c : Candidates)
        if (c.SidiCode.trimmed().isEmpty() && !codes.contains(c.Commission))
            codes << c.Commission;
    codes.sort(); // asked in the order of their codes
    // Declining the question or closing the file choice ends the whole repair, sparing the user
    // the questions for the remaining commissions.
    for (const QString &cmm : codes)
        if (!RepairCommissionCodes(cmm))
            break;
    Candidates.clear();
}

bool TdmValxCheck::RepairCommissionCodes(const QString &cmm)
{
    // Noted before the question, so a commission the user declines is listed as well.
    Asked << cmm;
    const QString question =
        QStringLiteral("Alcuni candidati non hanno il codice SIDI.\r\nSe sono sati scaricati dal "
                       "SIDI i \"DATI PRESENTAZIONE CANDIDATO\" per la commissione %1 è possibile "
                       "acquisirli da quest'ultima.\r\nSi vuole procedere ?")
            .arg(cmm);
    if (BrMessageDlg(question, mtWarning, mbYesNo, 0) != mrYes)
        return false;
    const QString filter = QStringLiteral("Commissione ") + cmm + QStringLiteral("  (") + m_mecc +
                           cmm + QStringLiteral("2011ESDPSIDI*.zip);;Tutte le commissioni (*.zip)");
    const QString zipPath =
        TBrDialogService::Instance()->OpenFileName(QString(), m_initialDir, filter);
    if (zipPath.isEmpty())
        return false;

    // With m_mecc "AB12" and commission "X3" the entry sought is "AB12X3_006CANDID.txt", so the
    // archive of another commission fails with the message below.
    const QString entry = m_mecc + cmm + QStringLiteral("_006CANDID.txt");
    QTemporaryDir tmp; // private to the user, removed afterwards
    if (!tmp.isValid())
        throw EBrError(QStringLiteral("Can't create temporary directory"));
    TZip zip;
    zip.SetFilename(zipPath);
    QString path;
    // The name is compared without regard to case, since the archive may spell it differently from
    // the database codes.
    for (const QString &written : zip.Extract(entry, tmp.path()))
        if (QFileInfo(written).fileName().compare(entry, Qt::CaseInsensitive) == 0)
            path = written;
    if (path.isEmpty() || !QFile::exists(path))
        throw EBrError(QStringLiteral("Nessun file candidati trovato. Verificare di aver scelto "
                                      "il file commissioni scaricato dal SIDI."));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EBrError(
            QStringLiteral("Impossibile leggere il file candidati: %1").arg(f.errorString()));
    const QVector<TValxCandidLine> lines = ValxReadCandidFile(f.read(kMaxCandidFile + 1));

    // Matching by the whole tax code (trimmed, any case); the in-memory codes follow the writes,
    // so a second line for a pupil never replaces the code the first one gave.
    QHash<QString, int> byFiscal;
    // Indexes the candidates of all the commissions loaded, not just the one asked about. If a tax
    // code occurs twice, the first candidate keeps it.
    for (int i = 0; i < Candidates.size(); ++i) {
        const QString cf = Candidates[i].FiscalCode.trimmed().toUpper();
        if (!cf.isEmpty() && !byFiscal.contains(cf))
            byFiscal.insert(cf, i);
    }
    QHash<int, QString> assigned; // candidate index -> code written now
    QStringList conflicts;
    QVector<QPair<int, QString>> writes;
    for (const TValxCandidLine &l : lines) {
        if (l.SidiCode.isEmpty() || l.FiscalCode.isEmpty())
            continue;
        const auto it = byFiscal.constFind(l.FiscalCode.toUpper());
        if (it == byFiscal.constEnd())
            continue;
        Candidate &c = Candidates[*it];
        if (!c.SidiCode.trimmed().isEmpty()) {
            if (assigned.contains(*it) && assigned.value(*it) != l.SidiCode)
                conflicts << QStringLiteral("%1: %2 (riga %3, non acquisito; mantenuto %4)")
                                 .arg(c.FiscalCode, l.SidiCode)
                                 .arg(l.Line)
                                 .arg(assigned.value(*it));
            continue;
        }
        c.SidiCode = l.SidiCode;
        assigned.insert(*it, l.SidiCode);
        writes.append({c.AnaId, l.SidiCode});
        Written << c.FiscalCode + QLatin1Char('=') + l.SidiCode;
    }
    if (!writes.isEmpty()) {
        // Commit and rollback are done here only if StartTransaction returned true; otherwise both
        // are left to the caller. Grouping the updates means that a failure halfway, in a
        // transaction of its own, leaves no codes from this file.
        const bool own = m_connection->StartTransaction();
        try {
            for (const auto &[anaId, code] : writes)
                m_connection->ExecSQL(
                    QStringLiteral("UPDATE TANA_ANAGRAFICHE ANA SET "
                                   "ANA.SANACODALUSIDI = :CODSIDI WHERE "
                                   "ANA.IANAID = :IANAID"),
                    {{QStringLiteral("CODSIDI"), code}, {QStringLiteral("IANAID"), anaId}});
            if (own)
                m_connection->Commit();
        } catch (...) {
            if (own)
                m_connection->Rollback();
            throw;
        }
    }
    // Shown after the writes, as a warning only: the first codes stay in place.
    if (!conflicts.isEmpty())
        BrMessageDlg(QStringLiteral("Il file della commissione %1 riporta codici SIDI diversi "
                                    "per lo stesso candidato:\r\n")
                             .arg(cmm) +
                         conflicts.join(QStringLiteral("\r\n")),
                     mtWarning, mbOK, 0);
    // Also reached when no line matched, so the next commission is still asked about.
    return true;
}
