/*
 * Sorts database errors by searching the engine's English wording and turns them into Italian text
 * for the user. The three BrIs... tests recognise a refused login, an update conflict and a
 * missing permission; sentenceOf uses them to choose a sentence, and BrSqlErrorText joins it to
 * the original text. An error that none of them recognises goes to BrEngineErrorText.
 */
#include "BrSqlErrors.h"

#include "BrExceptions.h"

#include <QRegularExpression>

namespace {
// The word completes "il permesso di ...", so it must be a noun without an article. A privilege
// outside the list, such as REFERENCES, becomes the general "uso".
QString actionText(const QString &privilege)
{
    const QString p = privilege.toUpper();
    if (p == QLatin1String("SELECT"))
        return QStringLiteral("lettura");
    if (p == QLatin1String("INSERT"))
        return QStringLiteral("inserimento");
    if (p == QLatin1String("UPDATE"))
        return QStringLiteral("modifica");
    if (p == QLatin1String("DELETE"))
        return QStringLiteral("cancellazione");
    if (p == QLatin1String("EXECUTE"))
        return QStringLiteral("esecuzione");
    return QStringLiteral("uso");
}

// The preposition is part of the result because it changes with the gender of the Italian noun:
// "sulla tabella" but "sul generatore".
QString objectText(const QString &kind)
{
    const QString k = kind.toUpper();
    if (k == QLatin1String("TABLE"))
        return QStringLiteral("sulla tabella");
    if (k == QLatin1String("VIEW"))
        return QStringLiteral("sulla vista");
    if (k == QLatin1String("PROCEDURE"))
        return QStringLiteral("sulla procedura");
    if (k == QLatin1String("GENERATOR") || k == QLatin1String("SEQUENCE"))
        return QStringLiteral("sul generatore");
    return QStringLiteral("sull'oggetto");
}
} // namespace

// Searches the driver text as well as the database text, so the refusal is recognised in whichever
// of the two carries it.
bool BrIsLoginRefused(const QSqlError &error)
{
    const QString t = error.databaseText() + QLatin1Char(' ') + error.driverText();
    return t.contains(QLatin1String("user name and password are not defined"), Qt::CaseInsensitive);
}

// A lock conflict in a no-wait transaction counts too: there the statement fails at once instead
// of waiting for the other transaction to end.
bool BrIsUpdateConflict(const QSqlError &error)
{
    const QString t = error.databaseText();
    return t.contains(QLatin1String("update conflicts with concurrent update"),
                      Qt::CaseInsensitive) ||
           t.contains(QLatin1String("lock conflict on no wait transaction"), Qt::CaseInsensitive);
}

bool BrIsPermissionDenied(const QSqlError &error)
{
    return error.databaseText().contains(QLatin1String("no permission for"), Qt::CaseInsensitive);
}

namespace {
// The Italian sentence of the failures told from the error itself; empty for the others.
QString sentenceOf(const QSqlError &error, const QString &userName)
{
    if (BrIsLoginRefused(error))
        return QStringLiteral("Nome utente o password non validi: il server ha rifiutato "
                              "l'accesso. Controllare l'utente e la password (nella password "
                              "maiuscole e minuscole sono diverse).");
    if (BrIsUpdateConflict(error))
        return QStringLiteral("Un altro utente ha modificato gli stessi dati nel frattempo: "
                              "annullare, rileggere i dati e ripetere la modifica.");
    if (BrIsPermissionDenied(error)) {
        const QString t = error.databaseText();
        // From "no permission for SELECT access to TABLE CLIENTI" the captures are SELECT, TABLE
        // and CLIENTI, which give "lettura sulla tabella CLIENTI". An opening quote before the
        // name is left out. Text of another shape gets the general sentence further down.
        static const QRegularExpression what(
            QStringLiteral("no permission for (\\w+) access to (\\w+) \"?([A-Za-z0-9_$]+)"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression who(QStringLiteral("Effective user is ([A-Za-z0-9_$]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
        const auto m = what.match(t);
        const auto u = who.match(t);
        // The user named by the engine wins over the one passed in; with neither, the sentence
        // says just "L'utente".
        const QString named = u.hasMatch() ? u.captured(1) : userName;
        const QString user = named.isEmpty() ? QStringLiteral("L'utente")
                                             : QStringLiteral("L'utente %1").arg(named.toUpper());
        if (m.hasMatch())
            return QStringLiteral("%1 non ha il permesso di %2 %3 %4: chiedere "
                                  "all'amministratore del database.")
                .arg(user, actionText(m.captured(1)), objectText(m.captured(2)), m.captured(3));
        return QStringLiteral("%1 non ha i permessi per questa operazione sul database: chiedere "
                              "all'amministratore del database.")
            .arg(user);
    }
    return QString();
}
} // namespace

QString BrSqlErrorText(const QSqlError &error, const QString &userName)
{
    // The sentence first, the engine's own text kept below it for whoever must look further.
    const QString sentence = sentenceOf(error, userName);
    if (!sentence.isEmpty())
        return sentence + QStringLiteral("\n\n") + error.text();
    return BrEngineErrorText(error.text());
}
