#include "BrReportParser.h"

#include "BrExceptions.h"
#include "BrReportFormat.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <vector>

namespace {

enum TokKind { tkEnd, tkNumber, tkString, tkName, tkBracket, tkOp, tkLParen, tkRParen, tkComma };

struct Token
{
    TokKind kind = tkEnd;
    QString text;
    int start = 0; // position in the source
    int end = 0;   // one past the last character
};

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') ||
           c == QLatin1Char('.');
}

// Index of the bracket closing the one at pos (nesting and quotes respected); -1 when none.
int matchBracket(const QString &s, int pos)
{
    int depth = 0;
    QChar quote;
    for (int i = pos; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || (c == QLatin1Char('"') && depth > 0))
            quote = c;
        else if (c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(']') && --depth == 0)
            return i;
    }
    return -1;
}

std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    int i = 0;
    const int n = int(s.size());
    auto fail = [&](const QString &why) {
        throw EBrError(QStringLiteral("Espressione non valida (%1): %2").arg(why, s));
    };
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.start = i;
        if (c.isDigit()) {
            int j = i;
            while (j < n && s.at(j).isDigit())
                ++j;
            if (j + 1 < n && s.at(j) == QLatin1Char('.') && s.at(j + 1).isDigit()) {
                ++j;
                while (j < n && s.at(j).isDigit())
                    ++j;
            }
            t.kind = tkNumber;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString text;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s.at(j) == c) {
                    if (j + 1 < n && s.at(j + 1) == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                text += s.at(j++);
            }
            if (!closed)
                fail(QStringLiteral("testo non chiuso"));
            t.kind = tkString;
            t.text = text;
            i = j;
        } else if (c == QLatin1Char('[')) {
            const int close = matchBracket(s, i);
            if (close < 0)
                fail(QStringLiteral("parentesi quadra non chiusa"));
            t.kind = tkBracket;
            t.text = s.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
        } else if (isNameStart(c)) {
            int j = i;
            QString text;
            while (j < n) {
                const QChar d = s.at(j);
                if (isNameChar(d)) {
                    text += d;
                    ++j;
                } else if (d == QLatin1Char('"') && text.endsWith(QLatin1Char('.'))) {
                    // dataset."Field"
                    const int close = s.indexOf(QLatin1Char('"'), j + 1);
                    if (close < 0)
                        fail(QStringLiteral("nome di campo non chiuso"));
                    text += s.mid(j + 1, close - j - 1);
                    j = close + 1;
                } else {
                    break;
                }
            }
            t.kind = tkName;
            t.text = text;
            i = j;
        } else if (c == QLatin1Char('(')) {
            t.kind = tkLParen;
            ++i;
        } else if (c == QLatin1Char(')')) {
            t.kind = tkRParen;
            ++i;
        } else if (c == QLatin1Char(',')) {
            t.kind = tkComma;
            ++i;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
            t.kind = tkOp;
            t.text = c;
            ++i;
            if (i < n && (s.at(i) == QLatin1Char('=') ||
                          (c == QLatin1Char('<') && s.at(i) == QLatin1Char('>')))) {
                t.text += s.at(i);
                ++i;
            }
        } else if (QStringLiteral("+-*/=").contains(c)) {
            t.kind = tkOp;
            t.text = c;
            ++i;
        } else {
            fail(QStringLiteral("carattere '%1'").arg(c));
        }
        t.end = i;
        out.push_back(t);
    }
    Token end;
    end.start = end.end = n;
    out.push_back(end);
    return out;
}

bool isKeyword(const Token &t, const char *word)
{
    return t.kind == tkName && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QVariant numberValue(double d)
{
    if (d == std::floor(d) && std::fabs(d) < 9e15)
        return QVariant(qint64(d));
    return QVariant(d);
}

bool isDateLike(const QVariant &v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

QDateTime toDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString s = TfrParser::ToText(v).trimmed();
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(s, QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    return dt;
}

TfrParser *g_current = nullptr;

class Evaluator
{
public:
    Evaluator(TfrParser *parser, const QString &source)
        : m_parser(parser), m_src(source), m_toks(tokenize(source))
    {
    }

    QVariant run()
    {
        if (m_toks.front().kind == tkEnd)
            return QVariant();
        QVariant v = orExpr();
        if (cur().kind != tkEnd)
            fail(QStringLiteral("testo in eccesso"));
        return v;
    }

private:
    const Token &cur() const { return m_toks[m_pos]; }
    void advance() { ++m_pos; }
    [[noreturn]] void fail(const QString &why) const
    {
        throw EBrError(QStringLiteral("Espressione non valida (%1): %2").arg(why, m_src));
    }

    QVariant orExpr()
    {
        QVariant v = andExpr();
        while (isKeyword(cur(), "or")) {
            advance();
            const QVariant r = andExpr();
            v = TfrParser::ToBool(v) || TfrParser::ToBool(r);
        }
        return v;
    }

    QVariant andExpr()
    {
        QVariant v = notExpr();
        while (isKeyword(cur(), "and")) {
            advance();
            const QVariant r = notExpr();
            v = TfrParser::ToBool(v) && TfrParser::ToBool(r);
        }
        return v;
    }

    QVariant notExpr()
    {
        if (isKeyword(cur(), "not")) {
            advance();
            return !TfrParser::ToBool(notExpr());
        }
        return comparison();
    }

    static bool numeric(const QVariant &v)
    {
        if (TfrParser::IsNumber(v))
            return true;
        if (v.typeId() != QMetaType::QString)
            return false;
        bool ok = false;
        v.toString().trimmed().toDouble(&ok);
        return ok;
    }

    static int compare(const QVariant &a, const QVariant &b)
    {
        const bool an = a.isNull() || !a.isValid();
        const bool bn = b.isNull() || !b.isValid();
        if (isDateLike(a) || isDateLike(b)) {
            const QDateTime x = toDateTime(a), y = toDateTime(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        // A number against a numeric text compares as numbers (a score read as text).
        if ((numeric(a) || an) && (numeric(b) || bn) && !(an && bn) &&
            (TfrParser::IsNumber(a) || TfrParser::IsNumber(b) || an || bn)) {
            const double x = TfrParser::ToNumber(a), y = TfrParser::ToNumber(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        return QString::compare(TfrParser::ToText(a), TfrParser::ToText(b), Qt::CaseSensitive);
    }

    QVariant comparison()
    {
        QVariant v = additive();
        if (cur().kind == tkOp &&
            (cur().text == QLatin1String("=") || cur().text.startsWith(QLatin1Char('<')) ||
             cur().text.startsWith(QLatin1Char('>')))) {
            const QString op = cur().text;
            advance();
            const QVariant r = additive();
            const int c = compare(v, r);
            if (op == QLatin1String("="))
                return c == 0;
            if (op == QLatin1String("<>"))
                return c != 0;
            if (op == QLatin1String("<"))
                return c < 0;
            if (op == QLatin1String(">"))
                return c > 0;
            if (op == QLatin1String("<="))
                return c <= 0;
            return c >= 0;
        }
        return v;
    }

    static bool numericOperand(const QVariant &v)
    {
        return !v.isValid() || v.isNull() || TfrParser::IsNumber(v);
    }

    QVariant additive()
    {
        QVariant v = multiplicative();
        while (cur().kind == tkOp &&
               (cur().text == QLatin1String("+") || cur().text == QLatin1String("-"))) {
            const bool plus = cur().text == QLatin1String("+");
            advance();
            const QVariant r = multiplicative();
            if (plus && !(numericOperand(v) && numericOperand(r)))
                v = TfrParser::ToText(v) + TfrParser::ToText(r);
            else
                v = numberValue(plus ? TfrParser::ToNumber(v) + TfrParser::ToNumber(r)
                                     : TfrParser::ToNumber(v) - TfrParser::ToNumber(r));
        }
        return v;
    }

    QVariant multiplicative()
    {
        QVariant v = unary();
        for (;;) {
            QString op;
            if (cur().kind == tkOp &&
                (cur().text == QLatin1String("*") || cur().text == QLatin1String("/")))
                op = cur().text;
            else if (isKeyword(cur(), "div"))
                op = QStringLiteral("div");
            else if (isKeyword(cur(), "mod"))
                op = QStringLiteral("mod");
            else
                break;
            advance();
            const QVariant r = unary();
            const double x = TfrParser::ToNumber(v), y = TfrParser::ToNumber(r);
            if (op == QLatin1String("*")) {
                v = numberValue(x * y);
                continue;
            }
            if (y == 0)
                throw EBrError(QStringLiteral("Divisione per zero: %1").arg(m_src));
            if (op == QLatin1String("/")) {
                v = QVariant(x / y);
            } else {
                const qint64 a = qint64(std::trunc(x)), b = qint64(std::trunc(y));
                if (b == 0)
                    throw EBrError(QStringLiteral("Divisione per zero: %1").arg(m_src));
                v = QVariant(op == QLatin1String("div") ? a / b : a % b);
            }
        }
        return v;
    }

    QVariant unary()
    {
        if (cur().kind == tkOp && cur().text == QLatin1String("-")) {
            advance();
            return numberValue(-TfrParser::ToNumber(unary()));
        }
        if (cur().kind == tkOp && cur().text == QLatin1String("+")) {
            advance();
            return numberValue(TfrParser::ToNumber(unary()));
        }
        return primary();
    }

    QVariant primary()
    {
        const Token t = cur();
        switch (t.kind) {
        case tkNumber:
            advance();
            return t.text.contains(QLatin1Char('.')) ? QVariant(t.text.toDouble())
                                                     : QVariant(t.text.toLongLong());
        case tkString:
            advance();
            return t.text;
        case tkLParen: {
            advance();
            QVariant v = orExpr();
            if (cur().kind != tkRParen)
                fail(QStringLiteral("manca ')'"));
            advance();
            return v;
        }
        case tkBracket:
            advance();
            return m_parser->CalcName(t.text);
        case tkName: {
            advance();
            if (cur().kind == tkLParen)
                return call(t.text);
            if (t.text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return true;
            if (t.text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return false;
            if (t.text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
                return QVariant();
            QVariant v;
            if (m_parser->Source() && m_parser->Source()->ResolveName(t.text, v))
                return v;
            throw EBrError(QStringLiteral("Variabile o campo sconosciuto: %1").arg(t.text));
        }
        default:
            fail(QStringLiteral("valore atteso"));
        }
    }

    QVariant call(const QString &name)
    {
        // cur() is '(': find the matching ')' and take the raw text in between.
        const int open = cur().start;
        int depth = 0;
        size_t j = m_pos;
        for (; j < m_toks.size(); ++j) {
            if (m_toks[j].kind == tkLParen)
                ++depth;
            else if (m_toks[j].kind == tkRParen && --depth == 0)
                break;
            else if (m_toks[j].kind == tkEnd)
                fail(QStringLiteral("manca ')'"));
        }
        const int close = m_toks[j].start;
        m_pos = j + 1;
        const QStringList args = TfrParser::SplitArguments(m_src.mid(open + 1, close - open - 1));
        QVariant val;
        // Libraries evaluate their arguments with frParser(): the parser that calls them.
        TfrParser *previous = g_current;
        g_current = m_parser;
        struct Restore
        {
            TfrParser *p;
            ~Restore() { g_current = p; }
        } restore{previous};
        static TfrStdFunctionLibrary std;
        if (std.OnFunction(name, args, val))
            return val;
        for (TfrFunctionLibrary *lib : frFunctionLibraries()) {
            if (lib->OnFunction(name, args, val))
                return val;
        }
        throw EBrError(QStringLiteral("Funzione sconosciuta: %1").arg(name));
    }

    TfrParser *m_parser;
    QString m_src;
    std::vector<Token> m_toks;
    size_t m_pos = 0;
};

struct Registered
{
    QString className;
    std::unique_ptr<TfrFunctionLibrary> library;
};

std::vector<Registered> &registry()
{
    static std::vector<Registered> r;
    return r;
}

} // namespace

QVariant TfrParser::Calc(const QString &expression)
{
    Evaluator e(this, expression);
    return e.run();
}

QVariant TfrParser::CalcName(const QString &name)
{
    QVariant v;
    if (m_source && m_source->ResolveName(name, v))
        return v;
    return Calc(name);
}

bool TfrParser::IsNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

double TfrParser::ToNumber(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    if (IsNumber(v))
        return v.toDouble();
    QString s = ToText(v).trimmed();
    if (s.isEmpty())
        return 0;
    bool ok = false;
    double d = s.toDouble(&ok);
    if (!ok) {
        d = QString(s).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            throw EBrError(QStringLiteral("'%1' non è un numero valido").arg(s));
    }
    return d;
}

bool TfrParser::ToBool(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (IsNumber(v))
        return v.toDouble() != 0;
    const QString s = ToText(v).trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s.isEmpty())
        return false;
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok ? d != 0 : true;
}

QString TfrParser::ToText(const QVariant &v)
{
    return BrReportFormat::ValueText(v);
}

QStringList TfrParser::SplitArguments(const QString &inner)
{
    QStringList out;
    if (inner.trimmed().isEmpty())
        return out;
    int depth = 0;
    QChar quote;
    QString cur;
    for (int i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur.trimmed();
    return out;
}

TfrParser *frParser()
{
    static TfrParser plain;
    return g_current ? g_current : &plain;
}

void frSetCurrentParser(TfrParser *parser)
{
    g_current = parser;
}

void TfrFunctionLibrary::AddFunctionDesc(const QString &name, const QString &category,
                                         const QString &description)
{
    Descriptions.push_back({name, category, description});
}

bool TfrFunctionLibrary::OnFunction(const QString &name, const QStringList &args, QVariant &val)
{
    for (int i = 0; i < List.size(); ++i) {
        if (List.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            DoFunction(i, args.value(0), args.value(1), args.value(2), val);
            return true;
        }
    }
    return false;
}

TfrStdFunctionLibrary::TfrStdFunctionLibrary()
{
    List << QStringLiteral("IF") << QStringLiteral("FORMATDATETIME")
         << QStringLiteral("FORMATFLOAT") << QStringLiteral("STR") << QStringLiteral("COPY")
         << QStringLiteral("POS") << QStringLiteral("LENGTH") << QStringLiteral("TRIM")
         << QStringLiteral("UPPERCASE") << QStringLiteral("LOWERCASE") << QStringLiteral("DATE")
         << QStringLiteral("TIME") << QStringLiteral("NOW") << QStringLiteral("PAGE")
         << QStringLiteral("PAGES") << QStringLiteral("ROUND") << QStringLiteral("INT")
         << QStringLiteral("FRAC");
}

bool TfrStdFunctionLibrary::OnFunction(const QString &name, const QStringList &args, QVariant &val)
{
    const int no = int(List.indexOf(name.toUpper()));
    if (no < 0)
        return false;
    TfrParser *p = frParser();
    auto need = [&](int count) {
        if (args.size() != count)
            throw EBrError(
                QStringLiteral("La funzione %1 richiede %2 argomenti").arg(List.at(no)).arg(count));
    };
    auto arg = [&](int i) { return p->Calc(args.at(i)); };
    switch (no) {
    case 0: // IF(condition, then, else): only the branch taken is evaluated
        need(3);
        val = TfrParser::ToBool(arg(0)) ? arg(1) : arg(2);
        break;
    case 1: { // FORMATDATETIME(pattern, date)
        need(2);
        const QVariant d = arg(1);
        if (d.isNull() || !d.isValid()) {
            val = QString();
            break;
        }
        val = BrReportFormat::FormatDateTime(TfrParser::ToText(arg(0)), toDateTime(d));
        break;
    }
    case 2: // FORMATFLOAT(pattern, number)
        need(2);
        val = BrReportFormat::FormatFloat(TfrParser::ToText(arg(0)), TfrParser::ToNumber(arg(1)));
        break;
    case 3: // STR(value)
        need(1);
        val = TfrParser::ToText(arg(0));
        break;
    case 4: { // COPY(text, index from 1, count)
        need(3);
        const QString s = TfrParser::ToText(arg(0));
        const int from = qMax(1, int(TfrParser::ToNumber(arg(1))));
        const int count = qMax(0, int(TfrParser::ToNumber(arg(2))));
        val = s.mid(from - 1, count);
        break;
    }
    case 5: // POS(sub, text): 1-based, 0 when absent
        need(2);
        val = qint64(TfrParser::ToText(arg(1)).indexOf(TfrParser::ToText(arg(0))) + 1);
        break;
    case 6:
        need(1);
        val = qint64(TfrParser::ToText(arg(0)).size());
        break;
    case 7:
        need(1);
        val = TfrParser::ToText(arg(0)).trimmed();
        break;
    case 8:
        need(1);
        val = TfrParser::ToText(arg(0)).toUpper();
        break;
    case 9:
        need(1);
        val = TfrParser::ToText(arg(0)).toLower();
        break;
    case 10:
        need(0);
        val = QDate::currentDate();
        break;
    case 11:
        need(0);
        val = QTime::currentTime();
        break;
    case 12:
        need(0);
        val = QDateTime::currentDateTime();
        break;
    case 13:
        need(0);
        val = p->CalcName(QStringLiteral("PAGE#"));
        break;
    case 14:
        need(0);
        val = p->CalcName(QStringLiteral("TOTALPAGES"));
        break;
    case 15: { // ROUND(number[, decimals])
        if (args.size() != 1 && args.size() != 2)
            need(1);
        const double x = TfrParser::ToNumber(arg(0));
        const int dec = args.size() == 2 ? int(TfrParser::ToNumber(arg(1))) : 0;
        const double f = std::pow(10.0, dec);
        val = numberValue(std::round(x * f) / f);
        break;
    }
    case 16:
        need(1);
        val = qint64(std::trunc(TfrParser::ToNumber(arg(0))));
        break;
    case 17: {
        need(1);
        const double x = TfrParser::ToNumber(arg(0));
        val = x - std::trunc(x);
        break;
    }
    }
    return true;
}

void frRegisterFunctionLibrary(const QString &className, const TfrFunctionLibraryFactory &factory)
{
    frUnRegisterFunctionLibrary(className);
    registry().push_back({className, factory()});
}

void frUnRegisterFunctionLibrary(const QString &className)
{
    auto &r = registry();
    for (auto it = r.begin(); it != r.end(); ++it) {
        if (it->className.compare(className, Qt::CaseInsensitive) == 0) {
            r.erase(it);
            return;
        }
    }
}

bool frIsFunctionLibraryRegistered(const QString &className)
{
    for (const auto &e : registry()) {
        if (e.className.compare(className, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<TfrFunctionLibrary *> frFunctionLibraries()
{
    QList<TfrFunctionLibrary *> out;
    for (const auto &e : registry())
        out << e.library.get();
    return out;
}
