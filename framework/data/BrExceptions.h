#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The framework's exceptions. The application object shows what escapes an event handler
// in the message dialog; EBrAbort is the silent stop of an operation.
class EBrError : public std::exception
{
public:
    explicit EBrError(const QString &message, int code = 0);
    const QString &Message() const { return m_message; }
    int Code() const { return m_code; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    int m_code;
    QByteArray m_utf8;
};

class EBrInternalError : public EBrError
{
public:
    using EBrError::EBrError;
};

class EBrWarning : public EBrError
{
public:
    using EBrError::EBrError;
};

// A version or maintenance check refused the connection.
class EBrVersionError : public EBrError
{
public:
    using EBrError::EBrError;
};

// Stops the current operation without a message (a handler refused it).
class EBrAbort : public EBrError
{
public:
    EBrAbort() : EBrError(QString()) {}
};

// The engine's text of a common failure (database file missing, file locked or in use, server
// unreachable, database shut down, file not readable, not a database) with an Italian sentence
// before it; other texts as they are. BrSqlErrorText adds the failures told from a QSqlError.
QString BrEngineErrorText(const QString &engineText);

// Database errors: the text the user reads (BrSqlErrorText), the statement kept for the
// log (never its bound values).
class EBrDatabaseError : public EBrError
{
public:
    EBrDatabaseError(const QString &message, const QString &statement)
        : EBrError(message), m_statement(statement)
    {
    }
    const QString &Statement() const { return m_statement; }

private:
    QString m_statement;
};

// Logs the statement of a database error (its text, never the values bound to it); other
// exceptions log nothing here.
void BrLogStatementOf(const std::exception &e);
