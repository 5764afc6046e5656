// Opening the candidates window on the large generated school (about 5,000 candidates) and
// moving through 100 candidates, subjects and scores read again at each move, against the same
// statements run directly on QSqlQuery: the candidates, each one's subjects and scores, and
// every other statement the window ran at the same move (its lookups, the school year), as
// recorded from a first run of the window. Prints the times (medians of seven rounds) and the
// ratio (the median of the rounds' ratios).
//
//     bench_cand [FILE]   (FILE: a database made by "emsdb create FILE --large"; without it
//                          one is made in a temporary folder with the emsdb of this build)
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrSQLConnection.h"
#include "BrSqlParams.h"
#include "EmsFCand.h"
#include "EmsRCandList.h"
#include "EmsRCurMaterie.h"
#include "EmsRPunteggi.h"
#include "EmsTestSupport.h"
#include "EmsUExamRule.h"
#include "EmsUUtil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
const int kMoves = 100;

QString subjectsSql()
{
    return QStringLiteral(
        "SELECT TCurMat.iCurMatId, TCurMat.iCurMatOrdine, TCurMat.iMatId, "
        "TCurMat.iCurMatAnniCorso, "
        "TCurMat.iCurMatOre, TCurMat.lCurMatBaseInd, "
        "(SELECT P.sMatLDescBI FROM PEms_CurrDescMatBI(TMat.sMatLDesc, TCurMat.lCurMatBaseInd) P) "
        "AS sMatLDesc "
        "FROM TCurMat LEFT JOIN TMat_Materie TMat ON TMat.iMatId = TCurMat.iMatId "
        "WHERE TCurMat.iCurId = :iCurId ORDER BY TCurMat.iCurMatOrdine");
}

// Reads up to limit rows (all when negative), every value of each; eachRow after each row.
int fetchAll(QSqlQuery &q, int limit = -1, const std::function<void()> &eachRow = {})
{
    int n = 0;
    int columns = -1;
    while ((limit < 0 || n < limit) && q.next()) {
        if (columns < 0)
            columns = q.record().count();
        for (int i = 0; i < columns; ++i)
            (void)q.value(i);
        if (eachRow)
            eachRow();
        ++n;
    }
    return n;
}

// Runs a statement parsed once (as the datasets keep the parse of their text), its parameters
// bound by name in any case.
void exec(QSqlQuery &q, const TBrParsedSql &parsed, const QString &sql, const QVariantHash &params)
{
    BrExecPrepared(q, parsed, sql, [&](const QString &name, bool &found) -> QVariant {
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                found = true;
                return it.value();
            }
        found = false;
        return {};
    });
}

// A statement the window ran besides the candidates, subjects and scores: at which move (0: the
// open), its positional text and values.
struct TOther
{
    int Move;
    QString Sql;
    QVariantList Values;
};
QList<TOther> others;

void runOthers(QSqlQuery &q, int move, int *next)
{
    for (; *next < others.size() && others.at(*next).Move == move; ++*next) {
        const TOther &o = others.at(*next);
        q.setForwardOnly(true);
        if (!q.prepare(o.Sql))
            continue;
        for (int i = 0; i < o.Values.size(); ++i)
            q.bindValue(i, o.Values.at(i));
        if (q.exec())
            fetchAll(q);
    }
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0.0 : v.at(v.size() / 2);
}

// The candidates, then for the first and each of the next kMoves candidates its subjects and
// scores. The candidates are read as the window reads them: openRows at the open, then packets
// of as many when a move needs a row not read yet, and totalRows in all. *openMs: up to the first
// candidate's subjects and scores, as the window's open.
double raw(TBrSQLConnection &c, int openRows, int totalRows, double *openMs = nullptr)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery cand(c.Database());
    cand.setForwardOnly(true);
    const QString candidates = TfmEmsCand::CandidatesSelect();
    exec(cand, BrParseSql(candidates), candidates, {});
    const QString scores = TfrEmsPunteggi::ScoreSelect(EmsExamRuleOf(57));
    const QString subjects = subjectsSql();
    const TBrParsedSql scoresParsed = BrParseSql(scores);
    const TBrParsedSql subjectsParsed = BrParseSql(subjects);
    QList<std::pair<int, int>> rows; // candidate and curriculum of each row read
    const auto readRows = [&](int upTo) {
        fetchAll(cand, qMax(0, upTo - int(rows.size())), [&] {
            rows.append({cand.value(0).toInt(), cand.value(11).toInt()});
        });
    };
    const int packet = qMax(1, openRows);
    readRows(packet);
    int other = 0;
    for (int i = 0; i <= kMoves; ++i) {
        if (i >= rows.size())
            readRows(int(rows.size()) + packet);
        if (i >= rows.size())
            break;
        if (i == 1 && openMs)
            *openMs = t.nsecsElapsed() / 1e6;
        QSqlQuery o(c.Database());
        runOthers(o, i, &other);
        const auto [canId, curId] = rows.at(i);
        QSqlQuery s(c.Database());
        s.setForwardOnly(true);
        exec(s, subjectsParsed, subjects, {{QStringLiteral("iCurId"), curId}});
        fetchAll(s);
        QSqlQuery p(c.Database());
        p.setForwardOnly(true);
        exec(p, scoresParsed, scores, {{QStringLiteral("ICANID"), canId}});
        fetchAll(p);
    }
    readRows(totalRows);
    return t.nsecsElapsed() / 1e6;
}

// record: keeps in others what the window ran besides the three statements of the raw side.
double window(int *firstRows, int *lastRows, int *moved, double *openMs, bool record = false)
{
    int move = 0;
    if (record) {
        others.clear();
        const QStringList own = {
            BrParseSql(TfmEmsCand::CandidatesSelect()).Positional,
            BrParseSql(TfrEmsPunteggi::ScoreSelect(EmsExamRuleOf(57))).Positional,
            BrParseSql(subjectsSql()).Positional};
        BrSetExecObserver([own, &move](const QString &sql, const QVariantList &values) {
            if (!own.contains(sql))
                others.append({move, sql, values});
        });
    }
    QElapsedTimer t;
    t.start();
    auto *w = new TfmEmsCand;
    w->show();
    QApplication::processEvents();
    *openMs = t.nsecsElapsed() / 1e6;
    TBrQueryCollection *q = w->frEmsCandListCand->xqcCand;
    *firstRows = q->RecordCount();
    *moved = 0;
    for (int i = 0; i < kMoves && !q->Eof(); ++i) {
        move = i + 1;
        q->Next();
        ++*moved;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    *lastRows = q->RecordCount();
    BrSetExecObserver({});
    w->close();
    delete w;
    return ms;
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    TBrScriptedDialogs::Install();
    QTemporaryDir tmp;
    QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (file.isEmpty()) {
        file = tmp.filePath(QStringLiteral("large.fdb"));
        const QString emsdb = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("../core/schema/emsdb"));
        std::printf("Creating the large school with %s ...\n", qPrintable(emsdb));
        if (QProcess::execute(emsdb, {QStringLiteral("create"), file, QStringLiteral("--large"),
                                      QStringLiteral("--fast")}) != 0) {
            std::fprintf(stderr, "emsdb failed\n");
            return 1;
        }
    }
    auto c = EmsTest::Connect(file);
    xgvmGlobalVar().SetValues(EmsKey::AnsId, 57);
    xgvmGlobalVar().SetValues(EmsKey::DwgId, 1);
    const int total =
        c->SelectValue(
             QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati WHERE dStart = '2026-09-01'"))
            .toInt();

    // One warm-up round each, then the measured ones, raw and window in turn; the medians, and
    // the median of each round's ratio (a round's two sides share the machine's moment).
    int first = 0, last = 0, moved = 0;
    double open = 0;
    window(&first, &last, &moved, &open, true);
    raw(*c, first, last);
    QList<double> raws, rawOpens, wins, winOpens, ratios;
    const int rounds = 7;
    for (int i = 0; i < rounds; ++i) {
        double rawOpen = 0;
        raws << raw(*c, first, last, &rawOpen);
        rawOpens << rawOpen;
        wins << window(&first, &last, &moved, &open);
        winOpens << open;
        ratios << wins.last() / qMax(1e-9, raws.last());
    }
    const double tRaw = median(raws), tRawOpen = median(rawOpens);
    const double tWin = median(wins), tOpen = median(winOpens);
    const QString scores = BrParseSql(TfrEmsPunteggi::ScoreSelect(EmsExamRuleOf(57))).Positional;
    const QString plan = c->Plan(scores);

    // The floor: the same statements on a copy of the database with every index's statistics
    // computed now.
    const QString floorFile = tmp.filePath(QStringLiteral("floor.fdb"));
    c->Close();
    QFile::remove(floorFile);
    QFile::copy(file, floorFile);
    c = EmsTest::Connect(floorFile);
    c->RecomputeIndexStatistics();
    raw(*c, first, last);
    QList<double> floors;
    for (int i = 0; i < rounds; ++i)
        floors << raw(*c, first, last);
    const double tFloor = median(floors);
    const QString floorPlan = c->Plan(scores);

    std::printf("candidates of the year: %d; rows fetched at open: %d, in all: %d; moves: %d; "
                "other statements of the window (lookups, year): %d\n",
                total, first, last, moved, int(others.size()));
    std::printf("QSqlQuery:         %8.1f ms  (open %.1f ms, one move %.2f ms)\n", tRaw, tRawOpen,
                (tRaw - tRawOpen) / kMoves);
    std::printf("candidates window: %8.1f ms  (open %.1f ms, one move %.2f ms)\n", tWin, tOpen,
                moved > 0 ? (tWin - tOpen) / moved : 0.0);
    std::printf("ratio: %.2f (of the medians %.2f)\n", median(ratios),
                tRaw > 0 ? tWin / tRaw : 0.0);
    std::printf("floor (QSqlQuery, statistics right): %8.1f ms; window / floor %.2f\n", tFloor,
                tFloor > 0 ? tWin / tFloor : 0.0);
    const auto oneLine = [](QString p) {
        return p.replace(QLatin1Char('\n'), QStringLiteral("; "));
    };
    std::printf("plan of the scores here:   %s\n", qPrintable(oneLine(plan)));
    std::printf("plan with statistics right: %s\n", qPrintable(oneLine(floorPlan)));
    return 0;
}
