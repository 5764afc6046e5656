// Commissioners: PEMS_CLONECOMMSARI copies a member's subjects, the member view keeps every
// member, and a class-plan belongs to one commission in a school year.
#include "EmsTestSupport.h"

#include "BrExceptions.h"
#include "BrSQLConnection.h"

#include <QTest>

// Each test gets its own database. The clone tests take a member with two subjects from
// sourceMember(), give the same person a bare row on another commission with newMember(), run
// cloneMember() and count with subjects(). The other two tests check the view and the rule on
// class-plans, using a commission that has no classes yet.
class tst_Commissioners : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cloneSubjects();
    void cloneSkipsDuplicates();
    void viewKeepsEveryMember();
    void oneCommissionPerClassPlan();

private:
    // Returns the QVariant unconverted so that a test can still tell NULL from 0 or an empty
    // string.
    QVariant value(const QString &sql, const QVariantHash &p = {})
    {
        return m_c->SelectValue(sql, p);
    }
    int subjects(int member)
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM TCMMANAMAT WHERE ICMMANAID = :M"),
                     {{QStringLiteral("M"), member}})
            .toInt();
    }
    // A new member row for the person of the source member on another commission.
    int newMember(int source, int commission)
    {
        // The id is drawn first because the INSERT needs it and the caller gets it back. The new
        // row takes ITCOID and IANAID from the source, while the order, role and similar columns
        // get fixed values. No subjects are copied, so the clone starts from zero.
        const int id = m_c->NewId(QStringLiteral("TCMMANA"));
        m_c->ExecSQL(
            QStringLiteral("INSERT INTO TCMMANA (ICMMANAID, ICMMID, ITCOID, IANAID, IANAID_SOST, "
                           "ICMMANAORDINE, ICRLID, IADIID, ICLSID) SELECT :N, :C, ITCOID, IANAID, "
                           "NULL, 99, 2, 1, NULL FROM TCMMANA WHERE ICMMANAID = :S"),
            {{QStringLiteral("N"), id},
             {QStringLiteral("C"), commission},
             {QStringLiteral("S"), source}});
        return id;
    }
    void cloneMember(int source, int target)
    {
        m_c->ExecSQL(QStringLiteral("EXECUTE PROCEDURE PEMS_CLONECOMMSARI(:S, :T)"),
                     {{QStringLiteral("S"), source}, {QStringLiteral("T"), target}});
    }
    // The tests compare with fixed counts, so the member must have exactly two subjects. The ORDER
    // BY keeps the choice repeatable.
    int sourceMember()
    {
        // A member of 2025/2026 with two subjects.
        return value(
                   QStringLiteral(
                       "SELECT FIRST 1 A.ICMMANAID FROM TCMMANA A INNER JOIN TCMM_COMMISSIONI C ON "
                       "C.ICMMID = A.ICMMID WHERE C.DSTART = '2025-09-01' AND (SELECT COUNT(*) "
                       "FROM TCMMANAMAT M "
                       "WHERE M.ICMMANAID = A.ICMMANAID) = 2 ORDER BY A.ICMMANAID"))
            .toInt();
    }
    // Looks only at commissions starting on 2026-09-01, a different year from that of
    // sourceMember(), so the cloned member lands on another commission than its source.
    int commissionWithoutClasses()
    {
        return value(QStringLiteral(
                         "SELECT FIRST 1 C.ICMMID FROM TCMM_COMMISSIONI C WHERE "
                         "C.DSTART = '2026-09-01' AND NOT EXISTS (SELECT 1 FROM TCmmClsPst J "
                         "WHERE J.ICMMID = C.ICMMID)"))
            .toInt();
    }

    std::unique_ptr<TBrSQLConnection> m_c;
};

void tst_Commissioners::init()
{
    m_c = EmsTest::Connect(EmsTest::FreshDatabase(true), false);
}

void tst_Commissioners::cleanup()
{
    m_c.reset();
}

void tst_Commissioners::cloneSubjects()
{
    const int source = sourceMember();
    QVERIFY(source > 0);
    const int cmm = commissionWithoutClasses();
    QVERIFY(cmm > 0);
    const int target = newMember(source, cmm);
    // Joins the columns into one string so that a single comparison covers them. The columns that
    // newMember() sets to NULL are left out, because || gives NULL as soon as one operand is NULL.
    const QString row =
        QStringLiteral("SELECT ICMMID || '/' || IANAID || '/' || ITCOID || '/' || "
                       "ICMMANAORDINE || '/' || ICRLID || '/' || IADIID FROM TCMMANA "
                       "WHERE ICMMANAID = :T");
    const QString before = value(row, {{QStringLiteral("T"), target}}).toString();
    QCOMPARE(subjects(target), 0);
    cloneMember(source, target);
    QCOMPARE(subjects(target), 2);
    // The source must still have its two subjects, which shows that they were copied and not
    // moved.
    QCOMPARE(subjects(source), 2);
    // Equal counts could hide different subjects. Joining both members on IMATID gives 2 only if
    // the two subjects are the same.
    QCOMPARE(
        value(QStringLiteral("SELECT COUNT(*) FROM TCMMANAMAT T INNER JOIN TCMMANAMAT S ON "
                             "S.IMATID = T.IMATID WHERE T.ICMMANAID = :T AND S.ICMMANAID = :S"),
              {{QStringLiteral("T"), target}, {QStringLiteral("S"), source}})
            .toInt(),
        2);
    // The clone may add subjects, but it must not change the target's own member row.
    QCOMPARE(value(row, {{QStringLiteral("T"), target}}).toString(), before);
}

void tst_Commissioners::cloneSkipsDuplicates()
{
    const int source = sourceMember();
    const int target = newMember(source, commissionWithoutClasses());
    // Gives the target one of the source's two subjects beforehand, the one with the lowest
    // IMATID. The clone must then add only the other: 1 + 1 = 2, where a plain copy would give 3.
    m_c->ExecSQL(
        QStringLiteral("INSERT INTO TCMMANAMAT (ICMMANAMATID, ICMMANAID, IMATID) SELECT FIRST 1 "
                       "(SELECT L_iCntId FROM PYSetGetId('TCMMANAMAT', 0)), :T, IMATID FROM "
                       "TCMMANAMAT WHERE ICMMANAID = :S ORDER BY IMATID"),
        {{QStringLiteral("T"), target}, {QStringLiteral("S"), source}});
    QCOMPARE(subjects(target), 1);
    cloneMember(source, target);
    QCOMPARE(subjects(target), 2);
    // Now both subjects are present, so a repeated run has nothing to add.
    cloneMember(source, target);
    QCOMPARE(subjects(target), 2);
    // Copying a member onto itself changes nothing.
    cloneMember(target, target);
    QCOMPARE(subjects(target), 2);
}

// The new member has no person, as the INSERT names only the id, the commission and the order. An
// inner join to the person in the view would drop such a row, and the view would then count one
// less than the table.
void tst_Commissioners::viewKeepsEveryMember()
{
    const int cmm = commissionWithoutClasses();
    const int id = m_c->NewId(QStringLiteral("TCMMANA"));
    m_c->ExecSQL(QStringLiteral(
                     "INSERT INTO TCMMANA (ICMMANAID, ICMMID, ICMMANAORDINE) VALUES (:I, :C, 50)"),
                 {{QStringLiteral("I"), id}, {QStringLiteral("C"), cmm}});
    const QVariantHash c{{QStringLiteral("C"), cmm}};
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM VCMMANA WHERE ICMMID = :C"), c).toInt(),
             value(QStringLiteral("SELECT COUNT(*) FROM TCMMANA WHERE ICMMID = :C"), c).toInt());
    // Exactly one member of this commission must show P in SINESIGLA, counted with the new row
    // already present.
    QCOMPARE(
        value(QStringLiteral("SELECT COUNT(*) FROM VCMMANA WHERE ICMMID = :C AND SINESIGLA = 'P'"),
              c)
            .toInt(),
        1);
    // Without a person the surname is NULL, and the view must pass that on.
    QVERIFY(value(QStringLiteral("SELECT SANACOGNOME FROM VCMMANA WHERE ICMMANAID = :I"),
                  {{QStringLiteral("I"), id}})
                .isNull());
}

// Takes a class-plan that already belongs to a commission from 2026-09-01 and tries to assign it
// to a second one with the same start. That commission has no classes, so the new row can clash
// only over the class-plan, not over a pair already stored.
void tst_Commissioners::oneCommissionPerClassPlan()
{
    const QVariant plan = value(QStringLiteral("SELECT FIRST 1 ICLSPSTID FROM TCmmClsPst WHERE "
                                               "DSTART = '2026-09-01'"));
    bool refused = false;
    try {
        m_c->ExecSQL(
            QStringLiteral("INSERT INTO TCmmClsPst (ICMMCLSPSTID, ICMMID, ICLSPSTID, DSTART, DEND) "
                           "VALUES ((SELECT L_iCntId FROM PYSetGetId('TCMMCLSPST', 0)), :C, :P, "
                           "'2026-09-01', '2027-08-31')"),
            {{QStringLiteral("C"), commissionWithoutClasses()}, {QStringLiteral("P"), plan}});
    } catch (const EBrError &) {
        refused = true;
    }
    QVERIFY(refused);
}

QTEST_GUILESS_MAIN(tst_Commissioners)
#include "tst_commissioners.moc"
