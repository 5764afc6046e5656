#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Walks the text of an SQL statement piece by piece and tells the code from what is not code:
// string constants ('it''s'), double-quoted names ("A""B"), line comments (-- up to the end of
// the line, the line end not included) and block comments (/* */). An unterminated constant,
// name or comment runs to the end of the text. Every character of code is a piece of its own;
// the brackets of the code are counted.
class TBrSqlScanner
{
public:
    enum TKind { skCode, skString, skName, skLineComment, skBlockComment };

    explicit TBrSqlScanner(QStringView sql, int from = 0);

    // Moves to the next piece; false at the end of the text.
    bool Next();
    // Goes on from a position (after a piece the caller consumed itself); the bracket count stays.
    void JumpTo(int pos);

    TKind Kind() const { return m_kind; }
    bool IsCode() const { return m_kind == skCode; }
    bool IsComment() const { return m_kind == skLineComment || m_kind == skBlockComment; }
    int Start() const { return m_start; }
    int End() const { return m_end; }
    QStringView Piece() const { return m_sql.mid(m_start, m_end - m_start); }
    // The character of a code piece.
    QChar Char() const { return m_sql.at(m_start); }
    // Brackets open around the piece (a bracket itself counts at the level outside it).
    int Depth() const { return m_depth; }
    // A code piece that starts a word: the character before it is no name character.
    bool AtWordStart() const;
    // The code at the piece starts with the word (case-insensitive), a whole word.
    bool AtWord(QStringView word) const;

private:
    QStringView m_sql;
    int m_pos;
    int m_start = 0;
    int m_end = 0;
    int m_depth = 0;
    int m_open = 0;
    TKind m_kind = skCode;
};

// A letter, digit, '_' or '$': a character of an unquoted name.
bool BrSqlNameChar(QChar c);
// Index of a word at bracket level 0 in the code of the text, from a position; -1 when none.
int BrSqlFindTopLevel(QStringView sql, QStringView word, int from = 0);
// The parts of a list split at the commas of its code at bracket level 0, trimmed; the last
// part is kept even when empty only if keepEmptyLast.
QStringList BrSqlSplitTopLevel(QStringView text, bool keepEmptyLast = true);
// The text without its comments: a block comment becomes one blank, a line comment goes (its
// line end stays).
QString BrSqlStripComments(QStringView sql);
