#pragma once

// Shared bits of the score-import tests: the demo school's candidates, what is stored for them,
// the start year in the parameter store, a failing trigger.
#include "BrSQLConnection.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTest>

namespace ImportTest {

struct TCandidate
{
    int CanId = 0;
    int SitId = 0;
    QString SidiCode;
    QString TaxCode;
    QString Description; // surname, name, " - classe: " and the class
};

// Candidates of the school year that starts on start (ISO date), in id order; withSidiCode:
// only those whose person has a SIDI code.
inline QList<TCandidate> Candidates(TBrSQLConnection *c, int count,
                                    const QString &start = QStringLiteral("2026-09-01"),
                                    bool withSidiCode = true)
{
    QSqlQuery q(c->Database());
    q.prepare(
        QStringLiteral(
            "SELECT C.iCanId, C.iSitId, A.SANACODALUSIDI, A.SANACODFISCALE, A.sAnaCognome, "
            "A.sAnaNome, V.sClsDesc FROM TCan_Candidati C "
            "JOIN TSit_Situazioni S ON S.iSitId = C.iSitId "
            "JOIN TAna_Anagrafiche A ON A.iAnaId = S.iAnaId "
            "LEFT JOIN TClsPst P ON P.iClsPstId = S.iClsPstId "
            "LEFT JOIN VCLS_CLASSI V ON V.iClsId = P.iClsId "
            "WHERE C.dStart = ? AND A.SANACODFISCALE IS NOT NULL %1 ORDER BY C.iCanId")
            .arg(withSidiCode ? QStringLiteral("AND A.SANACODALUSIDI IS NOT NULL") : QString()));
    q.addBindValue(QDate::fromString(start, Qt::ISODate));
    q.exec();
    QList<TCandidate> out;
    while (q.next() && out.size() < count)
        out << TCandidate{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                          q.value(3).toString(),
                          q.value(4).toString() + QLatin1Char(' ') + q.value(5).toString() +
                              QStringLiteral(" - classe: ") + q.value(6).toString()};
    return out;
}

// kind -> "value/flag" of a candidate's scores.
inline QMap<int, QString> Scores(TBrSQLConnection *c, int canId)
{
    QSqlQuery q(c->Database());
    q.prepare(
        QStringLiteral("SELECT iTvtId, iCvtVoto, lCvtDelibera FROM TCvt_Voti WHERE iCanId = ? "
                       "ORDER BY iTvtId"));
    q.addBindValue(canId);
    q.exec();
    QMap<int, QString> out;
    while (q.next())
        out.insert(q.value(0).toInt(),
                   QStringLiteral("%1/%2").arg(q.value(1).toString(), q.value(2).toString()));
    return out;
}

inline QVariant Column(TBrSQLConnection *c, int canId, const QString &column)
{
    return c->SelectValue(
        QStringLiteral("SELECT %1 FROM TCan_Candidati WHERE iCanId = :id").arg(column),
        {{QStringLiteral("id"), canId}});
}

// Everything stored for a candidate: its row, its scores and the credits of its situation.
inline QString Snapshot(TBrSQLConnection *c, int canId)
{
    QStringList parts;
    auto dump = [&](const QString &sql) {
        QSqlQuery q(c->Database());
        q.prepare(sql);
        q.addBindValue(canId);
        q.exec();
        while (q.next()) {
            QStringList v;
            for (int i = 0; i < q.record().count(); ++i)
                v << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            parts << v.join(QLatin1Char(','));
        }
    };
    dump(QStringLiteral("SELECT * FROM TCan_Candidati WHERE iCanId = ?"));
    dump(QStringLiteral("SELECT iTvtId, iCvtVoto, lCvtDelibera FROM TCvt_Voti WHERE iCanId = ? "
                        "ORDER BY iTvtId"));
    dump(QStringLiteral("SELECT iCreId, iCreRecup FROM TCre_Crediti WHERE iSitId = (SELECT iSitId "
                        "FROM TCan_Candidati WHERE iCanId = ?) ORDER BY iCreId"));
    return parts.join(QLatin1Char('\n'));
}

// The start year of the school year in the parameter store (empty: no value).
inline void SetStartYear(TBrSQLConnection *c, const QString &year)
{
    c->ExecSQL(
        QStringLiteral("DELETE FROM TYPRM_PARAMETRI WHERE UPPER(sYPrmChiave) = 'BRUP_ANSID'"));
    if (!year.isNull())
        c->ExecSQL(
            QStringLiteral("INSERT INTO TYPRM_PARAMETRI VALUES (900001, 'BR', 'BRUP_AnsId', :v)"),
            {{QStringLiteral("v"), year}});
}

// Makes the inserts of a candidate's scores fail in the database while it lives.
struct TFailingScores
{
    TBrSQLConnection *C;
    TFailingScores(TBrSQLConnection *c, int canId) : C(c)
    {
        c->ExecSQL(QStringLiteral("CREATE EXCEPTION IMPORT_TEST_FAIL 'punteggio rifiutato'"));
        c->ExecSQL(QStringLiteral("CREATE TRIGGER IMPORT_TEST_CVT FOR TCvt_Voti BEFORE INSERT AS "
                                  "BEGIN IF (NEW.iCanId = %1) THEN EXCEPTION IMPORT_TEST_FAIL; END")
                       .arg(canId));
    }
    ~TFailingScores()
    {
        C->ExecSQL(QStringLiteral("DROP TRIGGER IMPORT_TEST_CVT"));
        C->ExecSQL(QStringLiteral("DROP EXCEPTION IMPORT_TEST_FAIL"));
    }
};

} // namespace ImportTest
