/*
 * Evaluates report expressions through TfrParser and compares the result as text or the error by
 * its message. Names are answered by a value source held in the test object, and functions the
 * parser lacks come from a library registered by name in initTestCase and removed in
 * cleanupTestCase. The slots share that registry and a static list of the raw arguments seen, so a
 * slot that adds a library must remove it again before the next one counts them.
 */
#include "BrExceptions.h"
#include "BrReportParser.h"

#include <QtTest>

namespace {

// Answers the names in the expressions from a table. Returning true with a null variant means a
// known name without a value, while false means an unknown name, which the parser turns into an
// error.
class Names : public TfrValueSource
{
public:
    QHash<QString, QVariant> values;
    int asked = 0;
    bool ResolveName(const QString &name, QVariant &value) override
    {
        ++asked;
        // QHash looks keys up case-sensitively, so the keys are scanned instead: [FDDCVT.icvtvoto]
        // must find fddCvt.ICVTVOTO.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                value = it.value();
                return true;
            }
        }
        return false;
    }
};

// A library dispatched by position that evaluates its first argument itself.
class EchoLibrary : public TfrFunctionLibrary
{
public:
    // Static because the registry's factory creates the library object, and the tests read the
    // list without holding that instance.
    static QStringList rawSeen;
    EchoLibrary()
    {
        // The position in List is the number DoFunction receives: DOPPIO is 0, GREZZO 1, NIDO 2.
        // Reordering these names without the switch below would run the wrong function.
        List << QStringLiteral("DOPPIO") << QStringLiteral("GREZZO") << QStringLiteral("NIDO");
        AddFunctionDesc(QStringLiteral("DOPPIO"), QStringLiteral("Prova"),
                        QStringLiteral("DOPPIO(<x>)/raddoppia"));
        AddFunctionDesc(QStringLiteral("GREZZO"), QStringLiteral("Prova"),
                        QStringLiteral("GREZZO(<x>)/testo"));
        AddFunctionDesc(QStringLiteral("NIDO"), QStringLiteral("Prova"),
                        QStringLiteral("NIDO(<x>)/annidata"));
    }

protected:
    void DoFunction(int no, const QString &p1, const QString &p2, const QString &p3,
                    QVariant &val) override
    {
        // Stored before any evaluation, so the list shows the argument as it was written in the
        // expression.
        rawSeen << p1;
        Q_UNUSED(p3);
        switch (no) {
        case 0:
            // p1 is source text, not a value, so it has to go through the parser first:
            // DOPPIO(fddCvt.ICVTVOTO + 1) calculates 12 + 1 and then doubles it to 26.
            val = TfrParser::ToNumber(frParser()->Calc(p1)) * 2;
            break;
        case 1:
            val = p1 + QLatin1Char('|') + p2;
            break;
        case 2: // evaluates text that itself calls a library function (re-entrancy)
            val = frParser()->Calc(QStringLiteral("DOPPIO(%1) + 1").arg(p1));
            break;
        }
    }
};
QStringList EchoLibrary::rawSeen;

} // namespace

class tst_BrReportParser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void calc_data();
    void calc();
    void errors_data();
    void errors();
    void rawArguments();
    void libraryDispatchByPosition();
    void registration();
    void splitArguments();

private:
    Names m_names;
};

void tst_BrReportParser::initTestCase()
{
    m_names.values.insert(QStringLiteral("Data stampe"), QDate(2010, 6, 30));
    m_names.values.insert(QStringLiteral("Formato data"), QStringLiteral("dd/mm/yyyy"));
    m_names.values.insert(QStringLiteral("fddCvt.ICVTVOTO"), 12);
    m_names.values.insert(QStringLiteral("dmEmsRpt.xfddCand.sananomecogn"),
                          QStringLiteral("Rossi Mario"));
    m_names.values.insert(QStringLiteral("lCanLode"), 1);
    // A known name with a null value; it must behave differently from a name that is not found at
    // all.
    m_names.values.insert(QStringLiteral("vuoto"), QVariant());
    // PAGE() and PAGES() take their results from these two names, which is why the PAGE row
    // expects 3 and 9.
    m_names.values.insert(QStringLiteral("PAGE#"), 3);
    m_names.values.insert(QStringLiteral("TOTALPAGES"), 9);
    // Numeric text with a decimal comma, used to see where the parser reads text as a number and
    // where it keeps it as text.
    m_names.values.insert(QStringLiteral("sVoto"), QStringLiteral("7,5"));
    frRegisterFunctionLibrary(QStringLiteral("EchoLibrary"),
                              [] { return std::make_unique<EchoLibrary>(); });
}

void tst_BrReportParser::cleanupTestCase()
{
    frUnRegisterFunctionLibrary(QStringLiteral("EchoLibrary"));
}

void tst_BrReportParser::calc_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integer") << "42"
                             << "42";
    QTest::newRow("decimal") << "2.5"
                             << "2,5";
    QTest::newRow("string") << "'Rossi'"
                            << "Rossi";
    QTest::newRow("doubled quote") << "'l''esame'"
                                   << "l'esame";
    QTest::newRow("double-quoted string") << "\"abc\""
                                          << "abc";
    QTest::newRow("precedence") << "2 + 3 * 4"
                                << "14";
    QTest::newRow("parentheses") << "(2 + 3) * 4"
                                 << "20";
    QTest::newRow("division") << "7 / 2"
                              << "3,5";
    QTest::newRow("div") << "7 div 2"
                         << "3";
    QTest::newRow("mod") << "7 mod 3"
                         << "1";
    QTest::newRow("unary minus") << "-3 + 5"
                                 << "2";
    // A text operand makes + join instead of add, and the number is converted to text first.
    QTest::newRow("concat") << "'Voto: ' + 7"
                            << "Voto: 7";
    QTest::newRow("concat names")
        << "[dmEmsRpt.xfddCand.sananomecogn] + ' (' + [fddCvt.ICVTVOTO] + ')'"
        << "Rossi Mario (12)";
    QTest::newRow("equal") << "1 = 1"
                           << "1";
    QTest::newRow("not equal") << "1 <> 1"
                               << "0";
    QTest::newRow("less") << "2 < 10"
                          << "1";
    QTest::newRow("string compare") << "'abc' < 'abd'"
                                    << "1";
    QTest::newRow("ge") << "60 >= 60"
                        << "1";
    // One numeric operand is enough to compare as numbers: 100 >= 60 holds. With two texts, as in
    // the next row, '1' sorts before '6' and the same comparison is false.
    QTest::newRow("numeric text against number") << "'100' >= 60"
                                                 << "1";
    QTest::newRow("two texts compare as texts") << "'100' >= '60'"
                                                << "0";
    // Text that is no number simply differs from a number here. Multiplying the same text is an
    // error, as errors_data shows.
    QTest::newRow("text against number") << "'abc' = 1"
                                         << "0";
    QTest::newRow("le") << "59 <= 58"
                        << "0";
    QTest::newRow("and") << "(1 = 1) and (2 = 3)"
                         << "0";
    QTest::newRow("or") << "1 = 2 or 2 = 2"
                        << "1";
    QTest::newRow("not") << "not (1 = 2)"
                         << "1";
    // Read as (not (1 = 2)) and (1 = 2), which is 0. If not covered the whole and, the result
    // would be 1.
    QTest::newRow("not binds tighter than and") << "not 1 = 2 and 1 = 2"
                                                << "0";
    QTest::newRow("comparison binds tighter") << "1 = 1 and 2 = 2"
                                              << "1";
    QTest::newRow("bracket name") << "[fddCvt.ICVTVOTO] * 2"
                                  << "24";
    QTest::newRow("dotted name") << "fddCvt.ICVTVOTO + 1"
                                 << "13";
    QTest::newRow("quoted field") << "fddCvt.\"ICVTVOTO\" + 1"
                                  << "13";
    QTest::newRow("name any case") << "[FDDCVT.icvtvoto]"
                                   << "12";
    // Brackets may hold an expression as well as a name; when no such name exists the content is
    // calculated.
    QTest::newRow("bracket expression") << "[1 + 2]"
                                        << "3";
    QTest::newRow("null plus") << "vuoto + 5"
                               << "5";
    QTest::newRow("null equals empty") << "vuoto = ''"
                                       << "1";
    // sVoto is text, so + joins 7,5 and 0,5 into 7,50,5. The next row shows * converting the same
    // text to a number, giving 15.
    QTest::newRow("numeric text") << "sVoto + 0.5"
                                  << "7,5"
                                     "0,5";
    QTest::newRow("numeric text times") << "sVoto * 2"
                                        << "15";
    QTest::newRow("true") << "true"
                          << "1";
    QTest::newRow("IF then") << "IF([lCanLode] = 1, 'con lode', '')"
                             << "con lode";
    // The branch not chosen must stay unevaluated: calculating 1 / 0 here would raise the division
    // error instead of returning no.
    QTest::newRow("IF else") << "IF(lCanLode = 0, 1 / 0, 'no')"
                             << "no";
    QTest::newRow("IF nested") << "IF(1 = 2, 'a', IF(2 = 2, 'b', 'c'))"
                               << "b";
    QTest::newRow("FORMATDATETIME") << "FORMATDATETIME([Formato data], [Data stampe])"
                                    << "30/06/2010";
    QTest::newRow("FORMATDATETIME underscores") << "FORMATDATETIME('__________', [Data stampe])"
                                                << "__________";
    QTest::newRow("FORMATDATETIME null") << "FORMATDATETIME('dd/mm/yyyy', vuoto)"
                                         << "";
    QTest::newRow("FORMATFLOAT") << "FORMATFLOAT('0.00', 7.5)"
                                 << "7,50";
    QTest::newRow("STR") << "STR(12) + STR(3)"
                         << "123";
    // Positions count from 1: the d of "di" is character 7 of 'Esame di Stato'. POS uses the same
    // count and keeps 0 for text not found.
    QTest::newRow("COPY") << "COPY('Esame di Stato', 7, 2)"
                          << "di";
    // A length beyond the end is cut to what remains, without an error.
    QTest::newRow("COPY past end") << "COPY('abc', 2, 10)"
                                   << "bc";
    QTest::newRow("POS") << "POS('di', 'Esame di Stato')"
                         << "7";
    QTest::newRow("POS missing") << "POS('x', 'abc')"
                                 << "0";
    QTest::newRow("LENGTH") << "LENGTH('abcd')"
                            << "4";
    QTest::newRow("TRIM") << "'[' + TRIM('  a b  ') + ']'"
                          << "[a b]";
    QTest::newRow("UPPERCASE") << "UPPERCASE('Rossi')"
                               << "ROSSI";
    QTest::newRow("LOWERCASE") << "lowercase('Rossi')"
                               << "rossi";
    QTest::newRow("function any case") << "uppercase('a')"
                                       << "A";
    QTest::newRow("PAGE") << "'Pagina ' + STR(PAGE()) + ' di ' + STR(PAGES())"
                          << "Pagina 3 di 9";
    QTest::newRow("PAGE#") << "[PAGE#] + 1"
                           << "4";
    QTest::newRow("ROUND") << "ROUND(7.46, 1)"
                           << "7,5";
    QTest::newRow("INT") << "INT(7.9)"
                         << "7";
    QTest::newRow("library") << "DOPPIO(fddCvt.ICVTVOTO + 1)"
                             << "26";
    QTest::newRow("library any case") << "doppio(2)"
                                      << "4";
    // DoFunction calls the parser while the parser is still inside its own call: NIDO(3)
    // calculates DOPPIO(3) + 1, so 6 + 1. The outer evaluation must keep its state across the
    // inner one.
    QTest::newRow("re-entrant") << "NIDO(3)"
                                << "7";
    // 4 from the first call plus DOPPIO(2) from the nested one, again 4.
    QTest::newRow("library inside expression") << "DOPPIO(2) + DOPPIO(DOPPIO(1))"
                                               << "8";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_BrReportParser::calc()
{
    QFETCH(QString, expr);
    QFETCH(QString, expected);
    TfrParser p(&m_names);
    // ToText makes the results comparable as strings: true becomes 1, false 0, and 3.5 becomes
    // 3,5.
    QCOMPARE(TfrParser::ToText(p.Calc(expr)), expected);
}

void tst_BrReportParser::errors_data()
{
    QTest::addColumn<QString>("expr");
    // A fragment of the message is enough, since the check uses contains and the parser may add
    // text around it.
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown name") << "sconosciuto + 1"
                                  << "Variabile o campo sconosciuto: sconosciuto";
    QTest::newRow("unknown function") << "NESSUNA(1)"
                                      << "Funzione sconosciuta: NESSUNA";
    QTest::newRow("unclosed string") << "'abc"
                                     << "testo non chiuso";
    QTest::newRow("unclosed paren") << "(1 + 2"
                                    << "manca ')'";
    // A complete expression followed by more input is refused rather than cut short at the 1.
    QTest::newRow("trailing") << "1 2"
                              << "testo in eccesso";
    QTest::newRow("division by zero") << "1 / 0"
                                      << "Divisione per zero";
    QTest::newRow("wrong arity") << "COPY('a', 1)"
                                 << "richiede 3 argomenti";
    QTest::newRow("bad char") << "1 ; 2"
                              << "carattere ';'";
    QTest::newRow("not a number") << "'abc' * 2"
                                  << "non è un numero valido";
}

void tst_BrReportParser::errors()
{
    QFETCH(QString, expr);
    QFETCH(QString, message);
    TfrParser p(&m_names);
    try {
        p.Calc(expr);
        // Reached when Calc returns normally, which means the faulty expression was accepted.
        QFAIL("no error");
    } catch (const EBrError &e) {
        QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
    }
}

void tst_BrReportParser::rawArguments()
{
    // The static list still holds the arguments from the library rows of calc, which run earlier.
    EchoLibrary::rawSeen.clear();
    TfrParser p(&m_names);
    // Arguments arrive trimmed but otherwise untouched. The comma inside 'a,b' and those of the
    // nested IF do not split, and IF(1,2,3) is passed on as text, not as its result.
    QCOMPARE(p.Calc(QStringLiteral("GREZZO( [fddCvt.ICVTVOTO] + 'a,b' , IF(1,2,3) )")).toString(),
             QStringLiteral("[fddCvt.ICVTVOTO] + 'a,b'|IF(1,2,3)"));
    QCOMPARE(EchoLibrary::rawSeen, QStringList{QStringLiteral("[fddCvt.ICVTVOTO] + 'a,b'")});
}

void tst_BrReportParser::libraryDispatchByPosition()
{
    // Counts on EchoLibrary being the one library registered at this point.
    QList<TfrFunctionLibrary *> libs = frFunctionLibraries();
    QCOMPARE(libs.size(), 1);
    QCOMPARE(libs.first()->List.indexOf(QStringLiteral("NIDO")), 2);
    QCOMPARE(libs.first()->Descriptions.at(0).Category, QStringLiteral("Prova"));
    QVariant v;
    // False tells the caller that the name is not in this library, so that the search can go on
    // elsewhere.
    QVERIFY(!libs.first()->OnFunction(QStringLiteral("ALTRA"), {}, v));
    // Called directly, outside a running Calc, so frParser() must supply a parser here too. The
    // name matches in any case, and the argument is the text 4, evaluated and doubled to 8.
    QVERIFY(libs.first()->OnFunction(QStringLiteral("doppio"), {QStringLiteral("4")}, v));
    QCOMPARE(v.toInt(), 8);
}

void tst_BrReportParser::registration()
{
    QVERIFY(frIsFunctionLibraryRegistered(QStringLiteral("EchoLibrary")));
    // The registry goes by name, so the same class under a second name counts as another library.
    frRegisterFunctionLibrary(QStringLiteral("Altra"),
                              [] { return std::make_unique<EchoLibrary>(); });
    QCOMPARE(frFunctionLibraries().size(), 2);
    // Removal ignores case as well, and it must take away just this entry: one library is left
    // afterwards.
    frUnRegisterFunctionLibrary(QStringLiteral("altra"));
    QCOMPARE(frFunctionLibraries().size(), 1);
    QVERIFY(!frIsFunctionLibraryRegistered(QStringLiteral("Altra")));
}

void tst_BrReportParser::splitArguments()
{
    // Commas split at the outer level alone; quotes, parentheses and square brackets shield the
    // ones inside, which gives four arguments here.
    QCOMPARE(TfrParser::SplitArguments(QStringLiteral("a, 'b,c', F(1, 2), [x, y]")),
             (QStringList{QStringLiteral("a"), QStringLiteral("'b,c'"), QStringLiteral("F(1, 2)"),
                          QStringLiteral("[x, y]")}));
    // Blank text means no arguments, not one empty argument.
    QVERIFY(TfrParser::SplitArguments(QStringLiteral("  ")).isEmpty());
}

QTEST_GUILESS_MAIN(tst_BrReportParser)
#include "tst_BrReportParser.moc"
