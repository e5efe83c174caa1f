/*
 * Formats table texts and the program's own patterns in a printf-like way. FormatArg holds one
 * value tagged with its kind and converts it to whatever kind a placeholder asks for.
 * formatPattern copies the pattern one character at a time. For each placeholder it parses index,
 * flag, width, precision and type, takes the next argument through a shared cursor and pads the
 * result. fixed and groupDigits write fixed-point numbers with the default QLocale's separators,
 * which publish in texts.cpp sets.
 */
#include "texts/text_format.h"

#include "texts/texts.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ovl::texts {

// Doubles are rounded half away from zero, so 2.5 gives 3 and -2.5 gives -3. NaN and infinities
// give 0. Text that does not parse as a whole, such as "12abc", also gives 0.
std::int64_t FormatArg::toInt() const
{
    switch (m_kind) {
    case Int: return m_int;
    case UInt: return static_cast<std::int64_t>(m_uint);
    case Double:
        if (!std::isfinite(m_double))
            return 0;
        // Values at or beyond ±9.2e18 are clamped before llround, so they never reach the int64
        // conversion.
        if (m_double >= 9.2e18)
            return std::numeric_limits<std::int64_t>::max();
        if (m_double <= -9.2e18)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(std::llround(m_double));
    case Text: return m_text.trimmed().toLongLong();
    }
    return 0;
}

std::uint64_t FormatArg::toUInt() const
{
    if (m_kind == UInt)
        return m_uint;
    // Negative values wrap, so -1 becomes 18446744073709551615.
    return static_cast<std::uint64_t>(toInt());
}

double FormatArg::toDouble() const
{
    switch (m_kind) {
    case Int: return static_cast<double>(m_int);
    case UInt: return static_cast<double>(m_uint);
    case Double: return m_double;
    case Text: return m_text.trimmed().toDouble();
    }
    return 0;
}

QString FormatArg::toText() const
{
    switch (m_kind) {
    case Int: return QString::number(m_int);
    case UInt: return QString::number(m_uint);
    case Double: return QString::number(m_double, 'g', 15);
    case Text: return m_text;
    }
    return {};
}

namespace {

// This limit also caps zero padding by precision, digits read from the pattern and '*' arguments,
// so no padding string can grow without bound.
constexpr int kMaxWidth = 4096; // a width or precision beyond this is clamped

// Digits grouped by threes with the locale's separator.
QString groupDigits(const QString &digits, const QString &separator)
{
    QString out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        // Counts from the right. For "1234567" a separator goes before positions 1 and 4, giving
        // "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

QString fixed(double v, int prec, bool grouped)
{
    const QLocale locale;
    if (!std::isfinite(v))
        return std::isnan(v) ? QStringLiteral("NAN") : (v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF"));
    // The number is formatted without its sign in the C locale and then split at '.', so the sign
    // and the locale's separators are added by hand.
    QString s = QString::number(std::fabs(v), 'f', prec);
    QString intPart = s, frac;
    const auto dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = s.left(dot);
        frac = s.mid(dot + 1);
    }
    QString out = grouped ? groupDigits(intPart, locale.groupSeparator()) : intPart;
    if (!frac.isEmpty())
        out += locale.decimalPoint() + frac;
    // A sign is added only when a nonzero digit is left, so -0.001 with precision 2 gives "0.00".
    bool negative = false; // no "-0.00"
    if (v < 0)
        for (QChar d : s)
            if (d >= QLatin1Char('1') && d <= QLatin1Char('9'))
                negative = true;
    return negative ? QLatin1Char('-') + out : out;
}

} // namespace

QString formatPattern(const QString &pattern, std::initializer_list<FormatArg> argList)
{
    const std::vector<const FormatArg *> args = [&] {
        std::vector<const FormatArg *> v;
        for (const auto &a : argList)
            v.push_back(&a);
        return v;
    }();
    QString out;
    out.reserve(pattern.size() + 16);
    const int n = static_cast<int>(pattern.size());
    // Each placeholder and each '*' advances this cursor; an index resets it.
    size_t next = 0; // the argument the next placeholder takes
    int i = 0;
    while (i < n) {
        const QChar c = pattern[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        const int start = i++;
        if (i < n && pattern[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // %[index:][-][width][.prec]type; width, prec and index may be '*'.
        auto readNumber = [&](int *value) -> bool { // true when something was read
            if (i < n && pattern[i] == QLatin1Char('*')) {
                ++i;
                *value = next < args.size() ? static_cast<int>(std::clamp<std::int64_t>(args[next]->toInt(), -kMaxWidth, kMaxWidth)) : 0;
                ++next;
                return true;
            }
            bool any = false;
            std::int64_t v = 0;
            // isDigit also accepts non-ASCII digits, which the subtraction of '0' could not
            // convert.
            while (i < n && pattern[i].isDigit() && pattern[i].unicode() < 128) {
                v = std::min<std::int64_t>(v * 10 + (pattern[i].unicode() - '0'), kMaxWidth);
                ++i;
                any = true;
            }
            if (any)
                *value = static_cast<int>(v);
            return any;
        };
        int first = -1;
        bool left = false;
        int width = -1, prec = -1;
        const int save = i;
        const size_t saveNext = next;
        // Indexes start at 0: "%1:s" takes the second argument, and the placeholders after it
        // continue with the third.
        if (readNumber(&first) && i < n && pattern[i] == QLatin1Char(':')) {
            ++i;
            if (first >= 0)
                next = static_cast<size_t>(first);
        } else {
            // A '*' read in the trial may have consumed an argument. Restoring next lets "%*d"
            // take its width from the first argument.
            i = save; // not an index: read again as width
            next = saveNext;
        }
        if (i < n && pattern[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        readNumber(&width);
        if (i < n && pattern[i] == QLatin1Char('.')) {
            ++i;
            if (!readNumber(&prec))
                prec = -1;
        }
        // "50%" ends right after the percent sign, so the "%" is copied unchanged.
        if (i >= n) { // incomplete placeholder at the end: keep as written
            out += pattern.mid(start);
            break;
        }
        const QChar type = pattern[i].toLower();
        ++i;
        static const QString kTypes = QStringLiteral("diuxefgnmps");
        // An unknown type such as "%z" is copied without taking an argument. A known type without
        // an argument still advances the cursor, so the positions of later placeholders do not
        // shift.
        if (!kTypes.contains(type) || next >= args.size()) {
            out += pattern.mid(start, i - start);
            if (kTypes.contains(type))
                ++next;
            continue;
        }
        const FormatArg &a = *args[next++];
        QString s;
        switch (type.unicode()) {
        case 'd':
        case 'i': {
            const std::int64_t v = a.toInt();
            // The magnitude comes from unsigned negation, so the int64 minimum also works.
            // Precision pads with zeros after the sign: -5 with "%.3d" gives "-005".
            QString digits = QString::number(v < 0 ? -static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v));
            if (prec > static_cast<int>(digits.size()))
                digits = QString(prec - digits.size(), QLatin1Char('0')) + digits;
            s = v < 0 ? QLatin1Char('-') + digits : digits;
            break;
        }
        case 'u': s = QString::number(a.toUInt()); break;
        case 'x':
        case 'p': {
            s = QString::number(a.toUInt(), 16).toUpper();
            // %p always has at least 8 digits, so 255 gives "000000FF".
            const int minDigits = type == QLatin1Char('p') ? 8 : prec;
            if (minDigits > static_cast<int>(s.size()))
                s = QString(minDigits - s.size(), QLatin1Char('0')) + s;
            break;
        }
        case 'f': s = fixed(a.toDouble(), prec < 0 ? 2 : std::min(prec, 18), false); break;
        case 'n':
        case 'm': s = fixed(a.toDouble(), prec < 0 ? 2 : std::min(prec, 18), true); break;
        case 'e': {
            // Precision for 'E' counts the digits after the point, so prec-1 makes "%.3e" of
            // 1234.5 give three significant digits, "1.23E+03".
            s = QString::number(a.toDouble(), 'E', prec < 0 ? 14 : std::clamp(prec - 1, 0, 17));
            // QString::number always writes '.', whatever the locale.
            s.replace(QLatin1Char('.'), QLocale().decimalPoint());
            break;
        }
        case 'g': {
            s = QString::number(a.toDouble(), 'G', prec < 0 ? 15 : std::clamp(prec, 1, 18));
            s.replace(QLatin1Char('.'), QLocale().decimalPoint());
            break;
        }
        case 's': {
            s = a.toText();
            // "%.3s" of "abcdef" gives "abc".
            if (prec >= 0 && prec < static_cast<int>(s.size()))
                s.truncate(prec);
            break;
        }
        }
        // Padding uses spaces only: "%5d" of 42 gives "   42", and "%-5d" puts the spaces after
        // the number.
        if (width > static_cast<int>(s.size())) {
            const QString pad(width - s.size(), QLatin1Char(' '));
            s = left ? s + pad : pad + s;
        }
        out += s;
    }
    return out;
}

QString formatText(TextId id, std::initializer_list<FormatArg> args) { return formatPattern(text(id), args); }

} // namespace ovl::texts
