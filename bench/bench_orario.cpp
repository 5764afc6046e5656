// Filling the oral-exam timetable of 10 commissions of 60 candidates through the generator
// (sequences read first, then one transaction per commission) against the same UPDATEs run on
// a raw prepared QSqlQuery, one transaction per commission. Prints the times, the ratio and the
// floor: the raw UPDATEs again after the index statistics were recomputed, with the plans the
// engine chose for the UPDATE and for the generator's read of a class.
//
//     bench_orario
#include "BrDateEdit.h"
#include "BrDialogs.h"
#include "BrSQLConnection.h"
#include "BrTransaction.h"
#include "EmsFOrarConfig.h"
#include "EmsROrarCand.h"
#include "EmsTestSupport.h"
#include "EmsUOrario.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <ibase.h>

#include <cstdio>

namespace {
const int kCommissions = 10;
const int kCandidates = 60;

// Ten commissions of the current year at seat 1, each with two classes of 30 candidates.
const char *const kGenerate = R"(
EXECUTE BLOCK AS
DECLARE m INTEGER = 0;
DECLARE h INTEGER;
DECLARE k INTEGER;
DECLARE iCmm INTEGER;
DECLARE iCls INTEGER;
DECLARE iClsPst INTEGER;
DECLARE iAna INTEGER;
DECLARE iSit INTEGER;
DECLARE sCog VARCHAR(100);
BEGIN
    WHILE (m < 10) DO BEGIN
        iCmm = NEXT VALUE FOR GYID_KEYS;
        INSERT INTO TCMM_COMMISSIONI (ICMMID, IDWGID, DSTART, DEND, SCMMNUMERO, SCMMDENOM)
        VALUES (:iCmm, 1, '2026-09-01', '2027-08-31', 'Z' || LPAD(:m, 2, '0'),
                'Commissione di prova ' || :m);
        h = 0;
        WHILE (h < 2) DO BEGIN
            INSERT INTO tsez_sezioni (ISEZID, SSEZLDESC, SSEZSDESC)
            VALUES (900 + :m * 2 + :h, 'Prova', 'Q' || (:m * 2 + :h));
            iCls = NEXT VALUE FOR GYID_KEYS;
            INSERT INTO TCls_Classi (iClsId, iAcsId, iIndId, iSezId, iSpzId, iDwgId, iDwgSedId,
                                     iClsOrdine, dStart, dEnd)
            VALUES (:iCls, 5, 1, 900 + :m * 2 + :h, 1, 1, 1, 9000 + :m * 2 + :h, '2026-09-01',
                    '2027-08-31');
            iClsPst = NEXT VALUE FOR GYID_KEYS;
            INSERT INTO TClsPst VALUES (:iClsPst, :iCls, 1, '2026-09-01', '2027-08-31');
            INSERT INTO TCmmClsPst (ICMMCLSPSTID, ICMMID, ICLSPSTID, ICMMCLSPSTORDINE, DSTART, DEND)
            VALUES (NEXT VALUE FOR GYID_KEYS, :iCmm, :iClsPst, :h + 1, '2026-09-01', '2027-08-31');
            k = 0;
            WHILE (k < 30) DO BEGIN
                iAna = NEXT VALUE FOR GYID_KEYS;
                sCog = ASCII_CHAR(65 + MOD(:k * 7, 26)) || 'prova' || :k;
                INSERT INTO TAna_Anagrafiche (iAnaId, sAnaCognome, sAnaNome, sAnaCognomeNomeIdx)
                VALUES (:iAna, :sCog, 'Nome', UPPER(:sCog || ' NOME'));
                INSERT INTO TANACAG VALUES (NEXT VALUE FOR GYID_KEYS, :iAna, 1, 'B' || :iAna);
                iSit = NEXT VALUE FOR GYID_KEYS;
                INSERT INTO TSit_Situazioni (iSitId, iAnaId, iClsPstId, dStart, dEnd, iSitOrdine)
                VALUES (:iSit, :iAna, :iClsPst, '2026-09-01', '2027-08-31', 1);
                INSERT INTO TCan_Candidati (iCanId, iSitId, iCstId, dStart, dEnd, iCanNrReg)
                VALUES (NEXT VALUE FOR GYID_KEYS, :iSit, IIF(MOD(:k, 10) = 9, 2, 1), '2026-09-01',
                        '2027-08-31', :h * 30 + :k + 1);
                k = k + 1;
            END
            h = h + 1;
        END
        m = m + 1;
    END
END)";

const char *const kUpdate = "UPDATE TCan_Candidati SET dCanDataEsami = ? WHERE iCanId = ?";

QList<int> benchCommissions(TBrSQLConnection &c)
{
    QList<int> ids;
    QSqlQuery q(c.Database());
    q.exec(QStringLiteral("SELECT ICMMID FROM TCMM_COMMISSIONI WHERE SCMMNUMERO STARTING WITH 'Z' "
                          "AND DSTART = '2026-09-01' ORDER BY SCMMNUMERO"));
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

// The candidates of each commission in the order the generator times them (first class, "A").
QList<QList<int>> sequences(TBrSQLConnection &c, const QList<int> &cmms)
{
    QList<QList<int>> out;
    for (int cmm : cmms) {
        QSqlQuery q(c.Database());
        q.prepare(QStringLiteral(
            "SELECT C.iCanId FROM TCan_Candidati C INNER JOIN TSit_Situazioni S ON "
            "S.iSitId = C.iSitId INNER JOIN TCmmClsPst J ON J.iClsPstId = S.iClsPstId "
            "WHERE J.iCmmId = ? ORDER BY C.iCanNrReg"));
        q.addBindValue(cmm);
        q.exec();
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        out << ids;
    }
    return out;
}

double raw(TBrSQLConnection &c, const QList<QList<int>> &seqs, const EmsOrario::TSchedule &s)
{
    QElapsedTimer t;
    t.start();
    for (const QList<int> &ids : seqs) {
        const QList<QDateTime> times = EmsOrario::ExamTimes(s, int(ids.size()));
        TBrTransaction tr(&c);
        tr.StartTransaction();
        QSqlQuery q(c.Database());
        q.prepare(QLatin1String(kUpdate));
        for (int k = 0; k < ids.size(); ++k) {
            q.bindValue(0, times.at(k));
            q.bindValue(1, ids.at(k));
            if (!q.exec())
                std::fprintf(stderr, "update: %s\n", qPrintable(q.lastError().text()));
        }
        tr.Commit();
    }
    return t.nsecsElapsed() / 1e6;
}

// The generator's class reads on a raw query: every class of every commission once.
double rawReads(TBrSQLConnection &c, const QList<int> &cmms)
{
    QString sql = TfrEmsOrarCand::CandidatesSelect();
    sql.replace(QLatin1String(":iCmmId"), QStringLiteral("?"));
    sql.replace(QLatin1String("/*CLASSE*/"), QStringLiteral("AND (VCls.iClsId = ?)"));
    QElapsedTimer t;
    t.start();
    for (int cmm : cmms) {
        for (const auto &cls : TfmEmsOrarConfig::ClassesOf(cmm)) {
            QSqlQuery q(c.Database());
            q.setForwardOnly(true);
            q.prepare(sql);
            q.addBindValue(cmm);
            q.addBindValue(cls.first);
            q.exec();
            while (q.next())
                (void)q.value(0);
        }
    }
    return t.nsecsElapsed() / 1e6;
}

// The generator's two halves on their own: reading every sequence, then writing them.
void breakdown(const QList<int> &cmms, double *reads, double *writes)
{
    TBrScriptedDialogs::Install();
    auto *wz = new TfmEmsOrarConfig;
    wz->EnsureCreated();
    wz->rxdtDateStart->SetDate(QDate(2027, 9, 6));
    wz->mdTimeStart->setText(QStringLiteral("08:30"));
    wz->SetDefaultValues();
    wz->rxdtDateStart->SetDate(QDate(2027, 9, 6));
    QElapsedTimer t;
    t.start();
    QList<QList<int>> seqs;
    for (int cmm : cmms)
        seqs << wz->CommissionSequence(cmm, TfmEmsOrarConfig::ClassesOf(cmm), 0);
    *reads = t.nsecsElapsed() / 1e6;
    t.restart();
    for (int i = 0; i < cmms.size(); ++i)
        wz->FillTimetable(cmms.at(i), seqs.at(i));
    *writes = t.nsecsElapsed() / 1e6;
    delete wz;
}

double generator(const QList<int> &cmms, const QDate &start, int *written, TBrSQLConnection &c)
{
    auto *dialogs = TBrScriptedDialogs::Install();
    dialogs->Answers << mrYes;
    auto *wz = new TfmEmsOrarConfig;
    wz->EnsureCreated();
    wz->show();
    for (int i = 0; i < wz->clSelectCmm->count(); ++i) {
        QListWidgetItem *item = wz->clSelectCmm->item(i);
        item->setCheckState(cmms.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked
                                                                            : Qt::Unchecked);
    }
    wz->NextPage();
    wz->rxdtDateStart->setText(start.toString(QStringLiteral("dd/MM/yyyy")));
    QElapsedTimer t;
    t.start();
    wz->buOk->click();
    const double ms = t.nsecsElapsed() / 1e6;
    if (!dialogs->Messages.isEmpty() && dialogs->Messages.size() > 1)
        std::fprintf(stderr, "generator: %s\n", qPrintable(dialogs->LastText()));
    *written = c.SelectValue(
                    QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati WHERE dCanDataEsami >= :d"),
                    {{QStringLiteral("d"), QDateTime(start, QTime(0, 0))}})
                   .toInt();
    delete wz;
    return ms;
}

// The plan the engine chooses for a statement, read from the engine itself.
QString planOf(TBrSQLConnection &c, const QString &sql)
{
    QVariant h = c.Database().driver()->handle();
    // The driver's attachment handle (an isc_db_handle, an unsigned integer in Firebird 3).
    if (!h.isValid() || h.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        return QStringLiteral("(plan not available)");
    isc_db_handle db = *static_cast<isc_db_handle *>(h.data());
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(status, &db, &stmt);
    const QByteArray text = sql.toUtf8();
    QString plan;
    if (isc_dsql_prepare(status, &tr, &stmt, 0, text.constData(), 3, nullptr) == 0) {
        const char items[] = {isc_info_sql_get_plan};
        char buffer[4096] = {};
        isc_dsql_sql_info(status, &stmt, sizeof(items), items, sizeof(buffer), buffer);
        if (buffer[0] == isc_info_sql_get_plan) {
            const int len = isc_vax_integer(buffer + 1, 2);
            plan = QString::fromUtf8(buffer + 3, len).trimmed();
        }
    } else {
        plan = QStringLiteral("(prepare failed)");
    }
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    isc_rollback_transaction(status, &tr);
    return plan;
}

void setIndexStatistics(TBrSQLConnection &c)
{
    QStringList names;
    QSqlQuery q(c.Database());
    q.exec(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    while (q.next())
        names << q.value(0).toString();
    for (const QString &n : std::as_const(names)) {
        QString quoted = n;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        QSqlQuery s(c.Database());
        if (!s.exec(QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(quoted)))
            std::fprintf(stderr, "statistics %s: %s\n", qPrintable(n),
                         qPrintable(s.lastError().text()));
    }
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    TBrScriptedDialogs::Install();
    auto c = EmsTest::ConnectDemo();
    {
        QSqlQuery q(c->Database());
        if (!q.exec(QLatin1String(kGenerate))) {
            std::fprintf(stderr, "generation failed: %s\n", qPrintable(q.lastError().text()));
            return 1;
        }
    }
    const QList<int> cmms = benchCommissions(*c);
    const QList<QList<int>> seqs = sequences(*c, cmms);
    int total = 0;
    for (const auto &s : seqs)
        total += int(s.size());
    std::printf("commissions: %d, candidates: %d (expected %d x %d)\n", int(cmms.size()), total,
                kCommissions, kCandidates);
    EmsOrario::TSchedule schedule{QDate(2027, 6, 14), QTime(8, 30), 45, 5, {7}};

    // One warm-up round each, then the measured ones (the best of five).
    int written = 0;
    raw(*c, seqs, schedule);
    generator(cmms, QDate(2027, 6, 14), &written, *c);
    double tRaw = 1e18, tGen = 1e18;
    for (int i = 0; i < 5; ++i) {
        tRaw = qMin(tRaw, raw(*c, seqs, schedule));
        tGen = qMin(tGen, generator(cmms, QDate(2027, 6, 14).addDays(7 * (i + 1)), &written, *c));
    }
    std::printf("written by the generator: %d\n", written);
    std::printf("raw UPDATEs, one transaction per commission: %8.1f ms\n", tRaw);
    std::printf("generator (reads and writes):               %8.1f ms\n", tGen);
    std::printf("ratio: %.2f\n", tRaw > 0 ? tGen / tRaw : 0.0);
    double reads = 1e18, writes = 1e18;
    for (int i = 0; i < 5; ++i) {
        double r = 0, w = 0;
        breakdown(cmms, &r, &w);
        reads = qMin(reads, r);
        writes = qMin(writes, w);
    }
    double tReads = 1e18;
    for (int i = 0; i < 5; ++i)
        tReads = qMin(tReads, rawReads(*c, cmms));
    std::printf("  of which reading the sequences: %8.1f ms (the same reads raw: %.1f ms, "
                "ratio %.2f)\n",
                reads, tReads, tReads > 0 ? reads / tReads : 0.0);
    std::printf("  and writing them:               %8.1f ms (against the raw UPDATEs: %.2f)\n",
                writes, tRaw > 0 ? writes / tRaw : 0.0);

    setIndexStatistics(*c);
    double tFloor = 1e18;
    for (int i = 0; i < 5; ++i)
        tFloor = qMin(tFloor, raw(*c, seqs, schedule));
    std::printf("floor (raw UPDATEs, index statistics recomputed): %8.1f ms, %.3f ms per row\n",
                tFloor, total > 0 ? tFloor / total : 0.0);
    std::printf("plan of the UPDATE: %s\n",
                qPrintable(planOf(*c, QStringLiteral("UPDATE TCan_Candidati SET dCanDataEsami = "
                                                     "CURRENT_TIMESTAMP WHERE iCanId = 1"))));
    QString read = TfrEmsOrarCand::CandidatesSelect();
    read.replace(QLatin1String(":iCmmId"), QString::number(cmms.value(0)));
    read.replace(QLatin1String("/*CLASSE*/"), QStringLiteral("AND (VCls.iClsId = 1)"));
    std::printf("plan of the class read: %s\n", qPrintable(planOf(*c, read)));
    return 0;
}
