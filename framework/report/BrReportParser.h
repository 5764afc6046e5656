#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

// The expression language of the report engine.
//
//   literals      12  3.5  'text' (quote doubled inside)  "text"  true  false  null
//   names         [Data stampe]  [fddCvt.ICVTVOTO]  dmEmsRpt.fddCvt.ICVTVOTO  PAGE#
//   operators     + - * / div mod   = <> < > <= >=   and or not   ( )
//   calls         NAME(arg, ...): each argument reaches the function as its raw text
//
// Comparisons bind tighter than and/or. "+" adds numbers and joins texts. A name is asked of
// the value source (the report's get-value chain); a bracketed text that is no known name is
// evaluated as an expression. The parser keeps no state between calls, so a function can
// evaluate text while it is being called (Calc is re-entrant).

// What expressions reach: names and the report's own functions.
class TfrValueSource
{
public:
    virtual ~TfrValueSource() = default;
    // The value of a name; false when the name is unknown.
    virtual bool ResolveName(const QString &name, QVariant &value) = 0;
};

class TfrParser
{
public:
    explicit TfrParser(TfrValueSource *source = nullptr) : m_source(source) {}
    // Evaluates an expression; raises EBrError on a syntax error, an unknown name or function.
    QVariant Calc(const QString &expression);
    // Evaluates a name as the get-value chain does: known name first, else an expression.
    QVariant CalcName(const QString &name);
    TfrValueSource *Source() const { return m_source; }

    // Conversions the operators use (null reads as 0, "" or false).
    static bool IsNumber(const QVariant &v);
    static double ToNumber(const QVariant &v);
    static bool ToBool(const QVariant &v);
    static QString ToText(const QVariant &v);
    // The top-level arguments of a call's inner text, as raw texts.
    static QStringList SplitArguments(const QString &inner);

private:
    TfrValueSource *m_source;
};

// The parser of the report being prepared; outside a report, a parser without names.
TfrParser *frParser();
// Makes a report's parser current for the duration of its preparation (nullptr restores).
void frSetCurrentParser(TfrParser *parser);

// A library of report functions, registered by name and category and dispatched by position:
// OnFunction finds the called name (without regard to case) in List and calls DoFunction with
// its position. Arguments arrive as raw expression text (p1, p2, p3); a library evaluates them
// with frParser()->Calc when it needs their values.
class TfrFunctionLibrary
{
public:
    struct TfrFunctionDescription
    {
        QString Name;
        QString Category;
        QString Description;
    };

    TfrFunctionLibrary() = default;
    virtual ~TfrFunctionLibrary() = default;

    QStringList List;
    QVector<TfrFunctionDescription> Descriptions;
    void AddFunctionDesc(const QString &name, const QString &category, const QString &description);

    // True when the library knows the name (val then holds the result).
    virtual bool OnFunction(const QString &name, const QStringList &args, QVariant &val);

protected:
    virtual void DoFunction(int no, const QString &p1, const QString &p2, const QString &p3,
                            QVariant &val) = 0;
};

// The standard functions: IF, FORMATDATETIME, FORMATFLOAT, STR, COPY, POS, LENGTH, TRIM,
// UPPERCASE, LOWERCASE, DATE, TIME, NOW, PAGE, PAGES, ROUND, INT, FRAC.
class TfrStdFunctionLibrary : public TfrFunctionLibrary
{
public:
    TfrStdFunctionLibrary();
    bool OnFunction(const QString &name, const QStringList &args, QVariant &val) override;

protected:
    void DoFunction(int, const QString &, const QString &, const QString &, QVariant &) override {}
};

// Registration of libraries by class name, by explicit calls at program start. The engine makes
// the instance at registration and frees it when the class is unregistered.
using TfrFunctionLibraryFactory = std::function<std::unique_ptr<TfrFunctionLibrary>()>;
void frRegisterFunctionLibrary(const QString &className, const TfrFunctionLibraryFactory &factory);
void frUnRegisterFunctionLibrary(const QString &className);
bool frIsFunctionLibraryRegistered(const QString &className);
// The registered libraries in registration order, the standard library not included.
QList<TfrFunctionLibrary *> frFunctionLibraries();
