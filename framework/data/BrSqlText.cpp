#include "BrSqlText.h"

TBrSqlScanner::TBrSqlScanner(QStringView sql, int from) : m_sql(sql), m_pos(from) {}

void TBrSqlScanner::JumpTo(int pos)
{
    m_pos = pos;
}

bool TBrSqlScanner::Next()
{
    const int n = int(m_sql.size());
    if (m_pos >= n)
        return false;
    m_start = m_pos;
    const QChar c = m_sql.at(m_pos);
    const QChar next = m_pos + 1 < n ? m_sql.at(m_pos + 1) : QChar();
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        m_kind = c == QLatin1Char('\'') ? skString : skName;
        int i = m_pos + 1;
        while (i < n) {
            if (m_sql.at(i) == c) {
                if (i + 1 < n && m_sql.at(i + 1) == c) {
                    i += 2; // a doubled quote stands for itself
                    continue;
                }
                ++i;
                break;
            }
            ++i;
        }
        m_end = std::min(i, n);
    } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        m_kind = skLineComment;
        const int end = int(m_sql.indexOf(QLatin1Char('\n'), m_pos));
        m_end = end < 0 ? n : end;
    } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        m_kind = skBlockComment;
        const int end = int(m_sql.indexOf(QLatin1String("*/"), m_pos + 2));
        m_end = end < 0 ? n : end + 2;
    } else {
        m_kind = skCode;
        m_end = m_pos + 1;
    }
    if (m_kind == skCode && c == QLatin1Char('(')) {
        m_depth = m_open++;
    } else if (m_kind == skCode && c == QLatin1Char(')')) {
        m_depth = --m_open;
    } else {
        m_depth = m_open;
    }
    m_pos = m_end;
    return true;
}

bool BrSqlNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool TBrSqlScanner::AtWordStart() const
{
    return m_kind == skCode && (m_start == 0 || !BrSqlNameChar(m_sql.at(m_start - 1)));
}

bool TBrSqlScanner::AtWord(QStringView word) const
{
    if (!AtWordStart())
        return false;
    const int after = m_start + int(word.size());
    if (after > m_sql.size() ||
        m_sql.mid(m_start, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    return after == m_sql.size() || !BrSqlNameChar(m_sql.at(after));
}

int BrSqlFindTopLevel(QStringView sql, QStringView word, int from)
{
    TBrSqlScanner s(sql, from);
    while (s.Next()) {
        if (s.Depth() == 0 && s.AtWord(word))
            return s.Start();
    }
    return -1;
}

QStringList BrSqlSplitTopLevel(QStringView text, bool keepEmptyLast)
{
    QStringList out;
    int start = 0;
    TBrSqlScanner s(text);
    while (s.Next()) {
        if (s.IsCode() && s.Depth() == 0 && s.Char() == QLatin1Char(',')) {
            out << text.mid(start, s.Start() - start).trimmed().toString();
            start = s.End();
        }
    }
    const QString last = text.mid(start).trimmed().toString();
    if (keepEmptyLast || !last.isEmpty())
        out << last;
    return out;
}

QString BrSqlStripComments(QStringView sql)
{
    QString out;
    out.reserve(sql.size());
    TBrSqlScanner s(sql);
    while (s.Next()) {
        if (s.Kind() == TBrSqlScanner::skBlockComment)
            out += QLatin1Char(' ');
        else if (s.Kind() != TBrSqlScanner::skLineComment)
            out += s.Piece();
    }
    return out;
}
