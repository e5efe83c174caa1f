/*
 * Gathers free helper routines: an interface-text lookup through a registered function pointer,
 * path and URL string handling, list splitting and keyword counting, formatting of durations,
 * dates and byte sizes, conversion between HTML colours and a packed integer, version comparison,
 * POSIX file deletion, and discovery of web browsers from desktop entries. Every routine that
 * shows unit words goes through GlobalText, which yields empty strings until SetGlobalTextLookup
 * has stored a non-null function. TDateTime values count days from midnight of 30 December 1899,
 * with the time of day as the fraction. LoadInstalledBrowsers clears and refills the shared
 * InstalledBrowsers list.
 */
#include "settings/global_routines.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <pwd.h>

#ifndef OVL_VERSION_TEXT
// Used by ProgramVersionText when the build supplies no version text of its own.
#define OVL_VERSION_TEXT "0.0.0.0"
#endif

namespace ovl {

// ---- Interface texts ----------------------------------------------------------------

namespace {

// Null until SetGlobalTextLookup runs; being atomic, it can be stored and loaded from different
// threads without a lock.
std::atomic<GlobalTextLookup> g_textLookup{nullptr};

} // namespace

void SetGlobalTextLookup(GlobalTextLookup lookup)
{
    // Replaces any earlier lookup; storing null makes GlobalText return empty strings again.
    g_textLookup.store(lookup);
}

QString GlobalText(const char *id, TLanguageID language)
{
    const GlobalTextLookup lookup = g_textLookup.load();
    // With no lookup, every text is empty, so a duration reads as numbers followed by blanks with
    // no unit words.
    return lookup ? lookup(id, language) : QString();
}

// ---- Paths and URLs -----------------------------------------------------------------

QString AddTrailingBackslash(const QString &Path)
{
    // Appends '/' only when it is missing; an empty path stays empty, so JoinPath("", "a") gives
    // "a" rather than "/a".
    if (Path.isEmpty() || Path.endsWith(QLatin1Char('/')))
        return Path;
    return Path + QLatin1Char('/');
}

QString AddTrailingSlash(const QString &URL)
{
    if (URL.isEmpty() || URL.endsWith(QLatin1Char('/')))
        return URL;
    return URL + QLatin1Char('/');
}

QString JoinPath(const QString &Folder, const QString &RelativePath)
{
    QString rel = RelativePath;
    // Only one leading separator is removed, either '/' or '\\': JoinPath("/tmp", "\\a") gives
    // "/tmp/a".
    if (rel.startsWith(QLatin1Char('/')) || rel.startsWith(QLatin1Char('\\')))
        rel.remove(0, 1);
    return AddTrailingBackslash(Folder) + rel;
}

QString JoinURLPath(const QString &BaseURL, const QString &RelativePath)
{
    QString rel = RelativePath;
    if (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return AddTrailingSlash(BaseURL) + rel;
}

QString ExtractURLScheme(const QString &URL)
{
    // Text with no "://" is taken as http: "example.org/x" gives "http".
    const qsizetype p = URL.indexOf(QLatin1String("://"));
    if (p < 0)
        return QStringLiteral("http");
    return URL.left(p);
}

namespace {
QString cutAt(const QString &s, QChar c)
{
    const qsizetype p = s.indexOf(c);
    return p < 0 ? s : s.left(p);
}
} // namespace

QString ExtractURLHost(const QString &URL)
{
    QString s = URL;
    const qsizetype p = s.indexOf(QLatin1String("://"));
    if (p >= 0)
        s.remove(0, p + 3);
    s = cutAt(s, QLatin1Char('/'));
    s = cutAt(s, QLatin1Char(':'));
    s = cutAt(s, QLatin1Char('?'));
    s = cutAt(s, QLatin1Char('#'));
    return s;
}

QString ExtractURLFileName(const QString &URL)
{
    const QString host = ExtractURLHost(URL);
    QString rest;
    const qsizetype p = host.isEmpty() ? -1 : URL.indexOf(host, 0, Qt::CaseInsensitive);
    if (p >= 0) {
        rest = URL.mid(p + host.size());
    } else {
        rest = URL;
        if (rest.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
            rest.remove(0, 7);
        else if (rest.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            rest.remove(0, 8);
    }
    const qsizetype slash = rest.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? rest : rest.mid(slash + 1);
}

QString StripURLQuery(const QString &URL)
{
    return cutAt(URL, QLatin1Char('?'));
}

QString CutAtSemicolon(const QString &Text)
{
    return cutAt(Text, QLatin1Char(';'));
}

QString MakeSafeFileName(const QString &Name)
{
    QString s;
    s.reserve(Name.size());
    // A blank becomes '_' and '?' becomes '-'. Quotes, angle brackets, '|', '*', backslash,
    // control characters and DEL are dropped. '/' and ':' are kept, so the result can still name
    // subfolders.
    for (QChar c : Name) {
        switch (c.unicode()) {
        case ' ': s += QLatin1Char('_'); break;
        case '"': case '<': case '>': case '|': case '*': case '\\': break;
        case '?': s += QLatin1Char('-'); break;
        default:
            if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
                s += c;
        }
    }
    // No "." or ".." path segment: the name stays inside its folder.
    QStringList parts = s.split(QLatin1Char('/'));
    // "a/../b" becomes "a/_/b".
    for (QString &part : parts)
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            part = QStringLiteral("_");
    return parts.join(QLatin1Char('/'));
}

// ---- Texts and lists ----------------------------------------------------------------

QString ExtractBetween(const QString &Text, const QString &StartMarker, const QString &EndMarker)
{
    // Markers are found ignoring case, and the text between the first start marker and the first
    // end marker after it is returned. ExtractBetween("x<B>v</b>", "<b>", "</b>") gives "v". Empty
    // input or a missing marker gives an empty string.
    if (Text.isEmpty() || StartMarker.isEmpty() || EndMarker.isEmpty())
        return QString();
    const qsizetype p = Text.indexOf(StartMarker, 0, Qt::CaseInsensitive);
    if (p < 0)
        return QString();
    const qsizetype q = p + StartMarker.size();
    const qsizetype e = Text.indexOf(EndMarker, q, Qt::CaseInsensitive);
    if (e < 0)
        return QString();
    return Text.mid(q, e - q);
}

int CountChar(const QString &Text, QChar Ch)
{
    return static_cast<int>(Text.count(Ch));
}

// Counts occurrences that do not overlap, case-sensitively, with the pattern given first: "aa" in
// "aaaa" counts 2.
int CountSubstring(const QString &Pattern, const QString &Text)
{
    if (Pattern.isEmpty() || Text.isEmpty())
        return 0;
    int n = 0;
    qsizetype from = 0;
    while ((from = Text.indexOf(Pattern, from, Qt::CaseSensitive)) >= 0) {
        ++n;
        from += Pattern.size();
    }
    return n;
}

// The same non-overlapping count over bytes.
int CountSubstring(const QByteArray &Pattern, const QByteArray &Text)
{
    if (Pattern.isEmpty() || Text.isEmpty())
        return 0;
    int n = 0;
    qsizetype from = 0;
    while ((from = Text.indexOf(Pattern, from)) >= 0) {
        ++n;
        from += Pattern.size();
    }
    return n;
}

// The delimiter is first rewritten to CR LF, so the line splitter below handles both cases.
// "a,b,,c" with "," gives "a", "", "b", "c". The list is cleared first, and empty text leaves it
// empty.
void SplitToList(QStringList &List, const QString &Text, const QString &Delimiter)
{
    QString t = Text;
    if (!Delimiter.isEmpty())
        t.replace(Delimiter, QStringLiteral("\r\n"));
    // The text is set as lines: CR, LF and CR LF end a line; a final line break
    // gives no empty last line.
    List.clear();
    qsizetype pos = 0;
    const qsizetype n = t.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && t[end] != QLatin1Char('\r') && t[end] != QLatin1Char('\n'))
            ++end;
        List << t.mid(pos, end - pos);
        // CR LF counts as a single break, while a lone CR or LF each ends one line, so "a\n\nb"
        // gives "a", "", "b".
        if (end < n && t[end] == QLatin1Char('\r') && end + 1 < n && t[end + 1] == QLatin1Char('\n'))
            pos = end + 2;
        else
            pos = end + 1;
    }
}

// Appends to List without clearing it. Empty pieces between delimiters are kept, but a trailing
// delimiter adds none: "a;;b;" gives "a", "", "b", and ";a" gives "", "a".
void SplitStringToList(QStringList &List, const QString &Text, const QString &Delimiter)
{
    if (Delimiter.isEmpty()) {
        if (!Text.isEmpty())
            List << Text;
        return;
    }
    qsizetype pos = 0;
    const qsizetype n = Text.size();
    while (pos < n) {
        const qsizetype p = Text.indexOf(Delimiter, pos);
        if (p < 0) {
            List << Text.mid(pos);
            break;
        }
        List << Text.mid(pos, p - pos);
        pos = p + Delimiter.size();
    }
}

// An item ends at the separator or at a line break. Leading blanks are skipped, trailing blanks
// are kept and empty items are dropped. With ',' the text a, "b,c" ,d gives "a", "b,c" still
// quoted and followed by its blank, and "d".
QStringList SplitListItems(const QString &Text, QChar Separator)
{
    QStringList items;
    const qsizetype n = Text.size();
    qsizetype i = 0;
    auto isBreak = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    while (i < n) {
        // Skip blanks and line breaks at the start of an item.
        while (i < n && (Text[i] == QLatin1Char(' ') || isBreak(Text[i])))
            ++i;
        if (i >= n)
            break;
        QString item;
        while (i < n && Text[i] != Separator && !isBreak(Text[i])) {
            const QChar c = Text[i];
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                // A quoted part keeps its separators and its quotes.
                const qsizetype close = Text.indexOf(c, i + 1);
                // An unmatched quote takes the whole remaining text, separators and line breaks
                // included, into this item.
                if (close < 0) {
                    item += Text.mid(i);
                    i = n;
                    break;
                }
                item += Text.mid(i, close - i + 1);
                i = close + 1;
                continue;
            }
            item += c;
            ++i;
        }
        if (i < n)
            ++i; // the separator or line break
        if (!item.isEmpty())
            items << item;
    }
    return items;
}

// Returns -1 for empty text, so it can be told apart from text that holds only blanks and
// separators, which counts 0.
int CountListItems(const QString &Text)
{
    if (Text.isEmpty())
        return -1;
    return static_cast<int>(SplitListItems(Text).size());
}

// Returns -1 if either text is empty. Each listed keyword found as a case-sensitive substring adds
// one hit, so a keyword listed twice counts twice.
int FindKeywordsInText(const QString &KeywordList, const QString &Text, TKeywordCounts &Found,
                       QString &FoundText)
{
    if (KeywordList.isEmpty() || Text.isEmpty())
        return -1;
    Found.clear();
    FoundText.clear();
    int hits = 0;
    for (const QString &item : SplitListItems(KeywordList)) {
        if (!Text.contains(item, Qt::CaseSensitive))
            continue;
        ++hits;
        const QString key = item.trimmed();
        bool present = false;
        // When an item compares equal, ignoring case, to a stored trimmed key, that key's count
        // goes up instead of a new entry being added.
        for (auto &entry : Found) {
            if (entry.first.compare(item, Qt::CaseInsensitive) == 0) {
                ++entry.second;
                present = true;
                break;
            }
        }
        if (!present)
            Found.append({key, 1});
    }
    // Each entry is written as key, "#|TCS|#", count, "#|TS|#", for example "cat#|TCS|#2#|TS|#".
    for (const auto &entry : Found)
        FoundText += entry.first + QStringLiteral("#|TCS|#") + QString::number(entry.second) +
                     QStringLiteral("#|TS|#");
    return hits;
}

// ---- Durations, dates and numbers -----------------------------------------------------

namespace {
// Counts of zero or below add nothing. The singular text id is used only for exactly 1.
void appendPart(QString &out, qint64 n, const char *singular, const char *plural, TLanguageID lang)
{
    if (n <= 0)
        return;
    if (!out.isEmpty())
        out += QLatin1Char(' ');
    out += QString::number(n) + QLatin1Char(' ') + GlobalText(n == 1 ? singular : plural, lang);
}
} // namespace

// The parts are not carried over between units: 90 seconds stays "90" seconds rather than becoming
// a minute and a half.
QString FormatDurationParts(int Days, int Hours, int Minutes, int Seconds, TLanguageID Language)
{
    QString out;
    appendPart(out, Days, "txtDay", "txtDays", Language);
    appendPart(out, Hours, "txtHour", "txtHours", Language);
    appendPart(out, Minutes, "txtMinute", "txtMinutes", Language);
    appendPart(out, Seconds, "txtSecond", "txtSeconds", Language);
    return out;
}

QString FormatDurationParts(int Days, int Hours, int Minutes, int Seconds)
{
    return FormatDurationParts(Days, Hours, Minutes, Seconds, CurrentLanguage());
}

// 90061 gives 1 day, 1 hour, 1 minute and 1 second. Zero gives an empty string, and so does a
// negative value, because C++ remainders keep the sign of the dividend and every part comes out at
// zero or below.
QString SecondsToDurationText(qint64 Seconds, TLanguageID Language)
{
    QString out;
    appendPart(out, Seconds / 86400, "txtDay", "txtDays", Language);
    appendPart(out, (Seconds % 86400) / 3600, "txtHour", "txtHours", Language);
    appendPart(out, (Seconds % 3600) / 60, "txtMinute", "txtMinutes", Language);
    appendPart(out, Seconds % 60, "txtSecond", "txtSeconds", Language);
    return out;
}

QString SecondsToDurationText(qint64 Seconds)
{
    return SecondsToDurationText(Seconds, CurrentLanguage());
}

QString DateSpanToText(TDateTime A, TDateTime B, TLanguageID Language)
{
    // The absolute difference means the order of A and B does not matter. A year counts as 365.25
    // days and a month as 30.4375 days.
    const qint64 ms = std::llround(std::fabs(A - B) * 86400000.0);
    const qint64 yearMs = std::llround(365.25 * 86400000.0);
    const qint64 monthMs = std::llround(30.4375 * 86400000.0);
    const qint64 years = ms / yearMs;
    const qint64 allMonths = ms / monthMs;
    const qint64 days = ms / 86400000;
    const qint64 months = allMonths - 12 * years;
    // Days left after the whole months: 400 days gives 1 year, 13 - 12 = 1 month, and 400 -
    // trunc(13 × 30.4375 = 395.69) = 5 days.
    const qint64 restDays = days - static_cast<qint64>(std::trunc(allMonths * 30.4375));
    QString out;
    appendPart(out, years, "txtYear", "txtYears", Language);
    appendPart(out, months, "txtMonth", "txtMonths", Language);
    appendPart(out, restDays, "txtDay_2", "txtDays_2", Language);
    return out;
}

QString DateSpanToText(TDateTime A, TDateTime B)
{
    return DateSpanToText(A, B, CurrentLanguage());
}

// 3723000 ms gives t = 3723, so h = 1, m = 2 and s = 3. Once hours are shown, minutes are shown
// even when zero: 3600000 gives "1 … 0 … 0 …".
QString MillisecondsToText(int Milliseconds, TLanguageID Language)
{
    const QString sec = GlobalText("txtSecondS", Language);
    if (Milliseconds < 1000)
        return QStringLiteral("0 ") + sec;
    const int t = Milliseconds / 1000;
    const int h = t / 3600;
    const int m = t / 60 - h * 60;
    const int s = t - h * 3600 - m * 60;
    QStringList parts;
    if (h > 0)
        parts << QString::number(h) + QLatin1Char(' ') + GlobalText("txtHourS", Language);
    if (h > 0 || m > 0)
        parts << QString::number(m) + QLatin1Char(' ') + GlobalText("txtMinuteS", Language);
    parts << QString::number(s) + QLatin1Char(' ') + sec;
    return parts.join(QLatin1Char(' '));
}

QString MillisecondsToText(int Milliseconds)
{
    return MillisecondsToText(Milliseconds, CurrentLanguage());
}

// Only the time of day is used, taken from the fraction of the absolute value: 1.5 gives 43200. A
// rounding up to a full day is held at 86399.
qint64 TimeToSeconds(TDateTime Time)
{
    const double frac = std::fabs(Time) - std::floor(std::fabs(Time));
    qint64 ms = std::llround(frac * 86400000.0);
    if (ms >= 86400000)
        ms = 86400000 - 1;
    return ms / 1000;
}

// A quint16 tops out at 65535 seconds, so the result always stays below one day: 3600 gives 1/24.
TDateTime SecondsToTime(quint16 Seconds)
{
    const int h = Seconds / 3600;
    const int m = (Seconds - h * 3600) / 60;
    const int s = Seconds - h * 3600 - m * 60;
    return (h * 3600 + m * 60 + s) / 86400.0;
}

// Inserts from the right. "1234567" (7 characters) inserts at 4 and then at 1, giving "1,234,567";
// "123" is left as it is.
QString InsertThousandSeparators(const QString &Digits, QChar Separator)
{
    QString out = Digits;
    // Positions counted from 1 in the original text; inserting from the right keeps
    // the positions to the left valid.
    for (qsizetype i = Digits.size() - 2; i > 1; i -= 3)
        out.insert(i - 1, Separator);
    return out;
}

// Below 1024 the size is shown in bytes. Larger units switch once the value reaches 900, so
// 1,000,000 bytes is 976.6 KB and is shown as "0.95 MegaByte", with the number formatted by the
// default locale.
QString FormatByteSize(qint64 Bytes)
{
    const QLocale loc;
    double x = static_cast<double>(Bytes);
    if (x < 1024)
        return loc.toString(x, 'f', 0) + QStringLiteral(" Bytes");
    x /= 1024;
    if (x < 900)
        return loc.toString(x, 'f', 0) + QStringLiteral(" KiloByte");
    x /= 1024;
    if (x < 900)
        return loc.toString(x, 'f', 2) + QStringLiteral(" MegaByte");
    x /= 1024;
    if (x < 900)
        return loc.toString(x, 'f', 2) + QStringLiteral(" GigaByte");
    return loc.toString(x / 1024, 'f', 2) + QStringLiteral(" TeraByte");
}

// Only positive values are true; zero and negative values are false.
bool IntToBool(int Value)
{
    return Value > 0;
}

int BoolToInt(bool Value)
{
    return Value ? 1 : 0;
}

namespace {
const QDateTime &epochLocal()
{
    // Day zero of TDateTime, at local midnight.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch;
}
} // namespace

TDateTime DateTimeToTDateTime(const QDateTime &dt)
{
    // An invalid date gives 0, which is the same as the epoch itself.
    if (!dt.isValid())
        return 0;
    const QDateTime local = dt.toLocalTime();
    const qint64 days = epochLocal().date().daysTo(local.date());
    const double frac = local.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction is subtracted, so its size is still the time of day: day -1 at
    // 06:00 gives -1.25, and TDateTimeToDateTime turns -1.25 back into day -1 at 06:00.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime TDateTimeToDateTime(TDateTime value)
{
    const double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    const QDate date = epochLocal().date().addDays(static_cast<qint64>(whole));
    // Clamped to 23:59:59.999, because a fraction that rounds to a full day would produce an
    // invalid QTime.
    qint64 ms = std::llround(frac * 86400000.0);
    if (ms >= 86400000)
        ms = 86400000 - 1;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

TDateTime NowAsTDateTime()
{
    return DateTimeToTDateTime(QDateTime::currentDateTime());
}

// ---- Colours --------------------------------------------------------------------------

TColor HTMLColorToColor(const QString &Text)
{
    // "#FF8000" reads as r = FF, g = 80, b = 00 and is returned as 0x0080FF, with red in the low
    // byte. Any text that is not exactly six hex digits, with an optional '#', gives 0, the same
    // value as black.
    QString s = Text;
    if (s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    if (s.size() != 6)
        return 0;
    for (QChar c : s)
        if (!(c.unicode() < 128 && std::isxdigit(c.toLatin1())))
            return 0;
    bool ok = false;
    const uint rgb = s.toUInt(&ok, 16);
    if (!ok)
        return 0;
    const uint r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

QString ColorToHTMLColor(TColor Color)
{
    // A system colour (high byte set) has no fixed value here; its low three bytes
    // are taken as they stand.
    const auto c = static_cast<quint32>(Color);
    // The reverse of HTMLColorToColor: 0x0080FF gives "#FF8000".
    const uint r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// ---- Versions and files ---------------------------------------------------------------

QString ProgramVersionText()
{
    return QStringLiteral(OVL_VERSION_TEXT);
}

QString GetFileVersionText(const QString &FileName)
{
    // Only the running executable's own file, compared by canonical path so that links and
    // relative names match, reports the program version. Any other file gets the no-version text.
    const QString self = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QFileInfo fi(FileName);
    if (!self.isEmpty() && fi.exists() && fi.canonicalFilePath() == QFileInfo(self).canonicalFilePath())
        return ProgramVersionText();
    return GlobalText("txtNoVersionInformation", CurrentLanguage());
}

bool IsNewerVersion(const QString &Installed, const QString &Offered)
{
    if (Installed.isEmpty() || Offered.isEmpty())
        return false;
    auto parts = [](const QString &v) {
        // SplitListItems drops empty parts, so "1..2.3.4" reads as 1.2.3.4.
        const QStringList items = SplitListItems(v, QLatin1Char('.'));
        // A short or non-numeric version throws std::invalid_argument, which reaches the caller.
        if (items.size() < 4)
            throw std::invalid_argument("version text with fewer than four parts: " + v.toStdString());
        std::vector<qint64> out;
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            const qint64 n = items[i].trimmed().toLongLong(&ok);
            if (!ok)
                throw std::invalid_argument("version part is not a number: " + v.toStdString());
            out.push_back(n);
        }
        return out;
    };
    const auto a = parts(Installed);
    const auto b = parts(Offered);
    for (int i = 0; i < 3; ++i) {
        if (b[i] < a[i]) return false;
        if (b[i] > a[i]) return true;
    }
    return b[3] > a[3];
}

qint64 GetFileSize64(const QString &FileName)
{
    const QFileInfo fi(FileName);
    // -1 for a missing path or a non-file such as a folder, so an empty file (0) can be told
    // apart.
    if (!fi.exists() || !fi.isFile())
        return -1;
    return fi.size();
}

// ---- Operating system -----------------------------------------------------------------

bool IsInternetConnected()
{
    // Only local interfaces are inspected and nothing is sent. Any interface that is up, running
    // and not loopback, with an address that is neither loopback nor link-local, counts, including
    // a private LAN address.
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nif : interfaces) {
        const auto flags = nif.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &e : nif.addressEntries())
            if (!e.ip().isLoopback() && !e.ip().isLinkLocal())
                return true;
    }
    return false;
}

bool IsOnline()
{
    return IsInternetConnected();
}

// Returns true for every URL.
bool IsURLReachable(const QString &)
{
    return true;
}

// Returns false on every call.
bool IsWindows64()
{
    return false;
}

QString GetWindowsUserName()
{
    // The effective user's account name from the password database; if there is no entry, it falls
    // back to $USER. Either way it is cut to 256 characters.
    if (const passwd *pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name).left(256);
    return qEnvironmentVariable("USER").left(256);
}

QString GetSpecialFolderPath(QStandardPaths::StandardLocation FolderID)
{
    // May be empty when Qt knows no writable location of that kind.
    return QStandardPaths::writableLocation(FolderID);
}

QString GetDesktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

void WaitWithMessages(quint32 Milliseconds)
{
    // Waits in an event loop rather than spinning: the events of the thread run as
    // they come, and the processor stays free.
    QElapsedTimer timer;
    timer.start();
    while (static_cast<quint64>(timer.elapsed()) < Milliseconds) {
        const qint64 left = static_cast<qint64>(Milliseconds) - timer.elapsed();
        if (left <= 0)
            break;
        QEventLoop loop;
        // Slices of at most 50 ms make the loop check the elapsed time again. The timer's context
        // is this loop, so it quits only this loop. Events handled during the wait can call back
        // into the caller's code.
        QTimer::singleShot(static_cast<int>(std::min<qint64>(left, 50)), &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// ---- Files ----------------------------------------------------------------------------

bool DeleteToRecycleBin(const QString &Path)
{
    try {
        if (Path.isEmpty())
            return false;
        // Empty paths and failed moves give false.
        return QFile::moveToTrash(Path);
    } catch (...) {
        return false;
    }
}

namespace {

// Removes a directory tree without ever following a symbolic link: links are
// unlinked, directories entered only when lstat says they are real directories.
bool removeTree(const QByteArray &path)
{
    // lstat does not follow links, so a link inside the tree is unlinked and never entered.
    struct stat st{};
    if (::lstat(path.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(path.constData()) == 0;
    QDir dir(QFile::decodeName(path));
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    bool ok = true;
    for (const QString &name : names)
        ok = removeTree(path + '/' + QFile::encodeName(name)) && ok;
    // The folder can only be removed after its children; a failure anywhere makes the result
    // false.
    return ::rmdir(path.constData()) == 0 && ok;
}

bool matchesMask(const QString &name, const QString &mask)
{
    // "*.*" is treated as "everything" because the wildcard form would otherwise require a dot in
    // the name.
    if (mask.isEmpty() || mask == QLatin1String("*") || mask == QLatin1String("*.*"))
        return true;
    // The wildcard becomes an anchored pattern, so it must match the whole name, ignoring case.
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(mask),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

} // namespace

bool DeleteFolderTree(const QString &Folder)
{
    try {
        if (Folder.isEmpty())
            return false;
        QString f = Folder;
        // Trailing slashes are removed because lstat on "link/" resolves the link, which would
        // make a link to a folder look like a real folder. The size check keeps "/" as it is.
        while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
            f.chop(1);
        struct stat st{};
        if (::lstat(QFile::encodeName(f).constData(), &st) != 0)
            return false;
        if (S_ISLNK(st.st_mode)) {
            // A link to a folder: only the link goes.
            return ::unlink(QFile::encodeName(f).constData()) == 0;
        }
        // A path that is neither a link nor a folder gives false and is left in place.
        if (!S_ISDIR(st.st_mode))
            return false;
        return removeTree(QFile::encodeName(f));
    } catch (...) {
        return false;
    }
}

// Deletes the non-folder entries whose names match Mask, with links counted as non-folders. With
// Recurse, matching subfolders whose names do not start with '.' are emptied the same way and then
// removed.
void DeleteFilesInFolder(const QString &Folder, const QString &Mask, bool Recurse)
{
    QDir dir(Folder);
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList subfolders;
    for (const QString &name : names) {
        if (!matchesMask(name, Mask))
            continue;
        const QByteArray native = QFile::encodeName(JoinPath(Folder, name));
        struct stat st{};
        if (::lstat(native.constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (!name.startsWith(QLatin1Char('.')))
                subfolders << name;
            continue;
        }
        if (::unlink(native.constData()) != 0) {
            // Clear the attributes and try once more, ignoring the outcome.
            ::chmod(native.constData(), S_IRUSR | S_IWUSR);
            ::unlink(native.constData());
        }
    }
    if (!Recurse)
        return;
    for (const QString &name : subfolders) {
        const QString sub = JoinPath(Folder, name);
        ::chmod(QFile::encodeName(sub).constData(), S_IRWXU);
        DeleteFilesInFolder(AddTrailingBackslash(sub), Mask, true);
        // rmdir fails while anything is left inside, such as non-matching names or dot-folders.
        // The exception then leaves this call, and earlier deletions stay done.
        if (::rmdir(QFile::encodeName(sub).constData()) != 0)
            throw std::runtime_error("cannot remove folder " + sub.toStdString());
    }
}

// ---- Installed browsers -----------------------------------------------------------------

std::vector<TBrowserInfo> InstalledBrowsers;

namespace {

// "firefox %u" becomes "firefox". A '%' in the last position is kept, and simplified() collapses
// the blanks left behind.
QString stripFieldCodes(const QString &exec)
{
    // The desktop entry's field codes (%u, %U, %f, %F, %i, %c, %k, ...) are the
    // launcher's; "%%" is a literal percent sign.
    QString out;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == QLatin1Char('%') && i + 1 < exec.size()) {
            if (exec[i + 1] == QLatin1Char('%'))
                out += QLatin1Char('%');
            ++i;
            continue;
        }
        out += exec[i];
    }
    return out.simplified();
}

} // namespace

// Searches the user's data folder first, then the system folders, in the XDG order. Entries
// without a Name, an Exec line or the http scheme handler are skipped, as are those marked Hidden.
void LoadInstalledBrowsers()
{
    InstalledBrowsers.clear();
    QStringList dirs;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    dirs << dataHome;
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    dirs << dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);

    QSet<QString> seen;
    for (const QString &d : dirs) {
        QDirIterator it(d + QStringLiteral("/applications"), {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The id is the path relative to the applications folder, subfolders included. The
            // first file seen with a given id wins, so a user entry hides a system one.
            const QString id = QDir(d + QStringLiteral("/applications")).relativeFilePath(file);
            if (seen.contains(id))
                continue;
            seen.insert(id);
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            QString name, exec, mime;
            bool inEntry = false, hidden = false;
            while (!f.atEnd()) {
                const QString line = QString::fromUtf8(f.readLine()).trimmed();
                // Only keys in the [Desktop Entry] group count. A localised key such as "Name[de]"
                // does not equal "Name", so the unlocalised name is used.
                if (line.startsWith(QLatin1Char('['))) {
                    inEntry = line == QLatin1String("[Desktop Entry]");
                    continue;
                }
                if (!inEntry)
                    continue;
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                if (eq < 0)
                    continue;
                const QString key = line.left(eq).trimmed();
                const QString value = line.mid(eq + 1).trimmed();
                if (key == QLatin1String("Name"))
                    name = value;
                else if (key == QLatin1String("Exec"))
                    exec = value;
                else if (key == QLatin1String("MimeType"))
                    mime = value;
                else if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
                    hidden = true;
            }
            if (hidden)
                continue;
            if (!mime.split(QLatin1Char(';'), Qt::SkipEmptyParts).contains(QLatin1String("x-scheme-handler/http")))
                continue;
            const QString command = stripFieldCodes(exec);
            if (name.isEmpty() || command.isEmpty())
                continue;
            InstalledBrowsers.push_back({name, command});
        }
    }
    // The sort is stable, so browsers with the same name, ignoring case, keep the order in which
    // they were found.
    std::stable_sort(InstalledBrowsers.begin(), InstalledBrowsers.end(),
                     [](const TBrowserInfo &a, const TBrowserInfo &b) {
                         return a.BrowserName.compare(b.BrowserName, Qt::CaseInsensitive) < 0;
                     });
}

} // namespace ovl
