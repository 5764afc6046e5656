// The records and checks of the two flows, as golden lines for fixed pupils.
#include "CrdxFlow.h"
#include "ValxFlow.h"

#include <QDate>
#include <QTest>

namespace {
// Baseline row that passes all the checks; the evaluation tests lay their own changes over a fresh
// copy. The stored total is deliberately 0: the golden line shows 83, which is credit 35 + first
// paper 14 + second paper 13 + interview 18 + bonus 3. A change to one of these scores therefore
// changes the expected total as well.
TValxRow candidate()
{
    TValxRow r{{"sanacodfiscale", "RSSMRA06A41F205X"},
               {"scanpresenza", "P"},
               {"prova_diff", "No"},
               {"attestato", "No"},
               {"punt1prova", 14},
               {"traccia1s", "B2"},
               {"punt2prova", 13},
               {"puntcoll", 18},
               {"bonus", 3},
               {"punttotale", 0},
               {"lcanlode", "No"},
               {"sanacodalusidi", "1234567"},
               {"scstsdesc", "I"},
               {"scmmcodmecc", "MIIS01001"},
               {"ult_spe_val", "Nota"},
               {"progr_stud", "Prosecuzione"},
               {"un1prova", "Si"},
               {"un2prova", "No"},
               {"scantplic", "L"},
               {"scanlingstra", "INGLESE"},
               {"uncoll", "Si"},
               {"dcandatadelibcmm", QDate(2025, 7, 4)},
               {"scanmeseseses", "06"},
               {"itotcredito", 35}};
    // Parallel to the names below, index by index. The two empty strings belong to lcanq1tec and
    // lcanq2tec and must come out as empty fields, neither S nor N.
    const char *q[] = {"S", "N", "S", "N", "S", "N", "S", "N", "", "", "S", "N"};
    const char *names[] = {"lcanq1lic", "lcanq2lic", "lcanq3lic", "lcanq4lic",
                           "lcanq5lic", "lcanq6lic", "lcanq7lic", "lcanq8lic",
                           "lcanq1tec", "lcanq2tec", "lcanq3tec", "lcanq4tec"};
    // The bound 12 is written out, so both arrays must keep twelve entries; a longer list would be
    // cut short here and a shorter one read past its end.
    for (int i = 0; i < 12; ++i)
        r.insert(QString::fromLatin1(names[i]), QString::fromLatin1(q[i]));
    return r;
}

// The 40 fields expected for candidate(), with a pipe after the last one too. "Si" and "No" are
// reduced to S and N, month "06" loses its zero and the date is written day first. The data
// functions derive their variants by replacing text in this line, so the replaced fragments must
// stay unique and spelled exactly as here; otherwise a replacement matches nothing or too much.
const QString kGolden = QStringLiteral(
    "2024|MIIS01200T|RSSMRA06A41F205X|P|N|N|14|B2|13|||18|3|83|N|1234567|I|MIIS01001|Nota|"
    "Prosecuzione|S|N||L|INGLESE|S|04/07/2025|6|S|N|S|N|S|N|S|N|||S|N|");

// Baseline pupil for the credit flow. The recovered credit is 0 and the six unanimity and vote
// flags are 1, so only the total of 40 keeps the honours field at N; a test can then upset one
// condition at a time. The judgement mixes a CRLF, a pipe and a lone LF, and its golden text shows
// one space for each of them.
TCrdxRow pupil()
{
    return {{"sanacodalusidi", "7654321"},
            {"ammesso_esame", QStringLiteral("Sì")},
            {"icre3anno", 12},
            {"icre4anno", 13},
            {"icre5anno", 15},
            {"itotcredito", 40},
            {"itotcreditorecuperato", 0},
            {"unanim_cresco_3anno", 1},
            {"unanim_cresco_4anno", 1},
            {"unanim_cresco_5anno", 1},
            {"votimay8_3", 1},
            {"votimay8_4", 1},
            {"votimay8_5", 1},
            {"disabilita", "No"},
            {"dsa", QStringLiteral("Sì")},
            {"delib_amm", "Ammesso\r\ncon|voto\nunanime"}};
}
} // namespace

// QFETCH and addColumn carry the row through Qt's meta-type system, which needs this declaration.
// It specialises a Qt template and so has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(TValxRow)

class tst_SidiRecords : public QObject
{
    Q_OBJECT
private slots:
    // Rows hold only the differences from candidate(); an empty map means the baseline itself.
    // evaluationRecord() merges them and compares the whole line.
    void evaluationRecord_data()
    {
        QTest::addColumn<TValxRow>("changes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every field") << TValxRow() << kGolden;
        // A month padded with a space must give the same field as one padded with a zero: " 6" and
        // "06" both become 6.
        QTest::newRow("month 6") << TValxRow{{"scanmeseseses", " 6"}} << kGolden;
        QString diff = kGolden;
        diff.replace(QStringLiteral("|P|N|N|14|B2|13|||18|3|83|"),
                     QStringLiteral("|P|S|N|14|B2|13|||18|3|85|"));
        // With prova_diff set, a stored total wins over the sum: the scores still add up to 83,
        // but 85 is written.
        QTest::newRow("differentiated 85")
            << TValxRow{{"prova_diff", "Si"}, {"punttotale", 85}} << diff;
        QString diff0 = kGolden;
        diff0.replace(QStringLiteral("|P|N|N|"), QStringLiteral("|P|S|N|"));
        // Here the stored total is the baseline's 0, so the differentiated candidate falls back to
        // the sum and the field stays 83.
        QTest::newRow("differentiated 0") << TValxRow{{"prova_diff", "Si"}} << diff0;
        // Pipes and line breaks inside a value would shift or split the record, so they turn into
        // spaces, a CRLF into a single one. Outer blanks go: " a|b\r\nc " becomes "a b c", and the
        // final CRLF of the second text leaves nothing behind.
        QString text = kGolden;
        text.replace(QStringLiteral("|Nota|Prosecuzione|"), QStringLiteral("|a b c|x y z|"));
        text.replace(QStringLiteral("RSSMRA06A41F205X"), QStringLiteral("RSS MRA"));
        QTest::newRow("line breaks and pipes") << TValxRow{{"ult_spe_val", " a|b\r\nc "},
                                                           {"progr_stud", "x\ry\nz\r\n"},
                                                           {"sanacodfiscale", "RSS|MRA"}}
                                               << text;
        // The pipe is character 4000 and the b's lie beyond the limit. The pipe becomes a space at
        // the very end of the cut text and is then trimmed, which leaves 3999 characters. Trimming
        // before the cut would leave that space in the field.
        QString cut = kGolden;
        cut.replace(QStringLiteral("|Nota|"),
                    QLatin1Char('|') + QString(3999, QLatin1Char('a')) + QLatin1Char('|'));
        QTest::newRow("4000 cut") << TValxRow{{"ult_spe_val", QString(3999, QLatin1Char('a')) +
                                                                  QStringLiteral("|bbbb")}}
                                  << cut;
    }
    void evaluationRecord()
    {
        QFETCH(TValxRow, changes);
        QFETCH(QString, expected);
        TValxRow r = candidate();
        // insert() replaces the value of a key that is already there, so the changes override the
        // baseline and the other columns keep their values.
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            r.insert(it.key(), it.value());
        // Year and seat code are arguments and do not come from the row; they fill the first two
        // fields.
        const QString line = ValxFlow::Record(r, 2024, QStringLiteral("MIIS01200T"));
        QCOMPARE(line, expected);
        // One pipe closes each of the 40 fields. A pipe that slipped through from the data would
        // raise the count even if the golden text were edited to match.
        QCOMPARE(line.count(QLatin1Char('|')), 40);
        QVERIFY(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')));
    }

    void emptyCandidate()
    {
        const QString line = ValxFlow::Record(TValxRow(), 2024, QStringLiteral("MIIS01200T"));
        // Without any data the scores and the total are written as 0, while texts and yes/no
        // fields stay empty instead of becoming N. The literal closes 14 fields and the 26 further
        // pipes close the rest, 40 in all.
        QCOMPARE(line, QStringLiteral("2024|MIIS01200T|||||0||0|||0|0|0|") + QString(26, '|'));
        QCOMPARE(ValxFlow::HeaderLine(), QStringLiteral("INFO|VALX|20180711|"));
    }

    // Expected messages are compared as a list, so their number and order count as well as their
    // text.
    void evaluationChecks_data()
    {
        QTest::addColumn<TValxRow>("changes");
        QTest::addColumn<QStringList>("messages");
        const QString month =
            QStringLiteral("Mese sessione di esame: dato mancante o non comprenso tra 6 e 9");
        QTest::newRow("good") << TValxRow() << QStringList();
        // A code made of blanks counts as missing, just like an empty one.
        QTest::newRow("no sidi") << TValxRow{{"sanacodalusidi", "  "}}
                                 << QStringList{"Codice alunno SIDI non trovato"};
        QTest::newRow("no tax code") << TValxRow{{"sanacodfiscale", QVariant()}}
                                     << QStringList{"Codice fiscale candidato non trovato"};
        // The presence letter is matched exactly: lower case and a leading blank are refused, so
        // this value is not trimmed before the comparison. The quotes in the row name make the
        // empty and the padded value visible in the test output.
        for (const char *p : {"p", "X", "", " P"})
            QTest::newRow(qPrintable(QStringLiteral("presence '%1'").arg(p)))
                << TValxRow{{"scanpresenza", p}}
                << QStringList{"Codice presenza candidato non trovato o non valido."};
        for (const char *p : {"I", "G"})
            QTest::newRow(qPrintable(QStringLiteral("presence %1").arg(p)))
                << TValxRow{{"scanpresenza", p}} << QStringList();
        QTest::newRow("no interview") << TValxRow{{"puntcoll", QVariant()}}
                                      << QStringList{"Punteggio colloquio non trovato."};
        // An interview score of 0 raises no message when the candidate is differentiated.
        QTest::newRow("differentiated without interview")
            << TValxRow{{"puntcoll", 0}, {"prova_diff", "Si"}} << QStringList();
        QTest::newRow("no type") << TValxRow{{"scstsdesc", " "}}
                                 << QStringList{"Tipologia candidato non trovata"};
        QTest::newRow("no commission") << TValxRow{{"scmmcodmecc", QVariant()}}
                                       << QStringList{"Codice commissione non trovato"};
        QTest::newRow("no date") << TValxRow{{"dcandatadelibcmm", QVariant()}}
                                 << QStringList{
                                        "Data delibera della commissione: dato obbligatorio"};
        // Values just outside the range 6 to 9 are mixed with text that is no whole positive
        // number; all of them give the same message as an empty month.
        for (const char *m : {"5", "10", "ab", "", "6.5", "-6"})
            QTest::newRow(qPrintable(QStringLiteral("month '%1'").arg(m)))
                << TValxRow{{"scanmeseseses", m}} << QStringList{month};
        for (const char *m : {"6", "06", "9", "09"})
            QTest::newRow(qPrintable(QStringLiteral("month %1").arg(m)))
                << TValxRow{{"scanmeseseses", m}} << QStringList();
        // The checks do not stop at the first failure. The messages come in the order of the
        // checks, pupil code, commission, month, whatever the order of the keys in the row.
        QTest::newRow("three failures")
            << TValxRow{{"sanacodalusidi", ""}, {"scmmcodmecc", ""}, {"scanmeseseses", "5"}}
            << QStringList{"Codice alunno SIDI non trovato", "Codice commissione non trovato",
                           month};
    }
    void evaluationChecks()
    {
        QFETCH(TValxRow, changes);
        QFETCH(QStringList, messages);
        TValxRow r = candidate();
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            r.insert(it.key(), it.value());
        QCOMPARE(ValxFlow::CheckMessages(r), messages);
    }

    // Fields in order: pupil code, admitted, credits of the three years, honours, disabilita, dsa,
    // total, judgement.
    void creditRecord_data()
    {
        QTest::addColumn<TValxRow>("changes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every field")
            << TValxRow()
            << QStringLiteral("7654321|S|12|13|15|N|N|S|40|Ammesso con voto unanime|");
        // Honours need the total of 60 together with all the flags and no recovered credit. The
        // total is copied from the row and not added up: the three years still make 12 + 13 + 15 =
        // 40 here. The next four rows each break one condition and must give N.
        QTest::newRow("honours at 60")
            << TValxRow{{"itotcredito", 60}}
            << QStringLiteral("7654321|S|12|13|15|S|N|S|60|Ammesso con voto unanime|");
        QTest::newRow("59") << TValxRow{{"itotcredito", 59}}
                            << QStringLiteral("7654321|S|12|13|15|N|N|S|59|Ammesso con voto "
                                              "unanime|");
        QTest::newRow("60 with recovered credit")
            << TValxRow{{"itotcredito", 60}, {"itotcreditorecuperato", 1}}
            << QStringLiteral("7654321|S|12|13|15|N|N|S|60|Ammesso con voto unanime|");
        QTest::newRow("60 not unanimous")
            << TValxRow{{"itotcredito", 60}, {"unanim_cresco_4anno", 0}}
            << QStringLiteral("7654321|S|12|13|15|N|N|S|60|Ammesso con voto unanime|");
        QTest::newRow("60 without votes above 8")
            << TValxRow{{"itotcredito", 60}, {"votimay8_5", 0}}
            << QStringLiteral("7654321|S|12|13|15|N|N|S|60|Ammesso con voto unanime|");
        // A missing fifth-year credit gives an empty field, unlike the evaluation record, where
        // missing scores become 0. The swapped disabilita and dsa values prove that the two fields
        // are not exchanged.
        QTest::newRow("not admitted, no judgement, no fifth year")
            << TValxRow{{"ammesso_esame", "No"},
                        {"delib_amm", QVariant()},
                        {"icre5anno", QVariant()},
                        {"disabilita", QStringLiteral("Sì")},
                        {"dsa", "No"}}
            << QStringLiteral("7654321|N|12|13||N|S|N|40||");
        // The line break becomes one space, which is character 1024 and the last one kept. It
        // stays in the field, whereas the evaluation record trims after its cut.
        QTest::newRow("1024 cut, not trimmed")
            << TValxRow{{"delib_amm", QString(1023, 'x') + QStringLiteral("\r\nresto")}}
            << QStringLiteral("7654321|S|12|13|15|N|N|S|40|") + QString(1023, 'x') +
                   QStringLiteral(" |");
        QTest::newRow("pipe in the code")
            << TValxRow{{"sanacodalusidi", "76|54"}}
            << QStringLiteral("76 54|S|12|13|15|N|N|S|40|Ammesso con voto unanime|");
    }
    void creditRecord()
    {
        QFETCH(TValxRow, changes);
        QFETCH(QString, expected);
        TCrdxRow r = pupil();
        // The changes use the evaluation row type for both flows, so a single meta-type
        // declaration is enough; only keys and values pass into the credit row.
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            r.insert(it.key(), it.value());
        const QString line = CrdxFlow::Record(r);
        QCOMPARE(line, expected);
        QCOMPARE(line.count(QLatin1Char('|')), 10);
    }

    void creditChecks_data()
    {
        QTest::addColumn<TValxRow>("changes");
        QTest::addColumn<QStringList>("messages");
        const QString c3 = QStringLiteral("Valore credito 3° anno non compreso tra 11 e 18");
        const QString c4 = QStringLiteral("Valore credito 4° anno non compreso tra 10 e 20");
        const QString c5 = QStringLiteral("Valore credito 5° anno non compreso tra 11 e 22");
        const QString tot = QStringLiteral("Valore totale credito non compreso tra 32 e 60");
        QTest::newRow("good") << TValxRow() << QStringList();
        QTest::newRow("no sidi") << TValxRow{{"sanacodalusidi", QVariant()}}
                                 << QStringList{"Codice alunno SIDI non trovato"};
        // Both limits are tested from inside and outside: 10 and 19 fail, 11 and 18 pass. The
        // total stays 40 while the year's credit varies, so the checks do not demand that the
        // years add up to the total.
        const int v3[] = {10, 11, 18, 19};
        for (int v : v3)
            QTest::newRow(qPrintable(QStringLiteral("3rd %1").arg(v)))
                << TValxRow{{"icre3anno", v}}
                << (v == 10 || v == 19 ? QStringList{c3} : QStringList());
        // A missing credit is reported as out of range; there is no separate message for it.
        QTest::newRow("3rd missing") << TValxRow{{"icre3anno", QVariant()}} << QStringList{c3};
        const int v4[] = {9, 10, 20, 21};
        for (int v : v4)
            QTest::newRow(qPrintable(QStringLiteral("4th %1").arg(v)))
                << TValxRow{{"icre4anno", v}}
                << (v == 9 || v == 21 ? QStringList{c4} : QStringList());
        const int v5[] = {10, 11, 22, 23};
        for (int v : v5)
            QTest::newRow(qPrintable(QStringLiteral("5th %1").arg(v)))
                << TValxRow{{"icre5anno", v}}
                << (v == 10 || v == 23 ? QStringList{c5} : QStringList());
        const int vt[] = {31, 32, 60, 61};
        for (int v : vt)
            QTest::newRow(qPrintable(QStringLiteral("total %1").arg(v)))
                << TValxRow{{"itotcredito", v}}
                << (v == 31 || v == 61 ? QStringList{tot} : QStringList());
        // For a pupil who is not admitted, the fifth-year and total limits are waived. The same 8
        // and 25 give both messages in the next row, where the pupil is admitted.
        QTest::newRow("not admitted 8 and 25")
            << TValxRow{{"ammesso_esame", "No"}, {"icre5anno", 8}, {"itotcredito", 25}}
            << QStringList();
        QTest::newRow("admitted 8 and 25")
            << TValxRow{{"icre5anno", 8}, {"itotcredito", 25}} << QStringList{c5, tot};
    }
    void creditChecks()
    {
        QFETCH(TValxRow, changes);
        QFETCH(QStringList, messages);
        TCrdxRow r = pupil();
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            r.insert(it.key(), it.value());
        QCOMPARE(CrdxFlow::CheckMessages(r), messages);
    }
};

// Records and checks need no window, so the test runs without a GUI application. The moc include
// that follows is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_SidiRecords)
#include "tst_SidiRecords.moc"
