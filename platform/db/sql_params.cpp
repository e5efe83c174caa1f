// ":NAME" parameters to "?" positions. Quoted text, quoted identifiers and comments
// are copied unchanged, so a ':' there never becomes a parameter.
#include "platform/db/database.h"

namespace ovl::db {

namespace {

// Only ASCII letters and '_' can start a name, so text such as ":1" or ":=" is copied unchanged
// and never becomes a parameter.
bool isNameStart(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || c == QLatin1Char('_');
}

// Digits and '$' may follow the first character; this same test also decides where a leading word
// ends.
bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('$');
}

// Bracket openers pair with their mirror image, and any other delimiter closes itself, so q'!x!'
// ends at "!'".
QChar closingQuote(QChar open)
{
    switch (open.unicode()) {
    case '(': return QLatin1Char(')');
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case '<': return QLatin1Char('>');
    default: return open;
    }
}

// The first words of the statement, upper case, skipping white space and comments.
QStringList leadingWords(const QString &sql, int count)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n && words.size() < count) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if (isNameChar(sql[i])) {
            qsizetype j = i;
            while (j < n && isNameChar(sql[j]))
                ++j;
            words.append(sql.mid(i, j - i).toUpper());
            i = j;
        } else {
            // The scan stops at the first character that is not space, a comment or a name
            // character, so "(SELECT" yields an empty list.
            break;
        }
    }
    return words;
}

// Statements with a procedural body (EXECUTE BLOCK, CREATE PROCEDURE, triggers, ...)
// use ":name" for their own variables; those are left as they are.
bool hasProceduralBody(const QString &sql)
{
    const QStringList words = leadingWords(sql, 2);
    if (words.isEmpty())
        return false;
    const QString &first = words.first();
    if (first == QLatin1String("CREATE") || first == QLatin1String("ALTER") || first == QLatin1String("RECREATE"))
        return true;
    // EXECUTE not followed by BLOCK, such as EXECUTE PROCEDURE, still gets named-parameter
    // translation.
    return first == QLatin1String("EXECUTE") && words.size() > 1 && words[1] == QLatin1String("BLOCK");
}

} // namespace

TranslatedSql translateNamedParameters(const QString &sql)
{
    TranslatedSql out;
    // For a procedural statement, ":name" is copied as text, but each '?' is still recorded as a
    // position.
    const bool named = !hasProceduralBody(sql);
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Appends sql from i up to end and moves i there; callers clamp end to n so the copy never
    // runs past the input.
    auto copyUntil = [&](qsizetype end) {
        out.sql += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // '...' and "..." with the quote doubled inside.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote is an escaped quote inside the literal ('it''s'), so both
                    // characters are skipped. An unclosed literal runs to the end of the text.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            copyUntil(qMin(j, n));
        } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'') && i + 2 < n
                   && (i == 0 || !isNameChar(sql[i - 1]))) {
            // q'{...}' with a chosen delimiter.
            const QChar close = closingQuote(sql[i + 2]);
            // The body starts after the delimiter and ends at the closing character followed by a
            // quote; if none is found, j stops at n-1 and the rest is copied.
            qsizetype j = i + 3;
            while (j + 1 < n && !(sql[j] == close && sql[j + 1] == QLatin1Char('\'')))
                ++j;
            copyUntil(qMin(j + 2, n));
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            // Copying stops before the newline, which the final branch then copies as ordinary
            // text.
            copyUntil(j < 0 ? n : j);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            copyUntil(j < 0 ? n : j + 2);
        } else if (named && c == QLatin1Char(':') && i + 1 < n && isNameStart(next)) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // Names are upper-cased, so ":id" and ":ID" match, and a repeated name gets one
            // position per use. For example, "a=:id AND b=?" becomes "a=? AND b=?" with positions
            // ["ID", ""].
            out.positions.append(sql.mid(i + 1, j - i - 1).toUpper());
            out.sql += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('?')) {
            // An empty name marks a plain positional '?', which keeps the list aligned with the
            // placeholders in the output.
            out.positions.append(QString());
            out.sql += c;
            ++i;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

} // namespace ovl::db
